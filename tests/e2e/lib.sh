# Shared by the end-to-end tests: a private X server, windows found by title, and
# pixels read from screenshots.
set -euo pipefail

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    local pids
    pids=$(jobs -p) || true
    [ -n "$pids" ] && kill $pids 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_x WIDTHxHEIGHT: a fresh X server, its number chosen by the server itself.
# -noreset: by default the server resets when its last client leaves, and a program
# started during the reset cannot connect (Qt then aborts the run).
start_x() {
    local geometry=${1:-1024x768}
    Xvfb -displayfd 8 -noreset -screen 0 "${geometry}x24" -nolisten tcp 8>"$WORK/display" \
        2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$WORK/display")"
    export QT_QPA_PLATFORM=xcb
}

# find_window REGEX [SECONDS]: id of the first visible window whose title matches.
find_window() {
    local name=$1 limit=${2:-20} id
    for _ in $(seq $((limit * 10))); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# pixel WINDOW X Y: the colour at (X, Y) of a screenshot of WINDOW, as #RRGGBB.
pixel() {
    import -window "$1" "$WORK/shot.png"
    /usr/bin/convert "$WORK/shot.png" -crop "1x1+$2+$3" -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}

# wait_pixel WINDOW X Y COLOUR: the pixel turns COLOUR within five seconds.
wait_pixel() {
    local got=
    for _ in $(seq 50); do
        got=$(pixel "$1" "$2" "$3")
        [ "$got" = "$4" ] && return 0
        sleep 0.1
    done
    fail "pixel ($2, $3) is $got, expected $4"
}

# The capitals of a 36-point field text (the verdict "MAISON > V", the contested words)
# are this many pixels tall as Linux draws them; the Windows build must draw them as
# tall, within a few pixels, whatever fonts the system has (12 pixels is the bitmap
# "MS Sans Serif" at its nearest size).
CAPITALS_36PT_INK=33
INK_TOLERANCE=4

# expect_ink_height SHOT X Y WHAT: the text in the field around (X, Y), a point of its
# background beside the text, is as tall as 36-point capitals.
expect_ink_height() {
    local height width
    read -r height width <<<"$(python3 "$(dirname "${BASH_SOURCE[0]}")/inkheight.py" "$1" "$2" "$3")"
    [ -n "$height" ] || fail "$4: no text found in the field at ($2, $3)"
    echo "   $4: text $height pixels tall, $width wide"
    [ "$height" -ge $((CAPITALS_36PT_INK - INK_TOLERANCE)) ] &&
        [ "$height" -le $((CAPITALS_36PT_INK + INK_TOLERANCE)) ] ||
        fail "$4: text $height pixels tall, expected $CAPITALS_36PT_INK ± $INK_TOLERANCE"
}

# ink_shot WINDOW FILE: a screenshot without the blinking text cursor, which would add
# its height to the text's where it touches it: the lightest of three shots taken over
# one blink (on and off about half a second each, so one shot always falls on "off").
ink_shot() {
    local i
    for i in 1 2 3; do
        import -window "$1" "$WORK/ink-$i.png"
        sleep 0.35
    done
    /usr/bin/convert "$WORK/ink-1.png" "$WORK/ink-2.png" "$WORK/ink-3.png" -evaluate-sequence max "$2"
}

# field_row SHOT X COLOUR: the first row of that colour down the column X, plus 3.
field_row() {
    local y
    y=$(/usr/bin/convert "$1" -crop "1x4000+$2+0" -depth 8 txt:- | grep -m1 "$3" | cut -d, -f2 | cut -d: -f1)
    [ -n "$y" ] && echo $((y + 3))
}

# expect_fullscreen_alone WINDOW: WINDOW covers the whole 1024x768 screen within five
# seconds, and the main window is no longer shown.
expect_fullscreen_alone() {
    local size=
    for _ in $(seq 50); do
        read -r _ size <<<"$(xdotool getwindowgeometry "$1" | grep Geometry)"
        [ "$size" = "1024x768" ] && break
        sleep 0.1
    done
    [ "$size" = "1024x768" ] || fail "dialog is $size, not full screen"
    sleep 0.5
    if xdotool search --onlyvisible --name '^Brivane-8$' >/dev/null 2>&1; then
        fail "the main window is still shown"
    fi
}

# start_wm: a window manager, for what only one can do (full screen, for one).
start_wm() {
    openbox --sm-disable >"$WORK/wm.log" 2>&1 &
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start: $(cat "$WORK/wm.log")"
}

# expect_error_box PID: the start-up error box shows, never the main window; once
# dismissed, the program ends with status 1.
expect_error_box() {
    local pid=$1 box status=0
    box=$(find_window '^Brivane-8 : erreur$') || fail "no error box"
    if xdotool search --onlyvisible --name '^Brivane-8$' >/dev/null 2>&1; then
        fail "a main window was shown without a word list"
    fi
    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait "$pid" || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
}
