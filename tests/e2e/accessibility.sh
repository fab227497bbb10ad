#!/usr/bin/env bash
# Screen readers, under X with the AT-SPI bus up as on a desktop with Orca: the
# accessibility unit test runs with accessibility on, and in the real program an AT-SPI
# listener hears the judging verdict's text when it appears.
# Usage: accessibility.sh BRIVANE KYVTOOL TST_ACCESSIBILITY
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
UNIT=$3
HERE=$(cd "$(dirname "$0")" && pwd)
LAUNCHER=/usr/libexec/at-spi-bus-launcher
[ -x "$LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

start_x 1024x768
start_wm
# A session bus of our own, and the accessibility bus on it.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/bus"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/bus")
BUS_PID=$(sed -n 2p "$WORK/bus")
"$LAUNCHER" --launch-immediately >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!
trap 'kill $LAUNCHER_PID 2>/dev/null; sleep 0.2; kill $BUS_PID 2>/dev/null; cleanup' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

# The unit test, with the events it skips on the offscreen platform.
out=$("$UNIT" 2>&1) || fail "tst_accessibility under X: $out"
grep -q '^SKIP' <<<"$out" && fail "tst_accessibility skipped under X: $(grep '^SKIP' <<<"$out")"
grep -q '^PASS   : tst_Accessibility::verdictIsAnnounced(not valid)' <<<"$out" ||
    fail "verdictIsAnnounced did not run: $out"

# The real program, with a listener as a screen reader would have.
mkdir "$WORK/run"
printf 'maison\nabc\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null
/usr/bin/python3 "$HERE/atspi_listen.py" 40 >"$WORK/heard" 2>"$WORK/listener.log" &
for _ in $(seq 100); do grep -q listening "$WORK/heard" && break; sleep 0.1; done
(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
MAIN=$(find_window '^Brivane-8$') || fail "no main window"
# The first menu shown with a bridge to AT-SPI can take a while: the keys are sent
# again until the dialog shows.
DLG=
for _ in 1 2 3; do
    xdotool windowfocus --sync "$MAIN"
    xdotool key alt+m
    sleep 1.5
    xdotool key Return
    DLG=$(find_window '^Auto-Arbitre$' 5) && break
done
[ -n "$DLG" ] || fail "no judging dialog"
xdotool windowfocus --sync "$DLG"
sleep 0.5
xdotool type --delay 30 'maison zorglub'
xdotool key Return
sleep 0.5
xdotool key Return
verdict="Le coup n'est pas valide.\\nLe joueur contesté reprend les lettres qu'il vient de poser sur la grille.\\nLe joueur qui a contesté reçoit une pénalité de 5 points."
heard=
for _ in $(seq 100); do
    heard=$(grep -F "$verdict" "$WORK/heard" || true)
    [ -n "$heard" ] && break
    sleep 0.1
done
[ -n "$heard" ] || fail "no AT-SPI name change with the verdict; heard: $(cat "$WORK/heard")"
grep -q $'^label\t' <<<"$heard" || fail "the verdict came from no label: $heard"
announce="Le joueur contesté verifie l'orthographe des 2 mots proposés"
grep -qF "$announce" "$WORK/heard" || fail "the announcement was not heard: $(cat "$WORK/heard")"
kill $APP
wait $APP 2>/dev/null || true
echo "accessibility end to end: ok"
