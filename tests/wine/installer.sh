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

# installer_ends_well PID WHAT [STATUS]: the installer PID ends within a minute, with
# STATUS (0 by default).
installer_ends_well() {
    timeout 60 tail --pid="$1" -f /dev/null || fail "the installer did not end"
    local status=0
    wait "$1" || status=$?
    [ "$status" -eq "${3:-0}" ] || fail "$2: status $status, expected ${3:-0}"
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
    # Everything the installer started with administrator rights, and every rights
    # command it gave (the test build writes them there).
    TESTLOG=$WORK/installer-journal.txt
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
        MAKENSIS_VERBOSITY=1 "$ROOT/scripts/make-installer.sh" "$VERSION" "$BUILD/stage" "$SETUP.$define" \
            -D$define -DTARGET=amd64-unicode -DCOMPRESSOR=zlib || fail "makensis -D$define failed"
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
    x86_64-w64-mingw32-gcc -O2 -o "$WORK/standin.exe" "$HERE/standin.c" || fail "standin.c did not build"
}

# installer_reset: no trace of an earlier test, whatever it left.
installer_reset() {
    rm -rf "$MYPROGS" "$ALLPROGS" "$DOCS/Brivane-8" "$PUBLIC/Documents/Brivane-8" "$USERDIR/OneDrive" \
        "$WINEPREFIX/drive_c/Jeux" "$WINEPREFIX/drive_c/Jeux de lettres" "$WINEPREFIX/drive_c/bloque" \
        "$WINEPREFIX/drive_c/Program Files/Jeux de lettres" "$WINEPREFIX/drive_c/Program Files/Ancien" \
        "$WINEPREFIX/drive_c/victime" "$WINEPREFIX/drive_c/lance-par-erreur.txt" "$TESTLOG"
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
    touch "$TESTLOG"
    BRIVANE_TEST_LOG=$(winpath "$TESTLOG")
    export BRIVANE_TEST_LOG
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

# run_status SECONDS PROGRAM ARG...: runs a Windows program and prints its status.
run_status() {
    local limit=$1 status=0
    shift
    timeout "$limit" wine "$@" >/dev/null 2>&1 || status=$?
    echo "$status"
}

# setup_run ARG...: runs the installer from an administrator's account (as Wine's are),
# and prints its status. std_run ARG...: the same from a standard account.
setup_run() { run_status 120 "$SETUP" "$@"; }
std_run() { run_status 180 "$SETUP_STD" "$@"; }

# run_line LINE: runs a command line exactly as written (quotes, spaces and all, as
# cmd.exe or Windows would run it; Wine would quote each argument), waits for it and
# prints its status.
run_line() {
    run_status 180 cmd /c "$(line_bat "$1")"
}
# line_bat LINE: a batch file that runs LINE and ends with its status; prints its path.
line_bat() {
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" >"$WORK/ligne.bat"
    winpath "$WORK/ligne.bat"
}

# uninstall_quiet ROOT: runs the silent uninstallation registered in ROOT (HKCU or
# HKLM), the command the README gives, and prints its status.
uninstall_quiet() {
    local command
    command=$(reg_value "$1\\$UNINSTALL_SUBKEY" QuietUninstallString)
    [ -n "$command" ] || fail "no QuietUninstallString in $1"
    run_line "$command"
}

# uninstall_as_windows FOLDER [ARG...]: FOLDER's uninstaller run as Windows runs it
# (from a copy elsewhere, the folder given by _?=) and waited for; prints its status.
uninstall_as_windows() {
    local dir=$1 copy=$WORK/au
    shift
    rm -rf "$copy" && mkdir -p "$copy" && cp "$dir/desinstaller.exe" "$copy/Au_.exe"
    run_line "$(winpath "$copy/Au_.exe") $* _?=$(winpath "$dir")"
}

# gone FOLDER: the folder goes within half a minute (an uninstaller run in its own
# folder leaves its file to Windows' cmd.exe once it has ended).
gone() {
    until_ok 30 test ! -e "$1" || fail "left in $1: $(ls -A "$1")"
}

# hold_file FILE: FILE held open, without sharing, by another program (as an editor or
# an antivirus may); prints that program's process for release_file.
hold_file() {
    local holder
    holder=$(find "$BUILD" -maxdepth 2 -name holdfile.exe | head -n1)
    [ -n "$holder" ] || fail "no holdfile.exe in $BUILD"
    rm -f "$WORK/hold-stop" "$WORK/hold-ready"
    wine "$holder" "$(winpath "$1")" "$(winpath "$WORK/hold-stop")" "$(winpath "$WORK/hold-ready")" \
        >/dev/null 2>&1 </dev/null &
    echo $!
    until_ok 30 test -e "$WORK/hold-ready" || fail "$1 was not held"
}
release_file() {
    touch "$WORK/hold-stop"
    until_ok 30 eval "! kill -0 $1 2>/dev/null" || fail "the holder did not let go"
}

# elevated: what the installer or uninstaller started with administrator rights.
elevated() { sed -n 's/^eleve: //p' "$TESTLOG" | tr -d '\r'; }
# rights_given: the rights commands given, after "icacls".
rights_given() { sed -n 's/^droits: //p' "$TESTLOG" | tr -d '\r'; }

# shared_rights WORKDIR: the rights commands an installation for all gives its working
# folder, its own in Program Files (a Windows path): everything there keeps Program
# Files' rights, and verif\ alone is opened to each account for its own logs (add a
# file; CREATOR OWNER changes it).
shared_rights() {
    echo "\"$1\\verif\" /grant:r *S-1-5-32-545:(WD) *S-1-3-0:(OI)(IO)M"
}

# working_files_only DIR: within half a minute DIR holds nothing but the working
# folder's files (the list, the help, the logs), which an uninstallation keeps.
working_files_only() {
    until_ok 30 only_working_files "$1" || fail "left in $1: $(ls -A "$1")"
}
only_working_files() {
    local f
    for f in "$1"/* "$1"/.[!.]*; do
        [ -e "$f" ] || continue
        case ${f##*/} in kyv8.gli | doc | verif) ;; *) return 1 ;; esac
    done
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

# scope_places SCOPE: where an installation of SCOPE goes, "moi" (the account's, the
# default) or "tous" (all users, /TOUS): the program folder, the Start menu, the
# Desktop, the registry root and the installer's arguments, one per line.
scope_places() {
    case $1 in
    moi) printf '%s\n' "$MYPROGS" "$MYMENU" "$USERDIR/Desktop" HKCU /S ;;
    tous) printf '%s\n' "$ALLPROGS" "$ALLMENU" "$PUBLIC/Desktop" HKLM '/S /TOUS' ;;
    esac
}

