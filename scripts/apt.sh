# Sourced by every script that installs Debian packages: apt-get as root (sudo
# otherwise), only for what is missing, and patient with the package manager's lock.
#
#   apt_install PACKAGE...   installs those of PACKAGE... that are not installed yet;
#                            when all are, neither apt-get nor sudo is run
#   apt_get ARGUMENT...      apt-get ARGUMENT..., once the lock is free
#
# On a fresh desktop, automatic updates (unattended-upgrades, PackageKit) hold the lock
# for minutes, and apt-get would fail at once with "Could not get lock". The lock is
# waited for, with one French line saying so, for at most BRIVANE_APT_WAIT seconds
# (600 by default); then a French message, and status 1.

APT_SUDO=
[ "$(id -u)" -eq 0 ] || APT_SUDO=sudo
APT_WAIT=${BRIVANE_APT_WAIT:-600}
# dpkg's and apt's own locks: installing takes the first two, apt-get update the third,
# downloading the fourth.
APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)

# apt_lock_holder: "PID NAME" of a process holding one of the locks, nothing when all
# are free. Read from /proc/locks, which lists fcntl and flock locks alike, as
# "N: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END" (numbers of the device
# in hexadecimal): no need to be root, nor to take the lock to see it is held.
apt_lock_holder() {
    local lock dev ino keys=() id kind pid key
    for lock in "${APT_LOCKS[@]}"; do
        read -r dev ino < <(stat -c '%d %i' "$lock" 2>/dev/null) || continue
        keys+=("$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff | (dev >> 32) & ~0xfff)) \
            $(((dev & 0xff) | (dev >> 12) & ~0xff)) "$ino")")
    done
    [ ${#keys[@]} -gt 0 ] || return 0
    # Lines with "->" are processes waiting for a lock, not holding it.
    while read -r id kind _ _ pid key _; do
        [ "$kind" = "->" ] && continue
        for lock in "${keys[@]}"; do
            if [ "$key" = "$lock" ]; then
                echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo '?')"
                return 0
            fi
        done
    done </proc/locks
}

# apt_wait_lock: returns once the locks are free; 1 (with a French message) when they
# are still held after APT_WAIT seconds.
apt_wait_lock() {
    local start=$SECONDS holder said=0
    while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
        if [ "$said" = 0 ]; then
            echo "Le gestionnaire de paquets est occupé par « ${holder#* } » (processus ${holder%% *}), sans doute des mises à jour automatiques : attente de la fin, au plus $APT_WAIT s…" >&2
            said=1
        fi
        if [ $((SECONDS - start)) -ge "$APT_WAIT" ]; then
            echo "Le gestionnaire de paquets est encore occupé par « ${holder#* } » (processus ${holder%% *}) après $APT_WAIT s : rien n'a été installé. Relancez la commande quand il aura fini (BRIVANE_APT_WAIT=secondes pour attendre plus longtemps)." >&2
            return 1
        fi
        sleep 1
    done
    if [ "$said" = 1 ]; then
        echo "Gestionnaire de paquets libre après $((SECONDS - start)) s : l'installation continue." >&2
    fi
    return 0
}

apt_get() {
    apt_wait_lock || return 1
    # Another apt-get may still slip in between; apt then waits by itself, silently,
    # for the same bound.
    $APT_SUDO env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout="$APT_WAIT" "$@"
}

# apt_missing PACKAGE...: those not installed, one a line.
apt_missing() {
    local installed
    installed=$(dpkg-query -W -f '${Package} ${db:Status-Status}\n' "$@" 2>/dev/null |
        awk '$2 == "installed" { print $1 }') || true
    local p
    for p in "$@"; do
        grep -qxF "${p%%:*}" <<<"$installed" || echo "$p"
    done
}

apt_install() {
    local missing
    missing=$(apt_missing "$@")
    [ -n "$missing" ] || return 0
    echo "Paquets Debian à installer : $(echo $missing)" >&2
    # Package lists are refreshed only now that something is to be fetched.
    apt_get update -qq || return 1
    # shellcheck disable=SC2086  # one package a word
    apt_get install -y -qq --no-install-recommends $missing >/dev/null
}
