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

# installer_ends_well PID WHAT: the installer PID ends within a minute, with status 0.
installer_ends_well() {
    timeout 60 tail --pid="$1" -f /dev/null || fail "the installer did not end"
    local status=0
    wait "$1" || status=$?
    [ "$status" -eq 0 ] || fail "$2: status $status"
}

installer_setup() {
    SETUP=$WORK/Brivane-8-$VERSION-setup.exe
    # Built with -DTEST_STANDARD_ACCOUNT: started from a standard account (Wine's are
    # all administrators), relaunched as an administrator. Same name, for Wine's
    # per-program settings.
    SETUP_STD=$WORK/standard/Brivane-8-$VERSION-setup.exe
    mkdir -p "$WORK/standard"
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
    local define
    for define in NO_TEST_SWITCH TEST_STANDARD_ACCOUNT; do
        makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -D$define -DTARGET=amd64-unicode -DCOMPRESSOR=zlib \
            -DSTAGE="$BUILD/stage" -DOUTFILE="$SETUP.$define" -DICON="$ROOT/src/icons/brivane.ico" \
            "$ROOT/packaging/windows/brivane-8.nsi" || fail "makensis -D$define failed"
    done
    # The switch that plays a standard account is the tests' only: its mark (in the
    # version information, stored as it is) is in the test build and never in dist/.
    python3 - "$shipped" "$SETUP.TEST_STANDARD_ACCOUNT" "$SETUP.NO_TEST_SWITCH" <<'PY' ||
import sys
mark = 'TEST_STANDARD_ACCOUNT'.encode('utf-16-le')
has = [mark in open(f, 'rb').read() for f in sys.argv[1:]]
assert has == [False, True, False], has
PY
        fail "the mark of the tests' standard account is where it must not be, or missing"
    mv "$SETUP.TEST_STANDARD_ACCOUNT" "$SETUP_STD"
    mv "$SETUP.NO_TEST_SWITCH" "$SETUP"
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
    until_ok 20 windows_path "$1" || fail "winepath gave no path for $1"
}
windows_path() {
    local path
    path=$(winepath -w "$1" 2>/dev/null) || true
    [ -n "$path" ] && echo "$path"
}

# reg_set KEY ARG...: reg add, tried again while Wine's registry is busy.
reg_set() {
    until_ok 20 reg_add "$@"
}
reg_add() { wine reg add "$@" /f >/dev/null 2>&1; }

# setup_run ARG...: runs the installer, its status in STATUS.
setup_run() {
    STATUS=0
    timeout 120 wine "$SETUP" "$@" >/dev/null 2>&1 || STATUS=$?
}

# std_run ARG...: the installer started from a standard account, its status in STATUS.
std_run() {
    STATUS=0
    timeout 180 wine "$SETUP_STD" "$@" >/dev/null 2>&1 || STATUS=$?
}

# uninstall_as_windows FOLDER [ARG...]: FOLDER's uninstaller run as Windows runs it
# (from a copy elsewhere, the folder given by _?=) and waited for; status in STATUS.
uninstall_as_windows() {
    local dir=$1 copy=$WORK/au
    shift
    rm -rf "$copy" && mkdir -p "$copy" && cp "$dir/desinstaller.exe" "$copy/Au_.exe"
    # _?= is read only unquoted, spaces and all, as Windows writes it: one command line
    # for cmd, which Wine would otherwise quote.
    STATUS=0
    timeout 180 wine cmd /c "$(winpath "$copy/Au_.exe") $* _?=$(winpath "$dir")" >/dev/null 2>&1 || STATUS=$?
}