# nothing_of_scope SCOPE WHAT: no program, shortcut, working folder or registration of
# an installation of SCOPE.
nothing_of_scope() {
    local progs menu desk root args
    { read -r progs; read -r menu; read -r desk; read -r root; read -r args; } < <(scope_places "$1")
    [ ! -e "$progs" ] || fail "$2: a program folder $progs"
    has_shortcut "$menu" "$desk" && fail "$2: shortcuts in $menu or $desk"
    has_key "$root\\$UNINSTALL_SUBKEY" && fail "$2: registered in $root"
    has_key "$root\\Software\\Brivane-8" && fail "$2: $root\\Software\\Brivane-8 written"
    return 0
}

# The installation of each scope from a club's standard account, with Documents moved
# (as OneDrive does): the program, its shortcuts, the working folder and the
# registration where the scope puts them, nothing of the other scope; administrator
# rights asked for all users only, and the shared working folder given its rights.
# For all users, the working folder is the program's own, in Program Files. Started
# from its shortcut, the program works there. The registered silent uninstallation
# waits and tells: 4 while a file cannot go (all else kept, to uninstall again), 2 when
# the administrator refuses, 0 once the program is gone; the working folder stays.
installer_scopes() {
    installer_setup
    local scope
    for scope in moi tous; do
        installer_scope "$scope"
    done
}
installer_scope() {
    local scope=$1 other progs menu desk root args workdir status
    { read -r progs; read -r menu; read -r desk; read -r root; read -r args; } < <(scope_places "$scope")
    local shell='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    local moved="$USERDIR/OneDrive/Documents"
    case $scope in
    moi) other=tous workdir=$moved/Brivane-8 ;;
    tous) other=moi workdir=$ALLPROGS ;;
    esac
    mkdir -p "$moved"
    reg_set "$shell" /v Personal /t REG_EXPAND_SZ /d "$(winpath "$moved")" || fail "cannot move Documents"
    local wworkdir
    wworkdir=$(winpath "$workdir")

    # shellcheck disable=SC2086 # the scope's arguments
    status=$(std_run $args)
    local restored=0
    reg_set "$shell" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' || restored=1
    [ "$status" -eq 0 ] || fail "$scope: installation: status $status"
    [ "$restored" -eq 0 ] || fail "cannot move Documents back"
    expect_programs "$progs"
    [ -f "$workdir/doc/brivane.chm" ] || fail "$scope: no doc\\brivane.chm in $workdir"
    [ ! -e "$DOCS/Brivane-8" ] || fail "$scope: a working folder in the Documents' usual place"
    local wprogs
    wprogs=$(winpath "$progs")
    [ $scope = moi ] || [ "${wprogs,,}" = 'c:\program files\brivane-8' ] || fail "installed in $wprogs"
    shortcut_is "$menu/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$desk/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wworkdir"
    shortcut_is "$menu/Dossier de travail de Brivane-8.lnk" "$wworkdir" ""
    shortcut_is "$menu/Journaux d'arbitrage de Brivane-8.lnk" "$wworkdir\\verif" ""
    [ -d "$workdir/verif" ] || fail "$scope: no verif in $workdir"
    [ ! -e "$PUBLIC/Documents/Brivane-8" ] || fail "$scope: a folder in the Public Documents"
    [ "$(reg_value "$root\\Software\\Brivane-8" DossierDeTravail)" = "$wworkdir" ] ||
        fail "$scope: DossierDeTravail: $(reg_value "$root\\Software\\Brivane-8" DossierDeTravail)"
    [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" UninstallString)" = "\"$wprogs\\desinstaller.exe\"" ] ||
        fail "$scope: uninstaller not registered in $root"
    [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" QuietUninstallString)" = "\"$wprogs\\desinstaller.exe\" /S _?=$wprogs" ] ||
        fail "$scope: QuietUninstallString: $(reg_value "$root\\$UNINSTALL_SUBKEY" QuietUninstallString)"
    nothing_of_scope $other "$scope"
    # Administrator rights for all users only: the installer itself, started again.
    local expected_elevated='' expected_rights=''
    if [ $scope = tous ]; then
        expected_elevated="$(winpath "$SETUP_STD") /S /TOUS /ELEVE"
        expected_rights=$(shared_rights "$wworkdir")
    fi
    [ "$(elevated)" = "$expected_elevated" ] || fail "$scope: started with the rights: $(elevated)"
    [ "$(rights_given)" = "$expected_rights" ] || fail "$scope: rights given: $(rights_given)"

    printf 'maison\n' >"$WORK/words.txt"
    (cd "$workdir" && wine "$progs/kyvtool.exe" make "$(winpath "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "installed kyvtool.exe failed"
    (cd "$WORK" && exec wine start /wait "$(winpath "$menu/Brivane-8.lnk")") &
    local app=$! dlg
    choose_in_menu Return # Auto-Arbitrage
    dlg=$(find_window '^Auto-Arbitre$') || fail "no judging dialog"
    python3 "$HERE/../e2e/wm_close.py" "$dlg"
    timeout 20 tail --pid=$app -f /dev/null || fail "the program did not end"
    wait $app || true
    local logs
    logs=$(ls "$workdir/verif/")
    [ -n "$logs" ] || fail "$scope: no log in the working folder"
    if [ $scope = tous ]; then
        # An update leaves verif\ and the accounts' logs in it alone: no rights set
        # there by the elevated run once accounts may have put files in it.
        : >"$TESTLOG"
        status=$(std_run /S /TOUS)
        [ "$status" -eq 0 ] || fail "update: status $status"
        [ -z "$(rights_given)" ] || fail "update: rights given: $(rights_given)"
    fi

    # A file held by another program: status 4, and what is left can be uninstalled.
    local holder
    holder=$(hold_file "$progs/LISEZMOI.txt")
    : >"$TESTLOG"
    status=$(uninstall_quiet $root)
    release_file "$holder"
    [ "$status" -eq 4 ] || fail "$scope: uninstallation with a file held: status $status, expected 4"
    [ -f "$progs/desinstaller.exe" ] && [ -f "$progs/LISEZMOI.txt" ] && has_key "$root\\$UNINSTALL_SUBKEY" &&
        [ -f "$menu/Brivane-8.lnk" ] || fail "$scope: the half-done uninstallation cannot be done again"
    expected_elevated=''
    [ $scope = moi ] || expected_elevated="$wprogs\\desinstaller.exe /S /ELEVE _?=$wprogs"
    [ "$(elevated)" = "$expected_elevated" ] || fail "$scope: uninstaller started with the rights: $(elevated)"
    if [ $scope = tous ]; then
        # The administrator says no, or Windows cannot start it: status 2, nothing changed.
        local before uac
        before=$(all_state)
        for uac in refus absent; do
            status=$(BRIVANE_TEST_UAC=$uac uninstall_quiet $root)
            [ "$status" -eq 2 ] || fail "uninstallation, elevation $uac: status $status, expected 2"
            [ "$(all_state)" = "$before" ] || fail "uninstallation, elevation $uac: the installation changed"
        done
    fi

    status=$(uninstall_quiet $root)
    [ "$status" -eq 0 ] || fail "$scope: uninstallation: status $status"
    # Gone when the command returns: the program, its shortcuts, its registration.
    local f
    for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt; do
        [ ! -e "$progs/$f" ] || fail "$scope: $f left when the uninstallation returned"
    done
    has_shortcut "$menu" "$desk" && fail "$scope: shortcuts left when the uninstallation returned"
    has_key "$root\\$UNINSTALL_SUBKEY" && fail "$scope: still registered when the uninstallation returned"
    if [ $scope = moi ]; then gone "$progs"; else working_files_only "$progs"; fi
    nothing_installed_but "$workdir"
    [ -f "$workdir/kyv8.gli" ] && [ -f "$workdir/verif/$logs" ] && [ -f "$workdir/doc/brivane.chm" ] ||
        fail "$scope: the working folder lost files: $(ls -R "$workdir")"
    rm -rf "$USERDIR/OneDrive" "$workdir"
    installer_reset
}

