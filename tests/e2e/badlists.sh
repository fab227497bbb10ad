#!/usr/bin/env bash
# The real program started on each kind of bad word-list file: it must end with status
# 1, say on the error stream in French which file failed and why, show no main window
# and not crash. Qt's offscreen platform keeps the error box away; a main window
# would keep the event loop running, so a program still alive after TIMEOUT seconds
# counts as having shown one. Nothing may abort (status 134), not even Qt when the
# display named by DISPLAY does not answer, nor the loader when memory runs out.
# Usage: badlists.sh BRIVANE KYVTOOL
set -euo pipefail
BRIVANE=$1
KYVTOOL=$2
TIMEOUT=30
WORK=$(mktemp -d)
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT

# A valid list whose Base64 text ends in "=", and its zlib stream.
words=(MAISON ZYTHUMS ARGH ABDOS AA)
for extra in A B C D E F G H; do
    printf '%s\n' "${words[@]}" >"$WORK/words.txt"
    rm -f "$WORK/good.gli"
    "$KYVTOOL" make "$WORK/words.txt" "$WORK/good.gli" >/dev/null
    [ "$(tr -d '\n' <"$WORK/good.gli" | tail -c 1)" = "=" ] && break
    words+=("MOT$extra")
done
[ "$(tr -d '\n' <"$WORK/good.gli" | tail -c 1)" = "=" ] || { echo "FAIL: no padded list"; exit 1; }
base64 -d "$WORK/good.gli" >"$WORK/packed.bin"
n=$(stat -c %s "$WORK/packed.bin")

byte() { printf "\\x$(printf %02x "$1")"; }
last=$(od -An -tu1 -j $((n - 1)) "$WORK/packed.bin" | tr -d ' ')

# Each maker writes kyv8.gli (or does not) into the directory $1.
no_file() { :; }
unreadable_file() {
    cp "$WORK/good.gli" "$1/kyv8.gli"
    chmod 000 "$1/kyv8.gli"
}
directory() { mkdir "$1/kyv8.gli"; }
empty_file() { : >"$1/kyv8.gli"; }
padding_cut() { tr -d '\n=' <"$WORK/good.gli" >"$1/kyv8.gli"; }
wrong_header() { { byte 0x79; tail -c +2 "$WORK/packed.bin"; } | base64 -w 76 >"$1/kyv8.gli"; }
checksum_changed() {
    { head -c $((n - 1)) "$WORK/packed.bin"; byte $((last ^ 1)); } | base64 -w 76 >"$1/kyv8.gli"
}
stream_cut() { head -c $((n - 5)) "$WORK/packed.bin" | base64 -w 76 >"$1/kyv8.gli"; }
# The likeliest mistake: a list of words saved under the list's name.
text_list() { printf 'maison\nzèbre\nchat\n' >"$1/kyv8.gli"; }
# A workbook renamed, by its signature.
workbook() { printf 'PK\003\004\024\000\006\000mots' >"$1/kyv8.gli"; }
random_bytes() {
    # Always the same 4 KiB: 128 SHA-256 digests of the numbers 1 to 128.
    python3 -c 'import hashlib, sys
sys.stdout.buffer.write(b"".join(hashlib.sha256(str(i).encode()).digest() for i in range(1, 129)))' \
        >"$1/kyv8.gli"
}
broken_link() { ln -s "$1/gone.gli" "$1/kyv8.gli"; }
# Nobody writes to it: waiting for a writer would hang start-up.
named_pipe() { mkfifo "$1/kyv8.gli"; }
# 256 MiB of commas need more than the address space the run is given.
memory_bomb() {
    python3 -c 'import base64, sys, zlib
sys.stdout.write(base64.encodebytes(zlib.compress(b"," * (256 << 20), 9)).decode())' >"$1/kyv8.gli"
}
# A pipe that never ends: reading must stop once memory runs short, not go on forever.
endless_pipe() {
    mkfifo "$1/kyv8.gli"
    yes QUFB >"$1/kyv8.gli" 2>/dev/null &
    echo $! >"$1/.writer"
}
# A display is named but no server answers it.
no_display() {
    local n=150
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    echo ":$n" >"$1/.display"
}

