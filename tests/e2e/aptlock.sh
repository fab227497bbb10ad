#!/usr/bin/env bash
# The scripts' package installation (scripts/apt.sh): apt-get is not run when nothing
# is missing, and only for what is; a held package-manager lock is waited for, with a
# French line, then the installation goes on; after the bound, a French message and
# status 1, without apt-get. apt-get itself is a stand-in that notes its calls; the
# locks are private files, except one short wait (two seconds) on dpkg's real lock when
# run as root.
# Usage: aptlock.sh SOURCE_DIR
source "$(dirname "$0")/lib.sh"
SRC=$1
source "$SRC/scripts/apt.sh"
# Never the real apt-get through sudo, whose own PATH would skip the stand-in.
APT_SUDO=

mkdir "$WORK/bin"
cat >"$WORK/bin/apt-get" <<EOF
#!/bin/sh
echo "\$(date +%s.%N) \$*" >>"$WORK/apt-calls.txt"
EOF
chmod +x "$WORK/bin/apt-get"
export PATH="$WORK/bin:$PATH"
calls() { cat "$WORK/apt-calls.txt" 2>/dev/null || true; }

# hold KIND FILE SECONDS: a process holding FILE's lock, fcntl (as apt and dpkg take
# it) or flock, for SECONDS; returns once the lock is taken, with HOLDER its pid.
hold() {
    rm -f "$WORK/held"
    case $1 in
        fcntl) python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))' "$2" "$WORK/held" "$3" & ;;
        flock) flock "$2" sh -c 'touch "$1"; sleep "$2"' sh "$WORK/held" "$3" & ;;
    esac
    HOLDER=$!
    for _ in $(seq 100); do
        [ -e "$WORK/held" ] && return 0
        sleep 0.1
    done
    fail "could not take the lock of $2"
}

echo "-- nothing missing: no apt-get"
out=$(apt_install bash coreutils 2>&1) || fail "apt_install of installed packages: $out"
[ -z "$out" ] || fail "apt_install said something with nothing to do: $out"
[ -z "$(calls)" ] || fail "apt-get run with nothing missing: $(calls)"

echo "-- one missing: update, then install of that one only, lock bounded"
out=$(apt_install bash brivane-absent-package 2>&1) || fail "apt_install: $out"
grep -q "Paquets Debian à installer : brivane-absent-package$" <<<"$out" || fail "no French line naming the package: $out"
mapfile -t lines < <(calls)
[ ${#lines[@]} = 2 ] || fail "apt-get calls: $(calls)"
[[ ${lines[0]} == *" -o DPkg::Lock::Timeout=$APT_WAIT update -qq" ]] || fail "first call: ${lines[0]}"
[[ ${lines[1]} == *" -o DPkg::Lock::Timeout=$APT_WAIT install -y -qq --no-install-recommends brivane-absent-package" ]] ||
    fail "second call: ${lines[1]}"
rm -f "$WORK/apt-calls.txt"

LOCK=$WORK/lock-frontend
touch "$LOCK" "$WORK/lists-lock"
APT_LOCKS=("$WORK/lists-lock" "$LOCK")

for kind in fcntl flock; do
    echo "-- lock held ($kind) for 3 s: waited for, then apt-get"
    hold "$kind" "$LOCK" 3
    start=$(date +%s.%N)
    out=$(APT_WAIT=30 apt_get install -y brivane-absent-package 2>&1) || fail "apt_get after the wait: $out"
    wait "$HOLDER"
    end=$(date +%s.%N)
    grep -q "^Le gestionnaire de paquets est occupé par « .* » (processus $HOLDER), .*au plus 30 s" <<<"$out" ||
        fail "no French line about the wait: $out"
    grep -q "^Gestionnaire de paquets libre après [0-9]* s : l'installation continue\.$" <<<"$out" ||
        fail "no French line when the lock is free: $out"
    called=$(calls | cut -d' ' -f1)
    [ -n "$called" ] || fail "apt-get not run once the lock was free"
    # apt-get ran after the lock was let go (three seconds after it was taken).
    awk -v s="$start" -v c="$called" 'BEGIN { exit !(c - s >= 2.5) }' ||
        fail "apt-get ran $called, before the lock was let go (wait began $start)"
    awk -v e="$end" -v c="$called" 'BEGIN { exit !(c <= e) }' || fail "apt-get ran after the holder ended?"
    rm -f "$WORK/apt-calls.txt"
done

echo "-- lock held longer than the bound: French message, status 1, no apt-get"
hold fcntl "$LOCK" 8
start=$SECONDS
status=0
out=$(APT_WAIT=2 apt_get install -y brivane-absent-package 2>&1) || status=$?
[ "$status" = 1 ] || fail "status $status after the bound, expected 1: $out"
[ $((SECONDS - start)) -lt 7 ] || fail "waited $((SECONDS - start)) s for a bound of 2 s"
grep -q "encore occupé par « python3 » (processus $HOLDER) après 2 s : rien n'a été installé" <<<"$out" ||
    fail "no French message after the bound: $out"
[ -z "$(calls)" ] || fail "apt-get run while the lock was held: $(calls)"
kill "$HOLDER" 2>/dev/null || true
wait "$HOLDER" 2>/dev/null || true

echo "-- a process waiting for the lock does not count as holding it"
hold fcntl "$LOCK" 3
python3 -c '
import fcntl, sys
fcntl.lockf(open(sys.argv[1], "a"), fcntl.LOCK_EX)' "$LOCK" &
waiter=$!
sleep 0.5
holder=$(apt_lock_holder)
[ "${holder%% *}" = "$HOLDER" ] || fail "holder $holder, expected $HOLDER"
wait "$HOLDER" "$waiter"
[ -z "$(apt_lock_holder)" ] || fail "lock still seen as held: $(apt_lock_holder)"

if [ "$(id -u)" = 0 ] && [ -e /var/lib/dpkg/lock-frontend ]; then
    echo "-- dpkg's own lock, held 2 s: seen and waited for"
    APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
        /var/cache/apt/archives/lock)
    # Taken only when nobody uses the package manager, and let go at once if it is.
    if [ -z "$(apt_lock_holder)" ]; then
        hold fcntl /var/lib/dpkg/lock-frontend 2
        out=$(APT_WAIT=30 apt_wait_lock 2>&1) || fail "apt_wait_lock: $out"
        wait "$HOLDER"
        grep -q "occupé par « python3 » (processus $HOLDER)" <<<"$out" || fail "dpkg's lock not seen: $out"
    else
        echo "   (package manager busy: $(apt_lock_holder); skipped)"
    fi
fi
echo "package-manager lock and missing packages: ok"