# nothing_installed_but WORKDIR: uninstalled, the working folder aside.
nothing_installed_but() {
    local keep=$WORK/kept
    rm -rf "$keep" && mv "$1" "$keep"
    nothing_installed "after the uninstallation"
    mv "$keep" "$1"
}

# Windows 7 (as Wine can pretend): refused in French before anything is written, in
# silent mode and on the screen.
installer_old_windows() {
    installer_setup
    set_windows_version win7
    local status
    status=$(setup_run /S)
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
    local status
    status=$(setup_run /S '/D=C:\bloque')
    [ "$status" -eq 2 ] || fail "blocked installation: status $status, expected 2"
    [ "$(ls -A "$blocked")" = brivane-essai-ecriture.tmp ] || fail "the refused folder holds: $(ls -A "$blocked")"
    nothing_installed "refused folder"
    rm -rf "$blocked"
}

# old_install ROOT FOLDER WORKDIR: an installation as an earlier version (7.99) left it
# in FOLDER (a Windows path), registered in ROOT, with the club's list in WORKDIR and
# its shortcut; its uninstaller is a program an ordinary account put there
# (standin.c), which leaves a mark if anything starts it. FOLDER may already exist (a
# link an account made): the files then go where it leads.
old_install() {
    local old f
    old=$(winepath -u "$2")
    mkdir -p "$old" "$3"
    for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt; do
        cp "$BUILD/stage/Brivane-8/$f" "$old/"
    done
    cp "$WORK/standin.exe" "$old/desinstaller.exe"
    local key="$1\\$UNINSTALL_SUBKEY"
    reg_set "$key" /v InstallLocation /d "$2" && reg_set "$key" /v DisplayVersion /d 7.99 &&
        reg_set "$key" /v DisplayName /d Brivane-8 &&
        reg_set "$key" /v UninstallString /d "\"$2\\desinstaller.exe\"" &&
        reg_set "$1\\Software\\Brivane-8" /v DossierDeTravail /d "$(winpath "$3")" || fail "old installation not registered"
    printf 'liste du club\n' >"$3/kyv8.gli"
}

# tree_state PATH...: every folder, file and link under these paths, links not
# followed, with the files' sizes, times and contents.
tree_state() {
    local p
    for p in "$@"; do
        [ -e "$p" ] || [ -L "$p" ] || { echo "no $p"; continue; }
        find "$p" \( -type d -printf '%p d\n' \) -o -printf '%p %y %s %T@ %l\n' | sort
        find "$p" -type f -exec md5sum {} + | sort
    done
}

