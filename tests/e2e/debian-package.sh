#!/usr/bin/env bash
# The Debian package as a club gets it: lintian finds no error and no warning, apt-get
# installs it, its menu entry's Exec line starts the program with a fresh home (error
# box without a word list; with one, the main window answers), and a purge leaves
# nothing of it but the user's ~/Brivane-8, whose link to the help the launcher of a
# later installation mends (or drops, when that one has no help). Also: the icons,
# the AppStream description, the manual pages' French spacing, the maintainer and
# the suggested word list. Needs root (or sudo) and apt. The machine's packages end as
# they were found: whatever the installation pulled in is purged too.
# A brivane-8 package installed before the test is the user's: the test then stops.
# Usage: debian-package.sh DEB   (scripts/build-deb.sh makes it)
source "$(dirname "$0")/lib.sh"
DEB=$(readlink -f "$1")
CHANGES=${DEB%.deb}.changes
# apt-get as the scripts run it: sudo when not root, the package manager's lock waited for.
source "$(dirname "$0")/../../scripts/apt.sh"
APT=(apt_get -y -qq)

state=$(dpkg-query -W -f '${db:Status-Status}' brivane-8 2>/dev/null) || true
if [ -n "$state" ] && [ "$state" != not-installed ]; then
    echo "SKIP: brivane-8 is already on this machine ($state); this test would remove it"
    exit 0
fi

# Errors and warnings fail; the informational tags are shown.
[ -f "$CHANGES" ] || fail "no $CHANGES beside the package"
lintian --info --display-info --fail-on error,warning "$CHANGES" >"$WORK/lintian.txt" 2>&1 ||
    fail "lintian: $(cat "$WORK/lintian.txt")"
awk '!/^N:/ && !/root privileges/ { print "lintian: " $0 }' "$WORK/lintian.txt"

packages() { dpkg-query -W -f '${db:Status-Status} ${Package}:${Architecture}\n' | grep -v '^not-installed\|^config-files' | sort; }
packages >"$WORK/before.txt"
installed=0
purge() {
    [ "$installed" = 1 ] || return 0
    installed=0
    "${APT[@]}" purge brivane-8 >"$WORK/purge.log" 2>&1 || fail "purge: $(cat "$WORK/purge.log")"
    # What the installation brought along (Recommends that were missing) goes too.
    local extra
    extra=$(comm -13 "$WORK/before.txt" <(packages) | cut -d' ' -f2)
    if [ -n "$extra" ]; then
        "${APT[@]}" purge $extra >>"$WORK/purge.log" 2>&1 || fail "purge: $(cat "$WORK/purge.log")"
    fi
}
trap 'purge; cleanup' EXIT

installed=1
"${APT[@]}" install "$DEB" >"$WORK/install.log" 2>&1 || fail "apt-get install: $(cat "$WORK/install.log")"
dpkg-query -L brivane-8 >"$WORK/files.txt"

