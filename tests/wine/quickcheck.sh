# Quick check in the real brivane.exe: a listed word turns the window lime, an
# unlisted one red, Escape grey; closing the window ends the run with status 0.
quickcheck() {
    local run=$WORK/quickcheck
    mkdir -p "$run"
    make_list "$run" maison abc zythums
    (cd "$run" && exec wine "$BUILD/brivane.exe") &
    local app=$!
    local win
    win=$(find_window '^Brivane-8$' 30) || fail "no main window"
    xdotool windowactivate --sync "$win"
    # Left of the banner, inside the central area: the window's own background.
    local x=10 y=120
    xdotool type --delay 50 maison
    xdotool key Return
    wait_pixel "$win" $x $y '#00FF00'
    import -window "$win" "$WORK/wine-lime.png"
    # As tall as on Linux: the stand-in of the bitmap "MS Sans Serif", at 36 points.
    ink_shot "$win" "$WORK/wine-verdict.png"
    expect_ink_height "$WORK/wine-verdict.png" 40 $(($(identify -format '%h' "$WORK/wine-verdict.png") - 80)) \
        "verdict"
    xdotool type --delay 50 x
    wait_pixel "$win" $x $y '#C0C0C0'
    xdotool type --delay 50 zzz
    xdotool key Return
    wait_pixel "$win" $x $y '#FF0000'
    import -window "$win" "$WORK/wine-red.png"
    xdotool key Escape
    wait_pixel "$win" $x $y '#F0F0F0'

    python3 "$HERE/../e2e/wm_close.py" "$win"
    local status=0
    timeout 20 tail --pid=$app -f /dev/null || fail "brivane.exe did not end when its window closed"
    wait $app || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
}

run_test "quick check" quickcheck