# acts_in_program_files WHAT: every rights command of the last run names a path inside
# C:\Program Files (the elevated installer's only ground), and no earlier uninstaller
# was started.
acts_in_program_files() {
    local line
    while IFS= read -r line; do
        [ -z "$line" ] || [[ ${line,,} == '"c:\program files\'* ]] || fail "$1: rights given outside Program Files: $line"
    done <<<"$(rights_given)"
    [ ! -e "$WINEPREFIX/drive_c/lance-par-erreur.txt" ] ||
        fail "$1: an old uninstaller was started: $(cat "$WINEPREFIX/drive_c/lance-par-erreur.txt")"
}

# An earlier installation of the same kind, in another folder or in its own. For the
# account it goes first, file by file, as the user. For all users, one inside Program
# Files is updated in its folder, or removed file by file when /D= names another; one
# outside Program Files (a folder any account could have made, or made a link to
# another) is deregistered and left, untouched, wherever it leads (status 12:
# installed, an earlier installation left, and said). Its uninstaller is never started.
# The old working folder keeps the club's list.
installer_earlier() {
    installer_setup
    local scope where kind args expected progs menu desk root workdir status
    local victim=$WINEPREFIX/drive_c/victime
    while IFS='|' read -r scope where kind args expected; do
        { read -r progs; read -r menu; read -r desk; read -r root; read -r _; } < <(scope_places "$scope")
        case $scope in
        moi) workdir=$DOCS/Brivane-8 ;;
        tous) workdir=$PUBLIC/Documents/Brivane-8 ;;
        esac
        if [ "$kind" = lien ]; then
            mkdir -p "$victim" "$(dirname "$(winepath -u "$where")")"
            ln -s "$victim" "$(winepath -u "$where")"
        fi
        old_install "$root" "$where" "$workdir"
        local old before
        old=$(winepath -u "$where")
        before=$(tree_state "$old/" "$workdir")
        : >"$TESTLOG"
        # shellcheck disable=SC2086 # the row's arguments
        status=$(std_run $args)
        local row="$scope, $where ($kind), $args"
        [ "$status" -eq "$expected" ] || fail "$row: status $status, expected $expected"
        acts_in_program_files "$row"
        local installed=$progs
        [[ $args != */D=* ]] || installed=$(winepath -u "${args#*/D=}")
        case $where in
        'C:\Program Files\Jeux de lettres\'*) installed=$old ;;
        esac
        expect_programs "$installed"
        [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" InstallLocation)" = "$(winpath "$installed")" ] ||
            fail "$row: registered: $(reg_value "$root\\$UNINSTALL_SUBKEY" InstallLocation)"
        [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" DisplayVersion)" = "$VERSION" ] ||
            fail "$row: version registered: $(reg_value "$root\\$UNINSTALL_SUBKEY" DisplayVersion)"
        [ "$(cat "$workdir/kyv8.gli")" = 'liste du club' ] || fail "$row: the list was touched"
        [ $scope = moi ] || nothing_of_scope moi "$row"
        local newwork=$installed
        [ $scope = tous ] || newwork=$workdir
        shortcut_is "$menu/Brivane-8.lnk" "$(winpath "$installed")\\brivane.exe" "$(winpath "$newwork")"
        if [ "$expected" -eq 12 ]; then
            # Left as it was, wherever it leads.
            [ "$(tree_state "$old/" "$workdir")" = "$before" ] || fail "$row: the earlier installation changed"
            if [ "$kind" = lien ]; then
                [ -f "$victim/brivane.exe" ] && [ -f "$victim/desinstaller.exe" ] ||
                    fail "$row: deleted through the link: $(ls "$victim")"
            fi
        elif [ "$installed" != "$old" ]; then
            local f
            for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt desinstaller.exe; do
                [ ! -e "$old/$f" ] || fail "$row: $f left in the old folder"
            done
        fi
        status=$(uninstall_quiet $root)
        [ "$status" -eq 0 ] || fail "$row: uninstallation: status $status"
        if [ $scope = moi ]; then gone "$installed"; else working_files_only "$installed"; fi
        rm -rf "$installed" "$old" "$victim" "$WINEPREFIX/drive_c/Jeux"
        nothing_installed_but "$workdir"
        installer_reset
    done <<'ROWS'
moi|C:\Jeux\Brivane-8|dossier|/S|0
tous|C:\Jeux\Brivane-8|dossier|/S|12
tous|C:\Jeux\Brivane-8|lien|/S /TOUS|12
tous|C:\Program Files\Jeux de lettres\Brivane-8|dossier|/S|0
tous|C:\Program Files\Ancien\Brivane-8|dossier|/S /TOUS /D=C:\Program Files\Brivane-8|0
ROWS
}

# Folders the installation for all cannot have (outside Program Files, where every
# account could change what all run), and /D= as NSIS would not honour it (quoted,
# relative, in small letters, or not last, where NSIS would take the options after it
# into the folder's name): refused in French before anything is written, no
# administrator asked, status 2 and 3.
installer_bad_folders() {
    installer_setup
    local std setup status line got
    std=$(winpath "$SETUP_STD")
    setup=$(winpath "$SETUP")
    while IFS='|' read -r status line; do
        : >"$TESTLOG"
        got=$(run_line "$line")
        [ "$got" -eq "$status" ] || fail "$line: status $got, expected $status"
        [ -z "$(elevated)" ] || fail "$line: an administrator was asked: $(elevated)"
        [ ! -e "$WINEPREFIX/drive_c/Jeux" ] && [ ! -e "$WINEPREFIX/drive_c/Jeux de lettres" ] ||
            fail "$line: a folder was made"
        nothing_installed "$line"
    done <<ROWS
2|"$std" /S /TOUS /D=C:\\Jeux\\Brivane-8
2|"$std" /S /TOUS /D=C:\\Program Files\\..\\Jeux\\Brivane-8
2|"$setup" /S /TOUS /D=C:\\Jeux\\Brivane-8
3|"$setup" /S /D="C:\\Jeux\\Brivane-8"
3|"$setup" /S "/D=C:\\Jeux de lettres\\Brivane-8"
3|"$setup" /S /D=Jeux\\Brivane-8
3|"$setup" /S /d=C:\\Jeux\\Brivane-8
3|"$setup" /S /D=C:\\Jeux\\Brivane-8 /SANSBUREAU
3|"$std" /S /TOUS /D=C:\\Program Files\\Brivane-8 /SANSBUREAU
ROWS
}

