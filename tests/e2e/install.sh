#!/usr/bin/env bash
# The installed tree, started as a desktop would start it: `cmake --install` into a
# prefix with a space in it, the desktop entry checked, its Exec line run with a fresh
# home. Without a word list: the error box, and status 1. With one: the main window
# answers, and Mode → Aide opens the installed French help in the viewer.
# Usage: install.sh BUILD_DIR WITH_HELP(0|1)
source "$(dirname "$0")/lib.sh"
BUILD=$1
WITH_HELP=$2

PREFIX="$WORK/Brivane 8 inst"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "install: $(cat "$WORK/install.log")"

for f in bin/brivane bin/kyvtool bin/brivane-8; do
    [ -x "$PREFIX/$f" ] || fail "$f not installed, or not executable"
done
DESKTOP="$PREFIX/share/applications/brivane-8.desktop"
[ -f "$DESKTOP" ] || fail "no desktop entry"
[ -f "$PREFIX/share/icons/hicolor/48x48/apps/brivane-8.png" ] || fail "no icon"
desktop-file-validate "$DESKTOP" || fail "desktop entry rejected by desktop-file-validate"
grep -qx 'Categories=Game;BoardGame;' "$DESKTOP" || fail "desktop entry: not in Game"
grep -qx 'Icon=brivane-8' "$DESKTOP" || fail "desktop entry: icon name"
grep -q '^Comment=Vérifier un mot' "$DESKTOP" || fail "desktop entry: no French comment"
HELP="$PREFIX/share/brivane-8/doc/brivane.chm"
if [ "$WITH_HELP" = 1 ]; then
    [ -s "$HELP" ] || fail "help file not installed"
fi

EXEC=$(sed -n 's/^Exec=//p' "$DESKTOP")
[ "$EXEC" = "\"$PREFIX/bin/brivane-8\"" ] || fail "Exec line: $EXEC"

start_x 1024x768
export HOME="$WORK/home"
mkdir "$HOME"
APPDIR="$HOME/Brivane-8"

# No word list yet: the launcher makes the folder, the program says what is missing.
eval "exec $EXEC" 2>"$WORK/stderr.txt" &
expect_error_box $!
grep -q 'kyv8.gli' "$WORK/stderr.txt" || fail "stderr: $(cat "$WORK/stderr.txt")"
[ -d "$APPDIR" ] || fail "the launcher did not create $APPDIR"
if [ "$WITH_HELP" = 1 ]; then
    [ "$(readlink -f "$APPDIR/doc/brivane.chm")" = "$(readlink -f "$HELP")" ] ||
        fail "doc/brivane.chm does not lead to the installed help"
fi

# With a list made by the installed kyvtool.
printf 'maison\nabc\n' >"$WORK/words.txt"
"$PREFIX/bin/kyvtool" make "$WORK/words.txt" "$APPDIR/kyv8.gli" >/dev/null
eval "exec $EXEC" &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window from the desktop entry"
xdotool windowfocus --sync "$WIN"
xdotool type --delay 30 maison
xdotool key Return
wait_pixel "$WIN" 10 120 '#00FF00'

if [ "$WITH_HELP" = 1 ]; then
    # Mode → Aide, with the keyboard: the second entry, after the separator.
    open_mode_menu "$WIN"
    xdotool key Down Return
    find_window 'Aide de Brivane-8' 30 >/dev/null || fail "the help viewer did not show the help"
fi

kill $APP
wait $APP 2>/dev/null || true
echo "installed tree end to end: ok"