# name | maker | address space of the run (KiB; none: no limit) | what the error
# stream must say after the file name | what it says the file is, or what to do: then
# a line ends with how to remake and check the list, and the cause of a file that does
# not decode comes last, after the plain words
cases=$(cat <<'TABLE'
no file                 | no_file          |        | fichier introuvable |
unreadable file         | unreadable_file  |        | accès refusé |
directory named kyv8.gli| directory        |        | c'est un dossier |
empty file              | empty_file       |        | flux zlib vide | le fichier est vide.
text list as kyv8.gli   | text_list        |        | fin de Base64 | ce fichier est du texte en clair
renamed workbook        | workbook         |        | Base64 | ce fichier est un classeur
padding cut off         | padding_cut      |        | fin de Base64 sans remplissage | Remettez une copie intacte
wrong zlib header       | wrong_header     |        | en-tête zlib incorrect | Remettez une copie intacte
checksum byte changed   | checksum_changed |        | somme de contrôle zlib incorrecte | Remettez une copie intacte
stream cut short        | stream_cut       |        | données zlib endommagées ou flux tronqué | Remettez une copie intacte
random bytes            | random_bytes     |        | | Remettez une copie intacte
broken symbolic link    | broken_link      |        | fichier introuvable (c'est un lien vers |
named pipe, no writer   | named_pipe       |        | aucun programme n'écrit |
out of memory           | memory_bomb      | 300000 | mémoire insuffisante pour charger la liste | Remettez une copie intacte
endless pipe            | endless_pipe     | 300000 | mémoire insuffisante pour charger la liste | Remettez une copie intacte
display unreachable     | no_display       |        | fichier introuvable |
TABLE
)

# Whether the program is built with AddressSanitizer, which reserves more address space
# than the memory rows leave. Captured first: with pipefail, grep -q closing the pipe
# early could make ldd die of SIGPIPE and the test take a sanitized build for a plain one.
libraries=$(ldd "$BRIVANE" 2>/dev/null) || true
sanitized=no
grep -q libasan <<<"$libraries" && sanitized=yes

failed=0
passed=0
skipped=0
while IFS='|' read -r name maker limit cause then; do
    name=$(echo "$name" | sed 's/ *$//')
    then=$(echo "$then" | sed 's/^ *//; s/ *$//')
    maker=$(echo "$maker" | tr -d ' ')
    limit=$(echo "$limit" | tr -d ' ')
    cause=$(echo "$cause" | sed 's/^ *//; s/ *$//')
    # Before the file is made: the memory bomb alone takes a while on a busy machine.
    if [ -n "$limit" ] && [ "$sanitized" = yes ]; then
        echo "SKIP: $name: AddressSanitizer needs more address space than the limit leaves"
        skipped=$((skipped + 1))
        continue
    fi
    dir="$WORK/$maker"
    mkdir "$dir"
    "$maker" "$dir"
    if [ "$maker" = unreadable_file ] && [ -r "$dir/kyv8.gli" ]; then
        echo "SKIP: $name: this user (root) reads files whatever their permissions;" \
            "the directory row covers a file that cannot be read"
        skipped=$((skipped + 1))
        continue
    fi
    writer=$(cat "$dir/.writer" 2>/dev/null || true)
    display=$(cat "$dir/.display" 2>/dev/null || true)
    status=0
    if [ -n "$display" ]; then
        # Qt's own choice of platform, as on a desktop.
        (cd "$dir" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" \
            timeout "$TIMEOUT" "$BRIVANE" >"$dir.out" 2>"$dir.err") || status=$?
    else
        (cd "$dir" && if [ -n "$limit" ]; then ulimit -v "$limit"; fi &&
            QT_QPA_PLATFORM=offscreen timeout "$TIMEOUT" "$BRIVANE" \
            >"$dir.out" 2>"$dir.err") || status=$?
    fi
    [ -z "$writer" ] || kill "$writer" 2>/dev/null || true
    err=$(cat "$dir.err")
    why=
    if [ "$status" -eq 124 ]; then
        why="still running after ${TIMEOUT} s: it showed a window"
    elif [ "$status" -ne 1 ]; then
        why="exit status $status, expected 1"
    elif grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' <<<"$err"; then
        why="sanitizer report"
    elif ! grep -qF "Impossible de charger la liste de mots « kyv8.gli » : " <<<"$err"; then
        why="the error stream does not name the file"
    elif [ -n "$cause" ] && ! grep -qF "$cause" <<<"$err"; then
        why="the error stream does not say « $cause »"
    elif ! grep -qE '« kyv8.gli » : [^ ]' <<<"$err"; then
        why="the error stream names no cause"
    elif [ -n "$then" ] && ! grep -qF "$then" <<<"$err"; then
        why="the error stream does not say « $then »"
    elif [ -n "$then" ] && ! grep -E '« kyvtool make .*mots\.[a-z]+ kyv8\.gli ».*« kyvtool check kyv8\.gli »\.$' <<<"$err" >/dev/null; then
        why="no line tells how to remake and check the list"
    elif [ -n "$cause" ] && [ -n "$then" ] && [[ $cause != *mémoire* ]] &&
        { [[ $(tail -n1 <<<"$err") != "Détail technique : "*"$cause"* ]] ||
            grep -E 'Base64|zlib' <<<"$(head -n1 <<<"$err")" >/dev/null; }; then
        why="the cause in technical words is not last, after the plain words"
    fi
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why"
        sed 's/^/    /' "$dir.err"
        failed=$((failed + 1))
    else
        echo "PASS: $name: $(head -n1 "$dir.err")"
        passed=$((passed + 1))
    fi
done <<<"$cases"

# expect_french_end LABEL STATUS ERRFILE TEXT: the run ended with status 1 and said TEXT.
expect_french_end() {
    if [ "$2" -ne 1 ]; then
        echo "FAIL: $1: exit status $2, expected 1"
        failed=$((failed + 1))
    elif ! grep -qF "$4" "$3"; then
        echo "FAIL: $1: the error stream does not say « $4 »"
        sed 's/^/    /' "$3"
        failed=$((failed + 1))
    else
        echo "PASS: $1: $(head -n1 "$3")"
        passed=$((passed + 1))
    fi
}

# A good list, but the display named does not answer, or none is named: Qt would abort.
no_display "$WORK"
for display in "$(cat "$WORK/.display")" ""; do
    status=0
    (cd "$WORK" && cp good.gli kyv8.gli && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
        DISPLAY="$display" timeout "$TIMEOUT" "$BRIVANE" >"$WORK/nodisplay.out" \
        2>"$WORK/nodisplay.err") || status=$?
    expect_french_end "good list, display « $display »" "$status" "$WORK/nodisplay.err" \
        "Impossible d'ouvrir la fenêtre de Brivane-8 : "
done

# Qt's own command-line options name the platform or the display in place of the
# environment: the same end, status 1 and the French cause naming what was asked for.
unreachable=$(cat "$WORK/.display")
n=$((${unreachable#:} + 1))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
other=":$n"
while IFS='|' read -r list args expected; do
    args=$(echo "$args" | sed 's/^ *//; s/ *$//')
    expected=$(echo "$expected" | sed 's/^ *//; s/ *$//')
    status=0
    rm -f "$WORK/kyv8.gli"
    [ "$(echo "$list" | tr -d ' ')" = good ] && cp "$WORK/good.gli" "$WORK/kyv8.gli"
    # shellcheck disable=SC2086 # the options are split on purpose
    (cd "$WORK" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$other" \
        timeout "$TIMEOUT" "$BRIVANE" $args >"$WORK/options.out" 2>"$WORK/options.err") ||
        status=$?
    expect_french_end "$list list, options « $args »" "$status" "$WORK/options.err" "$expected"
done <<TABLE
good | -platform xcb              | Impossible d'ouvrir la fenêtre de Brivane-8 : l'affichage « $other » ne répond pas.
good | --platform xcb             | Impossible d'ouvrir la fenêtre de Brivane-8 : l'affichage « $other » ne répond pas.
good | -display $unreachable      | Impossible d'ouvrir la fenêtre de Brivane-8 : l'affichage « $unreachable » ne répond pas.
good | -platform xcb -display $unreachable | l'affichage « $unreachable » ne répond pas.
good | -platform nosuchplatform   | le module d'affichage « nosuchplatform » est introuvable ou inutilisable.
no   | -platform xcb              | Impossible de charger la liste de mots « kyv8.gli » : fichier introuvable.
TABLE

echo "bad word-list files: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
