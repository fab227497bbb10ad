#!/usr/bin/env bash
# The real program under X: a listed word turns the window lime, an unlisted one red,
# Escape grey; without a word list it shows no main window and exits with status 1.
# Usage: quickcheck.sh BRIVANE KYVTOOL
source "$(dirname "$0")/lib.sh"
BRIVANE=$1
KYVTOOL=$2

start_x 1024x768
mkdir "$WORK/run"
printf 'maison\nabc\nzythums\n' >"$WORK/words.txt"
"$KYVTOOL" make "$WORK/words.txt" "$WORK/run/kyv8.gli" >/dev/null

(cd "$WORK/run" && exec "$BRIVANE") &
APP=$!
main_window "$APP"
WIN=$MAIN_WINDOW
xdotool windowfocus --sync "$WIN"
# Left of the banner, inside the central area: the window's own background.
X=10 Y=120

xdotool type --delay 30 maison
xdotool key Return
wait_pixel "$WIN" $X $Y '#00FF00'
import -window "$WIN" "$WORK/lime.png"
# Left of the text in the field, which ends 50 pixels above the window's bottom.
ink_shot "$WIN" "$WORK/verdict.png"
expect_ink_height "$WORK/verdict.png" 40 $(($(identify -format '%h' "$WORK/verdict.png") - 80)) "verdict"

xdotool type --delay 30 x       # clears the verdict, window silver
wait_pixel "$WIN" $X $Y '#C0C0C0'
xdotool type --delay 30 zzz
xdotool key Return
wait_pixel "$WIN" $X $Y '#FF0000'

xdotool key Escape
wait_pixel "$WIN" $X $Y '#F0F0F0'

kill $APP
wait $APP 2>/dev/null || true

# No word list: an error box, never the main window, then status 1.
mkdir "$WORK/empty"
(cd "$WORK/empty" && exec "$BRIVANE" 2>"$WORK/stderr.txt") &
expect_error_box $!
grep -q 'fichier introuvable' "$WORK/stderr.txt" || fail "stderr: $(cat "$WORK/stderr.txt")"
grep -q 'kyv8.gli' "$WORK/stderr.txt" || fail "stderr does not name the file"

echo "quick check end to end: ok"
