#!/usr/bin/env bash
# The installed tree, started as a desktop would start it: `cmake --install` into a
# prefix with a space in it, the desktop entry checked, its Exec line run with a fresh
# home. Without a word list: the error box, and status 1. With one: the main window
# answers, and Mode → Aide opens the installed French help in the viewer. Also: the
# icons at every size and scalable, the AppStream description, the manual pages as man
# shows them, and the launcher's link to the help mended or dropped when it leads nowhere.
# The launcher starts the program whatever becomes of that link, and shows in a window
# what stops it; Mode → Aide without the viewer says which one to install.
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

# The icon at every size of the theme, and scalable: the drawing of the largest one.
for size in 16 22 24 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x$size/apps/brivane-8.png"
    [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "icon $icon"
done
SVG="$PREFIX/share/icons/hicolor/scalable/apps/brivane-8.svg"
[ -s "$SVG" ] || fail "no scalable icon"
if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w 256 -h 256 "$SVG" -o "$WORK/svg.png" || fail "the scalable icon does not render"
    /usr/bin/convert "$WORK/svg.png" -background white -alpha remove -alpha off "$WORK/svg-rgb.png"
    # compare prints the error, normalised to 0..1, in parentheses, and exits 1 when
    # the pictures differ at all.
    rmse=$(compare -metric RMSE "$WORK/svg-rgb.png" \
        "$PREFIX/share/icons/hicolor/256x256/apps/brivane-8.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p') || true
    echo "   scalable icon against the 256-pixel one: RMSE $rmse"
    awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.12) }' || fail "the scalable icon is not the icon's drawing (RMSE $rmse)"
fi

# AppStream: valid, with its icon and the project's screenshots.
METAINFO="$PREFIX/share/metainfo/fr.wup_logi.brivane8.metainfo.xml"
grep -q '<icon type="stock">brivane-8</icon>' "$METAINFO" || fail "AppStream: no icon"
[ "$(grep -c '<screenshot[ >]' "$METAINFO")" -ge 3 ] || fail "AppStream: fewer than 3 screenshots"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$METAINFO" >"$WORK/as.txt" 2>&1 || fail "appstreamcli: $(cat "$WORK/as.txt")"
fi

# The manual pages as man shows them: French spacing kept around the macros' words.
for page in brivane-8 kyvtool; do
    f="$PREFIX/share/man/man6/$page.6"
    [ -s "$f" ] || fail "no manual page $f"
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$f" >"$WORK/$page.txt" 2>"$WORK/man-errors.txt" || fail "man $page"
    [ ! -s "$WORK/man-errors.txt" ] || fail "man $page: $(cat "$WORK/man-errors.txt")"
done
for text in '« MOT > V »' '« MOT > X »' 'Auto-Arbitrage) :' '-platform xcb) ;'; do
    grep -qF -- "$text" "$WORK/brivane-8.txt" || fail "man brivane-8 does not show \"$text\": $(grep -F -- "${text:2:5}" "$WORK/brivane-8.txt")"
done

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

# A link left leading nowhere (a package purged, an installation moved): made to lead
# to this installation's help, or dropped when this one has none.
LINK="$APPDIR/doc/brivane.chm"
if [ "$WITH_HELP" = 1 ]; then
    ln -sfn "$WORK/gone/brivane.chm" "$LINK"
    eval "exec $EXEC" 2>/dev/null &
    expect_error_box $!
    [ "$(readlink -f "$LINK")" = "$(readlink -f "$HELP")" ] || fail "dangling doc/brivane.chm not mended: $(readlink "$LINK")"
    mv "$HELP" "$WORK/help-aside.chm"
fi
ln -sfn "$WORK/gone/brivane.chm" "$LINK"
eval "exec $EXEC" 2>/dev/null &
expect_error_box $!
[ ! -L "$LINK" ] || fail "dangling doc/brivane.chm left by a launcher without help: $(readlink "$LINK")"
[ "$WITH_HELP" = 1 ] && mv "$WORK/help-aside.chm" "$HELP"
# A file of the user's under that name is theirs.
echo "notes" >"$LINK"
eval "exec $EXEC" 2>/dev/null &
expect_error_box $!
[ ! -L "$LINK" ] && [ "$(cat "$LINK")" = notes ] || fail "the user's doc/brivane.chm was replaced"
rm "$LINK"

