# kyvtool.exe and dawgkyv.exe in a Windows console on code pages 850 (a French
# console), 1252 and 65001: the accents come out right on the standard output and the
# error stream alike, and a file name outside the ANSI code page ("Łódź.txt") opens.
# Wine gives a program a console of its own when started on a terminal: script(1)
# provides one, and shows what the console shows, in UTF-8.
console_text() {
    local run=$WORK/console cp=$1
    rm -rf "$run" && mkdir -p "$run"
    printf 'maison\nété\n' >"$run/Łódź.txt"
    local kyvtool dawgkyv
    kyvtool=$(winepath -w "$BUILD/kyvtool.exe")
    dawgkyv=$(winepath -w "$BUILD/dawgkyv.exe")
    # The last command fails (no kyv8.gli here), and so does the whole line.
    local status=0
    (cd "$run" && LANG=C.UTF-8 timeout 120 script -qec \
        "wine cmd /c \"chcp $cp & $kyvtool make Łódź.txt Kraków.gli & $kyvtool check Gdańsk.gli & $dawgkyv\"" \
        /dev/null) >"$run/typescript" || status=$?
    [ "$status" -ne 124 ] || fail "the console did not end (code page $cp)"
    # The console draws with terminal sequences; a cursor step right is a space.
    python3 - "$run/typescript" "$cp" <<'PY' || fail "console on code page $cp"
import re, sys
text = open(sys.argv[1], 'rb').read().decode('utf-8')
text = text.replace('\x1b[1C', ' ')
text = re.sub(r'\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r', '', text)
lines = [l.strip() for l in text.split('\n') if l.strip()]
expected = [
    sys.argv[2],  # chcp says which code page the console has
    '2 mots écrits dans Kraków.gli (empreinte ',  # standard output, then the print
    'Impossible de charger la liste de mots « Gdańsk.gli » : fichier introuvable.',  # errors
    'Impossible de charger la liste de mots « kyv8.gli » : fichier introuvable.',  # dawgkyv
]
assert len(lines) == len(expected), lines
assert lines[0].endswith(' ' + expected[0]), lines
assert lines[1].startswith(expected[1]) and re.fullmatch(r'[0-9a-f]{8}\)', lines[1][len(expected[1]):]), lines
assert lines[2:] == expected[2:], lines
PY
    [ -s "$run/Kraków.gli" ] || fail "no Kraków.gli written"
}

console_code_pages() {
    local cp
    for cp in 850 1252 65001; do
        console_text $cp
    done
}

run_test "console tools in a French console" console_code_pages