# While brivane.exe runs: a silent upgrade and a silent uninstallation end with status
# 2 and change nothing. On the screen, the installer's pages lead to a French request
# to close the program; once it is closed, Réessayer finishes the upgrade, and the
# finish page gives the working folder's path. Then the uninstaller's page says what
# it keeps.
installer_running() {
    installer_setup
    local status
    status=$(setup_run /S)
    [ "$status" -eq 0 ] || fail "installation: status $status"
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

    status=$(setup_run /S)
    [ "$status" -eq 2 ] || fail "silent upgrade over the running program: status $status, expected 2"
    [ "$(cd "$MYPROGS" && md5sum ./* && ls -l --time-style=+%s .)" = "$before" ] ||
        fail "the refused upgrade changed the program folder"
    status=$(uninstall_quiet HKCU)
    [ "$status" -eq 2 ] || fail "silent uninstallation of the running program: status $status, expected 2"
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

# all_state: the same of the installation for all (its program files: the working
# files beside them stay after an uninstallation).
all_state() {
    local f
    for f in brivane.exe kyvtool.exe dawgkyv.exe LISEZMOI.txt desinstaller.exe; do
        [ ! -e "$ALLPROGS/$f" ] || md5sum "$ALLPROGS/$f"
    done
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
    local status
    status=$(std_run /S)
    [ "$status" -eq 0 ] || fail "installation for the account: status $status"
    expect_programs "$MYPROGS"
    printf 'liste du compte\n' >"$DOCS/Brivane-8/kyv8.gli"
    mkdir -p "$DOCS/Brivane-8/verif"
    printf 'journal\r\n' >"$DOCS/Brivane-8/verif/brivane-log--20260101120000.txt"
}

# replaced_by_shared: the account's own installation gave way to the one for all in
# C:\Program Files: one program folder, one Start-menu entry, one uninstall entry; the
# account's list and logs where they were, the list not copied into the shared working
# folder (an elevated run never reads what an account can change).
replaced_by_shared() {
    local shared=$ALLPROGS
    expect_programs "$ALLPROGS"
    [ ! -e "$MYPROGS" ] || fail "the account's own installation is left: $(ls "$MYPROGS")"
    has_key "HKCU\\$UNINSTALL_SUBKEY" && fail "the account's own installation is still registered"
    has_key 'HKCU\Software\Brivane-8' && fail "HKCU\\Software\\Brivane-8 left"
    local links
    links=$(ls "$MYMENU" "$ALLMENU" "$USERDIR/Desktop" "$PUBLIC/Desktop" | grep 'Brivane-8.*\.lnk$' | sort)
    [ "$links" = "$(printf '%s\n' Brivane-8.lnk Brivane-8.lnk 'Dossier de travail de Brivane-8.lnk' \
        "Journaux d'arbitrage de Brivane-8.lnk" | sort)" ] ||
        fail "shortcuts: $links"
    [ ! -e "$MYMENU/Brivane-8.lnk" ] && [ ! -e "$USERDIR/Desktop/Brivane-8.lnk" ] || fail "the account's shortcuts are left"
    [ ! -e "$shared/kyv8.gli" ] || fail "the account's list was copied: $(cat "$shared/kyv8.gli")"
    [ "$(cat "$DOCS/Brivane-8/kyv8.gli")" = 'liste du compte' ] || fail "the account's list was touched"
    [ -f "$DOCS/Brivane-8/verif/brivane-log--20260101120000.txt" ] || fail "the account's log is gone"
}

# From a standard account, silent, in a folder of its own (whose parent the installer
# makes: for all users, inside Program Files) and without the Desktop shortcut:
# everything chosen reaches the elevated installer. Then its uninstaller, started from
# that account as Windows starts it, removes it all (status 0), with the parent folder
# it made, now empty.
installer_standard_silent() {
    installer_setup
    local scope progs menu desk root args parent workdir status
    for scope in moi tous; do
        { read -r progs; read -r menu; read -r desk; read -r root; read -r args; } < <(scope_places "$scope")
        case $scope in
        moi) parent='C:\Jeux de lettres' workdir=$DOCS/Brivane-8 ;;
        tous) parent='C:\Program Files\Jeux de lettres' workdir=$(winepath -u 'C:\Program Files\Jeux de lettres\Brivane-8') ;;
        esac
        status=$(run_line "\"$(winpath "$SETUP_STD")\" $args /SANSBUREAU /D=$parent\\Brivane-8")
        [ "$status" -eq 0 ] || fail "$scope: installation: status $status"
        local dir
        dir=$(winepath -u "$parent\\Brivane-8")
        expect_programs "$dir"
        [ ! -e "$progs" ] || fail "$scope: installed in $progs despite /D="
        [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" InstallLocation)" = "$parent\\Brivane-8" ] ||
            fail "$scope: registered in $root: $(reg_value "$root\\$UNINSTALL_SUBKEY" InstallLocation)"
        shortcut_is "$menu/Brivane-8.lnk" "$parent\\Brivane-8\\brivane.exe" "$(winpath "$workdir")"
        [ ! -e "$desk/Brivane-8.lnk" ] || fail "$scope: a Desktop shortcut despite /SANSBUREAU"
        [ $scope = moi ] || nothing_of_scope moi "for all, silent"
        status=$(uninstall_as_windows "$dir" /S)
        [ "$status" -eq 0 ] || fail "$scope: uninstallation: status $status"
        if [ $scope = tous ]; then
            # The working folder is the program's: it stays, and so does the folder
            # above it.
            working_files_only "$dir"
            rm -rf "$(winepath -u "$parent")"
            nothing_installed "$scope: after the uninstallation"
        else
            gone "$(winepath -u "$parent")"
            nothing_installed_but "$workdir"
        fi
        installer_reset
    done
}

# An elevation that does not happen, for either reason: the administrator says no
# (refus), or Windows cannot start the installer with the rights (absent: a drive the
# administrator's session does not see). Silent, status 2; on the screen, said in
# French (never the shell's English box) and back to the choice. Either way nothing
# changes, the account's own installation included; nor does a refused elevation of the
# uninstaller of the installation for all. And an installation whose shared folder
# could not be given its rights says so.
installer_standard_refused() {
    installer_setup
    own_install
    local before uac said status
    before=$(own_state)
    for uac in refus absent; do
        case $uac in
        refus) said='accord' ;;
        absent) said='pas pu relancer' ;;
        esac
        status=$(BRIVANE_TEST_UAC=$uac std_run /S /TOUS)
        [ "$status" -eq 2 ] || fail "elevation $uac: status $status, expected 2"
        [ "$(own_state)" = "$before" ] || fail "elevation $uac changed the account's installation"
        no_shared_install "elevation $uac"

        (BRIVANE_TEST_UAC=$uac exec wine "$SETUP_STD" >/dev/null 2>&1) &
        local setup=$!
        wait_screen $uac-bienvenue 'assistant va installer'
        press Return
        choose_for_all $uac-pour-qui
        wait_screen $uac-message "$said"
        grep -q 'Rien n.a été' <<<"$SCREEN" || fail "elevation $uac: $SCREEN"
        grep -qiE 'not found|File not' <<<"$SCREEN" && fail "elevation $uac: the shell's English box: $SCREEN"
        press Return
        box_closed
        wait_screen $uac-retour 'Pour qui installer'
        quit_wizard $setup
        [ "$(own_state)" = "$before" ] || fail "elevation $uac, on the screen, changed the account's installation"
        no_shared_install "elevation $uac, on the screen"
    done
    # Installed for all, but verif\ not opened to the accounts' logs: said, with a
    # status of its own (8, installed with something left to do, plus 1).
    status=$(BRIVANE_TEST_ICACLS='C:\windows\system32\cmd.exe /c exit 5' std_run /S /TOUS)
    [ "$status" -eq 9 ] || fail "rights not given: status $status, expected 9"
    expect_programs "$ALLPROGS"
    local shared
    shared=$(all_state)
    for uac in refus absent; do
        status=$(BRIVANE_TEST_UAC=$uac uninstall_as_windows "$ALLPROGS" /S)
        [ "$status" -eq 2 ] || fail "elevation $uac of the uninstaller: status $status, expected 2"
        [ "$(all_state)" = "$shared" ] || fail "elevation $uac of the uninstaller changed the installation for all"
    done
    status=$(uninstall_as_windows "$ALLPROGS" /S)
    [ "$status" -eq 0 ] || fail "uninstallation: status $status"
    working_files_only "$ALLPROGS"
}

