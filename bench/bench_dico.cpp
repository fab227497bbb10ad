// Look-ups in a real word list: words of the list and words not in it, in upper and
// lower case; and each layer of the load on its own, with the alternatives measured
// against it (Qt's Base64 decoder, zlib). The list is the file named by
// BRIVANE_BENCH_LIST (kyv8.gli by default).
#include "benchcodecs.h"
#include "dawgkyv.h"
#include "platform/console.h"

#include <QFile>
#include <QStringList>

#include <QSet>

#include <absl/container/flat_hash_set.h>
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// An unset variable and an empty one both fall back to the default name, which is relative to the
// working directory. The environment is read again on each call.
QString listPath()
{
    const char *env = std::getenv("BRIVANE_BENCH_LIST");
    return QString::fromLocal8Bit(env && *env ? env : "kyv8.gli");
}

// What the look-up benchmarks share. Both vectors are filled to exactly 4096 words, and the
// look-up loops rely on this when they wrap their index with & 4095.
struct Fixture
{
    std::unique_ptr<Dico> dico;
    std::vector<QString> listed;
    std::vector<QString> unlisted;
};

// The words themselves, through the loader's own layers.
std::vector<std::string> wordsOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray raw = f.readAll();
    // The decoded bytes overwrite the front of raw, which keeps its old length; only the first
    // packed bytes are the zlib stream.
    const std::size_t packed = bench::decodeBase64InPlace(raw.data(), raw.size(), path);
    std::size_t size = 0;
    const std::unique_ptr<char[]> text = bench::inflateZlib(raw.data(), packed, size, path);
    std::vector<std::string> words;
    std::size_t start = 0;
    // Runs one step past the text so that the piece after the last comma is stored too; testing i
    // == size first keeps text[size] from being read. "AB,C" gives "AB" at i = 2 and "C" at i = 4,
    // and an empty text gives one empty word.
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == ',') {
            words.emplace_back(text.get() + start, i - start);
            start = i + 1;
        }
    }
    return words;
}

const Fixture &fixture()
{
    // Built once, on the first call, which main makes before the benchmarks start, so this work
    // falls in no timing. A DicoError thrown in here leaves the static unset and reaches the
    // handler in main.
    static const Fixture fixed = [] {
        Fixture f;
        const QString path = listPath();
        f.dico = std::make_unique<Dico>(path);
        const std::vector<std::string> words = wordsOf(path);
        // Absence is checked against this separate set rather than by asking the Dico being
        // measured.
        const std::unordered_set<std::string> all(words.begin(), words.end());
        // The fixed seed makes repeated runs of one build on one list look up the same words.
        std::mt19937 rng(8);
        std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
        while (f.listed.size() < 4096) {
            QString w = QString::fromLatin1(words[pick(rng)]);
            // Words at odd positions are lower-cased, so half of the look-ups need their case
            // folded. A word may be drawn more than once.
            f.listed.push_back(f.listed.size() % 2 ? w.toLower() : w);
        }
        // Unlisted: a listed word with one letter changed or added, checked absent.
        while (f.unlisted.size() < 4096) {
            std::string w = words[pick(rng)];
            // An empty word must take the appending branch, because the other one computes a
            // remainder by w.size().
            if (rng() % 2 || w.empty())
                w += char('A' + rng() % 26);
            else
                w[rng() % w.size()] = char('A' + rng() % 26);
            // The random letter may equal the one it replaces, or the change may make another
            // listed word; such a draw is dropped and the loop tries again.
            if (all.count(w))
                continue;
            const QString q = QString::fromLatin1(w);
            f.unlisted.push_back(f.unlisted.size() % 2 ? q.toLower() : q);
        }
        return f;
    }();
    return fixed;
}

// Times Dico::find on words taken in turn from a and b, and reports the share that was found. Both
// vectors must hold 4096 words.
void run(benchmark::State &state, const std::vector<QString> &a, const std::vector<QString> &b)
{
    const Dico &dico = *fixture().dico;
    std::size_t i = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        // The low bit of i picks the vector and the other bits the place: i = 0, 1, 2, 3 reads
        // a[0], b[0], a[1], b[1], and i = 8192 starts again at a[0]. When a and b are the same
        // vector, each word is looked up twice in a row.
        const QString &w = (i & 1) ? b[(i >> 1) & 4095] : a[(i >> 1) & 4095];
        const bool found = dico.find(w);
        benchmark::DoNotOptimize(found);
        hits += found;
        ++i;
    }
    // The inner test avoids dividing by zero if no iteration ran.
    state.counters["found"] = benchmark::Counter(double(hits) / double(i ? i : 1));
}

