# The QtTest programs built for Windows. Their results come back through "-o FILE,txt":
# read through a pipe, a Windows program's standard output under Wine came back empty.
# The window tests use the windows platform (a static Qt has no other one linked in
# by default), in the run's X server.
unit_one() {
    local exe=$1 name
    name=$(basename "$exe" .exe)
    local dir=$WORK/unit/$name
    mkdir -p "$dir"
    local status=0
    (cd "$dir" && timeout 300 wine "$exe" -o "result.txt,txt" >"$dir/stdout.txt" 2>&1) || status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^Totals: .* 0 failed' "$dir/result.txt" 2>/dev/null; then
        echo "   $name: status $status"
        grep -E '^(FAIL|XPASS|QFATAL|   Loc|Totals)' "$dir/result.txt" 2>/dev/null | sed 's/^/     /' | tr -d '\r'
        [ -s "$dir/result.txt" ] || sed 's/^/     /' "$dir/stdout.txt" | tail -n 20
        return 1
    fi
    echo "   $name: $(grep '^Totals:' "$dir/result.txt" | tr -d '\r')"
    grep '^SKIP' "$dir/result.txt" | sed 's/^/     /' | tr -d '\r' || true
}

UNIT_NOT_ON_WINDOWS=""

unit_tests() {
    local exe failed=0
    for exe in "$BUILD"/tst_*.exe; do
        if [[ " $UNIT_NOT_ON_WINDOWS " == *" $(basename "$exe" .exe) "* ]]; then
            echo "   $(basename "$exe" .exe): not run (Linux only)"
            continue
        fi
        unit_one "$exe" || failed=1
    done
    [ "$failed" -eq 0 ] || fail "unit tests failed under Wine"
}

run_test "unit tests" unit_tests