# installer_windows: how many windows the installer shows: its wizard, and a message
# box over it (a second window of the same title).
installer_windows() {
    local ids
    ids=$(xdotool search --onlyvisible --name '^Installation de Brivane-8$' 2>/dev/null) || true
    grep -c . <<<"$ids" || true
}
# box_closed: the message box over the wizard is gone, the wizard left.
box_closed() {
    until_prints 30 1 installer_windows >/dev/null || fail "the message box stays: $(installer_windows) windows"
}

# quit_wizard PID: Annuler (Escape), and Oui in the box that asks whether to quit (a
# second window of the same title, its text in Wine's language); the installer ends.
quit_wizard() {
    press Escape
    until_prints 30 2 installer_windows >/dev/null || fail "no box asking whether to quit"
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
    local setup status
    for setup in standard administrator; do
        installer_setup
        own_install
        if [ $setup = standard ]; then status=$(std_run /S /TOUS); else status=$(setup_run /S /TOUS); fi
        [ "$status" -eq 0 ] || fail "$setup: installation for all: status $status"
        replaced_by_shared
        status=$(uninstall_as_windows "$ALLPROGS" /S)
        [ "$status" -eq 0 ] || fail "$setup: uninstallation: status $status"
        working_files_only "$ALLPROGS"
    done
}

# For all while the account's own installation is in use. Its program open: refused
# before any administrator is asked (status 2), nothing changed. One of its files held
# by another program after the installation for all: that one is installed, status 10
# (8, installed with something left to do, plus 2),
# and what is left of the account's own takes the names "(mon compte)", so that no two
# shortcuts or uninstall entries have the same name; it can be uninstalled after.
installer_standard_own_in_use() {
    installer_setup
    own_install
    local before status
    before=$(own_state)
    mkdir -p "$WORK/sans-liste"
    (cd "$WORK/sans-liste" && exec wine "$MYPROGS/brivane.exe" >/dev/null 2>&1) &
    local app=$! box
    box=$(find_window '^Brivane-8 : erreur$' 30) || fail "the account's program did not start"
    status=$(std_run /S /TOUS)
    python3 "$HERE/../e2e/wm_close.py" "$box"
    timeout 20 tail --pid=$app -f /dev/null || fail "the program did not end"
    wait $app || true
    [ "$status" -eq 2 ] || fail "over the account's open program: status $status, expected 2"
    [ -z "$(elevated)" ] || fail "an administrator was asked while the program was open: $(elevated)"
    [ "$(own_state)" = "$before" ] || fail "the account's installation changed"
    no_shared_install "over the account's open program"

    local holder
    holder=$(hold_file "$MYPROGS/LISEZMOI.txt")
    status=$(std_run /S /TOUS)
    release_file "$holder"
    [ "$status" -eq 10 ] || fail "the account's installation held: status $status, expected 10"
    expect_programs "$ALLPROGS"
    # Windows shows the account's Start menu and the common one as one, and the two
    # Desktops as one.
    local links
    for links in "$MYMENU|$ALLMENU" "$USERDIR/Desktop|$PUBLIC/Desktop"; do
        links=$(ls "${links%|*}" "${links#*|}" | grep 'Brivane-8.*\.lnk$' | sort)
        [ -z "$(uniq -d <<<"$links")" ] || fail "shortcuts of the same name: $links"
    done
    [ -f "$MYMENU/Brivane-8 (mon compte).lnk" ] && [ -f "$USERDIR/Desktop/Brivane-8 (mon compte).lnk" ] &&
        [ -f "$MYMENU/Dossier de travail de Brivane-8 (mon compte).lnk" ] ||
        fail "the account's shortcuts: $(ls "$MYMENU" "$USERDIR/Desktop")"
    [ "$(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)" = 'Brivane-8 (mon compte)' ] ||
        fail "the account's uninstall entry: $(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)"
    status=$(uninstall_quiet HKCU)
    [ "$status" -eq 0 ] || fail "uninstallation of what is left of the account's: status $status"
    gone "$MYPROGS"
    status=$(uninstall_quiet HKLM)
    [ "$status" -eq 0 ] || fail "uninstallation for all: status $status"
    working_files_only "$ALLPROGS"
    rm -rf "$DOCS/Brivane-8"
    nothing_installed_but "$ALLPROGS"
}

# Page by page from a standard account over its own installation, with /D=: after "Pour
# qui installer ?" the elevated installer goes on at the components, shows the folder
# given, and its finish page says where the shared folder and the account's logs are,
# that the account's list was not copied, and that the account's installation will go
# when it closes; the working folder opens once it has ended, and one installation
# remains. The same when verif\'s rights could not be given: said, and status 9 though a
# finish box was ticked.
installer_standard_pages() {
    installer_setup
    local icacls expected
    for icacls in '' 'C:\windows\system32\cmd.exe /c exit 5'; do
        own_install
        BRIVANE_TEST_ICACLS=$icacls
        export BRIVANE_TEST_ICACLS
        (exec wine cmd /c "$(line_bat "\"$(winpath "$SETUP_STD")\" /D=C:\\Program Files\\Brivane-8")" \
            >/dev/null 2>&1) &
        local setup=$!
        wait_screen pages-bienvenue 'assistant va installer'
        press Return
        choose_for_all pages-pour-qui
        wait_screen pages-composants 'Bureau'
        grep -q 'assistant va installer' <<<"$SCREEN" && fail "the elevated installer started again at the welcome page"
        press Return
        wait_screen pages-dossier 'Parcourir'
        press Return
        expected=0
        if [ -n "$icacls" ]; then
            wait_screen pages-droits 'droits prévus'
            press Return
            expected=9
        fi
        wait_screen pages-fin 'est installé'
        grep -q 'tous les utilisateurs' <<<"$SCREEN" && grep -q 'Program Files' <<<"$SCREEN" &&
            grep -q 'verif' <<<"$SCREEN" && grep -q 'sera retirée' <<<"$SCREEN" &&
            grep -q 'pas copiée' <<<"$SCREEN" || fail "finish page: $SCREEN"
        grep -q 'est retirée' <<<"$SCREEN" && fail "the finish page says done what is not: $SCREEN"
        press Return
        installer_ends_well "$setup" installation $expected
        replaced_by_shared
        local folder
        folder=$(find_window '^Brivane-8$' 20) || fail "the working folder was not opened"
        shot pages-dossier-ouvert >/dev/null
        python3 "$HERE/../e2e/wm_close.py" "$folder"
        unset BRIVANE_TEST_ICACLS
        installer_reset
    done
}

