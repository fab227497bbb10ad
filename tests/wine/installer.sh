# The installer as a club would run it, each way: for the current user (the default,
# with Documents moved elsewhere as OneDrive does), for all users, over a running
# program, over an installation in another folder, on a Windows too old, into a folder
# it cannot write in; and the uninstaller, which keeps the working folder.
#
# The installer shipped is a 32-bit program, so that a 32-bit Windows can start it and
# refuse; this Wine cannot run 32-bit code (no i386 part on a kernel without 32-bit
# support), so the tests run the same script built as a 64-bit program. What differs
# is only the 64-bit check, which a 64-bit program passes by construction.
UNINSTALL_SUBKEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Brivane-8'

installer_setup() {
    SETUP=$WORK/Brivane-8-$VERSION-setup.exe
    USERDIR=$(dirname "$DOCS")
    PUBLIC=$WINEPREFIX/drive_c/users/Public
    MYPROGS=$USERDIR/AppData/Local/Programs/Brivane-8
    ALLPROGS="$WINEPREFIX/drive_c/Program Files/Brivane-8"
    MYMENU="$USERDIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    ALLMENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
    installer_reset
    [ -f "$SETUP" ] && return 0
    local shipped=$DIST/Brivane-8-$VERSION-setup.exe
    [ -f "$shipped" ] || fail "no $shipped"
    python3 - "$shipped" <<'PY' || fail "the installer shipped is not a 32-bit program"
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3C)[0]
assert data[pe:pe + 4] == b'PE\0\0' and struct.unpack_from('<H', data, pe + 4)[0] == 0x14C
PY
    makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DTARGET=amd64-unicode -DCOMPRESSOR=zlib -DSTAGE="$BUILD/stage" \
        -DOUTFILE="$SETUP.tmp" -DICON="$ROOT/src/icons/brivane.ico" \
        "$ROOT/packaging/windows/brivane-8.nsi" || fail "makensis failed"
    mv "$SETUP.tmp" "$SETUP"
}

