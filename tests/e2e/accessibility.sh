#!/usr/bin/env bash
# Screen readers, under X with the AT-SPI bus up as on a desktop with Orca: the
# accessibility unit test runs with accessibility on, and in the real program an AT-SPI
# listener hears the judging verdict's text when it appears.
# Run by hand, not yet by ctest: now and then, mostly on a loaded machine, the program
# under the accessibility bus stops answering keys for 20 to 40 s and its bridge sends
# no event at all (see below for the causes found and mended). From the build folder:
#   bash ../tests/e2e/accessibility.sh "$PWD"/src/brivane "$PWD"/tools/kyvtool \
#       "$PWD"/tests/tst_accessibility
# Usage: accessibility.sh BRIVANE KYVTOOL TST_ACCESSIBILITY
#
# What made it stall, and once hang, before: keys were sent as soon as the main window
# was mapped. With accessibility on, the program registers with the AT-SPI registry on
# its one thread while its window appears, and under load it may not yet hold the
# keyboard focus by its own account when the keys arrive; Qt drops key events for a
# program without a focus window. Alt+M was lost, each retry then waited out its
# five-second limits, and the run stood still for 20 s or more. Also, the session bus
# started for the run activated a second AT-SPI launcher of its own (its service
# files) racing the one started here for the bus name. Now the session bus has no
# service files, the registry is known to answer before anything starts, and the
# program is known to take keys (a letter typed turns its window silver) before the
# menu is opened; every wait has a bound. What remains unexplained: the stalls that
# last about as long as D-Bus's 25-second call limit, with no event heard.
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
UNIT=$3
HERE=$(cd "$(dirname "$0")" && pwd)
LAUNCHER=/usr/libexec/at-spi-bus-launcher
[ -x "$LAUNCHER" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

start_x 1024x768
# A session bus of our own, without service files: nothing is started on it behind our
# back, and the accessibility bus launcher below is the only one.
cat >"$WORK/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$WORK/session.conf" --fork --print-address=1 --print-pid=1 >"$WORK/bus"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/bus")
BUS_PID=$(sed -n 2p "$WORK/bus")
"$LAUNCHER" --launch-immediately >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!
trap 'kill $LAUNCHER_PID 2>/dev/null; sleep 0.2; kill $BUS_PID 2>/dev/null; cleanup' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
A11Y_BUS=
for _ in $(seq 100); do
    A11Y_BUS=$(timeout 5 dbus-send --session --print-reply=literal --dest=org.a11y.Bus \
        /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$A11Y_BUS" ] && break
    sleep 0.1
done
[ -n "$A11Y_BUS" ] || fail "the accessibility bus did not start: $(cat "$WORK/launcher.log")"
# The registry, started on the accessibility bus when first asked for, answers.
registry=no
for _ in $(seq 50); do
    timeout 5 dbus-send --bus="$A11Y_BUS" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/registry org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 &&
        { registry=yes; break; }
    sleep 0.2
done
[ "$registry" = yes ] || fail "the AT-SPI registry does not answer: $(cat "$WORK/launcher.log")"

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
    # The program takes keys once a letter typed turns its window silver.
    local ready=no
    for _ in $(seq 40); do
        timeout 2 xdotool windowfocus --sync "$main" || true
        xdotool type --delay 30 a
        for _ in $(seq 10); do
            [ "$(pixel "$main" 10 120)" = '#C0C0C0' ] && { ready=yes; break 2; }
            sleep 0.1
        done
    done
    [ "$ready" = yes ] || fail "the program never took a key"
    step "main window takes keys"
    # The menu's popup takes the keyboard a moment after it shows: Return sent before
    # that goes to the field instead. Such a try is closed with Escape and made again.
    for _ in $(seq 5); do
        xdotool key alt+m
        for _ in $(seq 50); do
            [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -ge 2 ] && break
            sleep 0.1
        done
        sleep 0.3
        xdotool key Return
        dlg=$(find_window '^Auto-Arbitre$' 5) && break
        step "no judging dialog yet: again"
        xdotool key Escape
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