for f in /usr/games/brivane /usr/games/brivane-8 /usr/games/kyvtool; do
    [ -x "$f" ] || fail "$f not installed, or not executable"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x$size/apps/brivane-8.png
    [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "icon $icon"
done
[ -s /usr/share/icons/hicolor/scalable/apps/brivane-8.svg ] || fail "no scalable icon"
# The project itself maintains the package, and it points to Debian's French words,
# from which kyvtool makes a list to try the program with.
maintainer=$(dpkg-query -W -f '${Maintainer}' brivane-8)
[ "$maintainer" = "l'atelier WUP <brivane-8@wup-logi.fr>" ] || fail "maintainer: $maintainer"
grep -qw wfrench <<<"$(dpkg-query -W -f '${Suggests}' brivane-8)" || fail "wfrench not suggested"
[ -s /usr/share/brivane-8/doc/brivane.chm ] || fail "help not installed"
DESKTOP=/usr/share/applications/brivane-8.desktop
desktop-file-validate "$DESKTOP" || fail "desktop entry rejected by desktop-file-validate"
METAINFO=/usr/share/metainfo/fr.wup_logi.brivane8.metainfo.xml
appstreamcli validate --no-net "$METAINFO" >"$WORK/as.txt" 2>&1 || fail "appstreamcli: $(cat "$WORK/as.txt")"
grep -q '<icon type="stock">brivane-8</icon>' "$METAINFO" || fail "AppStream: no icon"
grep -q '<screenshot type="default">' "$METAINFO" || fail "AppStream: no screenshot"
# Each output captured before grep reads it: grep -q may stop reading early, and under
# pipefail the writer's SIGPIPE would fail the check.
for page in brivane-8 brivane kyvtool; do
    where=$(man -w "$page" 2>/dev/null) || true
    grep -q "^/usr/share/man/man6/" <<<"$where" || fail "no manual page for $page"
done
LC_ALL=C.UTF-8 MANWIDTH=200 man brivane-8 >"$WORK/man.txt" 2>/dev/null || fail "man brivane-8"
grep -q 'DOSSIER DE TRAVAIL' "$WORK/man.txt" || fail "the manual page of brivane-8 is not the French one"
for text in '« MOT > V »' 'Auto-Arbitrage) :' '-platform xcb) ;'; do
    grep -qF -- "$text" "$WORK/man.txt" || fail "man brivane-8 does not show \"$text\""
done

EXEC=$(sed -n 's/^Exec=//p' "$DESKTOP")
[ "$EXEC" = /usr/games/brivane-8 ] || fail "Exec line: $EXEC"

start_x 1024x768
export HOME="$WORK/home"
mkdir "$HOME"
APPDIR="$HOME/Brivane-8"

# No word list yet: the launcher makes the folder, the program says what is missing.
eval "exec $EXEC" 2>"$WORK/stderr.txt" &
expect_error_box $!
[ "$(readlink "$APPDIR/doc/brivane.chm")" = /usr/games/../share/brivane-8/doc/brivane.chm ] ||
    fail "doc/brivane.chm does not lead to the installed help: $(readlink "$APPDIR/doc/brivane.chm")"

# With a list made by the installed kyvtool: the main window, green for a listed word.
printf 'maison\nabc\n' >"$WORK/words.txt"
/usr/games/kyvtool make "$WORK/words.txt" "$APPDIR/kyv8.gli" >/dev/null
eval "exec $EXEC" &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window from the menu entry"
xdotool windowfocus --sync "$WIN"
xdotool type --delay 30 maison
xdotool key Return
wait_pixel "$WIN" 10 120 '#00FF00'
kill $APP
wait $APP 2>/dev/null || true

purge
packages | diff "$WORK/before.txt" - >"$WORK/diff.txt" ||
    fail "the packages differ from before the installation: $(cat "$WORK/diff.txt")"
while IFS= read -r f; do
    # Folders shared with other packages (/usr/share, ...) stay; the package's own go.
    if [ -d "$f" ] && [ ! -L "$f" ]; then
        case $f in /usr/share/brivane-8* | /usr/share/doc/brivane-8) [ -e "$f" ] && fail "$f is left" ;; esac
    elif [ -e "$f" ] || [ -L "$f" ]; then
        fail "$f is left after the purge"
    fi
done <"$WORK/files.txt"
[ "$(ls -A "$HOME")" = Brivane-8 ] || fail "the home folder holds more than Brivane-8: $(ls -A "$HOME")"
[ -f "$APPDIR/kyv8.gli" ] || fail "the purge took the word list"

# The purge leaves doc/brivane.chm leading to the help it took away (nothing of a
# package touches a home folder). The launcher of a later installation mends it, or
# drops it when that one has no help: here the package's own launcher, unpacked.
LINK="$APPDIR/doc/brivane.chm"
[ -L "$LINK" ] && [ ! -e "$LINK" ] || fail "doc/brivane.chm after the purge: $(ls -l "$LINK" 2>&1)"
dpkg-deb -x "$DEB" "$WORK/unpacked"
"$WORK/unpacked/usr/games/brivane-8" &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window from the unpacked launcher"
[ "$(readlink -f "$LINK")" = "$WORK/unpacked/usr/share/brivane-8/doc/brivane.chm" ] ||
    fail "doc/brivane.chm not mended: $(readlink "$LINK")"
kill $APP
wait $APP 2>/dev/null || true
rm "$WORK/unpacked/usr/share/brivane-8/doc/brivane.chm"
"$WORK/unpacked/usr/games/brivane-8" &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window from the unpacked launcher"
[ ! -L "$LINK" ] || fail "doc/brivane.chm leading nowhere, left by a launcher without help: $(readlink "$LINK")"
kill $APP
wait $APP 2>/dev/null || true
echo "Debian package, installed, started from the menu and purged: ok"
