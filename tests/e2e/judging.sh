#!/usr/bin/env bash
# Challenge judging in the real program: chosen from the menu with the keyboard, full
# screen, an invalid move announced and judged with Enter held down each time, logged;
# the log survives kill -9, and so does a judgement the log refused, written into it at
# the next start; a file size limit refuses a judgement without ending the program;
# closing the dialog ends the run with status 0; two tables
# judging at once in one working folder, on a clock that does not move, each keep a log
# of their own with every judgement whole.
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
    main_window "$APP"
    MAIN=$MAIN_WINDOW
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

# A judgement the log cannot take (a plain file where its folder was) is kept in the
# account's data folder before the verdict shows: killed then, the program loses
# nothing. Its next start writes it into the log, with its own times, and says so.
rm -rf "$WORK/run/verif"
(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
open_judging
SESSION=$(basename "$(ls "$WORK"/run/verif/brivane-log--*.txt)" .txt)
rm -rf "$WORK/run/verif"
echo 'pas un dossier' >"$WORK/run/verif"
xdotool type --delay 30 'zythums'
xdotool key Return
until_ok 20 shows_colour "$DLG" '#FFFF00' 20 || fail "zythums: no announcement"
sleep 0.7 # more than a double tap's half second
xdotool key Return
until_ok 20 shows_colour "$DLG" '#00FF00' 20 || fail "zythums: no verdict"
rescued=$(ls "$RESCUE_DIR"/jugements-*.txt 2>/dev/null) || true
[ -n "$rescued" ] && grep -F 'Jugement de ZYTHUMS' "$rescued" >/dev/null ||
    fail "the refused judgement is not kept: ${rescued:-no rescue file}"
kill -9 $APP
wait $APP 2>/dev/null || true
rm "$WORK/run/verif"
(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
BOX=$(find_window '^Brivane-8 : jugements retrouvés$') || fail "no word of the rescued judgement"
LOG="$WORK/run/verif/$SESSION.txt"
expected=$'Jugement de ZYTHUMS
	ZYTHUMS est bon
	 Le coup est valide
'
check_log
[ -z "$(ls "$RESCUE_DIR"/jugements-*.txt 2>/dev/null)" ] || fail "the rescue file is still there"
xdotool windowactivate --sync "$BOX" 2>/dev/null || xdotool windowfocus --sync "$BOX"
xdotool key Return
until_ok 10 eval '! first_window "^Brivane-8 : jugements retrouvés$" >/dev/null' ||
    fail "the box did not close"
python3 "$HERE/wm_close.py" "$(find_window '^Brivane-8$')"
status=0
wait $APP || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the rescued judgement, expected 0"

# A file size limit on the program (ulimit -f, in KiB here): the judgement that would
# grow the log past it is refused like one a full disk refuses, warned and kept, and
# the program goes on; it is not ended in the middle of the judgement.
rm -rf "$WORK/run/verif"
(cd "$WORK/run" && ulimit -f 1 && exec "$BRIVANE") &
APP=$!
open_judging
LOG=$(ls "$WORK"/run/verif/brivane-log--*.txt)
long='abcdefghijklmno bcdefghijklmnoa cdefghijklmnoab defghijklmnoabc efghijklmnoabcd'
long="$long fghijklmnoabcde ghijklmnoabcdef hijklmnoabcdefg"
# shown_or_ended COLOUR: the dialog shows COLOUR, or the program has ended.
shown_or_ended() { ! kill -0 $APP 2>/dev/null || shows_colour "$DLG" "$1" 20; }
for round in 1 2; do
    xdotool key Escape
    xdotool type --delay 10 "$long"
    xdotool key Return
    until_ok 20 shown_or_ended '#FFFF00' || fail "round $round: no announcement"
    sleep 0.7
    xdotool key Return
    until_ok 20 shown_or_ended '#FF0000' || fail "round $round: no verdict"
    kill -0 $APP 2>/dev/null || fail "the file size limit ended the program in round $round"
done
[ "$(grep -c 'Jugement de' "$LOG")" -eq 1 ] || fail "log past the limit: $(cat -A "$LOG")"
[ "$(tail -c 2 "$LOG" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "a half judgement in the log"
kill $APP
wait $APP 2>/dev/null || true
rm -f "$RESCUE_DIR"/jugements-*

# Two tables on one PC, in one working folder, open judging in the same second (the
# clock frozen there) and judge in turn: each program has a log of its own, the first
# under the second's name and the second under the next one, and every judgement is
# whole in its table's log.
command -v faketime >/dev/null || fail "faketime is not installed (scripts/install-deps.sh --tests)"
rm -rf "$WORK/run/verif"
start_frozen() {
    # The monotonic clock keeps running: Qt's timers and the X server's events need it.
    # The sanitizer build wants its runtime first, before faketime's.
    (cd "$WORK/run" && FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0 \
        exec faketime -f '2024-12-13 14:05:09' "$BRIVANE") &
}
# new_dialog [OLD]: a judging dialog shown other than OLD. (faketime runs the program as
# a child of its own, so the process number does not tell the tables apart.)
new_dialog() {
    local ids
    ids=$(xdotool search --onlyvisible --name '^Auto-Arbitre$' 2>/dev/null) || true
    ids=$(grep -vx -e "${1:-none}" -e '' <<<"$ids") || return 1
    echo "${ids%%$'\n'*}"
}
# open_judging_beside [OLD]: Auto-Arbitrage chosen in the main window shown; its dialog.
open_judging_beside() {
    local main
    main=$(find_window '^Brivane-8$') || fail "no main window"
    xdotool windowfocus --sync "$main"
    open_mode_menu "$main"
    xdotool key Return
    until_ok 20 new_dialog "${1:-}" >/dev/null || fail "no new judging dialog"
    new_dialog "${1:-}"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# judge_at WINDOW WORDS COLOUR: at that table, WORDS announced, then judged, and the
# verdict's COLOUR shown.
judge_at() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    until_ok 10 has_focus "$1" || fail "table $1 does not have the keyboard"
    xdotool key Escape
    xdotool type --delay 30 "$2"
    xdotool key Return
    until_ok 20 shows_colour "$1" '#FFFF00' 20 || fail "$2: no announcement"
    sleep 0.7 # more than a double tap's half second
    xdotool key Return
    until_ok 20 shows_colour "$1" "$3" 20 || fail "$2: no verdict"
}
start_frozen
TABLE_A=$!
DLG_A=$(open_judging_beside)
until_ok 10 main_window_gone || fail "the first table's main window is still shown"
start_frozen
TABLE_B=$!
DLG_B=$(open_judging_beside "$DLG_A")
judge_at "$DLG_A" 'maison' '#00FF00'
judge_at "$DLG_B" 'abc' '#00FF00'
judge_at "$DLG_A" 'zythums zorglub' '#FF0000'
judge_at "$DLG_B" 'maison abc' '#00FF00'
# log_of NAME: the log's lines, tabs shown as \t (the empty line that ends the last
# judgement is checked with the first part's logs).
log_of() { sed 's/\t/\\t/g' "$WORK/run/verif/$1"; }
stamp='13/12/2024 - 14:05:09 -> '
# judgement SHOWN WORD:bon|mauvais...: one judgement's lines as the log holds them.
judgement() {
    local shown=$1 verdict="est valide" w
    shift
    echo "${stamp}Jugement de $shown"
    for w in "$@"; do
        echo "${stamp}\\t${w%%:*} est ${w#*:}"
        [ "${w#*:}" = bon ] || verdict="n'est pas valide"
    done
    echo "${stamp}\\t Le coup $verdict"
}
want_a=$(judgement MAISON MAISON:bon && echo && judgement 'ZYTHUMS - ZORGLUB' ZYTHUMS:bon ZORGLUB:mauvais)
want_b=$(judgement ABC ABC:bon && echo && judgement 'MAISON - ABC' MAISON:bon ABC:bon)
logs=$(ls "$WORK/run/verif")
[ "$logs" = $'brivane-log--20241213140509.txt\nbrivane-log--20241213140509_2.txt' ] ||
    fail "logs of the two tables: $logs"
[ "$(log_of brivane-log--20241213140509.txt)" = "$want_a" ] ||
    fail "first table's log: $(cat -A "$WORK/run/verif/brivane-log--20241213140509.txt")"
[ "$(log_of brivane-log--20241213140509_2.txt)" = "$want_b" ] ||
    fail "second table's log: $(cat -A "$WORK/run/verif/brivane-log--20241213140509_2.txt")"
for table in "$DLG_A:$TABLE_A" "$DLG_B:$TABLE_B"; do
    python3 "$HERE/wm_close.py" "${table%%:*}"
    status=0
    wait "${table#*:}" || status=$?
    [ "$status" -eq 0 ] || fail "a table's program ended with status $status"
done

echo "judging end to end: ok"
