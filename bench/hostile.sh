#!/usr/bin/env bash
# Hostile and odd word lists, loaded by two builds of kyvtool in alternation, for
# information (nothing here passes or fails):
#
#   bench/hostile.sh OLD_KYVTOOL [NEW_KYVTOOL]
#
# NEW_KYVTOOL defaults to build-bench/tools/kyvtool. For each file, RUNS (default 5)
# alternating runs of `kyvtool check`; prints the median wall time and the median peak
# resident set of each, and:
# - the starved watch: colliding words behind a long prefix after many repeats
#   (bench/hostile starve), over random words of the same shape (hostile shape), and
#   such words hidden in the real list, over the real list (hostile hide);
# - memory: peak over a one-word list's peak, over the inflated text, for wfrench as
#   made by kyvtool, shuffled, with its Base64 in lines of 8 characters, its words of at
#   most 8 letters, and the list followed by 1 GiB of NUL bytes (a sparse file);
# - the floor of each list's memory, from build-bench/bench/setsize: text plus table.
# SIZES (default "4 16") sets the starved files' sizes in MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
OLD=$1
NEW=${2:-build-bench/tools/kyvtool}
RUNS=${RUNS:-5}
SIZES=${SIZES:-4 16}
WORDS=${WORDS:-/usr/share/dict/french}
B=build-bench
D=$B/bench-data/hostile
mkdir -p "$D"

# measure CMD...: "ms kb status" of one run (GNU time: its own process is small, so the
# peak is the command's).
measure() {
    local status=0 start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$D/time.txt" -f '%M' "$@" >/dev/null 2>&1 || status=$?
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" -v s="$status" \
        '/^[0-9]+$/ { printf "%.1f %d %d\n", (b - a) * 1000, $1, s }' "$D/time.txt"
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# pair FILE: medians of RUNS alternating runs; sets OLD_MS OLD_KB NEW_MS NEW_KB NEW_STATUS.
pair() {
    local f=$1 i o n
    : >"$D/old.txt"
    : >"$D/new.txt"
    for ((i = 0; i < RUNS; i++)); do
        measure "$OLD" check "$f" >>"$D/old.txt"
        measure "$NEW" check "$f" >>"$D/new.txt"
    done
    OLD_MS=$(cut -d' ' -f1 "$D/old.txt" | median)
    OLD_KB=$(cut -d' ' -f2 "$D/old.txt" | median)
    NEW_MS=$(cut -d' ' -f1 "$D/new.txt" | median)
    NEW_KB=$(cut -d' ' -f2 "$D/new.txt" | median)
    NEW_STATUS=$(tail -n1 "$D/new.txt" | cut -d' ' -f3)
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
textof() { "$B/bench/setsize" "$1" | sed 's/.*text=\([0-9]*\).*/\1/'; }

echo "== hostile word lists, $(date -u +%Y-%m-%dT%H:%MZ), $RUNS alternating runs each"
echo "old: $OLD; new: $NEW"
echo
echo "-- the starved watch: time over random words of the same shape"
for mb in $SIZES; do
    k=$(awk -v m="$mb" 'BEGIN { k = 10; while ((2 ^ k) * (2 ^ k) / 32 < m * 8192) k++; print k }')
    [ -s "$D/starve$mb.gli" ] || "$B/bench/hostile" starve "$mb" "$k" "$D/starve$mb.gli"
    [ -s "$D/shape$mb.gli" ] || "$B/bench/hostile" shape "$mb" "$k" "$D/shape$mb.gli"
    pair "$D/shape$mb.gli"
    so=$OLD_MS sn=$NEW_MS
    pair "$D/starve$mb.gli"
    echo "$mb MiB (2^$k colliding, file $(stat -c %s "$D/starve$mb.gli") B): old $OLD_MS ms" \
        "vs $so ms: $(ratio "$OLD_MS" "$so")x; new $NEW_MS ms vs $sn ms: $(ratio "$NEW_MS" "$sn")x;" \
        "new work $("$B/bench/setsize" "$D/starve$mb.gli" | sed 's/.*work=//') for text" \
        "$(textof "$D/starve$mb.gli")"
done
[ -s "$D/real.gli" ] || "$NEW" make "$WORDS" "$D/real.gli" >/dev/null
[ -s "$D/hidden.gli" ] || "$B/bench/hostile" hide "$WORDS" 11 1024 "$D/hidden.gli"
pair "$D/real.gli"
ro=$OLD_MS rn=$NEW_MS
pair "$D/hidden.gli"
echo "2^11 colliding entries behind 1 KiB hidden in the real list (file $(stat -c %s "$D/hidden.gli") B):" \
    "old $OLD_MS ms vs $ro ms: $(ratio "$OLD_MS" "$ro")x; new $NEW_MS ms vs $rn ms: $(ratio "$NEW_MS" "$rn")x"
echo

[ -s "$D/real.gli" ] || "$NEW" make "$WORDS" "$D/real.gli" >/dev/null
[ -s "$D/shuffled.gli" ] || { shuf --random-source=<(yes) "$WORDS" >"$D/shuffled.txt" &&
    "$NEW" make "$D/shuffled.txt" "$D/shuffled.gli" >/dev/null; }
[ -s "$D/lines8.gli" ] || tr -d '\n' <"$D/real.gli" | fold -w 8 | sed 's/$/\r/' >"$D/lines8.gli"
[ -s "$D/short.gli" ] || { grep -E '^.{1,8}$' "$WORDS" >"$D/short.txt" &&
    "$NEW" make "$D/short.txt" "$D/short.gli" >/dev/null; }
[ -s "$D/sparse.gli" ] || { cp "$D/real.gli" "$D/sparse.gli" && truncate -s 1G "$D/sparse.gli"; }
printf 'MAISON\n' >"$D/one.txt"
"$NEW" make "$D/one.txt" "$D/one.gli" >/dev/null

echo "-- memory: (peak - one-word peak) / inflated text, and the floor (text + table) / text"
pair "$D/one.gli"
old_base=$OLD_KB new_base=$NEW_KB
echo "one-word list: old $old_base KiB, new $new_base KiB"
for name in real shuffled lines8 short sparse; do
    f=$D/$name.gli
    info=$("$B/bench/setsize" "$f")
    text=$(sed 's/.*text=\([0-9]*\).*/\1/' <<<"$info")
    table=$(sed 's/.*table=\([0-9]*\).*/\1/' <<<"$info")
    pair "$f"
    echo "$name: text $text B, table $table B; old $OLD_MS ms, peak ratio" \
        "$(awk -v p="$OLD_KB" -v b="$old_base" -v t="$text" 'BEGIN { printf "%.2f", (p - b) * 1024 / t }');" \
        "new $NEW_MS ms, peak ratio" \
        "$(awk -v p="$NEW_KB" -v b="$new_base" -v t="$text" 'BEGIN { printf "%.2f", (p - b) * 1024 / t }');" \
        "floor $(awk -v a="$table" -v t="$text" 'BEGIN { printf "%.2f", (t + a) / t }')"
done
