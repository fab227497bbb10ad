#!/usr/bin/env bash
# Screen readers, under X with the AT-SPI bus up as on a desktop with Orca: the
# accessibility unit test runs with accessibility on, and in the real program an AT-SPI
# listener hears the judging verdict's text when it appears.
# From the build folder:
#   bash ../tests/e2e/accessibility.sh "$PWD"/src/brivane "$PWD"/tools/kyvtool \
#       "$PWD"/tests/tst_accessibility
# Usage: accessibility.sh BRIVANE KYVTOOL TST_ACCESSIBILITY
#
# Why it used to stall on a busy machine. With accessibility on, Qt's AT-SPI bridge
# holds back every key press and release until the registry has answered that no screen
# reader wants it, then sends the key on to the window it came to. The M of a quick
# Alt+M is a shortcut, handled at once, so the menu opened before the held Alt arrived;
# Alt in an open menu closes it. Whenever the registry's answer came after the M (8 or
# 9 quick Alt+M in 30 under two busy loops; none without the bridge, none with Alt held
# first), the menu flashed shut and Return went to the main window's field. The retry
# that followed, with waits made of counted rounds of slow xdotool calls, took 40 s or
# more, and the listener, which stopped by itself after 30 s, had gone before the
# verdict came: nothing heard, although the program answered all along. So Alt is now
# held a moment before M, as a person's finger does; every wait is bounded in seconds;
# the listener lives as long as the run.
# Earlier mends: keys are sent once the program takes them (a letter typed turns its
# window silver); the session bus has no service files, so that no second AT-SPI
# launcher races the one started here; the registry answers before anything starts.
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
a11y_bus_up() {
    A11Y_BUS=$(timeout 5 dbus-send --session --print-reply=literal --dest=org.a11y.Bus \
        /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null) || return 1
    A11Y_BUS=${A11Y_BUS// /}
    [ -n "$A11Y_BUS" ]
}
until_ok 20 a11y_bus_up || fail "the accessibility bus did not start: $(cat "$WORK/launcher.log")"
# The registry, started on the accessibility bus when first asked for, answers.
registry_answers() {
    timeout 5 dbus-send --bus="$A11Y_BUS" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/registry org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}
until_ok 20 registry_answers || fail "the AT-SPI registry does not answer: $(cat "$WORK/launcher.log")"

step() { echo "$(date +%T) $*"; }
popup_shown() { [ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" -ge 2 ]; }
dialog_shown() { first_window '^Auto-Arbitre$'; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
announcement_heard() { grep -qF "$announce" "$WORK/heard"; }
verdict_heard() { grep -qF "$verdict" "$WORK/heard"; }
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

# One run of the program, a move judged invalid, with a listener as a screen reader
# would have; what the listener heard is in $WORK/heard. The listener runs until it is
# stopped here, whatever the run takes.
/usr/bin/python3 "$HERE/atspi_listen.py" 600 >"$WORK/heard" 2>"$WORK/listener.log" &
listener=$!
until_ok 20 grep -q listening "$WORK/heard" || fail "the listener did not start: $(cat "$WORK/listener.log")"
step "listener ready"
(cd "$WORK/run" && exec "$BRIVANE") &
app=$!
main=$(find_window '^Brivane-8$') || fail "no main window"
# The program takes keys once a letter typed turns its window silver.
takes_keys() {
    timeout 5 xdotool windowfocus --sync "$main" || true
    xdotool type --delay 30 a
    until_ok 2 eval '[ "$(pixel "$main" 10 120)" = "#C0C0C0" ]'
}
until_ok 60 takes_keys || fail "the program never took a key"
step "main window takes keys"
# Alt+M as a finger types it: Alt held a moment before M (see above). A popup that does
# not show, or Return taken before the popup has the keyboard, is closed with Escape and
# tried again, for two minutes at most.
dlg=
end=$((SECONDS + 120))
while [ -z "$dlg" ] && [ "$SECONDS" -lt "$end" ]; do
    xdotool keydown alt
    sleep 0.3
    xdotool key m
    sleep 0.1
    xdotool keyup alt
    if until_ok 10 popup_shown "$app"; then
        sleep 0.3
        xdotool key Return
        dlg=$(until_ok 10 dialog_shown) && break
    fi
    step "no judging dialog yet: again"
    xdotool key Escape
    # The popup closed before the next try.
    until_ok 10 eval '! popup_shown "$app"' || true
done
[ -n "$dlg" ] || fail "no judging dialog"
step "judging dialog shown"
timeout 5 xdotool windowfocus --sync "$dlg" || true
until_ok 10 has_focus "$dlg" || fail "the judging dialog does not have the keyboard"
xdotool type --delay 30 'maison zorglub'
xdotool key Return
# The challenged player presses Enter once the announcement is out, more than half a
# second after it (sooner would be the challenger's double tap).
until_ok 60 announcement_heard || fail "the announcement was not heard: $(cat "$WORK/heard")"
sleep 0.7
xdotool key Return
until_ok 60 verdict_heard || true
kill $app
until_ok 5 eval '! kill -0 $app 2>/dev/null' || kill -9 $app 2>/dev/null || true
kill $listener 2>/dev/null || true
wait $app $listener 2>/dev/null || true

heard=$(grep -F "$verdict" "$WORK/heard" || true)
[ -n "$heard" ] || fail "no AT-SPI name change with the verdict; heard: $(cat "$WORK/heard")"
grep -q $'^label\t' <<<"$heard" || fail "the verdict came from no label: $heard"
grep -qF "$announce" "$WORK/heard" || fail "the announcement was not heard: $(cat "$WORK/heard")"
step "verdict heard"
echo "accessibility end to end: ok"
