# Without a usable word list: the French error box, no main window, exit status 1,
# and the cause on the error stream; the same for a damaged list.
badlist_missing() {
    local run=$WORK/nolist
    mkdir -p "$run"
    (cd "$run" && exec wine "$BUILD/brivane.exe" 2>"$WORK/nolist.err") &
    local app=$!
    local box
    box=$(find_window '^Brivane-8 : erreur$' 30) || fail "no error box"
    import -window "$box" "$WORK/wine-errorbox.png"
    expect_error_box "$app"
    grep -q 'kyv8.gli' "$WORK/nolist.err" || fail "stderr does not name the file: $(cat "$WORK/nolist.err")"
    grep -q 'introuvable' "$WORK/nolist.err" || fail "stderr: $(cat "$WORK/nolist.err")"
}

badlist_damaged() {
    local run=$WORK/damaged
    mkdir -p "$run"
    make_list "$run" maison abc
    # One Base64 character changed in the middle: the checksum no longer matches.
    python3 - "$run/kyv8.gli" <<'PY'
import sys
p = sys.argv[1]
d = bytearray(open(p, 'rb').read())
i = len(d) // 2
d[i] = ord('A') if d[i] != ord('A') else ord('B')
open(p, 'wb').write(d)
PY
    (cd "$run" && exec wine "$BUILD/brivane.exe" 2>"$WORK/damaged.err") &
    expect_error_box $!
    grep -q 'kyv8.gli' "$WORK/damaged.err" || fail "stderr: $(cat "$WORK/damaged.err")"
}

run_test "missing word list" badlist_missing
run_test "damaged word list" badlist_damaged
