# The installer, silently, as an administrator would run it: refused without a writable
# program folder (nothing changed); then installed, started from its shortcut in its
# working folder; then uninstalled, the working folder with its list and log kept.
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brivane-8'

installer() {
    local setup=$DIST/Brivane-8-8.00-setup.exe
    [ -f "$setup" ] || fail "no $setup"
    local users=$(dirname "$DOCS")
    local startmenu="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Brivane-8.lnk"
    local desktop="$users/Desktop/Brivane-8.lnk"
    local progdir="$WINEPREFIX/drive_c/Program Files/Brivane-8"
    local workdir="$DOCS/Brivane-8"
    local status

    # A program folder the installer cannot write in: refused, nothing changed. Wine
    # runs everything with every right, so a folder that holds a folder where the
    # installer's trial file would go stands for it. (A folder that cannot be made at
    # all is no test: NSIS then falls back to the default folder before any check.)
    local blocked=$WINEPREFIX/drive_c/bloque
    mkdir -p "$blocked/brivane-essai-ecriture.tmp"
    status=0
    timeout 120 wine "$setup" /S '/D=C:\bloque' >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "blocked installation: status $status, expected 2"
    [ ! -e "$workdir" ] && [ ! -e "$startmenu" ] && [ ! -e "$desktop" ] && [ ! -e "$progdir" ] ||
        fail "a refused installation changed something"
    [ "$(ls -A "$blocked")" = brivane-essai-ecriture.tmp ] || fail "the refused folder holds: $(ls -A "$blocked")"
    wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "a refused installation registered itself"

    status=0
    timeout 120 wine "$setup" /S >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "installation: status $status"
    for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt desinstaller.exe; do
        [ -f "$progdir/$f" ] || fail "not installed: $f"
    done
    [ -f "$workdir/doc/brivane.chm" ] || fail "no doc\\brivane.chm in the working folder"
    local expected_dir lnk target dir
    expected_dir=$(winepath -w "$workdir")
    for lnk in "$startmenu" "$desktop"; do
        [ -f "$lnk" ] || fail "no shortcut $lnk"
        { read -r target; read -r dir; } < <(python3 "$HERE/lnk.py" "$lnk")
        [ "${target,,}" = 'c:\program files\brivane-8\brivane.exe' ] || fail "$lnk starts $target"
        [ "${dir,,}" = "${expected_dir,,}" ] || fail "$lnk works in $dir, not $expected_dir"
    done
    wine reg query "$UNINSTALL_KEY" /v UninstallString 2>/dev/null | grep -q 'desinstaller.exe' ||
        fail "no uninstaller registered"

    # Started from its shortcut, the program finds the list in its working folder and
    # writes its log there.
    printf 'maison\n' >"$WORK/words.txt"
    (cd "$workdir" && wine "$progdir/kyvtool.exe" make "$(winepath -w "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "installed kyvtool.exe failed"
    (cd "$WORK" && exec wine start /wait "$(winepath -w "$startmenu")") &
    local app=$!
    local dlg
    choose_in_menu Return # Auto-Arbitrage
    dlg=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    python3 "$HERE/../e2e/wm_close.py" "$dlg"
    timeout 20 tail --pid=$app -f /dev/null || fail "the program did not end"
    wait $app || true
    local logs
    logs=$(ls "$workdir/verif/")
    [ -n "$logs" ] || fail "no log in the working folder"

    status=0
    timeout 120 wine "$progdir/desinstaller.exe" /S >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "uninstallation: status $status"
    # The uninstaller runs from a copy of itself and returns at once.
    for _ in $(seq 300); do
        [ -e "$progdir" ] || break
        sleep 0.1
    done
    [ ! -e "$progdir" ] || fail "program folder left: $(ls "$progdir")"
    [ ! -e "$startmenu" ] && [ ! -e "$desktop" ] || fail "shortcut left"
    wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "still registered"
    [ -f "$workdir/kyv8.gli" ] && [ -f "$workdir/verif/$logs" ] && [ -f "$workdir/doc/brivane.chm" ] ||
        fail "the working folder lost files: $(ls -R "$workdir")"
}

run_test "installer" installer