# installer_reset: no trace of an earlier test, whatever it left.
installer_reset() {
    rm -rf "$MYPROGS" "$ALLPROGS" "$DOCS/Brivane-8" "$PUBLIC/Documents/Brivane-8" "$USERDIR/OneDrive" \
        "$WINEPREFIX/drive_c/Jeux" "$WINEPREFIX/drive_c/bloque"
    rm -f "$MYMENU"/*Brivane-8* "$ALLMENU"/*Brivane-8* "$USERDIR/Desktop"/Brivane-8* "$PUBLIC/Desktop"/Brivane-8*
    local root
    for root in HKCU HKLM; do
        wine reg delete "$root\\$UNINSTALL_SUBKEY" /f >/dev/null 2>&1 || true
        wine reg delete "$root\\Software\\Brivane-8" /f >/dev/null 2>&1 || true
    done
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v Personal \
        /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f >/dev/null 2>&1 || true
    # Windows 10, as the club's PCs; this Wine says Windows 7 by default.
    set_windows_version win10
}

# set_windows_version win7|win10: the Windows version the installer is told.
set_windows_version() {
    reg_set "HKCU\Software\Wine\AppDefaults\Brivane-8-$VERSION-setup.exe" /v Version /d "$1" ||
        fail "cannot set the Windows version"
}

# winpath UNIXPATH: its Windows path; winepath, tried again when it answers nothing.
winpath() {
    local path _
    for _ in 1 2 3 4 5; do
        path=$(winepath -w "$1" 2>/dev/null) || true
        [ -n "$path" ] && { echo "$path"; return 0; }
        sleep 1
    done
    fail "winepath gave no path for $1"
}

# reg_set KEY ARG...: reg add, tried again while Wine's registry is busy.
reg_set() {
    local _
    for _ in 1 2 3 4 5; do
        wine reg add "$@" /f >/dev/null 2>&1 && return 0
        sleep 1
    done
    return 1
}

# setup_run ARG...: runs the installer, its status in STATUS.
setup_run() {
    STATUS=0
    timeout 120 wine "$SETUP" "$@" >/dev/null 2>&1 || STATUS=$?
}

# uninstall_run FOLDER [ARG...]: runs FOLDER's uninstaller as Windows does (it copies
# itself elsewhere, starts the copy and returns at once) and waits until the folder is
# gone. uninstall_refused FOLDER [ARG...]: runs it in place, its status in STATUS.
uninstall_run() {
    local dir=$1
    shift
    STATUS=0
    timeout 120 wine "$dir/desinstaller.exe" "$@" >/dev/null 2>&1 || STATUS=$?
    for _ in $(seq 300); do
        [ -e "$dir" ] || return 0
        sleep 0.1
    done
    fail "the uninstaller left: $(ls "$dir")"
}
uninstall_refused() {
    local dir=$1
    shift
    STATUS=0
    timeout 120 wine "$dir/desinstaller.exe" "$@" "_?=$(winpath "$dir")" >/dev/null 2>&1 || STATUS=$?
}

reg_value() { # reg_value KEY VALUE: the value's data, empty if none
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

has_key() { wine reg query "$1" >/dev/null 2>&1; }

# shortcut_is LNK TARGET DIR: the shortcut starts TARGET (Windows path) in DIR.
shortcut_is() {
    local target dir
    [ -f "$1" ] || fail "no shortcut $1"
    { read -r target; read -r dir; } < <(python3 "$HERE/lnk.py" "$1")
    [ "${target,,}" = "${2,,}" ] || fail "$1 starts $target, not $2"
    [ -z "$3" ] || [ "${dir,,}" = "${3,,}" ] || fail "$1 works in $dir, not $3"
}

# Programs installed in DIR, each file there.
expect_programs() {
    local f
    for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt desinstaller.exe; do
        [ -f "$1/$f" ] || fail "not installed in $1: $f"
    done
}

# nothing_installed: no trace of an installation anywhere.
nothing_installed() {
    local what=$1
    [ ! -e "$MYPROGS" ] && [ ! -e "$ALLPROGS" ] || fail "$what: a program folder exists"
    [ ! -e "$DOCS/Brivane-8" ] && [ ! -e "$PUBLIC/Documents/Brivane-8" ] || fail "$what: a working folder exists"
    # (Wine adds .desktop files of its own beside the shortcuts.)
    ls "$MYMENU" "$ALLMENU" "$USERDIR/Desktop" "$PUBLIC/Desktop" 2>/dev/null | grep -q 'Brivane-8.*\.lnk$' &&
        fail "$what: a shortcut exists"
    local root
    for root in HKCU HKLM; do
        has_key "$root\\$UNINSTALL_SUBKEY" && fail "$what: registered in $root"
        has_key "$root\\Software\\Brivane-8" && fail "$what: $root\\Software\\Brivane-8 exists"
    done
    return 0
}

# shot NAME: keeps a screenshot of the screen as wine-installer-NAME.png and prints
# the French text read from it. (The screen, not a window: Wine replaces the windows
# of a wizard as its pages change, and a message box lies over them.)
shot() {
    local png=$WORK/wine-installer-$1.png
    timeout 20 import -window root "$png" 2>/dev/null || return 0
    # The empty screen around the windows turned white, and the whole read at twice
    # its size: tesseract reads little of small print on black.
    /usr/bin/convert "$png" -fill white -draw 'color 0,0 floodfill' -resize 200% "$WORK/ocr.png" 2>/dev/null ||
        return 0
    timeout 60 tesseract "$WORK/ocr.png" - -l fra 2>/dev/null | tr '\n' ' ' || true
}

# wait_screen NAME TEXT [SECONDS]: waits until the screen shows TEXT (its screenshot
# kept as NAME); the text read in SCREEN.
wait_screen() {
    local t0=$SECONDS
    while [ $((SECONDS - t0)) -lt "${3:-60}" ]; do
        SCREEN=$(shot "$1")
        grep -q "$2" <<<"$SCREEN" && return 0
        sleep 0.5
    done
    fail "the screen does not show \"$2\": $SCREEN"
}

# press KEY: to the installer's (or uninstaller's) window shown last, as a user types.
press() {
    local id
    if ! xdotool getwindowfocus getwindowname 2>/dev/null | grep -q '^\(Installation\|Désinstallation\) de Brivane-8$'; then
        id=$(xdotool search --onlyvisible --name '^(Installation|Désinstallation) de Brivane-8$' 2>/dev/null | tail -n1) || true
        [ -z "$id" ] || xdotool windowactivate --sync "$id" 2>/dev/null || true
    fi
    sleep 0.3
    xdotool key "$1"
}

# Installed for the current user, with Documents moved (as OneDrive does): nothing in
# Program Files nor in HKLM; the program, its shortcuts, the working folder and the
# registration are that user's, the working folder in the Documents where they really
# are. Started from its shortcut, the program works there. The uninstaller keeps the
# working folder.
installer_current_user() {
    installer_setup
    local shell='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    local moved="$USERDIR/OneDrive/Documents"
    mkdir -p "$moved"
    reg_set "$shell" /v Personal /t REG_EXPAND_SZ /d "$(winpath "$moved")" || fail "cannot move Documents"
    local workdir=$moved/Brivane-8 wworkdir
    wworkdir=$(winpath "$workdir")

    setup_run /S
    local restored=0
    reg_set "$shell" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' || restored=1
    [ "$STATUS" -eq 0 ] || fail "installation: status $STATUS"
    [ "$restored" -eq 0 ] || fail "cannot move Documents back"
    expect_programs "$MYPROGS"
    [ ! -e "$ALLPROGS" ] || fail "something went into Program Files"
    [ -f "$workdir/doc/brivane.chm" ] || fail "no doc\\brivane.chm in the moved Documents"
    [ ! -e "$DOCS/Brivane-8" ] || fail "a working folder in the Documents' usual place"
    local wprogs
    wprogs=$(winpath "$MYPROGS")
    shortcut_is "$MYMENU/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$USERDIR/Desktop/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$MYMENU/Dossier de travail de Brivane-8.lnk" "$wworkdir" ""
    [ "$(reg_value 'HKCU\Software\Brivane-8' DossierDeTravail)" = "$wworkdir" ] ||
        fail "DossierDeTravail: $(reg_value 'HKCU\Software\Brivane-8' DossierDeTravail)"
    [ "$(reg_value "HKCU\\$UNINSTALL_SUBKEY" UninstallString)" = "\"$wprogs\\desinstaller.exe\"" ] ||
        fail "uninstaller not registered in HKCU"
    has_key "HKLM\\$UNINSTALL_SUBKEY" && fail "registered in HKLM"
    has_key 'HKLM\Software\Brivane-8' && fail "HKLM\\Software\\Brivane-8 written"
    ls "$ALLMENU" "$PUBLIC/Desktop" | grep -q 'Brivane-8.*\.lnk$' && fail "shortcuts for all users"

    printf 'maison\n' >"$WORK/words.txt"
    (cd "$workdir" && wine "$MYPROGS/kyvtool.exe" make "$(winpath "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "installed kyvtool.exe failed"
    (cd "$WORK" && exec wine start /wait "$(winpath "$MYMENU/Brivane-8.lnk")") &
    local app=$! dlg
    choose_in_menu Return # Auto-Arbitrage
    dlg=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    python3 "$HERE/../e2e/wm_close.py" "$dlg"
    timeout 20 tail --pid=$app -f /dev/null || fail "the program did not end"
    wait $app || true
    local logs
    logs=$(ls "$workdir/verif/")
    [ -n "$logs" ] || fail "no log in the working folder"

    uninstall_run "$MYPROGS" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation: status $STATUS"
    nothing_installed_but "$workdir"
    [ -f "$workdir/kyv8.gli" ] && [ -f "$workdir/verif/$logs" ] && [ -f "$workdir/doc/brivane.chm" ] ||
        fail "the working folder lost files: $(ls -R "$workdir")"
    rm -rf "$USERDIR/OneDrive"
}

# nothing_installed_but WORKDIR: uninstalled, the working folder aside.
nothing_installed_but() {
    local keep=$WORK/kept
    rm -rf "$keep" && mv "$1" "$keep"
    nothing_installed "after the uninstallation"
    mv "$keep" "$1"
}

# Installed for all users (/TOUS): Program Files, the Public Documents, the common
# Start menu and Desktop, HKLM; nothing in the installing account's profile nor HKCU.
installer_all_users() {
    installer_setup
    local workdir=$PUBLIC/Documents/Brivane-8 wworkdir wprogs
    wworkdir=$(winpath "$workdir")
    setup_run /S /TOUS
    [ "$STATUS" -eq 0 ] || fail "installation: status $STATUS"
    expect_programs "$ALLPROGS"
    wprogs=$(winpath "$ALLPROGS")
    [ "${wprogs,,}" = 'c:\program files\brivane-8' ] || fail "installed in $wprogs"
    [ -f "$workdir/doc/brivane.chm" ] || fail "no working folder in the Public Documents"
    shortcut_is "$ALLMENU/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$PUBLIC/Desktop/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$ALLMENU/Dossier de travail de Brivane-8.lnk" "$wworkdir" ""
    [ "$(reg_value 'HKLM\Software\Brivane-8' DossierDeTravail)" = "$wworkdir" ] ||
        fail "DossierDeTravail: $(reg_value 'HKLM\Software\Brivane-8' DossierDeTravail)"
    reg_value "HKLM\\$UNINSTALL_SUBKEY" UninstallString | grep -qi 'program files\\brivane-8\\desinstaller.exe' ||
        fail "uninstaller not registered in HKLM"
    [ ! -e "$MYPROGS" ] && [ ! -e "$DOCS/Brivane-8" ] || fail "something went into the user's profile"
    ls "$MYMENU" "$USERDIR/Desktop" | grep -q 'Brivane-8.*\.lnk$' && fail "shortcuts in the user's profile"
    has_key "HKCU\\$UNINSTALL_SUBKEY" && fail "registered in HKCU"
    has_key 'HKCU\Software\Brivane-8' && fail "HKCU\\Software\\Brivane-8 written"

    printf 'liste du club\n' >"$workdir/kyv8.gli"
    uninstall_run "$ALLPROGS" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation: status $STATUS"
    nothing_installed_but "$workdir"
    [ -f "$workdir/kyv8.gli" ] && [ -f "$workdir/doc/brivane.chm" ] || fail "the working folder lost files"
    rm -rf "$workdir"
}

# Windows 7 (as Wine can pretend): refused in French before anything is written, in
# silent mode and on the screen.
installer_old_windows() {
    installer_setup
    set_windows_version win7
    setup_run /S
    local status=$STATUS
    (exec wine "$SETUP" >/dev/null 2>&1) &
    local app=$!
    local text=
    SCREEN=
    wait_screen refus-windows-7 'trop ancien' 30 &&
        text=$SCREEN
    press Return
    timeout 20 tail --pid=$app -f /dev/null || true
    set_windows_version win10
    [ "$status" -eq 2 ] || fail "on Windows 7: status $status, expected 2"
    grep -q 'trop ancien' <<<"$text" || fail "refusal not shown: $text"
    nothing_installed "refused on Windows 7"
}

# A program folder the installer cannot write in: refused, nothing changed. Wine runs
# everything with every right, so a folder that holds a folder where the installer's
# trial file would go stands for it.
installer_blocked() {
    installer_setup
    local blocked=$WINEPREFIX/drive_c/bloque
    mkdir -p "$blocked/brivane-essai-ecriture.tmp"
    setup_run /S '/D=C:\bloque'
    [ "$STATUS" -eq 2 ] || fail "blocked installation: status $STATUS, expected 2"
    [ "$(ls -A "$blocked")" = brivane-essai-ecriture.tmp ] || fail "the refused folder holds: $(ls -A "$blocked")"
    nothing_installed "refused folder"
    rm -rf "$blocked"
}

# An installation in another folder (an older one, or /D=) is uninstalled first: one
# installation remains, the new one; the working folder keeps the club's files.
installer_elsewhere() {
    installer_setup
    local old=$WINEPREFIX/drive_c/Jeux/Brivane-8
    setup_run /S '/D=C:\Jeux\Brivane-8'
    [ "$STATUS" -eq 0 ] || fail "first installation: status $STATUS"
    expect_programs "$old"
    printf 'liste du club\n' >"$DOCS/Brivane-8/kyv8.gli"
    setup_run /S
    [ "$STATUS" -eq 0 ] || fail "second installation: status $STATUS"
    expect_programs "$MYPROGS"
    [ ! -e "$old" ] || fail "the old folder is left: $(ls "$old")"
    reg_value "HKCU\\$UNINSTALL_SUBKEY" InstallLocation | grep -qi 'AppData\\Local\\Programs\\Brivane-8$' ||
        fail "registered: $(reg_value "HKCU\\$UNINSTALL_SUBKEY" InstallLocation)"
    shortcut_is "$MYMENU/Brivane-8.lnk" "$(winpath "$MYPROGS")\\brivane.exe" "$(winpath "$DOCS/Brivane-8")"
    [ "$(cat "$DOCS/Brivane-8/kyv8.gli")" = 'liste du club' ] || fail "the list was touched"
    uninstall_run "$MYPROGS" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation: status $STATUS"
    nothing_installed_but "$DOCS/Brivane-8"
    rm -rf "$DOCS/Brivane-8" "$WINEPREFIX/drive_c/Jeux"
}

# While brivane.exe runs: a silent upgrade and a silent uninstallation end with status
# 2 and change nothing. On the screen, the installer's pages lead to a French request
# to close the program; once it is closed, Réessayer finishes the upgrade, and the
# finish page gives the working folder's path. Then the uninstaller's page says what
# it keeps.
installer_running() {
    installer_setup
    setup_run /S
    [ "$STATUS" -eq 0 ] || fail "installation: status $STATUS"
    local workdir=$DOCS/Brivane-8
    printf 'maison\n' >"$WORK/words.txt"
    (cd "$workdir" && wine "$MYPROGS/kyvtool.exe" make "$(winpath "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "installed kyvtool.exe failed"
    # Marks of the installed files: an upgrade that replaced anything shows.
    printf 'ancienne version\r\n' >>"$MYPROGS/LISEZMOI.txt"
    local before
    before=$(cd "$MYPROGS" && md5sum ./* && ls -l --time-style=+%s .)

    (cd "$workdir" && exec wine "$MYPROGS/brivane.exe") &
    local app=$! main
    main=$(find_window '^Brivane-8$' 30) || fail "no main window"

    setup_run /S
    [ "$STATUS" -eq 2 ] || fail "silent upgrade over the running program: status $STATUS, expected 2"
    [ "$(cd "$MYPROGS" && md5sum ./* && ls -l --time-style=+%s .)" = "$before" ] ||
        fail "the refused upgrade changed the program folder"
    uninstall_refused "$MYPROGS" /S
    [ "$STATUS" -eq 2 ] || fail "silent uninstallation of the running program: status $STATUS, expected 2"
    [ "$(cd "$MYPROGS" && md5sum ./* && ls -l --time-style=+%s .)" = "$before" ] ||
        fail "the refused uninstallation changed the program folder"
    has_key "HKCU\\$UNINSTALL_SUBKEY" || fail "the refused uninstallation unregistered the program"
    [ -f "$MYMENU/Brivane-8.lnk" ] || fail "the refused uninstallation removed the shortcut"

    # On the screen: welcome, for whom, components, folder, then the request.
    (exec wine "$SETUP" >/dev/null 2>&1) &
    local setup=$!
    wait_screen bienvenue 'assistant va installer'
    grep -q 'dossier de travail' <<<"$SCREEN" || fail "welcome page: $SCREEN"
    press Return
    wait_screen pour-qui 'Pour moi seulement'
    grep -q 'tous les utilisateurs' <<<"$SCREEN" || fail "choice page: $SCREEN"
    press Return
    wait_screen composants 'Bureau'
    press Return
    wait_screen dossier 'Parcourir'
    grep -q 'Progra' <<<"$SCREEN" || fail "folder page: $SCREEN"
    press Return
    wait_screen fermer-le-programme 'Réessayer'
    grep -q 'est ouvert' <<<"$SCREEN" || fail "request: $SCREEN"
    [ "$(cd "$MYPROGS" && md5sum ./* && ls -l --time-style=+%s .)" = "$before" ] ||
        fail "the program folder changed before the program was closed"

    python3 "$HERE/../e2e/wm_close.py" "$main"
    timeout 20 tail --pid=$app -f /dev/null || fail "the program did not end"
    wait $app || true
    press Return # Réessayer
    wait_screen fin 'est installé'
    grep -q 'Documents.Brivane-8' <<<"$SCREEN" || fail "finish page without the working folder: $SCREEN"
    press Return
    timeout 60 tail --pid=$setup -f /dev/null || fail "the installer did not end"
    local status=0
    wait $setup || status=$?
    [ "$status" -eq 0 ] || fail "upgrade: status $status"
    grep -q 'ancienne version' "$MYPROGS/LISEZMOI.txt" && fail "old files left after the upgrade"
    # The finish page's box opens the working folder (in Wine's explorer).
    local folder
    folder=$(find_window '^Brivane-8$' 20) || fail "the working folder was not opened"
    shot dossier-ouvert >/dev/null
    python3 "$HERE/../e2e/wm_close.py" "$folder"

    (exec wine "$MYPROGS/desinstaller.exe" >/dev/null 2>&1) &
    wait_screen desinstallation 'conservé'
    grep -q 'journaux' <<<"$SCREEN" || fail "uninstaller page: $SCREEN"
    press Return
    wait_screen desinstallation-fin 'Fermer'
    press Return
    for _ in $(seq 100); do
        [ -e "$MYPROGS" ] || break
        sleep 0.2
    done
    [ ! -e "$MYPROGS" ] || fail "the uninstaller left: $(ls "$MYPROGS")"
    [ -f "$workdir/kyv8.gli" ] || fail "the uninstaller removed the list"
    nothing_installed_but "$workdir"
    rm -rf "$workdir"
}

run_test "installer: current user, Documents moved" installer_current_user
run_test "installer: all users" installer_all_users
run_test "installer: Windows 7 refused" installer_old_windows
run_test "installer: folder not writable" installer_blocked
run_test "installer: old installation elsewhere" installer_elsewhere
run_test "installer: program running" installer_running
