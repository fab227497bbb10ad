#!/usr/bin/env bash
# Takes the README's screenshots: starts Brivane-8 under an X server of its own, at
# 1024 × 768 and at 1920 × 1080, drives it with xdotool and saves PNG files under
# docs/screenshots/<width>x<height>/. Run by hand, after scripts/build.sh:
#   tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# Needs Xvfb, xdotool, xclip and ImageMagick (scripts/install-deps.sh --tests installs them).
# The words it types are in tools/screenshots.words; the test command plays them in the
# program's windows (tst_screenshotwords), so that a new limit of the program's shows
# there first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
OUT=$(realpath -m "${2:-docs/screenshots}")
BRIVANE="$BUILD/src/brivane"
KYVTOOL="$BUILD/tools/kyvtool"
CONVERT=/usr/bin/convert # not whatever `convert` comes first on PATH
for tool in Xvfb xdotool xclip import "$CONVERT" "$BRIVANE" "$KYVTOOL"; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool missing" >&2; exit 1; }
done

# The end-to-end tests' helpers: a private X server, windows found by title, clean-up.
source tests/e2e/lib.sh
APP=

stop_x() {
    local pid
    for pid in "${PACKING[@]}"; do
        wait "$pid" || fail "a screenshot was not packed"
    done
    PACKING=()
    [ -n "$APP" ] && { kill "$APP" 2>/dev/null || true; wait "$APP" 2>/dev/null || true; }
    APP=
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    rm -f "$WORK/display"
}

# has_colour WINDOW COLOUR: a screenshot of WINDOW holds at least 1000 pixels of COLOUR.
has_colour() {
    import -window "$1" "$WORK/probe.png"
    "$CONVERT" "$WORK/probe.png" -format %c histogram:info:- |
        awk -v c="$2" 'toupper($0) ~ c { n += $1 } END { exit !(n >= 1000) }'
}

wait_colour() { until_ok 10 has_colour "$1" "$2" || fail "$3: no $2 on screen"; }
wait_no_colour() { until_ok 10 lacks_colour "$1" "$2" || fail "$3: $2 still on screen"; }
lacks_colour() { ! has_colour "$1" "$2"; }

# top_signature: a digest of the screen's top third, where the instruction is.
top_signature() {
    import -window root "$WORK/top.png"
    "$CONVERT" "$WORK/top.png" -crop 100%x33%+0+0 +repage -format %# info:
}
top_changed() { [ "$(top_signature)" != "$1" ]; }

# clipboard_holds TEXT: the clipboard's text starts with TEXT.
clipboard_holds() {
    local text
    text=$(xclip -selection clipboard -o 2>/dev/null) || return 1
    [[ $text == "$1"* ]]
}

# shot WINDOW NAME [GEOMETRY]: GEOMETRY (WxH+X+Y) crops, for a menu over its window.
# The picture is packed in the background (stop_x waits for it): the announcement and
# the verdict on the screen last ten seconds only.
PACKING=()
shot() {
    import -window "$1" ${3:+-crop "$3"} "$WORK/raw-$2.png"
    # No date, no comment: rerunning changes a file only when the picture changed; a
    # palette of 256 colours keeps the antialiased text and halves the size.
    "$CONVERT" "$WORK/raw-$2.png" -strip -dither None -colors 256 -define png:compression-level=9 \
        "PNG8:$DIR/$2.png" &
    PACKING+=($!)
    echo "$DIR/$2.png"
}

# after_double_tap: returns once the announcement or verdict seen last (SEEN, from
# `date +%s%N`) has been on the screen for more than half a second: an Enter sooner
# would be taken for a double tap.
after_double_tap() {
    local left=$(((SEEN + 700000000 - $(date +%s%N)) / 1000000))
    [ "$left" -le 0 ] || sleep "$(printf '0.%03d' "$left")"
}

# The words typed, checked against the program's limits by the test command.
source tools/screenshots.words
mkdir "$WORK/run"
printf '%s\n' $LIST >"$WORK/mots.txt"
"$KYVTOOL" make "$WORK/mots.txt" "$WORK/run/kyv8.gli" >/dev/null

