// Writes hostile word-list files, for timing and measuring the loader on them:
//
//   hostile random N LEN OUT     N random capital words of LEN letters
//   hostile slots N OUT          N 10-letter capital words that the loader's first,
//                                unseeded hash sent into the same few table slots
//   hostile full N OUT           N 16-byte entries with the same 64-bit value under
//                                that unseeded hash
//   hostile multi K OUT          2^K entries of 16*K bytes that collide under the
//                                multiply-and-shift hash whatever its seed
//   hostile starve MB K OUT      about MB mebibytes: "A" repeated, then 2^K entries that
//                                collide under the fast hash whatever its seed, behind
//                                one long prefix (each comparison between them is long)
//   hostile shape MB K OUT       the same shape with random entries instead
//   hostile hide WORDS K P OUT   the words of the file WORDS (one a line, A to Z only),
//                                then 2^K colliding entries behind one prefix of P bytes
//   hostile noise MB OUT         MB mebibytes of 15-byte entries of random bytes (no
//                                commas): a text that zlib cannot shrink
//   hostile grow WORDS MB OUT    the words of WORDS, then the same with "A", "B", ...
//                                behind each, round after round, up to MB mebibytes:
//                                a real-shaped list of any size
//   hostile passes MB C OUT      repeats of "A", then distinct 3-byte entries placed so
//                                that the first tables fill near the end; with C = 1,
//                                then 2^9 entries that collide under the fast hash
//                                whatever its seed, at the very end
//   hostile passestwin MB C OUT  the same shape with random entries instead
//   hostile commas MB OUT        MB mebibytes of commas (one empty entry)
//   hostile repeats MB OUT       "A,A,A,..." over MB mebibytes (one entry)
//
// Each file is a well-made word list (Base64 of zlib), so it loads.
#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMul = 0xBF58476D1CE4E5B9ull;

