# Sourced by the benchmark scripts. start_xvfb DIR: starts an X server (Xvfb, 1280 × 1024)
# for the benchmarks, its pid in XVFB_PID; on success exports DISPLAY and returns 0.
start_xvfb() {
    local dir=$1
    Xvfb -displayfd 8 -noreset -screen 0 1280x1024x24 -nolisten tcp 8>"$dir/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || return 1
    export DISPLAY=":$(head -n1 "$dir/display")"
}