# The help's link cannot be made: the program starts all the same (its own box, as there
# is no list yet). A file named doc stops mkdir even for root; a read-only working
# folder, for anyone else.
rmdir "$APPDIR/doc"
echo "notes" >"$APPDIR/doc"
eval "exec $EXEC" 2>/dev/null &
expect_error_box $!
rm "$APPDIR/doc"
if [ "$(id -u)" != 0 ]; then
    chmod a-w "$APPDIR"
    eval "exec $EXEC" 2>/dev/null &
    expect_error_box $!
    chmod u+w "$APPDIR"
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    # Root writes anywhere: the read-only folder is tried as nobody, in a home of its own
    # inside this test's folder.
    chmod o+x "$WORK"
    RO_HOME="$WORK/ro-home"
    mkdir -p "$RO_HOME/Brivane-8" "$RO_HOME/run"
    chown -R nobody "$RO_HOME"
    chmod 700 "$RO_HOME/run"
    chmod 555 "$RO_HOME/Brivane-8"
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env HOME="$RO_HOME" XDG_RUNTIME_DIR="$RO_HOME/run" "$PREFIX/bin/brivane-8" 2>/dev/null &
    expect_error_box $!
    [ ! -e "$RO_HOME/Brivane-8/doc" ] || fail "doc/ made in a read-only folder"
else
    echo "   SKIP: read-only working folder: root writes anywhere, and setpriv or nobody is missing"
fi

# What stops the launcher itself is shown in a window: here, a file where the working
# folder should be.
echo "notes" >"$WORK/not-a-folder"
BRIVANE_DIR="$WORK/not-a-folder" eval "exec $EXEC" 2>"$WORK/launcher.err" &
LAUNCHER=$!
BOX=$(find_window '^Brivane-8 : erreur$') || fail "the launcher showed no window: $(cat "$WORK/launcher.err")"
xdotool search --onlyvisible --class '^brivane$' >/dev/null 2>&1 && fail "the program started without its folder"
shot_drawn "$BOX" "$WORK/launcher-box.png"
# xmessage's small bitmap font reads better twice as large; a few words are enough.
/usr/bin/convert "$WORK/launcher-box.png" -resize 200% "$WORK/launcher-box2.png"
tesseract "$WORK/launcher-box2.png" - -l fra 2>/dev/null | tr -s '\n' ' ' >"$WORK/launcher-box.txt"
for text in "dossier de travail" "fichier porte" "journaux"; do
    grep -qF "$text" "$WORK/launcher-box.txt" ||
        fail "the launcher's window does not say « $text »: $(cat "$WORK/launcher-box.txt")"
done
grep -qF "ne peut pas être créé : un fichier porte déjà ce nom" "$WORK/launcher.err" ||
    fail "launcher's error stream: $(cat "$WORK/launcher.err")"
xdotool windowfocus --sync "$BOX"
xdotool key Return
status=0
wait $LAUNCHER || status=$?
[ "$status" -eq 1 ] || fail "the launcher ended with status $status, expected 1"
[ -f "$WORK/not-a-folder" ] || fail "the file in the working folder's place was touched"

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

# Mode → Aide without the help viewer installed: a window names it and how to install
# it. The launcher's tools stay on the path; the viewer does not.
mkdir "$WORK/path"
for tool in dirname readlink mkdir ln rm; do
    ln -s "$(command -v $tool)" "$WORK/path/$tool"
done
PATH="$WORK/path" eval "exec $EXEC" &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window without the help viewer on the path"
xdotool windowfocus --sync "$WIN"
open_mode_menu "$WIN"
xdotool key Down Return
BOX=$(find_window '^Brivane-8 : aide$') || fail "Mode → Aide without a viewer showed no window"
shot_drawn "$BOX" "$WORK/viewer-box.png"
# On one line: the box wraps its text where it likes.
tesseract "$WORK/viewer-box.png" - -l fra 2>/dev/null | tr -s '\n' ' ' >"$WORK/viewer-box.txt"
for text in "n'est pas installé" "apt install"; do
    grep -qF "$text" "$WORK/viewer-box.txt" || fail "the missing viewer's window does not say « $text »: $(cat "$WORK/viewer-box.txt")"
done
grep -q "xchm" "$WORK/viewer-box.txt" || fail "the missing viewer is not named: $(cat "$WORK/viewer-box.txt")"
kill $APP
wait $APP 2>/dev/null || true
echo "installed tree end to end: ok"
