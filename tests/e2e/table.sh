#!/usr/bin/env bash
# Challenge judging as the players and the organiser use it, in a real window under a
# window manager: a double tap of Enter neither confirms a move for the challenged
# player nor clears the verdict; a log folder deleted while the dialog is open is made
# again with the next judgement in it; and when a judgement cannot be recorded, the
# warning is read back whole from the screen (tesseract, French), in red where the
# verdict is not, on small and large screens at 100 to 200 % scaling. SHOTS=folder keeps the screenshots.
# Usage: table.sh BRIVANE KYVTOOL
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2
command -v tesseract >/dev/null && tesseract --list-langs 2>/dev/null | grep -qx fra ||
    { echo "SKIP: tesseract with its French data is not installed"; exit 77; }

mkdir "$WORK/run"
printf 'maison\nabc\nzythums\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null
keep() { [ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && cp "$WORK/shot.png" "$SHOTS/$1.png" || true; }

# colour_count WINDOW COLOUR: pixels of that colour down the column a third of the way
# across, through the word field and clear of the logos at any scale.
colour_count() {
    local x
    import -window "$1" "$WORK/shot.png"
    x=$(($(/usr/bin/identify -format %w "$WORK/shot.png") / 3))
    /usr/bin/convert "$WORK/shot.png" -crop "1x4000+$x+0" -depth 8 txt:- | grep -c "$2" || true
}
wait_colour() {
    for _ in $(seq 50); do [ "$(colour_count "$1" "$2")" -gt 10 ] && return 0; sleep 0.1; done
    fail "$3"
}

open_judging() {
    local main
    (cd "$WORK/run" && exec "$BRIVANE") &
    APP=$!
    main=$(find_window '^Brivane-8$') || fail "no main window"
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key alt+m
    sleep 0.5
    xdotool key Return # the first entry: Auto-Arbitrage
    DLG=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    xdotool windowactivate --sync "$DLG" 2>/dev/null || xdotool windowfocus --sync "$DLG"
    sleep 0.5
    LOG=$(ls "$WORK"/run/verif/brivane-log--*.txt)
}
close_judging() {
    kill "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
}
judgements() { grep -c 'Jugement de' "$1" 2>/dev/null || true; }

start_x 1024x768
start_wm
WM_PID=$!
open_judging
xdotool type --delay 30 'maison zorglub'

# The challenger's double tap: announced, not judged.
xdotool key --delay 100 Return Return
wait_colour "$DLG" '#FFFF00' "no yellow field after a double tap"
sleep 1
[ "$(colour_count "$DLG" '#FFFF00')" -gt 10 ] || fail "a double tap judged the move"
[ ! -s "$LOG" ] || fail "a double tap wrote a judgement: $(cat "$LOG")"

# The challenged player's double tap: judged once, the verdict stays.
xdotool key --delay 100 Return Return
wait_colour "$DLG" '#FF0000' "no red field after the challenged player's Enter"
sleep 1
[ "$(colour_count "$DLG" '#FF0000')" -gt 10 ] || fail "a double tap cleared the verdict"
[ "$(judgements "$LOG")" = 1 ] || fail "log: $(cat -A "$LOG")"
# A press later on acts at once.
xdotool key Return
for _ in $(seq 50); do [ "$(colour_count "$DLG" '#FF0000')" -eq 0 ] && break; sleep 0.1; done
[ "$(colour_count "$DLG" '#FF0000')" -eq 0 ] || fail "Enter a second after the verdict did not clear it"

# The organiser deletes the log folder between two rounds: the next judgement is on
# disk at the log's path all the same.
rm -rf "$WORK/run/verif"
xdotool type --delay 30 'abc'
xdotool key Return
sleep 0.7
xdotool key Return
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
    xdotool type --delay 30 'maison zorglub'
    xdotool key Return
    sleep 0.7
    rm -rf "$WORK/run/verif"
    echo 'not a folder' >"$WORK/run/verif"
    xdotool key Return
    # The screenshot that shows the red field is the one read: the verdict lasts ten
    # seconds, and on a busy machine a 4K screenshot takes several.
    wait_colour "$DLG" '#FF0000' "$3: no verdict"
    keep "$3"
    # Read at a size tesseract likes: large screens are scaled down, small ones up.
    /usr/bin/convert "$WORK/shot.png" -resize 1600x "$WORK/colour.png"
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
    echo "$3: warning read whole"
}
warning_read 800x600 1 800x600
warning_read 1366x768 1.5 1366x768-150
warning_read 800x600 2 800x600-200
warning_read 1920x1080 1.25 1920x1080-125
warning_read 3840x2160 2 3840x2160-200

echo "judging at the table end to end: ok"
