#!/usr/bin/env bash
# On a desktop that offers a global menu, the main window keeps its own menu bar and
# the form's layout: the menu bar across the top, the banner 30 pixels below it.
# Usage: globalmenu.sh BRIVANE KYVTOOL FAKEREGISTRAR (run inside dbus-run-session)
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
REGISTRAR=$3
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run under dbus-run-session"

start_x 1024x768
mkdir "$WORK/run"
printf 'maison\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null

"$REGISTRAR" >"$WORK/registrar.txt" &
until_ok 10 grep -q ready "$WORK/registrar.txt" || fail "the stand-in registrar did not start"

(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
WIN=$(find_window '^Brivane-8$') || fail "no main window"
# The banner starts 30 pixels below the 21-pixel menu bar, at y 51; a menu bar handed
# to the desktop would lift it to y 30. Compared with the window's ground left of it,
# once the window is drawn (before, both are the same black).
banner_shown() { [ "$(pixel "$WIN" 40 55)" != "$(pixel "$WIN" 10 45)" ]; }
until_ok 10 banner_shown || fail "no banner where the form puts it"
ground=$(pixel "$WIN" 10 45)
[ "$(pixel "$WIN" 40 45)" = "$ground" ] || fail "banner too high: the menu bar left the window"
# The menu opens from the window's own bar, by its mnemonic.
xdotool windowfocus --sync "$WIN"
open_mode_menu "$WIN"
kill $APP
wait $APP 2>/dev/null || true
echo "PASS"
