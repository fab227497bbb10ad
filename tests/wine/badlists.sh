# Without a usable word list: the French error box, no main window, exit status 1,
# and the cause on the error stream; the same for a damaged list.
badlist_missing() {
    local run=$WORK/nolist
    mkdir -p "$run"
    (cd "$run" && exec wine "$BUILD/brivane.exe" 2>"$WORK/nolist.err") &
    local app=$!
    local box
    box=$(find_window '^Brivane-8 : erreur$' 30) || fail "no error box"
    shot_drawn "$box" "$WORK/wine-errorbox.png"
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

# A list that another program holds open with no sharing (an editor, a backup, an
# antivirus scanning it): the cause is Windows' own, not a bare "cannot open".
badlist_locked() {
    local run=$WORK/locked holder
    mkdir -p "$run"
    make_list "$run" maison abc
    holder=$(find "$BUILD" -maxdepth 2 -name holdfile.exe | head -n1)
    [ -n "$holder" ] || fail "no holdfile.exe in $BUILD"
    rm -f "$run/stop" "$run/held"
    # The holder lets go when this test ends, whatever way it ends.
    trap "touch '$run/stop'" EXIT
    wine "$holder" "$(winepath -w "$run/kyv8.gli")" "$(winepath -w "$run/stop")" \
        "$(winepath -w "$run/held")" &
    until_ok 30 test -e "$run/held" || fail "the list was not held by another program"
    (cd "$run" && exec wine "$BUILD/brivane.exe" 2>"$WORK/locked.err") &
    expect_error_box $!
    grep -q 'kyv8.gli' "$WORK/locked.err" || fail "stderr does not name the file: $(cat "$WORK/locked.err")"
    grep -q 'occupé par un autre programme' "$WORK/locked.err" ||
        fail "no cause from Windows: $(cat "$WORK/locked.err")"
}

run_test "missing word list" badlist_missing
run_test "damaged word list" badlist_damaged
run_test "word list held by another program" badlist_locked

# brivane.exe started in its own installation folder rather than from its Start-menu
# shortcut, with no list there: the box sends the user to the shortcut and names the
# working folder that the installer recorded (the user's own record first, then the
# machine's), never the program's folder. Without a record, it says where an installed
# and where an unzipped Brivane-8 work. The advice also goes to the error stream.
installation_folder_run() {
    local inst=$1 name=$2 status=0
    (cd "$inst" && exec wine ./brivane.exe 2>"$WORK/$name.err") &
    local app=$! box
    box=$(find_window '^Brivane-8 : erreur$' 30) || fail "no error box ($name)"
    shot_drawn "$box" "$WORK/wine-errorbox-$name.png"
    expect_error_box "$app"
}

badlist_installation_folder() {
    local inst="$WORK/Program Files/Brivane-8"
    mkdir -p "$inst"
    cp "$BUILD/brivane.exe" "$inst/"
    local user_folder machine_folder
    user_folder=$(winepath -w "$DOCS/Brivane-8")
    machine_folder='C:\users\Public\Documents\Brivane-8'
    local key_user='HKCU\Software\Brivane-8' key_machine='HKLM\Software\Brivane-8'
    wine reg delete "$key_user" /f >/dev/null 2>&1 || true
    wine reg delete "$key_machine" /f >/dev/null 2>&1 || true

    wine reg add "$key_machine" /v DossierDeTravail /d "$machine_folder" /f >/dev/null 2>&1 ||
        fail "reg add $key_machine"
    installation_folder_run "$inst" installed-machine
    grep -qF "« $machine_folder »" "$WORK/installed-machine.err" ||
        fail "the machine's working folder is not named: $(cat "$WORK/installed-machine.err")"

    wine reg add "$key_user" /v DossierDeTravail /d "$user_folder" /f >/dev/null 2>&1 ||
        fail "reg add $key_user"
    installation_folder_run "$inst" installed-user
    grep -qF "« $user_folder »" "$WORK/installed-user.err" ||
        fail "the user's working folder is not named: $(cat "$WORK/installed-user.err")"

    wine reg delete "$key_user" /f >/dev/null 2>&1
    wine reg delete "$key_machine" /f >/dev/null 2>&1
    installation_folder_run "$inst" unrecorded

    local f
    for f in installed-machine installed-user unrecorded; do
        grep -q 'raccourci « Brivane-8 » du menu Démarrer' "$WORK/$f.err" ||
            fail "$f: no word of the Start-menu shortcut: $(cat "$WORK/$f.err")"
        if grep -qiE 'brivane\.exe|à côté' "$WORK/$f.err"; then
            fail "$f: sends the user to the program's folder: $(cat "$WORK/$f.err")"
        fi
    done
    grep -q 'Décompressé' "$WORK/unrecorded.err" || fail "unrecorded: $(cat "$WORK/unrecorded.err")"
    grep -q 'Décompressé' "$WORK/installed-user.err" && fail "installed: speaks of the zip"
    return 0
}

run_test "no list in the installation folder" badlist_installation_folder
