# Shared by the end-to-end tests: a private X server, windows found by title, and
# pixels read from screenshots.
set -euo pipefail

WORK=$(mktemp -d)
# The account's data folder, where the program keeps judgements its log refused: the
# test's own, never the home folder's.
export XDG_DATA_HOME="$WORK/donnees"
RESCUE_DIR="$XDG_DATA_HOME/Brivane-8/brivane"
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

# until_ok SECONDS COMMAND...: runs COMMAND until it succeeds or SECONDS have passed.
# Bounded by the clock, not by a count of rounds that a loaded machine stretches; the
# last try starts before the time is up, so a slow one still counts.
until_ok() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# until_prints SECONDS EXPECTED COMMAND...: runs COMMAND until it prints EXPECTED or
# SECONDS have passed, bounded as until_ok is; prints what COMMAND printed last, and
# fails when that is not EXPECTED.
until_prints() {
    local end=$((SECONDS + $1)) expected=$2 seen
    shift 2
    while :; do
        seen=$("$@") || true
        [ "$seen" = "$expected" ] && break
        [ "$SECONDS" -lt "$end" ] || break
        sleep 0.1
    done
    echo "$seen"
    [ "$seen" = "$expected" ]
}

# start_x WIDTHxHEIGHT: a fresh X server, its number chosen by the server itself.
# -noreset: by default the server resets when its last client leaves, and a program
# started during the reset cannot connect (Qt then aborts the run).
start_x() {
    local geometry=${1:-1024x768}
    # The number of a server started before must not be taken for the new one's: the
    # file is emptied only once the new server's process has started.
    rm -f "$WORK/display"
    Xvfb -displayfd 8 -noreset -screen 0 "${geometry}x24" -nolisten tcp 8>"$WORK/display" \
        2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    until_ok 20 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$WORK/display")"
    export QT_QPA_PLATFORM=xcb
}

# first_window REGEX: id of the first visible window whose title matches, if any.
first_window() {
    local ids
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}

# find_window REGEX [SECONDS]: id of the first visible window whose title matches.
find_window() {
    until_ok "${2:-20}" first_window "$1"
}

# main_window PID: MAIN_WINDOW is the main window of the program started as PID, a job
# of this shell (not called from a command substitution, whose subshell cannot wait for
# it). The bound is half a minute: a first start on a busy machine. When none shows, the
# test fails saying what became of the program: ended, and how, or which windows it has.
main_window() {
    local pid=$1 status=0 id
    MAIN_WINDOW=$(find_window '^Brivane-8$' 30) && return 0
    {
        if kill -0 "$pid" 2>/dev/null; then
            echo "the program still runs, its windows:"
            for id in $({ xdotool search --class brivane; xdotool search --classname brivane; } \
                2>/dev/null | sort -u); do
                echo "  $id « $(xdotool getwindowname "$id" 2>/dev/null) »" \
                    "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: *//p')"
            done
        else
            wait "$pid" || status=$?
            echo "the program has ended, status $status"
        fi
        [ ! -s "$WORK/wm.log" ] || { echo "the window manager said:"; cat "$WORK/wm.log"; }
    } >&2
    fail "no main window"
}

# pixel WINDOW X Y: the colour at (X, Y) of a screenshot of WINDOW, as #RRGGBB.
pixel() {
    local txt
    import -window "$1" "$WORK/shot.png"
    txt=$(/usr/bin/convert "$WORK/shot.png" -crop "1x1+$2+$3" -depth 8 txt:-)
    grep -o -m1 '#[0-9A-Fa-f]\{6\}' <<<"$txt"
}

# shot_drawn WINDOW FILE: a screenshot of WINDOW once it is drawn: of more than one
# colour, and the same pixels as a screenshot taken just before.
shot_drawn() {
    SHOT_BEFORE=
    until_ok 10 shot_settled "$1" "$2" || fail "window $1 was not drawn"
}
shot_settled() {
    local now
    import -window "$1" "$2" 2>/dev/null || return 1
    now=$(/usr/bin/identify -format '%k %#' "$2" 2>/dev/null) || return 1
    [ "${now%% *}" -gt 1 ] && [ "$now" = "$SHOT_BEFORE" ] && return 0
    SHOT_BEFORE=$now
    return 1
}

