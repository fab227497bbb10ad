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
# - the floor of each list's memory, from build-bench/bench/setsize: text plus table;
# - the whole load over a random twin of the same shape, 8 MiB of repeats then distinct
#   3-byte entries placed so that the first tables fill near the end, with and without
#   colliding entries at the very end (hostile passes / passestwin), with the passes and
#   the bytes of text they read (setsize of each build);
# - real-shaped lists just under and just past 16 MiB of text (hostile grow): time per
#   MiB of the larger over the smaller;
# - an incompressible text of 17 MiB (hostile noise), larger than the room kept for it:
#   peak over the text;
# - the real list followed by 256 MiB of spaces, of CR LF, of NUL bytes: time over the
#   real list alone.
# SIZES (default "4 16") sets the starved files' sizes in MiB; PARTS (default "starve
# memory passes large room skip") the parts to run. OLD_SETSIZE (default: setsize beside
# OLD_KYVTOOL's build) gives the old build's passes.
set -euo pipefail
cd "$(dirname "$0")/.."
OLD=$1
NEW=${2:-build-bench/tools/kyvtool}
RUNS=${RUNS:-5}
SIZES=${SIZES:-4 16}
WORDS=${WORDS:-/usr/share/dict/french}
PARTS=${PARTS:-starve memory passes large room skip}
B=build-bench
D=$B/bench-data/hostile
OLD_SETSIZE=${OLD_SETSIZE:-$(dirname "$OLD")/../bench/setsize}
mkdir -p "$D"
part() { [[ " $PARTS " == *" $1 "* ]]; }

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
if part starve; then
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
fi

[ -s "$D/real.gli" ] || "$NEW" make "$WORDS" "$D/real.gli" >/dev/null
[ -s "$D/shuffled.gli" ] || { shuf --random-source=<(yes) "$WORDS" >"$D/shuffled.txt" &&
    "$NEW" make "$D/shuffled.txt" "$D/shuffled.gli" >/dev/null; }
[ -s "$D/lines8.gli" ] || tr -d '\n' <"$D/real.gli" | fold -w 8 | sed 's/$/\r/' >"$D/lines8.gli"
[ -s "$D/short.gli" ] || { grep -E '^.{1,8}$' "$WORDS" >"$D/short.txt" &&
    "$NEW" make "$D/short.txt" "$D/short.gli" >/dev/null; }
[ -s "$D/sparse.gli" ] || { cp "$D/real.gli" "$D/sparse.gli" && truncate -s 1G "$D/sparse.gli"; }
printf 'MAISON\n' >"$D/one.txt"
"$NEW" make "$D/one.txt" "$D/one.gli" >/dev/null

pair "$D/one.gli"
old_base=$OLD_KB new_base=$NEW_KB
if part memory; then
echo "-- memory: (peak - one-word peak) / inflated text, and the floor (text + table) / text"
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
echo
fi

# passes FILE: "passes/read" of each build's set, the bytes read over the text.
passes() {
    local f=$1 o n
    o=$("$OLD_SETSIZE" "$f" 2>/dev/null || true)
    n=$("$B/bench/setsize" "$f")
    awk -v o="$o" -v n="$n" 'BEGIN {
        split(o, a, /[ =]/); split(n, b, /[ =]/)
        for (i = 1; i in a; i += 2) A[a[i]] = a[i + 1]
        for (i = 1; i in b; i += 2) N[b[i]] = b[i + 1]
        r = N["text"] ? N["read"] / N["text"] : 0
        printf "old %s passes keyed %s; new %s passes keyed %s, text read %.2f times",
            A["passes"], A["keyed"], N["passes"], N["keyed"], r }'
}

