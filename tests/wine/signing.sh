# Signing as scripts/build-windows.sh does it when given a certificate: a throwaway
# certificate made here (openssl), the three programs signed by scripts/sign-windows.sh,
# the uninstaller and the installer by makensis through the same script. Every
# signature verifies against that certificate, and not against another one; the
# signed programs still run, and the signed installer installs its signed uninstaller.
signing() {
    local dir=$WORK/signing
    rm -rf "$dir" && mkdir -p "$dir/stage"
    cp -r "$BUILD/stage/Brivane-8" "$dir/stage/"
    local name
    for name in club autre; do
        openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Club de test $name" \
            -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
            -passout pass:"mot de passe $name" -keyout "$dir/$name.key" -out "$dir/$name.pem" 2>/dev/null ||
            fail "openssl could not make a certificate"
    done
    printf 'mot de passe club' >"$dir/pass"
    openssl pkcs12 -export -inkey "$dir/club.key" -passin pass:'mot de passe club' -in "$dir/club.pem" \
        -passout file:"$dir/pass" -out "$dir/club.pfx" || fail "openssl could not make the PFX"

    # The password from the environment, then from a file.
    BRIVANE_SIGN_PFX=$dir/club.pfx BRIVANE_SIGN_PASSWORD='mot de passe club' \
        "$ROOT/scripts/sign-windows.sh" "$dir"/stage/Brivane-8/*.exe >/dev/null || fail "programs not signed"
    local target
    for target in x86-unicode amd64-unicode; do
        BRIVANE_SIGN_PFX=$dir/club.pfx BRIVANE_SIGN_PASSWORD_FILE=$dir/pass MAKENSIS_VERBOSITY=1 \
            "$ROOT/scripts/make-installer.sh" "$VERSION" "$dir/stage" "$dir/setup-$target.exe" \
            -DTARGET=$target -DCOMPRESSOR=zlib >/dev/null || fail "installer ($target) not built signed"
    done

    local file
    for file in "$dir"/stage/Brivane-8/*.exe "$dir"/setup-*.exe; do
        osslsigncode verify -CAfile "$dir/club.pem" -in "$file" >"$dir/verify.log" 2>&1 ||
            fail "$(basename "$file"): signature not verified: $(tail -n 5 "$dir/verify.log")"
        grep -q 'Club de test club' "$dir/verify.log" || fail "$(basename "$file") signed by someone else"
        osslsigncode verify -CAfile "$dir/autre.pem" -in "$file" >/dev/null 2>&1 &&
            fail "$(basename "$file") verifies against a certificate that did not sign it"
    done

    # The signed uninstaller is inside the installer: installed, it verifies too.
    local inst=$WINEPREFIX/drive_c/Signe
    cp "$dir/setup-amd64-unicode.exe" "$dir/Brivane-8-$VERSION-setup.exe"
    # Windows 10, as the club's PCs; this Wine says Windows 7 by default.
    wine reg add "HKCU\Software\Wine\AppDefaults\Brivane-8-$VERSION-setup.exe" /v Version /d win10 /f \
        >/dev/null 2>&1 || fail "cannot set the Windows version"
    local status=0
    timeout 120 wine "$dir/Brivane-8-$VERSION-setup.exe" /S '/D=C:\Signe' >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "signed installer: status $status"
    osslsigncode verify -CAfile "$dir/club.pem" -in "$inst/desinstaller.exe" >/dev/null 2>&1 ||
        fail "the uninstaller is not signed"
    printf 'maison\nchat\n' >"$WORK/words.txt"
    (cd "$dir" && wine "$inst/kyvtool.exe" make "$(winepath -w "$WORK/words.txt")" kyv8.gli >/dev/null &&
        wine "$inst/kyvtool.exe" check kyv8.gli >"$dir/check.txt") || fail "the signed kyvtool.exe does not run"
    grep -q 2 "$dir/check.txt" || fail "kyvtool.exe check: $(cat "$dir/check.txt")"
    status=0
    timeout 120 wine "$inst/desinstaller.exe" /S >/dev/null 2>&1 || status=$?
    # It copies itself elsewhere and returns at once; the copy removes the folder.
    until_ok 30 test ! -e "$inst" || fail "the signed uninstaller left: $(ls "$inst")"
    rm -rf "$DOCS/Brivane-8"
}

run_test "signing" signing