# wait_pixel WINDOW X Y COLOUR: the pixel turns COLOUR within ten seconds.
wait_pixel() {
    local seen
    seen=$(until_prints 10 "$4" pixel "$1" "$2" "$3") || fail "pixel ($2, $3) is $seen, expected $4"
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
    local column line y
    # Captured first: grep -m1 ending the pipe early would fail it under pipefail.
    column=$(/usr/bin/convert "$1" -crop "1x4000+$2+0" -depth 8 txt:-)
    line=$(grep -m1 "$3" <<<"$column") || return 1
    y=${line#*,}
    y=${y%%:*}
    echo $((y + 3))
}

# expect_fullscreen_alone WINDOW: WINDOW covers the whole 1024x768 screen within ten
# seconds, and the main window is no longer shown.
expect_fullscreen_alone() {
    local size
    size=$(until_prints 10 1024x768 window_size "$1") || fail "dialog is $size, not full screen"
    # The main window is closed once the dialog is shown, which may take a moment.
    until_ok 10 main_window_gone || fail "the main window is still shown"
}
# window_size WINDOW: WINDOW's size now, as WIDTHxHEIGHT.
window_size() {
    local geometry line
    geometry=$(xdotool getwindowgeometry "$1" 2>/dev/null) || return 1
    line=$(grep Geometry <<<"$geometry") || return 1
    echo "${line##* }"
}
main_window_gone() { ! first_window '^Brivane-8$' >/dev/null; }

# start_wm: a window manager, for what only one can do (full screen, for one); $! is its
# process. Waited for until it runs its startup command, which it does once it is ready
# to manage windows: it announces itself on the root window before, and a window shown
# in between was seen never to be mapped.
start_wm() {
    rm -f "$WORK/wm.ready"
    openbox --sm-disable --startup "touch '$WORK/wm.ready'" >"$WORK/wm.log" 2>&1 &
    until_ok 20 test -e "$WORK/wm.ready" || fail "openbox did not start: $(cat "$WORK/wm.log")"
}

# menu_shown WINDOW: a window of the program other than WINDOW is shown: its open menu.
# (The class is the program's name, "brivane" here and "brivane.exe" under Wine.)
menu_shown() {
    local ids
    ids=$(xdotool search --onlyvisible --class brivane 2>/dev/null) || true
    grep -qvx -e "$1" -e '' <<<"$ids"
}

# open_mode_menu WINDOW: Alt+M in WINDOW, the focused main window, opens its Mode menu.
open_mode_menu() {
    xdotool key alt+m
    until_ok 20 menu_shown "$1" || fail "Alt+M opened no menu"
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

# colour_count WINDOW COLOUR [X]: pixels of that colour down one column of the window,
# x = X, else a third of the way across (through the judging field, clear of the logos
# at any scale). Only that column is taken from the screen: each look costs little, and
# the announcement and the verdict last ten seconds however busy the machine.
colour_count() {
    local x=${3:-} info width column
    if [ -z "$x" ]; then
        info=$(xwininfo -id "$1" 2>/dev/null) || return 1
        width=$(sed -n 's/^ *Width: *//p' <<<"$info")
        x=$((width / 3))
    fi
    column=$(import -window "$1" -crop "1x100000+$x+0" -depth 8 txt:-) || return 1
    grep -c "$2" <<<"$column" || true
}
# shows_colour WINDOW COLOUR [X]: more than ten such pixels; shows_no_colour: none.
shows_colour() {
    local n
    n=$(colour_count "$@") && [ "$n" -gt 10 ]
}
shows_no_colour() {
    local n
    n=$(colour_count "$@") && [ "$n" -eq 0 ]
}
