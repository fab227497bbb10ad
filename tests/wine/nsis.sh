# What an installer or an uninstaller run as SYSTEM (as deployment tools run them) puts
# in $TEMP, which is then C:\Windows\Temp, where every account may create files and
# folders beforehand.
#
# Every installer is made by NSIS 3.11 (scripts/nsis.sh), never by Debian's 3.08, whose
# installers let an ordinary account race their plugins folder there: the shipped one
# in dist/ (32-bit) and a 64-bit one as the other tests make them. The manifest
# makensis writes into the installer (resource 1 of type 24) names the NSIS that made it.
NSIS_SETUP64=$WORK/nsis/setup-amd64.exe

nsis_setup64() {
    [ -f "$NSIS_SETUP64" ] && return 0
    mkdir -p "$(dirname "$NSIS_SETUP64")"
    MAKENSIS_VERBOSITY=1 "$ROOT/scripts/make-installer.sh" "$VERSION" "$BUILD/stage" "$NSIS_SETUP64" \
        -DTARGET=amd64-unicode -DCOMPRESSOR=zlib >/dev/null || fail "makensis (amd64-unicode) failed"
}

nsis_version() {
    nsis_setup64
    local file format headers
    while read -r file format; do
        [ -f "$file" ] || fail "no $file"
        headers=$(x86_64-w64-mingw32-objdump -p "$file") || fail "$file is not a Windows program"
        grep -q "file format $format\$" <<<"$headers" || fail "$file is not $format: $(head -n 3 <<<"$headers")"
        [[ $(sed -n '/The .rsrc Resource Directory/,$p' <<<"$headers" | grep -A3 'Entry: ID: 0x000018,') == *'Entry: ID: 0x000001,'* ]] ||
            fail "$file has no manifest resource"
        python3 - "$file" <<'PY' || fail "$file is not made by NSIS 3.11"
import re, sys
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
found = re.findall(rb'<\?xml[^>]*\?>\s*<assembly.*?</assembly>', data, re.S)
assert len(found) == 1, 'manifests: %d' % len(found)
root = ET.fromstring(found[0])
ns = '{urn:schemas-microsoft-com:asm.v1}'
assert root.find(ns + 'assemblyIdentity').get('name') == 'Nullsoft.NSIS.exehead'
description = root.find(ns + 'description').text
assert description == 'Nullsoft Install System v3.11', description
PY
    done <<EOF
$DIST/Brivane-8-$VERSION-setup.exe pei-i386
$NSIS_SETUP64 pei-x86-64
EOF
}

run_test "installers made by NSIS 3.11" nsis_version

# The uninstaller run in place (_?=, as the elevated one for all users always is)
# cannot delete its own file: it starts a copy of itself that does, once it has ended.
# That copy runs with the same rights, so it is made in a folder of its own in $TEMP,
# created with rights for SYSTEM, the Administrators and its owner only, never under a
# name an account could have taken first. Wine keeps no Windows rights, but it gives a
# new folder the Unix modes of the rights it was created with: nothing for "others"
# when no entry names Everyone or Users. The copy itself goes when Windows next starts.
nsis_uninstall_copy() {
    nsis_setup64
    local temp
    temp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')") || fail "no %TEMP%"
    [ -d "$temp" ] || fail "%TEMP% is not a folder: $temp"
    local before
    before=$(ls -A "$temp")
    local setup=$WORK/nsis/Brivane-8-$VERSION-setup.exe
    cp "$NSIS_SETUP64" "$setup"
    wine reg add "HKCU\Software\Wine\AppDefaults\Brivane-8-$VERSION-setup.exe" /v Version /d win10 /f \
        >/dev/null 2>&1 || fail "cannot set the Windows version"
    local inst=$WINEPREFIX/drive_c/CopieAPart status=0
    timeout 120 wine "$setup" /S '/D=C:\CopieAPart' >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] && [ -f "$inst/desinstaller.exe" ] || fail "not installed: status $status"
    timeout 120 wine 'C:\CopieAPart\desinstaller.exe' /S '_?=C:\CopieAPart' >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "uninstaller: status $status"
    until_ok 30 test ! -e "$inst" || fail "the copy did not remove the installation: $(ls "$inst")"

    # Once the copy has ended (its own plugins folder gone with it), one folder is new.
    local new
    new_in_temp() {
        new=$(comm -13 <(sort <<<"$before") <(ls -A "$temp" | sort))
        [[ $new == Brivane-8-desinstallation-* && $new != *$'\n'* ]]
    }
    until_ok 30 new_in_temp || fail "new in %TEMP%: $new"
    [ -f "$temp/$new/desinstaller.exe" ] || fail "no copy in $new: $(ls -A "$temp/$new")"
    local mode
    mode=$(stat -c %A "$temp/$new")
    [[ $mode == d*--- ]] || fail "$new is open to every account: $mode"
    rm -rf "${temp:?}/$new" "$DOCS/Brivane-8"
}

run_test "the uninstaller's copy in a folder of its own" nsis_uninstall_copy