if part passes; then
echo "-- whole load over a random twin of the same shape (8 MiB)"
for c in 0 1; do
    [ -s "$D/passes$c.gli" ] || "$B/bench/hostile" passes 8 "$c" "$D/passes$c.gli"
    [ -s "$D/twin$c.gli" ] || "$B/bench/hostile" passestwin 8 "$c" "$D/twin$c.gli"
    pair "$D/twin$c.gli"
    to=$OLD_MS tn=$NEW_MS
    pair "$D/passes$c.gli"
    echo "tables filled near the end$([ "$c" = 1 ] && echo ", colliding entries last"):" \
        "old $OLD_MS ms vs $to ms: $(ratio "$OLD_MS" "$to")x;" \
        "new $NEW_MS ms vs $tn ms: $(ratio "$NEW_MS" "$tn")x; new over old $(ratio "$NEW_MS" "$OLD_MS")x"
    echo "  list: $(passes "$D/passes$c.gli")"
    echo "  twin: $(passes "$D/twin$c.gli")"
done
echo
fi

if part large; then
echo "-- real-shaped lists under and past 16 MiB of text: time per MiB, 17 over 15"
for mb in 15 17; do
    [ -s "$D/grow$mb.gli" ] || "$B/bench/hostile" grow "$WORDS" "$mb" "$D/grow$mb.gli"
done
pair "$D/grow15.gli"
o15=$OLD_MS n15=$NEW_MS
pair "$D/grow17.gli"
echo "15 MiB: old $o15 ms, new $n15 ms; 17 MiB: old $OLD_MS ms, new $NEW_MS ms;" \
    "per MiB 17/15: old $(awk -v a="$OLD_MS" -v b="$o15" 'BEGIN { printf "%.2f", a / 17 / (b / 15) }')x," \
    "new $(awk -v a="$NEW_MS" -v b="$n15" 'BEGIN { printf "%.2f", a / 17 / (b / 15) }')x;" \
    "new over old at 17 MiB $(ratio "$NEW_MS" "$OLD_MS")x"
echo "  17 MiB: $(passes "$D/grow17.gli")"
echo
fi

if part room; then
echo "-- a text larger than the room kept for it: (peak - one-word peak) / text"
[ -s "$D/noise17.gli" ] || "$B/bench/hostile" noise 17 "$D/noise17.gli"
text=$(textof "$D/noise17.gli")
pair "$D/noise17.gli"
echo "incompressible, text $text B, file $(stat -c %s "$D/noise17.gli") B:" \
    "old $OLD_MS ms, peak ratio $(awk -v p="$OLD_KB" -v b="$old_base" -v t="$text" 'BEGIN { printf "%.2f", (p - b) * 1024 / t }');" \
    "new $NEW_MS ms, peak ratio $(awk -v p="$NEW_KB" -v b="$new_base" -v t="$text" 'BEGIN { printf "%.2f", (p - b) * 1024 / t }')"
echo
fi

if part skip; then
echo "-- the real list followed by 256 MiB of skipped bytes: time over the real list alone"
pair "$D/real.gli"
ro=$OLD_MS rn=$NEW_MS
[ -s "$D/spaces.gli" ] || { cp "$D/real.gli" "$D/spaces.gli" &&
    head -c $((256 << 20)) /dev/zero | tr '\0' ' ' >>"$D/spaces.gli"; }
[ -s "$D/crlf.gli" ] || { cp "$D/real.gli" "$D/crlf.gli" &&
    head -c $((256 << 20)) < <(yes $'\r') >>"$D/crlf.gli"; }
[ -s "$D/nul.gli" ] || { cp "$D/real.gli" "$D/nul.gli" &&
    truncate -s $(($(stat -c %s "$D/real.gli") + (256 << 20))) "$D/nul.gli"; }
echo "real list: old $ro ms, new $rn ms"
for name in spaces crlf nul; do
    pair "$D/$name.gli"
    echo "$name: old $OLD_MS ms ($(ratio "$OLD_MS" "$ro")x), new $NEW_MS ms ($(ratio "$NEW_MS" "$rn")x);" \
        "new over old $(ratio "$NEW_MS" "$OLD_MS")x"
done
fi
