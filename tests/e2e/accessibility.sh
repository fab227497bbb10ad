#!/usr/bin/env bash
# Screen readers, under X with the AT-SPI bus up as on a desktop with Orca: the
# accessibility unit test runs with accessibility on, and in the real program an AT-SPI
# listener hears the judging verdict's text when it appears.
# Run by hand, not by ctest: the AT-SPI bus started for the run is not always ready for
# the program in time (a run with a window manager stalled for 20 s, one hung), so a
# failure can be the bus's. From the build folder:
#   bash ../tests/e2e/accessibility.sh "$PWD"/src/brivane "$PWD"/tools/kyvtool \
#       "$PWD"/tests/tst_accessibility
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

step() { echo "$(date +%T) $*"; }
step "accessibility bus up"
# The unit test, with the events it skips on the offscreen platform.
out=$(timeout 60 "$UNIT" 2>&1) || fail "tst_accessibility under X: $out"
step "unit test passed"
grep -q '^SKIP' <<<"$out" && fail "tst_accessibility skipped under X: $(grep '^SKIP' <<<"$out")"
grep -q '^PASS   : tst_Accessibility::verdictIsAnnounced(not valid)' <<<"$out" ||
    fail "verdictIsAnnounced did not run: $out"

# The real program, with a listener as a screen reader would have.
mkdir "$WORK/run"
printf 'maison\nabc\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null
verdict="Le coup n'est pas valide.\\nLe joueur contesté reprend les lettres qu'il vient de poser sur la grille.\\nLe joueur qui a contesté reçoit une pénalité de 5 points."
announce="Le joueur contesté verifie l'orthographe des 2 mots proposés"

# judge_and_listen: one run of the program, a move judged invalid; what the listener
# heard is in $WORK/heard.
judge_and_listen() {
    /usr/bin/python3 "$HERE/atspi_listen.py" 30 >"$WORK/heard" 2>"$WORK/listener.log" &
    local listener=$! app main dlg=
    for _ in $(seq 100); do grep -q listening "$WORK/heard" && break; sleep 0.1; done
    step "listener ready"
    (cd "$WORK/run" && exec "$BRIVANE") &
    app=$!
    main=$(find_window '^Brivane-8$') || fail "no main window"
    for _ in 1 2 3; do
        timeout 5 xdotool windowfocus --sync "$main" || true
        xdotool key alt+m
        for _ in $(seq 50); do
            [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ] && break
            sleep 0.1
        done
        xdotool key Return
        dlg=$(find_window '^Auto-Arbitre$' 5) && break
    done
    [ -n "$dlg" ] || fail "no judging dialog"
    step "judging dialog shown"
    timeout 5 xdotool windowfocus --sync "$dlg" || true
    sleep 0.5
    xdotool type --delay 30 'maison zorglub'
    xdotool key Return
    sleep 0.5
    xdotool key Return
    for _ in $(seq 100); do grep -qF "$verdict" "$WORK/heard" && break; sleep 0.1; done
    kill $app
    for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
    kill -9 $app $listener 2>/dev/null || true
    wait $app $listener 2>/dev/null || true
}

# Now and then the bridge of a program started right after the listener registered
# misses that registration, and sends nothing at all: a second run is then made. A run
# that sends events must send the verdict.
for attempt in 1 2; do
    judge_and_listen
    [ "$(wc -l <"$WORK/heard")" -gt 1 ] && break
    step "run $attempt: nothing heard from the program at all"
done
heard=$(grep -F "$verdict" "$WORK/heard" || true)
[ -n "$heard" ] || fail "no AT-SPI name change with the verdict; heard: $(cat "$WORK/heard")"
grep -q $'^label\t' <<<"$heard" || fail "the verdict came from no label: $heard"
grep -qF "$announce" "$WORK/heard" || fail "the announcement was not heard: $(cat "$WORK/heard")"
step "verdict heard"
echo "accessibility end to end: ok"