# uninstall_run FOLDER [ARG...]: runs FOLDER's uninstaller as Windows does (it copies
# itself elsewhere, starts the copy and returns at once) and waits until the folder is
# gone. uninstall_refused FOLDER [ARG...]: runs it in place, its status in STATUS.
uninstall_run() {
    local dir=$1
    shift
    STATUS=0
    timeout 120 wine "$dir/desinstaller.exe" "$@" >/dev/null 2>&1 || STATUS=$?
    until_ok 30 test ! -e "$dir" || fail "the uninstaller left: $(ls "$dir")"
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

# has_shortcut FOLDER...: one of the folders holds a shortcut of Brivane-8.
has_shortcut() {
    local names
    names=$(ls "$@" 2>/dev/null) || true
    grep -q 'Brivane-8.*\.lnk$' <<<"$names"
}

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
    has_shortcut "$MYMENU" "$ALLMENU" "$USERDIR/Desktop" "$PUBLIC/Desktop" && fail "$what: a shortcut exists"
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
    if ! installer_focused; then
        id=$(xdotool search --onlyvisible --name '^(Installation|Désinstallation) de Brivane-8$' 2>/dev/null | tail -n1) || true
        [ -z "$id" ] || xdotool windowactivate --sync "$id" 2>/dev/null || true
    fi
    until_ok 10 installer_focused || true
    xdotool key "$1"
}
installer_focused() {
    local name
    name=$(xdotool getwindowfocus getwindowname 2>/dev/null) || return 1
    grep -q '^\(Installation\|Désinstallation\) de Brivane-8$' <<<"$name"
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
    has_shortcut "$ALLMENU" "$PUBLIC/Desktop" && fail "shortcuts for all users"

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
    local uninstaller
    uninstaller=$(reg_value "HKLM\\$UNINSTALL_SUBKEY" UninstallString)
    grep -qi 'program files\\brivane-8\\desinstaller.exe' <<<"$uninstaller" ||
        fail "uninstaller not registered in HKLM: $uninstaller"
    [ ! -e "$MYPROGS" ] && [ ! -e "$DOCS/Brivane-8" ] || fail "something went into the user's profile"
    has_shortcut "$MYMENU" "$USERDIR/Desktop" && fail "shortcuts in the user's profile"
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
    local location
    location=$(reg_value "HKCU\\$UNINSTALL_SUBKEY" InstallLocation)
    grep -qi 'AppData\\Local\\Programs\\Brivane-8$' <<<"$location" || fail "registered: $location"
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
    installer_ends_well "$setup" upgrade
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
    until_ok 30 test ! -e "$MYPROGS" || fail "the uninstaller left: $(ls "$MYPROGS")"
    [ -f "$workdir/kyv8.gli" ] || fail "the uninstaller removed the list"
    nothing_installed_but "$workdir"
    rm -rf "$workdir"
}

# --- From a club's standard account --------------------------------------------------
# The installer built with -DTEST_STANDARD_ACCOUNT ($SETUP_STD) takes the account for a
# standard one until it starts itself again "with the rights" (as Windows would after
# the consent or an administrator's password), and BRIVANE_TEST_UAC=refus declines
# that elevation as the prompt would. What Wine cannot show: the prompt itself, and an
# administrator whose profile is not the user's (here both are the same profile, so the
# tests check that the account's own files change only where the first process, the
# user's, changes them).