for screen in 1024x768 1920x1080; do
    DIR="$OUT/$screen"
    mkdir -p "$DIR"
    start_x "$screen"
    (cd "$WORK/run" && exec "$BRIVANE") &
    APP=$!
    WIN=$(find_window '^Brivane-8$') || fail "no window named ^Brivane-8$"
    xdotool windowfocus --sync "$WIN"

    # Main window: typing, a listed word, an unlisted one.
    xdotool type --delay 30 "$TYPING"
    wait_colour "$WIN" '#C0C0C0' typing
    shot "$WIN" principale-saisie
    xdotool type --delay 30 "${VALID#"$TYPING"}"
    xdotool key Return
    wait_colour "$WIN" '#00FF00' valid
    shot "$WIN" principale-valide
    # The first key after a verdict only clears it.
    xdotool type --delay 30 x
    wait_no_colour "$WIN" '#00FF00' 'cleared verdict'
    xdotool type --delay 30 "$INVALID"
    xdotool key Return
    wait_colour "$WIN" '#FF0000' invalid
    shot "$WIN" principale-invalide
    # The menu over the red window: its current entry keeps the platform's highlight.
    open_mode_menu "$WIN"
    shot_drawn root "$WORK/menu.png"
    shot root principale-menu 720x380+0+0
    # Escape closes the menu, then leaves the menu bar, then clears the window.
    xdotool key Escape
    until_ok 10 eval '! menu_shown "$WIN"' || fail "Escape did not close the menu"
    xdotool key Escape
    sleep 0.2 # nothing to see: the menu bar lets the keyboard go
    xdotool key Escape
    wait_no_colour "$WIN" '#FF0000' 'cleared window'
    # A word too wide for the field at 36 points: shown whole, smaller.
    xdotool type --delay 20 "$LONG_WORD"
    xdotool key Return
    wait_colour "$WIN" '#FF0000' 'long word'
    shot "$WIN" principale-long
    xdotool key Escape

    # Mode → à propos: Auto-Arbitrage, then (past the separator) Aide, then à propos.
    open_mode_menu "$WIN"
    xdotool key Down Down Return
    ABOUT=$(find_window '^Dialog$') || fail "no window named ^Dialog$"
    wait_colour "$ABOUT" '#686868' about
    shot "$ABOUT" a-propos
    xdotool key Escape
    until_ok 10 eval '! first_window "^Dialog\$" >/dev/null' || fail "the about box stayed"

    # Mode → Auto-Arbitrage: two words announced, then a valid and an invalid verdict.
    xdotool windowfocus --sync "$WIN"
    open_mode_menu "$WIN"
    xdotool key Return
    AA=$(find_window '^Auto-Arbitre$') || fail "no window named ^Auto-Arbitre$"
    # The dialog asks for the full screen; with no window manager under Xvfb to grant
    # it, the script gives it the whole screen, as a window manager would.
    xdotool windowmove --sync "$AA" 0 0 windowsize --sync "$AA" "${screen%x*}" "${screen#*x}"
    xdotool windowfocus --sync "$AA"
    xdotool type --delay 30 "$MOVE_VALID"
    xdotool key Return
    wait_colour root '#FFFF00' announcement
    SEEN=$(date +%s%N)
    shot root arbitrage-annonce
    after_double_tap
    xdotool key Return
    wait_colour root '#00FF00' 'valid verdict'
    shot root arbitrage-valide
    xdotool key Escape
    xdotool type --delay 30 "$MOVE_INVALID"
    xdotool key Return
    wait_colour root '#FFFF00' 'second announcement'
    SEEN=$(date +%s%N)
    after_double_tap
    xdotool key Return
    wait_colour root '#FF0000' 'invalid verdict'
    shot root arbitrage-invalide
    # Many long words: the first one shows, the size goes down just enough.
    xdotool key Escape
    xdotool type --delay 20 "$MOVE_LONG"
    xdotool key Return
    wait_colour root '#FFFF00' 'long announcement'
    shot root arbitrage-long
    # Ten thousand words pasted: more than the field holds, so the move is refused.
    xdotool key Escape
    wait_no_colour root '#FFFF00' 'cleared announcement'
    instruction=$(top_signature)
    /usr/bin/python3 -c 'import itertools, string
print(" ".join("".join(w) for w in itertools.islice(itertools.product(string.ascii_lowercase, repeat=5), 10000)), end="")' \
        >"$WORK/paste.txt"
    # In the foreground (-quiet), so that it can be ended by its own id.
    xclip -quiet -selection clipboard "$WORK/paste.txt" >/dev/null 2>&1 &
    CLIP=$!
    until_ok 10 clipboard_holds 'aaaaa aaaab' || fail "xclip does not hold the clipboard"
    # Qt reads the clipboard before it takes the next key: Return comes after the paste.
    xdotool key ctrl+v Return
    until_ok 10 top_changed "$instruction" || fail "no instruction after too many words"
    shot root arbitrage-trop-long
    kill "$CLIP" 2>/dev/null || true
    wait "$CLIP" 2>/dev/null || true

    stop_x
done
du -ch "$OUT"/*/*.png | tail -n1
