# The zip as a club gets it: one folder Brivane-8 with the programs, the help and
# LISEZMOI.txt (CR LF); unzipped into any writable folder, brivane.exe runs there:
# without a list the error box and status 1, with one the main window.
zip_package() {
    local zip=$DIST/Brivane-8-$VERSION-windows-x64.zip
    [ -f "$zip" ] || fail "no $zip"
    local listing
    listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
    [ "$listing" = "Brivane-8/ Brivane-8/LISEZMOI.txt Brivane-8/brivane.exe Brivane-8/dawgkyv.exe Brivane-8/doc/ Brivane-8/doc/brivane.chm Brivane-8/kyvtool.exe " ] ||
        fail "the zip holds: $listing"
    local dest="$WORK/clé USB"
    mkdir -p "$dest"
    unzip -q "$zip" -d "$dest"
    local dir="$dest/Brivane-8"
    # Its version, the package names it gives included, is the project's.
    python3 - "$dir/LISEZMOI.txt" "$VERSION" <<'PY' || fail "LISEZMOI.txt is not UTF-8 text with CR LF line ends and the version"
import re, sys
data = open(sys.argv[1], 'rb').read()
assert data.startswith(b'\xef\xbb\xbf')
text = data[3:].decode('utf-8')
assert 'kyv8.gli' in text and 'verif' in text
assert text.count('\r\n') == text.count('\n') > 10
version = sys.argv[2]
assert text.startswith('Brivane-8, version %s\r\n' % version), text[:40]
assert '@' not in re.sub(r'[\w.-]+@[\w.-]+', '', text), 'a placeholder is left'
names = re.findall(r'Brivane-8-([^-\s]+)-setup\.exe', text)
assert names and set(names) == {version}, names
PY

    # Programs that need no DLL beside them, only Windows' own; the program without a
    # console, the two tools with one.
    local exe headers
    for exe in brivane kyvtool dawgkyv; do
        headers=$(x86_64-w64-mingw32-objdump -p "$dir/$exe.exe")
        if grep -i 'DLL Name' <<<"$headers" | grep -iE 'libstdc|libgcc|winpthread|Qt6|zlib|deflate'; then
            fail "$exe.exe needs DLLs of its own"
        fi
        case $exe in
        brivane) grep -q 'Subsystem.*Windows GUI' <<<"$headers" || fail "$exe.exe is not a GUI program" ;;
        *) grep -q 'Subsystem.*Windows CUI' <<<"$headers" || fail "$exe.exe is not a console program" ;;
        esac
    done

    # Explorer's icon and version sheet: icon, icon group and version resources, in
    # French, with the project's version and the French product name.
    local resources
    resources=$(x86_64-w64-mingw32-objdump -p "$dir/brivane.exe" | sed -n '/The .rsrc Resource Directory/,$p')
    for type in 0x000003 0x00000e 0x000010; do
        grep -q "^0[0-9a-f]*   Entry: ID: $type," <<<"$resources" || fail "brivane.exe lacks resource type $type"
    done
    [ "$(grep -c 'Entry: ID: 0x00040c,' <<<"$resources")" -eq 3 ] || fail "resources not in French: $resources"
    python3 - "$dir/brivane.exe" "$VERSION" <<'PY' || fail "no version $VERSION with the French product name"
import sys
data = open(sys.argv[1], 'rb').read()
version = sys.argv[2]
def has(key, value):
    return (key + '\0').encode('utf-16-le') in data and (value + '\0').encode('utf-16-le') in data
assert has('ProductVersion', version) and has('FileVersion', version)
assert has('ProductName', 'Brivane-8 : vérificateur de mots')
PY
    # windres does not tell the build what the resource includes: without a dependency
    # of its own on version.h, a new version left the old one in an incremental build.
    local inputs
    inputs=$(ninja -C "$BUILD" -t query src/CMakeFiles/brivane.dir/brivane.rc.res 2>&1) ||
        fail "ninja knows no brivane.rc.res: $inputs"
    grep -q '/version\.h$' <<<"$inputs" || fail "brivane.exe's resource does not depend on the version: $inputs"

    # The manifest Windows reads before it starts each program (resource 1 of type 24):
    # the user's own rights, Windows 10 and 11, per-monitor DPI awareness as Qt sets
    # it, long paths; and UTF-8 as the console tools' code page.
    for exe in brivane kyvtool dawgkyv; do
        resources=$(x86_64-w64-mingw32-objdump -p "$dir/$exe.exe" | sed -n '/The .rsrc Resource Directory/,$p')
        [[ $(grep -A3 'Entry: ID: 0x000018,' <<<"$resources") == *'Entry: ID: 0x000001,'* ]] ||
            fail "$exe.exe has no manifest resource"
        python3 - "$dir/$exe.exe" "$exe" <<'PY' || fail "manifest of $exe.exe"
import re, sys
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
found = re.findall(rb'<\?xml[^>]*\?>\s*(?:<!--.*?-->\s*)?<assembly.*?</assembly>', data, re.S)
assert len(found) == 1, 'manifests: %d' % len(found)
root = ET.fromstring(found[0])
def named(path):
    hits = [e for e in root.iter() if e.tag.rsplit('}', 1)[-1] == path]
    return hits
level = named('requestedExecutionLevel')
assert [e.get('level') for e in level] == ['asInvoker'], level
assert [e.get('uiAccess') for e in level] == ['false'], level
assert [e.get('Id') for e in named('supportedOS')] == ['{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}']
assert [e.text for e in named('dpiAwareness')] == ['PerMonitorV2']
assert [e.text for e in named('dpiAware')] == ['true/pm']
assert [e.text for e in named('longPathAware')] == ['true']
code_page = [e.text for e in named('activeCodePage')]
assert code_page == ([] if sys.argv[2] == 'brivane' else ['UTF-8']), code_page
PY
    done

    (cd "$dir" && exec wine ./brivane.exe 2>"$WORK/zip.err") &
    expect_error_box $!
    grep -q 'kyv8.gli' "$WORK/zip.err" || fail "stderr: $(cat "$WORK/zip.err")"

    printf 'maison\n' >"$WORK/words.txt"
    (cd "$dir" && wine ./kyvtool.exe make "$(winepath -w "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "kyvtool.exe from the zip failed"
    (cd "$dir" && exec wine ./brivane.exe) &
    local app=$!
    local win
    win=$(find_window '^Brivane-8$' 30) || fail "no main window"
    python3 "$HERE/../e2e/wm_close.py" "$win"
    timeout 20 tail --pid=$app -f /dev/null || fail "brivane.exe did not end"
    local status=0
    wait $app || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}

run_test "zip package" zip_package
