# Challenge judging in the real brivane.exe: full screen, one invalid and one valid
# move, then the log's exact bytes, with Windows' CR LF line ends and the empty line
# after each judgement; closing the dialog ends the run with status 0.

# The field at x = 20, as the window is full screen.
wait_colour() { until_ok 10 shows_colour "$1" "$2" 20 || fail "no $2 field ($3)"; }

judging() {
    local run=$WORK/judging
    mkdir -p "$run"
    make_list "$run" maison abc zythums
    local start
    start=$(date +%s)
    (cd "$run" && exec wine "$BUILD/brivane.exe") &
    local app=$!
    local dlg
    choose_in_menu Return # the first entry: Auto-Arbitrage
    dlg=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    expect_fullscreen_alone "$dlg"
    xdotool windowactivate --sync "$dlg"

    xdotool type --delay 50 'maison zorglub'
    xdotool key Return
    wait_colour "$dlg" '#FFFF00' "announcement"
    # An Enter within half a second of the one before counts as a double tap and is
    # ignored: the challenged player reads the words first.
    sleep 0.7
    xdotool key Return
    wait_colour "$dlg" '#FF0000' "invalid verdict"
    import -window "$dlg" "$WORK/wine-invalid.png"
    ink_shot "$dlg" "$WORK/wine-words.png"
    expect_ink_height "$WORK/wine-words.png" 20 "$(field_row "$WORK/wine-words.png" 20 '#FF0000')" \
        "contested words"
    # The verdict has been on the screen for more than half a second: this Enter is not
    # a double tap.
    sleep 0.7
    xdotool key Return # ready for the next challenge
    until_ok 10 shows_no_colour "$dlg" '#FF0000' 20 || fail "Enter did not clear the verdict"
    xdotool type --delay 50 'zythums'
    xdotool key Return
    wait_colour "$dlg" '#FFFF00' "second announcement"
    sleep 0.7
    xdotool key Return
    wait_colour "$dlg" '#00FF00' "valid verdict"
    import -window "$dlg" "$WORK/wine-valid.png"

    python3 "$HERE/../e2e/wm_close.py" "$dlg"
    timeout 20 tail --pid=$app -f /dev/null || fail "brivane.exe did not end when the dialog closed"
    local status=0
    wait $app || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"

    local logs
    logs=$(ls "$run"/verif/)
    [ "$(echo "$logs" | wc -l)" -eq 1 ] || fail "verif holds: $logs"
    python3 - "$run/verif/$logs" "$start" "$(date +%s)" <<'PY' || fail "log bytes differ"
import re, sys, time
path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
name = path.rsplit('/', 1)[1]
m = re.fullmatch(r'brivane-log--(\d{14})\.txt', name)
assert m, name
def within(stamp, fmt):
    t = time.mktime(time.strptime(stamp, fmt))
    assert start - 1 <= t <= end + 1, (stamp, start, end)
within(m.group(1), '%Y%m%d%H%M%S')
data = open(path, 'rb').read()
stamp = rb'(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d) -> '
expected = [b'Jugement de MAISON - ZORGLUB\r\n', b'\tMAISON est bon\r\n',
            b'\tZORGLUB est mauvais\r\n', b"\t Le coup n'est pas valide\r\n\r\n",
            b'Jugement de ZYTHUMS\r\n', b'\tZYTHUMS est bon\r\n',
            b'\t Le coup est valide\r\n\r\n']
pattern = b''.join(stamp + re.escape(e) for e in expected)
found = re.fullmatch(pattern, data)
if not found:
    sys.exit('log holds %r' % data)
for s in found.groups():
    within(s.decode(), '%d/%m/%Y - %H:%M:%S')
PY
}

run_test "judging and its log" judging