# "Pour moi seulement" beside an installation for all: the choice page offers to update
# that one (preselected, both versions named); "Pour moi" is warned against in French,
# naming both versions; Non goes back, and nothing is installed. Silent without a
# choice, the installation for all is updated; with /MOI, a second installation whose
# shortcuts have other names. The uninstaller for all, started from the standard
# account, then removes that one only; page by page.
installer_standard_beside_shared() {
    installer_setup
    local status
    status=$(std_run /S /TOUS)
    [ "$status" -eq 0 ] || fail "installation for all: status $status"
    # As if it were an earlier version.
    reg_set "HKLM\\$UNINSTALL_SUBKEY" /v DisplayVersion /d 7.99 || fail "cannot set the version"
    (exec wine "$SETUP_STD" >/dev/null 2>&1) &
    local setup=$!
    wait_screen cote-bienvenue 'assistant va installer'
    press Return
    wait_screen cote-pour-qui 'met à jour'
    grep -q '7.99' <<<"$SCREEN" && grep -q "$VERSION" <<<"$SCREEN" || fail "choice page: $SCREEN"
    press alt+m
    shot cote-pour-moi >/dev/null
    press Return
    wait_screen cote-avertissement 'deuxième installation'
    grep -q '7.99' <<<"$SCREEN" && grep -q "$VERSION" <<<"$SCREEN" || fail "warning: $SCREEN"
    press Return # Non
    box_closed
    wait_screen cote-retour 'Pour qui installer'
    quit_wizard $setup
    [ ! -e "$MYPROGS" ] || fail "installed for the account after Non"

    status=$(std_run /S)
    [ "$status" -eq 0 ] || fail "silent update: status $status"
    [ "$(reg_value "HKLM\\$UNINSTALL_SUBKEY" DisplayVersion)" = "$VERSION" ] ||
        fail "the installation for all was not updated: $(reg_value "HKLM\\$UNINSTALL_SUBKEY" DisplayVersion)"
    nothing_of_scope moi "silent update"

    status=$(std_run /S /MOI)
    [ "$status" -eq 0 ] || fail "installation for the account: status $status"
    expect_programs "$MYPROGS"
    [ -f "$MYMENU/Brivane-8 (mon compte).lnk" ] && [ ! -e "$MYMENU/Brivane-8.lnk" ] ||
        fail "the account's shortcuts: $(ls "$MYMENU")"
    [ "$(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)" = 'Brivane-8 (mon compte)' ] ||
        fail "uninstall entry: $(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayName)"
    local before
    before=$(own_state)

    (exec wine "$ALLPROGS/desinstaller.exe" >/dev/null 2>&1) &
    wait_screen cote-desinstallation 'conservé'
    grep -q 'Program Files' <<<"$SCREEN" || fail "uninstaller page: $SCREEN"
    press Return
    wait_screen cote-desinstallation-fin 'Fermer'
    press Return
    working_files_only "$ALLPROGS"
    [ -z "$(all_state)" ] || fail "left of the installation for all: $(all_state)"
    [ "$(own_state)" = "$before" ] || fail "the uninstaller for all changed the account's installation"
    status=$(uninstall_as_windows "$MYPROGS" /S)
    [ "$status" -eq 0 ] || fail "uninstallation for the account: status $status"
    gone "$MYPROGS"
    rm -rf "$DOCS/Brivane-8"
    nothing_installed_but "$ALLPROGS"
}

# The working folder for all users is the program's own in Program Files, whatever an
# account prepared in the Public Documents, where the earlier versions had it: that
# folder made beforehand with doc\ and verif\ as links to other folders and a list of
# its own, the folder itself a link, or an earlier version's shared folder with the
# club's list and logs. Each is left exactly as it was, nothing written through its
# links, no rights command names a path outside Program Files, and its list is not
# taken; the shortcuts and the registry name the folder in Program Files.
installer_planted() {
    installer_setup
    local kind status
    local pubwork=$PUBLIC/Documents/Brivane-8 victim=$WINEPREFIX/drive_c/victime
    local wprogs='C:\Program Files\Brivane-8'
    for kind in rien liens dossier-lien ancien; do
        mkdir -p "$victim/doc" "$victim/verif"
        printf 'à garder\n' >"$victim/doc/a-garder.txt"
        case $kind in
        liens)
            mkdir -p "$pubwork"
            ln -s "$victim/doc" "$pubwork/doc"
            ln -s "$victim/verif" "$pubwork/verif"
            printf 'liste plantée\n' >"$pubwork/kyv8.gli"
            ;;
        dossier-lien)
            ln -s "$victim" "$pubwork"
            ;;
        ancien)
            old_install HKLM "$wprogs" "$pubwork"
            mkdir -p "$pubwork/verif"
            printf 'journal\r\n' >"$pubwork/verif/brivane-log--20260101120000.txt"
            ;;
        esac
        local before
        before=$(tree_state "$pubwork" "$pubwork/" "$victim")
        : >"$TESTLOG"
        status=$(std_run /S /TOUS)
        [ "$status" -eq 0 ] || fail "$kind: status $status"
        acts_in_program_files "$kind"
        [ "$(rights_given)" = "$(shared_rights "$wprogs")" ] || fail "$kind: rights given: $(rights_given)"
        [ "$(tree_state "$pubwork" "$pubwork/" "$victim")" = "$before" ] || fail "$kind: the Public Documents' folder or what it leads to changed"
        expect_programs "$ALLPROGS"
        [ -f "$ALLPROGS/doc/brivane.chm" ] && [ -d "$ALLPROGS/verif" ] || fail "$kind: no working folder in $ALLPROGS"
        [ ! -e "$ALLPROGS/kyv8.gli" ] || fail "$kind: a list was taken: $(cat "$ALLPROGS/kyv8.gli")"
        [ "$(reg_value 'HKLM\Software\Brivane-8' DossierDeTravail)" = "$wprogs" ] ||
            fail "$kind: DossierDeTravail: $(reg_value 'HKLM\Software\Brivane-8' DossierDeTravail)"
        shortcut_is "$ALLMENU/Brivane-8.lnk" "$wprogs\\brivane.exe" "$wprogs"
        status=$(uninstall_quiet HKLM)
        [ "$status" -eq 0 ] || fail "$kind: uninstallation: status $status"
        working_files_only "$ALLPROGS"
        [ "$(tree_state "$pubwork" "$pubwork/" "$victim")" = "$before" ] || fail "$kind: the uninstaller changed the Public Documents' folder"
        rm -rf "$ALLPROGS" "$victim"
        if [ -e "$pubwork" ] || [ -L "$pubwork" ]; then
            nothing_installed_but "$pubwork"
        else
            nothing_installed "$kind: after the uninstallation"
        fi
        installer_reset
    done
}

