# Wine for the tests: one prefix, kept alive for the whole run, under the X server of
# ../e2e/lib.sh; and a summary of results, each test running in a subshell so that a
# failure (fail() exits) ends that test only.
set -euo pipefail

# The Windows programs choose their own platform (windows); ../e2e/lib.sh asks xcb.
unset QT_QPA_PLATFORM
export WINEDEBUG=-all
export WINEPREFIX=$WORK/wineprefix
# Wine links the prefix's Documents and Desktop to those of $HOME: keep the run's
# files out of the real home. What the build left in the real home's cache (NSIS 3.11,
# which scripts/make-installer.sh takes from there) stays where it is.
export BRIVANE_CACHE=${BRIVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brivane-8}
export HOME=$WORK/home
mkdir -p "$HOME"

eval "e2e_$(declare -f cleanup)"
cleanup() {
    wineserver -k 2>/dev/null || true
    # WINE_SHOTS=DIR keeps the screenshots the tests took, to look at.
    if [ -n "${WINE_SHOTS:-}" ]; then
        mkdir -p "$WINE_SHOTS" && cp "$WORK"/wine-*.png "$WINE_SHOTS"/ 2>/dev/null || true
    fi
    e2e_cleanup
}

start_wine() {
    local t0=$SECONDS
    # The server stays up between programs, or each start pays for a new one.
    mkdir -p "$WINEPREFIX"
    wineserver --persistent || fail "wineserver did not start"
    # Gecko and Mono are not packaged: no offer to download them.
    WINEDLLOVERRIDES='mscoree=;mshtml=' wineboot --init >"$WORK/wineboot.log" 2>&1 ||
        fail "wineboot: $(cat "$WORK/wineboot.log")"
    # The Windows user is named after the Unix one. Wine makes its Documents and
    # Desktop links to the Unix home; real folders, as on Windows, keep them apart.
    local user
    for user in "$WINEPREFIX"/drive_c/users/*/Documents; do
        [ "$user" != "$WINEPREFIX/drive_c/users/Public/Documents" ] && break
    done
    user=$(dirname "$user")
    for d in Documents Desktop; do
        rm -f "$user/$d" && mkdir -p "$user/$d"
    done
    DOCS=$user/Documents
    windows_fonts
    echo "wine prefix ready in $((SECONDS - t0)) s"
}

# A bare prefix lacks the fonts every Windows 10 and 11 has in C:\Windows\Fonts, among
# them the bitmap "MS Sans Serif" (sserife.fon) that the forms name: Wine's own
# fallbacks would hide what a club sees. fonts-wine holds Wine's copies of some; the
# scalable ones it lacks are stood in for by Debian fonts of the same widths, under
# Windows' names (Wine's font replacements). Before any program starts.
WINDOWS_FONTS="sserife.fon coure.fon smalle.fon vgafix.fon vgasys.fon
    tahoma.ttf tahomabd.ttf marlett.ttf symbol.ttf webdings.ttf wingding.ttf"
windows_fonts() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts f
    mkdir -p "$fonts"
    for f in $WINDOWS_FONTS; do
        cp /usr/share/wine/fonts/$f "$fonts/" || fail "no /usr/share/wine/fonts/$f (fonts-wine)"
    done
    local replacement family
    while IFS='=' read -r replacement family; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$replacement" /d "$family" /f \
            >/dev/null 2>&1 || fail "font replacement $replacement"
    done <<'EOF'
Microsoft Sans Serif=Liberation Sans
Arial=Liberation Sans
Times New Roman=Liberation Serif
Comic Sans MS=Comic Neue
EOF
}

PASSED=()
FAILED=()
# run_test NAME FUNCTION: runs it in a subshell and records the result.
# WINE_ONLY=REGEX runs only the tests whose name matches it.
run_test() {
    local name=$1 t0=$SECONDS status=0
    [[ -z ${WINE_ONLY:-} || $name =~ $WINE_ONLY ]] || return 0
    echo "== wine: $name"
    ( "$2" ) || status=$?
    # Programs left over by a failed test would disturb the next one: end every
    # process of this prefix, and start its server again.
    if [ "$status" -ne 0 ]; then
        wineserver -k 2>/dev/null || true
        wineserver --persistent 2>/dev/null || true
    fi
    if [ "$status" -eq 0 ]; then
        PASSED+=("$name")
        echo "   ok ($((SECONDS - t0)) s)"
    else
        FAILED+=("$name")
        echo "   FAILED ($((SECONDS - t0)) s)"
    fi
}

summary() {
    echo "wine tests: ${#PASSED[@]} passed, ${#FAILED[@]} failed${FAILED:+: ${FAILED[*]}}"
    [ "${#FAILED[@]}" -eq 0 ]
}

# make_list DIR WORD...: a kyv8.gli of those words, made by the Windows kyvtool.
make_list() {
    local dir=$1
    shift
    printf '%s\n' "$@" >"$WORK/words.txt"
    (cd "$dir" && wine "$BUILD/kyvtool.exe" make "$(winepath -w "$WORK/words.txt")" kyv8.gli >/dev/null) ||
        fail "kyvtool.exe make failed"
}

# choose_in_menu KEY...: in the main window (its id left in MAIN), the Mode menu opened
# with Alt+M and an entry chosen with the keys given.
choose_in_menu() {
    MAIN=$(find_window '^Brivane-8$' 30) || fail "no main window"
    xdotool windowactivate --sync "$MAIN"
    open_mode_menu "$MAIN"
    xdotool key "$@"
}
