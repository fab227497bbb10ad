#!/usr/bin/env bash
# Challenge judging as the players and the organiser use it, in a real window under a
# window manager: a double tap of Enter neither confirms a move for the challenged
# player nor clears the verdict; a log folder deleted while the dialog is open is made
# again with the next judgement in it; and when a judgement cannot be recorded, the
# warning is read back whole from the screen, and the program ended by SIGTERM writes it (tesseract, French), in red where the
# verdict is not, on small and large screens at 100 to 200 % scaling. SHOTS=folder keeps the screenshots.
# Usage: table.sh BRIVANE KYVTOOL
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
# Captured first: under pipefail, grep -q ending the pipe early could fail it.
languages=$(command -v tesseract >/dev/null && tesseract --list-langs 2>/dev/null) || true
grep -qx fra <<<"$languages" ||
    { echo "SKIP: tesseract with its French data is not installed"; exit 77; }

mkdir "$WORK/run"
printf 'maison\nabc\nzythums\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null
keep() { [ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && /usr/bin/convert "$WORK/shot.ppm" "$SHOTS/$1.png" || true; }

wait_colour() { until_ok 20 shows_colour "$1" "$2" || fail "$3"; }
# screen_shows COLOUR: a screenshot of the whole screen, kept in $WORK/shot.ppm (quicker
# to write than a PNG, on a large screen), shows COLOUR in the column a third of the way
# across.
screen_shows() {
    local info width column
    info=$(xwininfo -root) || return 1
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    import -window root "$WORK/shot.ppm" || return 1
    column=$(/usr/bin/convert "$WORK/shot.ppm" -crop "1x100000+$((width / 3))+0" -depth 8 txt:-) ||
        return 1
    [ "$(grep -c "$1" <<<"$column")" -gt 10 ]
}

open_judging() {
    (cd "$WORK/run" && exec "$BRIVANE") &
    APP=$!
    main_window "$APP"
    xdotool windowactivate --sync "$MAIN_WINDOW" 2>/dev/null ||
        xdotool windowfocus --sync "$MAIN_WINDOW"
    open_mode_menu "$MAIN_WINDOW"
    xdotool key Return # the first entry: Auto-Arbitrage
    DLG=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    xdotool windowactivate --sync "$DLG" 2>/dev/null || xdotool windowfocus --sync "$DLG"
    until_ok 10 has_focus "$DLG" || fail "the judging dialog does not have the keyboard"
    LOG=$(ls "$WORK"/run/verif/brivane-log--*.txt)
}
close_judging() {
    kill "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
}
judgements() { grep -c 'Jugement de' "$1" 2>/dev/null || true; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# announce_then_judge: Enter announces the words typed, and once the announcement is on
# the screen, the challenged player's Enter judges them, more than half a second later
# (sooner, it would be taken for the challenger's double tap).
announce_then_judge() {
    xdotool key Return
    wait_colour "$DLG" '#FFFF00' "${1:-}: no announcement"
    sleep 0.7
    xdotool key Return
}

# double_tap: Enter twice in quick succession, one player's finger bouncing; false when
# the machine was too busy for the X server to take both within half a second.
double_tap() {
    local status=0
    python3 "$(dirname "$0")/double_tap.py" >/dev/null || status=$?
    [ "$status" -ne 3 ] || return 1
    [ "$status" -eq 0 ] || fail "double_tap.py: status $status"
}

# double_taps: in a judging dialog opened afresh, the challenger's double tap announces
# the move and does not judge it, the challenged player's judges it once and the verdict
# stays, and a press later on clears it at once. Status 2 when a double tap could not be
# made in time (see double_tap).
double_taps() {
    rm -rf "$WORK/run/verif"
    open_judging
    xdotool type --delay 30 'maison zorglub'

    # Announced, not judged (a second for the second press, queued behind the first,
    # to be handled).
    double_tap || return 2
    wait_colour "$DLG" '#FFFF00' "no yellow field after a double tap"
    sleep 1
    [ ! -s "$LOG" ] || fail "a double tap judged the move: $(cat "$LOG")"
    shows_colour "$DLG" '#FFFF00' ||
        fail "the announcement went away unjudged a second after it was seen (its ten seconds ran out?)"

    # The challenged player's double tap, long after the announcement: judged once,
    # the verdict stays.
    double_tap || return 2
    wait_colour "$DLG" '#FF0000' "no red field after the challenged player's Enter"
    sleep 1
    shows_colour "$DLG" '#FF0000' || fail "a double tap cleared the verdict"
    [ "$(judgements "$LOG")" = 1 ] || fail "log: $(cat -A "$LOG")"
    # A press later on acts at once, well within the verdict's ten seconds.
    xdotool key Return
    until_ok 5 shows_no_colour "$DLG" '#FF0000' || fail "Enter a second after the verdict did not clear it"
}

start_x 1024x768
start_wm
WM_PID=$!
end=$((SECONDS + 180))
while :; do
    status=0
    double_taps || status=$?
    [ "$status" -eq 2 ] || break
    [ "$SECONDS" -lt "$end" ] || fail "no double tap within half a second in three minutes: machine too busy"
    echo "a double tap took more than half a second to reach the X server: again"
    close_judging
done
[ "$status" -eq 0 ] || fail "double taps: status $status"

# The organiser deletes the log folder between two rounds: the next judgement is on
# disk at the log's path all the same.
rm -rf "$WORK/run/verif"
xdotool type --delay 30 'abc'
announce_then_judge ABC
wait_colour "$DLG" '#00FF00' "no lime field after judging ABC"
[ -f "$LOG" ] || fail "the log was not made again at its path"
expected=$'Jugement de ABC\n\tABC est bon\n\t Le coup est valide\n'
got=$(sed -E 's#^[0-9]{2}/[0-9]{2}/[0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2} -> ##' "$LOG")
[ "$got" = "${expected%$'\n'}" ] || fail "log made again holds: $(cat -A "$LOG")"
close_judging

# red_in_word WORD: pixels of a clear red inside the box of the first WORD read by
# tesseract (words.tsv, in the coordinates of colour.png); nothing when it was not read.
red_in_word() {
    local box
    box=$(awk -F'\t' -v w="$1" 'NR > 1 && $12 == w { print $9 "x" $10 "+" $7 "+" $8; exit }' \
        "$WORK/words.tsv")
    [ -n "$box" ] || { echo -1; return; }
    /usr/bin/convert "$WORK/colour.png" -crop "$box" -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 180 && $4 <= 90 && $5 <= 90 { n++ } END { print n + 0 }'
}

# warning_read GEOMETRY SCALE NAME: the judgement cannot be recorded (a plain file stands
# where the log folder was), and the whole warning is read back from the screen.
warning_read() {
    kill "$WM_PID" 2>/dev/null || true
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$WM_PID" "$XVFB_PID" 2>/dev/null || true
    start_x "$1"
    start_wm
    WM_PID=$!
    rm -rf "$WORK/run/verif"
    QT_SCALE_FACTOR=$2 open_judging
    rm -rf "$WORK/run/verif"
    echo 'not a folder' >"$WORK/run/verif"
    xdotool type --delay 30 'maison zorglub'
    announce_then_judge "$3"
    # The text is read from the very screenshot that shows the verdict's red: a later
    # one, on a busy machine, may come after its ten seconds. A whole large screen takes
    # seconds to copy: the wait is longer than the verdict lasts.
    until_ok 30 screen_shows '#FF0000' || fail "$3: no verdict"
    keep "$3"
    # Read at a size tesseract likes: large screens are scaled down, small ones up.
    /usr/bin/convert "$WORK/shot.ppm" -resize 1600x "$WORK/colour.png"
    /usr/bin/convert "$WORK/colour.png" -colorspace Gray "$WORK/ocr.png"
    # Word by word, with where each one is (columns 7 to 10: left, top, width, height).
    tesseract "$WORK/ocr.png" - -l fra tsv 2>/dev/null >"$WORK/words.tsv" || true
    awk -F'\t' 'NR > 1 && $12 != "" { printf "%s ", $12 }' "$WORK/words.tsv" >"$WORK/read.txt"
    for part in "Attention : ce jugement n'a pas pu être" "enregistré dans le journal." \
        "Le coup n'est pas valide." "pénalité de 5 points."; do
        grep -qF "$part" "$WORK/read.txt" ||
            fail "$3: « $part » not read on the screen; read: $(cat "$WORK/read.txt")"
    done
    # The warning stands out: its words are drawn in the verdict's red, the verdict's are
    # not.
    local attention verdict
    attention=$(red_in_word "Attention")
    verdict=$(red_in_word "pénalité")
    [ "$attention" -gt 20 ] && [ "$verdict" -eq 0 ] ||
        fail "$3: red pixels: $attention in « Attention », $verdict in « pénalité »"
    rm -f "$WORK/run/verif"
    close_judging
    # Ended by SIGTERM with the judgement still waiting, and the way to the log's folder
    # free again: it gets one more try, reaches the log, and nothing is left kept aside.
    grep -F 'Jugement de MAISON - ZORGLUB' "$LOG" >/dev/null ||
        fail "$3: the judgement that waited is not in the log after SIGTERM"
    [ -z "$(ls "$RESCUE_DIR"/jugements-*.txt 2>/dev/null)" ] || fail "$3: a rescue file is left"
    echo "$3: warning read whole"
}
warning_read 800x600 1 800x600
warning_read 1366x768 1.5 1366x768-150
warning_read 800x600 2 800x600-200
warning_read 1920x1080 1.25 1920x1080-125
warning_read 3840x2160 2 3840x2160-200

echo "judging at the table end to end: ok"