void BM_findMixed(benchmark::State &state)
{
    run(state, fixture().listed, fixture().unlisted);
}

void BM_findListed(benchmark::State &state)
{
    run(state, fixture().listed, fixture().listed);
}

void BM_findUnlisted(benchmark::State &state)
{
    run(state, fixture().unlisted, fixture().unlisted);
}

QByteArray fileBytes()
{
    QFile f(listPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray packedBytes()
{
    QByteArray raw = fileBytes();
    // Cuts off what is left of the Base64 text behind the decoded bytes, so that size() is the
    // exact length of the zlib stream.
    raw.truncate(qsizetype(bench::decodeBase64InPlace(raw.data(), raw.size(), listPath())));
    return raw;
}

void BM_base64Table(benchmark::State &state)
{
    const QByteArray raw = fileBytes();
    QByteArray work(raw.size(), Qt::Uninitialized);
    for (auto _ : state) {
        // Decoding destroys its input, so each iteration needs a fresh copy, made with the clock
        // stopped.
        state.PauseTiming();
        std::memcpy(work.data(), raw.constData(), std::size_t(raw.size()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench::decodeBase64InPlace(work.data(), work.size(), {}));
    }
}

// Qt's decoder skips what is not in the alphabet by itself, but checks no padding.
void BM_base64Qt(benchmark::State &state)
{
    const QByteArray raw = fileBytes();
    // raw is left as it was, so no copy has to be restored; the result is a new array each time,
    // and its allocation is part of the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray::fromBase64(raw));
}

void BM_inflateLibdeflate(benchmark::State &state)
{
    const QByteArray packed = packedBytes();
    for (auto _ : state) {
        std::size_t size = 0;
        // The inflated block is a temporary, so allocating and releasing it are both timed.
        benchmark::DoNotOptimize(
            dawgkyv::inflateZlibToBlock(packed.constData(), std::size_t(packed.size()), size, {}));
    }
}

void BM_inflateZlib(benchmark::State &state)
{
    const QByteArray packed = packedBytes();
    for (auto _ : state) {
        // The whole output must fit in one call: 1000 packed bytes get room for 8000. The buffer
        // is not zeroed, which would add to the timing.
        std::size_t capacity = std::size_t(packed.size()) * 8;
        std::unique_ptr<char[]> out(new char[capacity]);
        // The zeroed fields make zlib use its own default allocator; they must be set before
        // inflateInit.
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef *>(out.get());
        z.avail_out = uInt(capacity);
        // SkipWithError does not leave the loop body, so inflateEnd below still runs and releases
        // the state.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("zlib: stream did not fit in eight times its size");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.get());
    }
}

void BM_buildSet(benchmark::State &state)
{
    const QByteArray packed = packedBytes();
    for (auto _ : state) {
        // The set takes the text over, so each iteration needs a newly inflated block; inflating
        // it is kept out of the timing.
        state.PauseTiming();
        std::size_t size = 0;
        dawgkyv::TextBlock text =
            dawgkyv::inflateZlibToBlock(packed.constData(), std::size_t(packed.size()), size, {});
        state.ResumeTiming();
        // One more piece than there are commas. This count runs with the clock on.
        const std::size_t pieces =
            std::size_t(std::count(text.data(), text.data() + size, ',')) + 1;
        const WordSet set(std::move(text), size);
        benchmark::DoNotOptimize(set.size());
        // Four bytes a slot, slots = pieces + a quarter.
        state.counters["table_bytes"] = double((pieces + pieces / 4 + 1) * 4);
    }
}

void BM_load(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration does the whole job from the file on, and the destruction of the Dico is
        // timed with it.
        const Dico dico(listPath());
        benchmark::DoNotOptimize(dico.size());
    }
}

// The same job with well-kept hash sets of views into the same text, for comparison:
// Abseil's flat_hash_set and Qt's QSet, both sized once.
std::vector<std::string_view> piecesOf(const char *text, std::size_t size)
{
    // Splits as wordsOf does but copies no letters: the views point into text and are valid only
    // as long as it is.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == ',') {
            pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

// The keys of both sets are views into text, so text must outlive them; being declared before
// them, it is destroyed after them.
struct OtherSets
{
    std::size_t size = 0;
    dawgkyv::TextBlock text;
    absl::flat_hash_set<std::string_view> absl;
    QSet<QByteArrayView> qt;
};

const OtherSets &otherSets()
{
    // Built by whichever look-up benchmark asks first, ahead of its timed loop.
    static const OtherSets sets = [] {
        OtherSets o;
        const QByteArray packed = packedBytes();
        o.text =
            dawgkyv::inflateZlibToBlock(packed.constData(), std::size_t(packed.size()), o.size, {});
        const auto pieces = piecesOf(o.text.data(), o.size);
        o.absl.reserve(pieces.size());
        o.qt.reserve(qsizetype(pieces.size()));
        for (std::string_view p : pieces) {
            o.absl.insert(p);
            o.qt.insert(QByteArrayView(p.data(), qsizetype(p.size())));
        }
        return o;
    }();
    return sets;
}

// Upper-cases as Dico::find does, on the stack.
std::string_view upperAscii(const QString &w, char (&buf)[64])
{
    const qsizetype n = std::min<qsizetype>(w.size(), 64);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = w.at(i).unicode();
        buf[i] = (u >= 'a' && u <= 'z') ? char(u - ('a' - 'A')) : char(u);
    }
    // The view points into the caller's buffer, so the next call with the same buffer overwrites
    // it.
    return std::string_view(buf, std::size_t(n));
}

// Times build on the pieces of a freshly inflated text. build makes its set, lets it go before
// returning, and returns the estimated size of its table in bytes.
template <typename Build> void buildOther(benchmark::State &state, Build build)
{
    const QByteArray packed = packedBytes();
    double tableBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::size_t size = 0;
        dawgkyv::TextBlock text =
            dawgkyv::inflateZlibToBlock(packed.constData(), std::size_t(packed.size()), size, {});
        state.ResumeTiming();
        // Splitting is timed along with the insertions, since WordSet is likewise handed undivided
        // text.
        tableBytes = build(piecesOf(text.data(), size));
    }
    state.counters["table_bytes"] = tableBytes;
}

void BM_buildAbslSet(benchmark::State &state)
{
    buildOther(state, [](const std::vector<std::string_view> &pieces) {
        absl::flat_hash_set<std::string_view> set;
        set.reserve(pieces.size());
        for (std::string_view p : pieces)
            set.insert(p);
        benchmark::DoNotOptimize(set.size());
        // One control byte and one view a slot.
        return double(set.capacity() * (1 + sizeof(std::string_view)));
    });
}

void BM_buildQSet(benchmark::State &state)
{
    buildOther(state, [](const std::vector<std::string_view> &pieces) {
        QSet<QByteArrayView> set;
        set.reserve(qsizetype(pieces.size()));
        for (std::string_view p : pieces)
            set.insert(QByteArrayView(p.data(), qsizetype(p.size())));
        benchmark::DoNotOptimize(set.size());
        // A bucket array (about one byte and a pointer a slot) plus the nodes in spans.
        return double(set.capacity() * (1 + sizeof(QByteArrayView) + sizeof(void *)));
    });
}

void BM_findMixedAbsl(benchmark::State &state)
{
    // Fetched before the loop, so building the sets is not timed. The words come in the same order
    // as in BM_findMixed, and the upper-casing is timed because Dico::find does its own.
    const auto &set = otherSets().absl;
    const auto &a = fixture().listed;
    const auto &b = fixture().unlisted;
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        const QString &w = (i & 1) ? b[(i >> 1) & 4095] : a[(i >> 1) & 4095];
        benchmark::DoNotOptimize(set.contains(upperAscii(w, buf)));
        ++i;
    }
}

void BM_findMixedQSet(benchmark::State &state)
{
    const auto &set = otherSets().qt;
    const auto &a = fixture().listed;
    const auto &b = fixture().unlisted;
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        const QString &w = (i & 1) ? b[(i >> 1) & 4095] : a[(i >> 1) & 4095];
        const std::string_view u = upperAscii(w, buf);
        benchmark::DoNotOptimize(set.contains(QByteArrayView(u.data(), qsizetype(u.size()))));
        ++i;
    }
}

} // namespace

// These lines only register the functions; they run from RunSpecifiedBenchmarks in main.
BENCHMARK(BM_findMixed);
BENCHMARK(BM_findListed);
BENCHMARK(BM_findUnlisted);
BENCHMARK(BM_base64Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_base64Qt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflateLibdeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflateZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_buildSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_buildAbslSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_buildQSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_findMixedAbsl);
BENCHMARK(BM_findMixedQSet);
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    try {
        // Loads the list before anything is measured, so that a list that cannot be loaded ends
        // the program with a message and status 1 instead of an exception inside a benchmark.
        fixture();
    } catch (const DicoError &e) {
        console::printErrorLine(e.message());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