std::uint64_t load64(const char *p, std::size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

std::uint64_t chunk(std::uint64_t h, std::uint64_t c)
{
    h = (h ^ c) * kMul;
    return h ^ (h >> 31);
}

// The hash of the loader as it was: fixed start, no key.
std::uint64_t oldHash(const char *p, std::size_t n)
{
    std::uint64_t h = kSeed;
    const std::size_t len = n;
    while (n >= 8) {
        h = chunk(h, load64(p, 8));
        p += 8;
        n -= 8;
    }
    if (n)
        h = (h ^ load64(p, n)) * kMul;
    h ^= len;
    h ^= h >> 32;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

bool writeList(const QByteArray &text, const char *out)
{
    const QByteArray base64 = qCompress(text, 6).mid(4).toBase64();
    QFile f(QString::fromLocal8Bit(out));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        f.write(base64.constData() + i, std::min<qsizetype>(76, base64.size() - i));
        f.write("\n", 1);
    }
    return true;
}

void randomWord(QRandomGenerator &g, char *w, int len)
{
    for (int i = 0; i < len; ++i)
        w[i] = char('A' + g.bounded(26));
}

void append(QByteArray &text, const char *w, std::size_t n)
{
    if (!text.isEmpty())
        text.append(',');
    text.append(w, qsizetype(n));
}

std::string randomLetters(QRandomGenerator &g, std::size_t n)
{
    std::string letters(n, 'A');
    for (char &c : letters)
        c = char('A' + g.bounded(26));
    return letters;
}

// The 16-byte blocks after `prefix` whose bit in `mask` is set take their second form,
// the one that ends in the same hash state as the first (see "multi").
void flipCollidingBlocks(std::string &w, long prefix, int k, long mask)
{
    for (int b = 0; b < k; ++b) {
        if (mask >> b & 1) {
            w[std::size_t(prefix + 16 * b + 7)] ^= char(0x80);
            w[std::size_t(prefix + 16 * b + 15)] ^= char(0x80);
            w[std::size_t(prefix + 16 * b + 12)] ^= 0x01;
        }
    }
}

// The words of a list of one word a line that are capitals A to Z alone; false when
// the file cannot be read.
bool capitalWords(const char *path, QList<QByteArray> &list)
{
    QFile words(QString::fromLocal8Bit(path));
    if (!words.open(QIODevice::ReadOnly))
        return false;
    while (!words.atEnd()) {
        const QByteArray w = words.readLine().trimmed().toUpper();
        bool letters = !w.isEmpty();
        for (const char c : w)
            letters = letters && c >= 'A' && c <= 'Z';
        if (letters)
            list << w;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: hostile random|slots|full|multi|commas|repeats ...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const long n = std::atol(argv[2]);
    QRandomGenerator g(12345);
    QByteArray text;
    if (mode == "random" && argc == 5) {
        const int len = std::atoi(argv[3]);
        char w[256];
        for (long i = 0; i < n; ++i) {
            randomWord(g, w, len);
            append(text, w, std::size_t(len));
        }
        return writeList(text, argv[4]) ? 0 : 1;
    }
    if (mode == "slots") {
        // The old table had n + n/4 + 1 slots, the slot being the top 32 bits of the
        // hash scaled to that: keep the words that fall into its first 1024 slots.
        const std::uint64_t capacity = std::uint64_t(n) + n / 4 + 1;
        const std::uint64_t limit = (std::uint64_t(1024) << 32) / capacity;
        char w[10];
        for (long kept = 0; kept < n;) {
            randomWord(g, w, 10);
            if ((oldHash(w, 10) >> 32) < limit) {
                append(text, w, 10);
                ++kept;
            }
        }
        return writeList(text, argv[3]) ? 0 : 1;
    }
    if (mode == "full") {
        // Any first half, then the second half that brings the state to one target:
        // each step of the old hash can be undone.
        const std::uint64_t target = 0x0123456789ABCDEFull;
        std::uint64_t pre = target;
        pre ^= pre >> 31;
        pre ^= pre >> 62;             // undoes x ^= x >> 31
        std::uint64_t inverse = kMul; // Newton: kMul * inverse == 1 mod 2^64
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - kMul * inverse;
        const std::uint64_t beforeMul = pre * inverse;
        for (long kept = 0; kept < n;) {
            const std::uint64_t first = g.generate64();
            const std::uint64_t h1 = chunk(kSeed, first);
            const std::uint64_t second = h1 ^ beforeMul;
            char w[16];
            std::memcpy(w, &first, 8);
            std::memcpy(w + 8, &second, 8);
            if (std::memchr(w, ',', 16))
                continue;
            append(text, w, 16);
            ++kept;
        }
        return writeList(text, argv[3]) ? 0 : 1;
    }
    if (mode == "multi") {
        // (h ^ c) * m and (h ^ c ^ 2^63) * m differ in the top bit only, whatever h;
        // after h ^= h >> 31 they differ in bits 63 and 32, which the next eight bytes
        // cancel. Each 16-byte block thus has two forms that end in the same state.
        const int k = int(n);
        std::string base(std::size_t(16 * k), 'A');
        for (char &c : base)
            c = char('A' + g.bounded(26));
        for (long mask = 0; mask < (1L << k); ++mask) {
            std::string w = base;
            flipCollidingBlocks(w, 0, k, mask);
            append(text, w.data(), w.size());
        }
        return writeList(text, argv[3]) ? 0 : 1;
    }
    if (mode == "hide" && argc == 6) {
        QList<QByteArray> list;
        if (!capitalWords(argv[2], list))
            return 1;
        for (const QByteArray &w : list)
            append(text, w.constData(), std::size_t(w.size()));
        const int k = std::atoi(argv[3]);
        const long prefix = std::atol(argv[4]) / 8 * 8;
        const std::string pre = randomLetters(g, std::size_t(prefix));
        const std::string base = randomLetters(g, std::size_t(16 * k));
        for (long mask = 0; mask < (1L << k); ++mask) {
            std::string w = pre + base;
            flipCollidingBlocks(w, prefix, k, mask);
            append(text, w.data(), w.size());
        }
        return writeList(text, argv[5]) ? 0 : 1;
    }
    if ((mode == "starve" || mode == "shape") && argc == 5) {
        // Enough repeats that a watch crediting every insertion with 16 slots would let
        // the colliding entries' cluster, n^2 / 2 slots, go unnoticed.
        const int k = std::atoi(argv[3]);
        const long count = 1L << k;
        const long repeats = count * count / 32 + 8192;
        const long total = n << 20;
        const long prefix = std::max(8L, ((total - 2 * repeats) / count - 16 * k - 1) / 8 * 8);
        for (long i = 0; i < repeats; ++i)
            append(text, "A", 1);
        const std::string pre = randomLetters(g, std::size_t(prefix));
        const std::string base = randomLetters(g, std::size_t(16 * k));
        for (long mask = 0; mask < count; ++mask) {
            std::string w = pre + base;
            if (mode == "shape") {
                for (std::size_t i = 0; i < w.size(); ++i)
                    w[i] = char('A' + g.bounded(26));
            } else {
                flipCollidingBlocks(w, prefix, k, mask);
            }
            append(text, w.data(), w.size());
        }
        return writeList(text, argv[4]) ? 0 : 1;
    }
    if (mode == "noise" && argc == 4) {
        const qsizetype total = qsizetype(n) << 20;
        text.reserve(total + 16);
        while (text.size() < total) {
            char w[15];
            for (char &c : w) {
                do
                    c = char(g.bounded(256));
                while (c == ',');
            }
            append(text, w, sizeof w);
        }
        return writeList(text, argv[3]) ? 0 : 1;
    }
    if (mode == "grow" && argc == 5) {
        QList<QByteArray> list;
        if (!capitalWords(argv[2], list))
            return 1;
        const qsizetype total = qsizetype(std::atol(argv[3])) << 20;
        for (int round = 0; text.size() < total; ++round) {
            QByteArray suffix;
            for (int r = round; r > 0; r /= 27)
                suffix.prepend(char('A' + (r - 1) % 26));
            for (const QByteArray &w : list) {
                if (text.size() >= total)
                    break;
                const QByteArray entry = w + suffix;
                append(text, entry.constData(), std::size_t(entry.size()));
            }
        }
        return writeList(text, argv[4]) ? 0 : 1;
    }
    if ((mode == "passes" || mode == "passestwin") && argc == 5) {
        // Repeats take 0.455 of the distinct entries' count, as the layout that made the
        // loader before read a text two and a half times over only to size its table.
        const bool twin = mode == "passestwin";
        const bool collide = std::atoi(argv[3]) != 0;
        const long total = n << 20;
        const long distinct = long(double(total) / (4 + 2 * 0.455));
        const long repeats = long(double(distinct) * 0.455);
        for (long i = 0; i < repeats; ++i) {
            const char a = twin ? char('A' + g.bounded(26)) : 'A';
            append(text, &a, 1);
        }
        // Bytes 0x30 to 0xFF: 208 values, none a comma; entries drawn without repeats
        // by stepping through all 208^3 with a step prime to it.
        const long space = 208L * 208 * 208;
        for (long i = 0; i < distinct; ++i) {
            long v = twin ? long(g.bounded(std::uint32_t(space))) : i * 7919 % space;
            char w[3];
            for (char &c : w) {
                c = char(0x30 + v % 208);
                v /= 208;
            }
            append(text, w, 3);
        }
        if (collide) {
            const int k = 9;
            const std::string base = randomLetters(g, std::size_t(16 * k));
            for (long mask = 0; mask < (1L << k); ++mask) {
                std::string w = twin ? randomLetters(g, base.size()) : base;
                if (!twin)
                    flipCollidingBlocks(w, 0, k, mask);
                append(text, w.data(), w.size());
            }
        }
        return writeList(text, argv[4]) ? 0 : 1;
    }
    if (mode == "commas") {
        text = QByteArray(qsizetype(n) << 20, ',');
        return writeList(text, argv[3]) ? 0 : 1;
    }
    if (mode == "repeats") {
        text.reserve(qsizetype(n) << 20);
        while (text.size() + 2 <= (qsizetype(n) << 20))
            text.append("A,", 2);
        text.append('A');
        return writeList(text, argv[3]) ? 0 : 1;
    }
    std::fprintf(stderr, "hostile: unknown mode or arguments\n");
    return 2;
}