# own_state: the account's own installation as a text: its files, shortcuts, registry.
own_state() {
    (cd "$MYPROGS" 2>/dev/null && md5sum ./*) || echo "no $MYPROGS"
    ls "$MYMENU" "$USERDIR/Desktop" 2>/dev/null | grep 'Brivane-8.*\.lnk$' || true
    reg_value 'HKCU\Software\Brivane-8' DossierDeTravail
    reg_value "HKCU\\$UNINSTALL_SUBKEY" InstallLocation
    reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName
}

# all_state: the same of the installation for all.
all_state() {
    (cd "$ALLPROGS" 2>/dev/null && md5sum ./*) || echo "no $ALLPROGS"
    ls "$ALLMENU" "$PUBLIC/Desktop" 2>/dev/null | grep 'Brivane-8.*\.lnk$' || true
    reg_value 'HKLM\Software\Brivane-8' DossierDeTravail
    reg_value "HKLM\\$UNINSTALL_SUBKEY" InstallLocation
}

# no_shared_install WHAT: nothing of an installation for all.
no_shared_install() {
    [ ! -e "$ALLPROGS" ] && [ ! -e "$PUBLIC/Documents/Brivane-8" ] || fail "$1: something for all users"
    local shared
    shared=$(ls "$ALLMENU" "$PUBLIC/Desktop" 2>/dev/null) || true
    grep -q 'Brivane-8.*\.lnk$' <<<"$shared" && fail "$1: shortcuts for all users"
    has_key "HKLM\\$UNINSTALL_SUBKEY" && fail "$1: registered in HKLM"
    has_key 'HKLM\Software\Brivane-8' && fail "$1: HKLM\\Software\\Brivane-8 written"
    return 0
}

# own_install: an installation for this account, with a list and a log in its working
# folder.
own_install() {
    std_run /S
    [ "$STATUS" -eq 0 ] || fail "installation for the account: status $STATUS"
    expect_programs "$MYPROGS"
    printf 'liste du compte\n' >"$DOCS/Brivane-8/kyv8.gli"
    mkdir -p "$DOCS/Brivane-8/verif"
    printf 'journal\r\n' >"$DOCS/Brivane-8/verif/brivane-log--20260101120000.txt"
}

# replaced_by_shared: the account's own installation gave way to the one for all in
# C:\Program Files: one program folder, one Start-menu entry, one uninstall entry; the
# account's list copied to the shared working folder, its logs where they were.
replaced_by_shared() {
    local shared=$PUBLIC/Documents/Brivane-8
    expect_programs "$ALLPROGS"
    [ ! -e "$MYPROGS" ] || fail "the account's own installation is left: $(ls "$MYPROGS")"
    has_key "HKCU\\$UNINSTALL_SUBKEY" && fail "the account's own installation is still registered"
    has_key 'HKCU\Software\Brivane-8' && fail "HKCU\\Software\\Brivane-8 left"
    local links
    links=$(ls "$MYMENU" "$ALLMENU" "$USERDIR/Desktop" "$PUBLIC/Desktop" | grep 'Brivane-8.*\.lnk$' | sort)
    [ "$links" = "$(printf '%s\n' Brivane-8.lnk Brivane-8.lnk 'Dossier de travail de Brivane-8.lnk' | sort)" ] ||
        fail "shortcuts: $links"
    [ ! -e "$MYMENU/Brivane-8.lnk" ] && [ ! -e "$USERDIR/Desktop/Brivane-8.lnk" ] || fail "the account's shortcuts are left"
    [ "$(cat "$shared/kyv8.gli" 2>/dev/null)" = 'liste du compte' ] || fail "the account's list was not copied"
    [ "$(cat "$DOCS/Brivane-8/kyv8.gli")" = 'liste du compte' ] || fail "the account's list was touched"
    [ -f "$DOCS/Brivane-8/verif/brivane-log--20260101120000.txt" ] || fail "the account's log is gone"
}

# From a standard account, silent, for all, in a folder of its own and without the
# Desktop shortcut: everything chosen reaches the elevated installer. Then its
# uninstaller, started from that account as Windows starts it, removes it all (status 0).
installer_standard_silent() {
    installer_setup
    local jeux=$WINEPREFIX/drive_c/Jeux/Brivane-8 shared=$PUBLIC/Documents/Brivane-8
    std_run /S /TOUS /SANSBUREAU '/D=C:\Jeux\Brivane-8'
    [ "$STATUS" -eq 0 ] || fail "installation: status $STATUS"
    expect_programs "$jeux"
    [ ! -e "$ALLPROGS" ] || fail "installed in Program Files despite /D="
    [ "$(reg_value "HKLM\\$UNINSTALL_SUBKEY" InstallLocation)" = 'C:\Jeux\Brivane-8' ] ||
        fail "registered in HKLM: $(reg_value "HKLM\\$UNINSTALL_SUBKEY" InstallLocation)"
    shortcut_is "$ALLMENU/Brivane-8.lnk" 'C:\Jeux\Brivane-8\brivane.exe' "$(winpath "$shared")"
    [ ! -e "$PUBLIC/Desktop/Brivane-8.lnk" ] || fail "a Desktop shortcut despite /SANSBUREAU"
    [ ! -e "$MYPROGS" ] && ! has_key "HKCU\\$UNINSTALL_SUBKEY" || fail "installed for the account"
    uninstall_as_windows "$jeux" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation: status $STATUS"
    [ ! -e "$jeux" ] || fail "the uninstaller left: $(ls "$jeux")"
    nothing_installed_but "$shared"
    rm -rf "$shared"
}

# Refused elevation: silent, status 2; on the screen, said in French and back to the
# choice. Either way nothing changes, the account's own installation included; nor
# does a refused elevation of the uninstaller of the installation for all. And an
# installation whose shared folder could not be opened to every account says so.
installer_standard_refused() {
    installer_setup
    own_install
    local before
    before=$(own_state)
    BRIVANE_TEST_UAC=refus std_run /S /TOUS
    [ "$STATUS" -eq 2 ] || fail "refused elevation: status $STATUS, expected 2"
    [ "$(own_state)" = "$before" ] || fail "the refused elevation changed the account's installation"
    no_shared_install "refused elevation"

    (BRIVANE_TEST_UAC=refus exec wine "$SETUP_STD" >/dev/null 2>&1) &
    local setup=$!
    wait_screen refus-bienvenue 'assistant va installer'
    press Return
    choose_for_all refus-pour-qui
    wait_screen refus-message 'accord'
    grep -q 'Rien n.a été installé' <<<"$SCREEN" || fail "refusal: $SCREEN"
    press Return
    wait_screen refus-retour 'Pour moi seulement'
    quit_wizard $setup
    [ "$(own_state)" = "$before" ] || fail "the refused elevation changed the account's installation"
    no_shared_install "refused elevation, on the screen"
    # Installed for all, but the accounts not given the right to write in the shared
    # working folder: said, with a status of its own.
    BRIVANE_TEST_ICACLS='C:\windows\system32\cmd.exe /c exit 5' std_run /S /TOUS
    [ "$STATUS" -eq 3 ] || fail "rights not given: status $STATUS, expected 3"
    expect_programs "$ALLPROGS"
    local shared
    shared=$(all_state)
    BRIVANE_TEST_UAC=refus uninstall_as_windows "$ALLPROGS" /S
    [ "$STATUS" -eq 2 ] || fail "refused elevation of the uninstaller: status $STATUS, expected 2"
    [ "$(all_state)" = "$shared" ] || fail "the refused uninstallation changed the installation for all"
    uninstall_as_windows "$ALLPROGS" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation: status $STATUS"
}

# quit_wizard PID: Annuler (Escape), and Oui in the box that asks whether to quit (a
# second window of the same title, its text in Wine's language); the installer ends.
quit_wizard() {
    press Escape
    local t0=$SECONDS
    until [ "$(xdotool search --onlyvisible --name '^Installation de Brivane-8$' 2>/dev/null | wc -l)" -ge 2 ]; do
        [ $((SECONDS - t0)) -lt 30 ] || fail "no box asking whether to quit"
        sleep 0.2
    done
    shot quitter >/dev/null
    press Return
    timeout 60 tail --pid="$1" -f /dev/null || fail "the installer did not end"
    wait "$1" || true
}

# choose_for_all NAME: on the choice page (its screenshot kept as NAME), "Pour tous les
# utilisateurs" chosen and Suivant pressed.
choose_for_all() {
    wait_screen "$1" 'Pour moi seulement'
    press alt+t
    shot "$1-choisi" >/dev/null
    press Return
}

# For all over the account's own installation, silent: from a standard account and from
# an administrator's (no relaunch), the same end.
installer_standard_over_own() {
    local setup
    for setup in standard administrator; do
        installer_setup
        own_install
        if [ $setup = standard ]; then std_run /S /TOUS; else setup_run /S /TOUS; fi
        [ "$STATUS" -eq 0 ] || fail "$setup: installation for all: status $STATUS"
        replaced_by_shared
        uninstall_as_windows "$ALLPROGS" /S
        [ "$STATUS" -eq 0 ] || fail "$setup: uninstallation: status $STATUS"
    done
}

# Page by page from a standard account over its own installation, with /D=: after "Pour
# qui installer ?" the elevated installer goes on at the components, shows the folder
# given, and its finish page says where the shared folder and the account's logs are;
# the working folder opens once it has ended, and one installation remains.
installer_standard_pages() {
    installer_setup
    own_install
    (exec wine "$SETUP_STD" '/D=C:\Program Files\Brivane-8' >/dev/null 2>&1) &
    local setup=$!
    wait_screen pages-bienvenue 'assistant va installer'
    press Return
    choose_for_all pages-pour-qui
    wait_screen pages-composants 'Bureau'
    grep -q 'assistant va installer' <<<"$SCREEN" && fail "the elevated installer started again at the welcome page"
    press Return
    wait_screen pages-dossier 'Parcourir'
    press Return
    wait_screen pages-fin 'est installé'
    grep -q 'tous les utilisateurs' <<<"$SCREEN" && grep -q 'Public' <<<"$SCREEN" &&
        grep -q 'verif' <<<"$SCREEN" || fail "finish page: $SCREEN"
    press Return
    installer_ends_well "$setup" installation
    replaced_by_shared
    local folder
    folder=$(find_window '^Brivane-8$' 20) || fail "the working folder was not opened"
    shot pages-dossier-ouvert >/dev/null
    python3 "$HERE/../e2e/wm_close.py" "$folder"
}

# "Pour moi seulement" beside an installation for all: said in French; Non goes back,
# and nothing is installed; silent, a second installation whose shortcuts have other
# names. The uninstaller for all, started from the standard account, then removes that
# one only; page by page.
installer_standard_beside_shared() {
    installer_setup
    std_run /S /TOUS
    [ "$STATUS" -eq 0 ] || fail "installation for all: status $STATUS"
    (exec wine "$SETUP_STD" >/dev/null 2>&1) &
    local setup=$!
    wait_screen cote-bienvenue 'assistant va installer'
    press Return
    wait_screen cote-pour-qui 'Pour moi seulement'
    press Return
    wait_screen cote-avertissement 'déjà installé pour tous'
    press Return # Non
    wait_screen cote-retour 'Pour moi seulement'
    quit_wizard $setup
    [ ! -e "$MYPROGS" ] || fail "installed for the account after Non"

    std_run /S
    [ "$STATUS" -eq 0 ] || fail "installation for the account: status $STATUS"
    expect_programs "$MYPROGS"
    [ -f "$MYMENU/Brivane-8 (mon compte).lnk" ] && [ ! -e "$MYMENU/Brivane-8.lnk" ] ||
        fail "the account's shortcuts: $(ls "$MYMENU")"
    [ "$(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)" = 'Brivane-8 (mon compte)' ] ||
        fail "uninstall entry: $(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)"
    local before
    before=$(own_state)

    (exec wine "$ALLPROGS/desinstaller.exe" >/dev/null 2>&1) &
    wait_screen cote-desinstallation 'conservé'
    grep -q 'Public' <<<"$SCREEN" || fail "uninstaller page: $SCREEN"
    press Return
    wait_screen cote-desinstallation-fin 'Fermer'
    press Return
    for _ in $(seq 100); do
        [ -e "$ALLPROGS" ] || break
        sleep 0.2
    done
    [ ! -e "$ALLPROGS" ] || fail "the uninstaller left: $(ls "$ALLPROGS")"
    [ "$(all_state)" = "no $ALLPROGS" ] || fail "left of the installation for all: $(all_state)"
    [ "$(own_state)" = "$before" ] || fail "the uninstaller for all changed the account's installation"
    uninstall_as_windows "$MYPROGS" /S
    [ "$STATUS" -eq 0 ] || fail "uninstallation for the account: status $STATUS"
    rm -rf "$DOCS/Brivane-8"
    nothing_installed_but "$PUBLIC/Documents/Brivane-8"
}

run_test "installer: current user, Documents moved" installer_current_user
run_test "installer: all users" installer_all_users
run_test "installer: Windows 7 refused" installer_old_windows
run_test "installer: folder not writable" installer_blocked
run_test "installer: old installation elsewhere" installer_elsewhere
run_test "installer: program running" installer_running
run_test "installer: standard account, silent, folder and components" installer_standard_silent
run_test "installer: standard account, elevation refused" installer_standard_refused
run_test "installer: for all over the account's own" installer_standard_over_own
run_test "installer: standard account, page by page" installer_standard_pages
run_test "installer: for the account beside one for all" installer_standard_beside_shared
