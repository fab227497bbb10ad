# "Aide" starts Windows' own hh.exe, by its full path in the Windows folder, with
# .\doc\brivane.chm; its window appears; closing the main window ends the viewer and the
# run (status 0). An hh.exe planted in the program's folder, which is also the working
# folder (as in the zip), never runs: it would leave a file behind.
help_viewer() {
    local run=$WORK/help
    mkdir -p "$run/doc"
    make_list "$run" maison
    cp "$BUILD/doc/brivane.chm" "$run/doc/"
    cp "$BUILD/brivane.exe" "$run/"
    cp "$BUILD/fakeviewer.exe" "$run/hh.exe"
    (cd "$run" && exec wine ./brivane.exe) &
    local app=$!
    local help
    choose_in_menu Down Return # after the separator: Aide
    help=$(find_window '^Aide de Brivane-8$' 30) || fail "no help window"
    import -window "$help" "$WORK/wine-help.png"
    # Wine shows a Windows process's command line as its name.
    local viewer processes
    processes=$(pgrep -a -f 'hh\.exe' -u "$(id -u)") || true
    viewer=$(grep -v -m1 'start\.exe' <<<"$processes") || true
    shopt -s nocasematch
    case $viewer in
    *'C:\windows\hh.exe .\doc\brivane.chm') ;;
    *) fail "viewer started as: $viewer" ;;
    esac
    shopt -u nocasematch
    if ls "$run"/viewer-*.args >/dev/null 2>&1; then
        fail "the hh.exe planted in the working folder ran: $(cat "$run"/viewer-*.args)"
    fi

    python3 "$HERE/../e2e/wm_close.py" "$MAIN"
    timeout 20 tail --pid=$app -f /dev/null || fail "brivane.exe did not end when its window closed"
    local status=0
    wait $app || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    until_ok 10 help_gone || fail "the help window stayed after the main window closed"
}

help_gone() { ! first_window '^Aide de Brivane-8$' >/dev/null; }

run_test "help viewer" help_viewer
