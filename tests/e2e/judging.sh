#!/usr/bin/env bash
# Challenge judging in the real program: chosen from the menu with the keyboard, full
# screen, an invalid move announced and judged with Enter held down each time, logged;
# the log survives kill -9; closing the dialog ends the run with status 0.
# Usage: judging.sh BRIVANE KYVTOOL
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
HERE=$(cd "$(dirname "$0")" && pwd)

start_x 1024x768
start_wm
mkdir "$WORK/run"
printf 'maison\nabc\nzythums\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null


open_judging() {
    MAIN=$(find_window '^Brivane-8$') || fail "no main window"
    xdotool windowfocus --sync "$MAIN"
    open_mode_menu "$MAIN"
    xdotool key Return # the first entry: Auto-Arbitrage
    DLG=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    xdotool windowfocus --sync "$DLG"
}

(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
open_judging
expect_fullscreen_alone "$DLG"

xdotool type --delay 30 'maison zorglub'
# Enter held down (the X server repeats it): one step per press, so the announcement
# waits for the challenged player, and the verdict stays until someone presses again.
hold_return() {
    xdotool keydown Return
    sleep 1.5
    xdotool keyup Return
    sleep 0.3
}
hold_return
until_ok 10 shows_colour "$DLG" '#FFFF00' 20 || fail "no yellow field after a held Enter"
[ ! -s "$(ls "$WORK"/run/verif/brivane-log--*.txt)" ] || fail "a held Enter judged the move"
hold_return
until_ok 10 shows_colour "$DLG" '#FF0000' 20 || fail "no red field, or not kept, after a held Enter"
ink_shot "$DLG" "$WORK/words.png"
expect_ink_height "$WORK/words.png" 20 "$(field_row "$WORK/words.png" 20 '#FF0000')" "contested words"

LOG=$(ls "$WORK"/run/verif/brivane-log--*.txt)
expected=$'Jugement de MAISON - ZORGLUB\n\tMAISON est bon\n\tZORGLUB est mauvais\n\t Le coup n\'est pas valide\n'
check_log() {
    local got
    got=$(sed -E 's#^[0-9]{2}/[0-9]{2}/[0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2} -> ##' "$LOG")
    [ "$got" = "${expected%$'\n'}" ] || fail "log holds: $(cat -A "$LOG")"
}
check_log
# A killed program keeps every judgement it showed.
kill -9 $APP
wait $APP 2>/dev/null || true
check_log
[ "$(tail -c 2 "$LOG" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "judgement not ended by an empty line"

# A normal end: closing the dialog ends the run with status 0.
(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
open_judging
expect_fullscreen_alone "$DLG"
python3 "$HERE/wm_close.py" "$DLG"
status=0
until_ok 10 eval '! kill -0 $APP 2>/dev/null' || fail "the program did not end when the dialog closed"
wait $APP || status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$(ls "$WORK"/run/verif | wc -l)" -ge 1 ] || fail "no log for the second opening"

echo "judging end to end: ok"