# One status per outcome, for whoever deploys silently (the README's table): an older
# version over a newer one is refused (2) unless asked for, for all users and for the
# account; the help held open refuses the update (2) before anything changes; a file
# that cannot be written once the program's files are being replaced ends with 5, the
# installation to be run again; on the screen an older version is asked about, and
# Non changes nothing; cancelling the wizard ends with 1.
installer_statuses() {
    installer_setup
    local row scope args expected prepare status before root
    while IFS='|' read -r row scope prepare args expected; do
        case $scope in
        tous) root=HKLM ;;
        moi) root=HKCU ;;
        esac
        if [ $scope = tous ]; then status=$(std_run /S /TOUS); else status=$(std_run /S); fi
        [ "$status" -eq 0 ] || fail "$row: first installation: status $status"
        local progs=$MYPROGS help=$DOCS/Brivane-8/doc/brivane.chm holder=''
        [ $scope = moi ] || progs=$ALLPROGS help=$ALLPROGS/doc/brivane.chm
        case $prepare in
        newer) reg_set "$root\\$UNINSTALL_SUBKEY" /v DisplayVersion /d 99.0 || fail "cannot set the version" ;;
        help)
            # Older than the installer's, so that the update would replace it.
            touch -d '2001-01-01' "$help"
            holder=$(hold_file "$help")
            ;;
        readme)
            printf 'ancienne version\r\n' >>"$progs/LISEZMOI.txt"
            holder=$(hold_file "$progs/LISEZMOI.txt")
            ;;
        esac
        before=$(tree_state "$progs" "$help")
        # shellcheck disable=SC2086 # the row's arguments
        status=$(std_run $args)
        [ -z "$holder" ] || release_file "$holder"
        [ "$status" -eq "$expected" ] || fail "$row: status $status, expected $expected"
        case $expected in
        2) [ "$(tree_state "$progs" "$help")" = "$before" ] ||
            fail "$row: refused, yet changed: $(diff <(echo "$before") <(tree_state "$progs" "$help"))" ;;
        0) [ "$(reg_value "$root\\$UNINSTALL_SUBKEY" DisplayVersion)" = "$VERSION" ] ||
            fail "$row: not installed: $(reg_value "$root\\$UNINSTALL_SUBKEY" DisplayVersion)" ;;
        5) grep -q 'ancienne version' "$progs/LISEZMOI.txt" || fail "$row: LISEZMOI.txt replaced though held" ;;
        esac
        status=$(uninstall_quiet $root)
        [ "$status" -eq 0 ] || fail "$row: uninstallation: status $status"
        rm -rf "$ALLPROGS" "$DOCS/Brivane-8"
        installer_reset
    done <<'ROWS'
older for all, silent update|tous|newer|/S|2
older for all, /TOUS|tous|newer|/S /TOUS|2
older for all, asked for|tous|newer|/S /TOUS /RETROGRADER|0
older for the account|moi|newer|/S|2
older for the account, asked for|moi|newer|/S /RETROGRADER|0
help held open, for the account|moi|help|/S|2
help held open, for all|tous|help|/S|2
a file held while replacing|moi|readme|/S|5
ROWS

    # On the screen, an older version for the account is asked about, both versions
    # named; Non (the default) goes back to the choice, nothing changed.
    status=$(std_run /S)
    [ "$status" -eq 0 ] || fail "installation for the account: status $status"
    reg_set "HKCU\\$UNINSTALL_SUBKEY" /v DisplayVersion /d 99.0 || fail "cannot set the version"
    before=$(tree_state "$MYPROGS")
    (exec wine "$SETUP_STD" >/dev/null 2>&1) &
    local setup=$!
    wait_screen plus-ancienne-bienvenue 'assistant va installer'
    press Return
    wait_screen plus-ancienne-pour-qui 'Pour moi seulement'
    press Return
    wait_screen plus-ancienne 'plus récente'
    grep -q '99.0' <<<"$SCREEN" && grep -q "$VERSION" <<<"$SCREEN" || fail "older version: $SCREEN"
    press Return # Non
    box_closed
    wait_screen plus-ancienne-retour 'Pour qui installer'
    quit_wizard $setup
    [ "$(tree_state "$MYPROGS")" = "$before" ] || fail "older version refused on the screen, yet changed"
    [ "$(reg_value "HKCU\\$UNINSTALL_SUBKEY" DisplayVersion)" = 99.0 ] || fail "older version installed after Non"
    status=$(uninstall_quiet HKCU)
    [ "$status" -eq 0 ] || fail "uninstallation: status $status"
    rm -rf "$DOCS/Brivane-8"
    installer_reset

    # Annuler, then Oui: 1, nothing installed.
    (exec wine "$SETUP" >/dev/null 2>&1) &
    setup=$!
    wait_screen annuler-bienvenue 'assistant va installer'
    press Escape
    until_prints 30 2 installer_windows >/dev/null || fail "no box asking whether to quit"
    press Return
    installer_ends_well $setup cancelled 1
    nothing_installed "cancelled"
}

run_test "installer: each scope, from a standard account" installer_scopes
run_test "installer: Windows 7 refused" installer_old_windows
run_test "installer: folder not writable" installer_blocked
run_test "installer: folders refused" installer_bad_folders
run_test "installer: earlier installations" installer_earlier
run_test "installer: program running" installer_running
run_test "installer: standard account, silent, folder and components" installer_standard_silent
run_test "installer: standard account, elevation refused" installer_standard_refused
run_test "installer: for all over the account's own" installer_standard_over_own
run_test "installer: for all over the account's own in use" installer_standard_own_in_use
run_test "installer: standard account, page by page" installer_standard_pages
run_test "installer: for the account beside one for all" installer_standard_beside_shared
run_test "installer: working folder for all, whatever the Public Documents hold" installer_planted
run_test "installer: one status per outcome" installer_statuses
