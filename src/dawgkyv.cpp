#include "dawgkyv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

DicoError::DicoError(const QString &path, const QString &cause)
    : std::runtime_error(QStringLiteral("« %1 » : %2").arg(path, cause).toStdString()),
      m_path(path), m_cause(cause)
{
}

QString DicoError::message() const
{
    return QStringLiteral("Impossible de charger la liste de mots « %1 » : %2.")
        .arg(m_path, m_cause);
}

namespace {

constexpr std::int8_t kSkip = -1;
constexpr std::int8_t kPad = -2;

constexpr std::array<std::int8_t, 256> makeBase64Table()
{
    std::array<std::int8_t, 256> t{};
    for (auto &v : t)
        v = kSkip;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    t['='] = kPad;
    return t;
}

constexpr auto kBase64 = makeBase64Table();

std::uint64_t load64(const char *p, std::size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// Short keys, one multiply per 8 bytes: the words are short and this runs once per
// word at load time and once per lookup. The length is mixed in last, so that the
// loader can hash a word while it is still looking for its end (wordAt below).
constexpr std::uint64_t kHashSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kHashMul = 0xBF58476D1CE4E5B9ull;

inline std::uint64_t hashChunk(std::uint64_t h, std::uint64_t chunk)
{
    h = (h ^ chunk) * kHashMul;
    return h ^ (h >> 31);
}

inline std::uint64_t hashFinish(std::uint64_t h, std::uint64_t tail, std::size_t tailSize,
                                std::size_t length)
{
    if (tailSize)
        h = (h ^ tail) * kHashMul;
    h ^= length;
    h ^= h >> 32;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

std::uint64_t hashWord(std::string_view w)
{
    std::uint64_t h = kHashSeed;
    const char *p = w.data();
    std::size_t n = w.size();
    while (n >= 8) {
        h = hashChunk(h, load64(p, 8));
        p += 8;
        n -= 8;
    }
    return hashFinish(h, n ? load64(p, n) : 0, n, w.size());
}

// The word starting at `start`, up to the next comma or `size`, and its hash, equal to
// hashWord's. Reads the text eight bytes at a time and finds the comma within them
// without a branch per byte; reads past the end only when `size` has eight readable
// bytes behind it.
struct WordSpan
{
    std::size_t end;
    std::uint64_t hash;
};

inline WordSpan wordAt(const char *t, std::size_t start, std::size_t size, bool padded)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kCommas = kOnes * ',';
    std::uint64_t h = kHashSeed;
    std::size_t pos = start;
    while (pos + 8 <= size || padded) {
        const std::uint64_t x = load64(t + pos, 8);
        const std::uint64_t y = x ^ kCommas;
        // High bit set in each byte of y that is zero, i.e. each comma; only bytes past
        // the first comma can be marked wrongly, and they are never looked at.
        std::uint64_t found = (y - kOnes) & ~y & (kOnes << 7);
        std::size_t k = 8;
        if (found)
            k = std::size_t(std::countr_zero(found)) / 8;
        if (pos + k > size)
            k = size - pos;
        if (k < 8) {
            const std::uint64_t tail = k ? x & (~0ull >> (64 - 8 * k)) : 0;
            return {pos + k, hashFinish(h, tail, k, pos + k - start)};
        }
        h = hashChunk(h, x);
        pos += 8;
    }
    const char *comma = static_cast<const char *>(std::memchr(t + pos, ',', size - pos));
    const std::size_t end = comma ? std::size_t(comma - t) : size;
    return {end, hashWord(std::string_view(t + start, end - start))};
}

// std::count keeps a 64-bit count per byte compared; byte-wide counts over runs of 255
// let the compiler compare and add 16 or 32 bytes at a time, ten times faster.
std::size_t countCommas(const char *t, std::size_t size)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < size; i += 255) {
        const std::size_t n = std::min<std::size_t>(255, size - i);
        unsigned char run = 0;
        for (std::size_t j = 0; j < n; ++j)
            run += t[i + j] == ',';
        total += run;
    }
    return total;
}

constexpr std::uint32_t kTagShift = 24;
constexpr std::uint32_t kOffsetMask = (1u << kTagShift) - 1;

} // namespace

namespace dawgkyv {

#ifdef __linux__
namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Below this, malloc serves as well.
constexpr std::size_t kPrefaultFrom = std::size_t(256) << 10;
} // namespace
#endif

TextBlock::TextBlock(std::size_t size, std::size_t largePagesUpTo)
{
    size = std::max<std::size_t>(size, 1);
#ifdef __linux__
    const std::size_t large = std::min(largePagesUpTo, size) / kLargePage * kLargePage;
    if (large > 0) {
        // A large page must start on a 2 MiB boundary: map one more and skip to it.
        m_mappingSize = size + kLargePage;
        void *p = mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_mapping = static_cast<char *>(p);
        const auto address = reinterpret_cast<std::uintptr_t>(m_mapping);
        m_data = m_mapping + ((kLargePage - address % kLargePage) % kLargePage);
        m_size = size;
        // Only a hint: where the system has no large pages to give, small ones serve.
        madvise(m_data, large, MADV_HUGEPAGE);
        return;
    }
#else
    (void)largePagesUpTo;
#endif
    m_data = static_cast<char *>(std::malloc(size));
    if (!m_data)
        throw std::bad_alloc();
    m_size = size;
}

TextBlock::TextBlock(TextBlock &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapping(std::exchange(other.m_mapping, nullptr)),
      m_mappingSize(std::exchange(other.m_mappingSize, 0))
{
}

TextBlock &TextBlock::operator=(TextBlock &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
    }
    return *this;
}

TextBlock::~TextBlock()
{
    release();
}

void TextBlock::release()
{
#ifdef __linux__
    if (m_mapping) {
        munmap(m_mapping, m_mappingSize);
        m_mapping = nullptr;
        m_data = nullptr;
        return;
    }
#endif
    std::free(m_data);
    m_data = nullptr;
}

void TextBlock::limitLargePages(std::size_t from, std::size_t end)
{
#ifdef __linux__
    if (!m_mapping)
        return;
    // The large page holding `from` is already in use; past it, only the pages filled
    // to their end stay large, so the last one does not count 2 MiB for a few bytes.
    const std::size_t untouched = (from + kLargePage - 1) / kLargePage * kLargePage;
    const std::size_t cut = std::max(untouched, end / kLargePage * kLargePage);
    if (cut < m_size)
        madvise(m_data + cut, m_size - cut, MADV_NOHUGEPAGE);
#else
    (void)from;
    (void)end;
#endif
}

void TextBlock::prefault(std::size_t from, std::size_t end)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (!m_mapping || from >= end)
        return;
    const std::size_t page = 4096;
    from = from / page * page;
    end = std::min(end, m_size);
    // Fails on kernels older than 5.14; the pages then come one fault at a time.
    madvise(m_data + from, end - from, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)end;
#endif
}

TextBlock TextBlock::prefaulted(std::size_t size)
{
    TextBlock block;
    size = std::max<std::size_t>(size, 1);
#ifdef __linux__
    if (size >= kPrefaultFrom) {
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        block.m_mapping = block.m_data = static_cast<char *>(p);
        block.m_mappingSize = block.m_size = size;
        return block;
    }
#endif
    block.m_data = static_cast<char *>(std::malloc(size));
    if (!block.m_data)
        throw std::bad_alloc();
    block.m_size = size;
    return block;
}

} // namespace dawgkyv

WordSet::WordSet(dawgkyv::TextBlock block, std::size_t size)
    : m_block(std::move(block)), m_textSize(size)
{
    // Offsets are stored plus one (0 marks a free slot), and an empty last piece sits
    // at offset `size`, so size + 1 must fit.
    if (size >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("word list text too large");
    m_tagged = size + 1 <= kOffsetMask;

    const std::size_t pieces = countCommas(m_block.data(), size) + 1;
    // About 80 % full at most: linear probing stays short with the tag filter, and the
    // table stays well under half the size of the text.
    const std::uint64_t capacity = pieces + pieces / 4 + 1;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("word list has too many words");
    m_capacity = static_cast<std::uint32_t>(capacity);

    const std::size_t tableOffset = (size + 63) / 64 * 64;
    const std::uint64_t tableEnd = tableOffset + capacity * sizeof(std::uint32_t);
    if (tableEnd > std::numeric_limits<std::size_t>::max())
        throw std::length_error("word list has too many words");
    if (tableEnd > m_block.size()) {
        // Short words leave the table less room than the block kept for it.
        dawgkyv::TextBlock bigger(tableEnd, tableEnd);
        std::memcpy(bigger.data(), m_block.data(), size);
        m_block = std::move(bigger);
    }
    m_block.limitLargePages(size, tableEnd);
    m_block.prefault(tableOffset, tableEnd);
    m_text = m_block.data();
    m_slots = reinterpret_cast<std::uint32_t *>(m_block.data() + tableOffset);
    // The inflater may have scribbled past the text.
    std::memset(m_slots, 0, m_capacity * sizeof(std::uint32_t));

    const char *t = m_text;
    // The table lies behind the text, so the last words may be read eight bytes at a
    // time like the others.
    const bool padded = tableEnd >= size + 8;
    // The slots are read in hash order, which is random: each insertion would wait for
    // a cache miss. Hashing runs kPipeline words ahead of the insertions and prefetches
    // each word's first slot, so the misses overlap.
    constexpr std::size_t kPipeline = 8;
    struct Pending
    {
        std::uint32_t start;
        std::uint32_t length;
        std::uint32_t index;
        std::uint32_t tag;
    };
    Pending ring[kPipeline];
    std::size_t queued = 0;
    std::size_t next = 0;
    bool more = true;
    std::size_t start = 0;
    const auto insert = [this, t](const Pending &p) {
        const std::string_view word(t + p.start, p.length);
        std::uint32_t i = p.index;
        for (;;) {
            const std::uint32_t s = m_slots[i];
            if (s == 0) {
                m_slots[i] = (p.start + 1) | p.tag;
                ++m_count;
                return;
            }
            if ((!m_tagged || (s & ~kOffsetMask) == p.tag) && matches(s, word))
                return;
            if (++i == m_capacity)
                i = 0;
        }
    };
    while (more || queued) {
        if (queued == kPipeline || !more) {
            insert(ring[(next - queued) % kPipeline]);
            --queued;
            continue;
        }
        const WordSpan w = wordAt(t, start, size, padded);
        const std::size_t end = w.end;
        const std::uint64_t h = w.hash;
        Pending &p = ring[next % kPipeline];
        p = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start),
             indexFor(h), tagFor(h)};
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&m_slots[p.index], 1);
#endif
        ++next;
        ++queued;
        if (end < size)
            start = end + 1;
        else
            more = false;
    }
}

std::uint32_t WordSet::indexFor(std::uint64_t hash) const
{
    return static_cast<std::uint32_t>(((hash >> 32) * m_capacity) >> 32);
}

std::uint32_t WordSet::tagFor(std::uint64_t hash) const
{
    return m_tagged ? static_cast<std::uint32_t>(hash & 0xFF) << kTagShift : 0;
}

bool WordSet::matches(std::uint32_t slot, std::string_view word) const
{
    const std::size_t offset = (m_tagged ? (slot & kOffsetMask) : slot) - 1;
    const std::size_t end = offset + word.size();
    if (end > m_textSize)
        return false;
    if (end != m_textSize && m_text[end] != ',')
        return false;
    return word.empty() || std::memcmp(m_text + offset, word.data(), word.size()) == 0;
}

bool WordSet::contains(std::string_view word) const
{
    if (m_capacity == 0)
        return false;
    const std::uint64_t h = hashWord(word);
    const std::uint32_t tag = tagFor(h);
    std::uint32_t i = indexFor(h);
    for (;;) {
        const std::uint32_t s = m_slots[i];
        if (s == 0)
            return false;
        if ((!m_tagged || (s & ~kOffsetMask) == tag) && matches(s, word))
            return true;
        if (++i == m_capacity)
            i = 0;
    }
}

namespace dawgkyv {

std::size_t decodeBase64InPlace(char *data, std::size_t size, const QString &path)
{
    std::size_t out = 0;
    std::uint32_t acc = 0;
    int chars = 0; // alphabet characters in the current group
    int pads = 0;  // "=" seen in the current group
    for (std::size_t i = 0; i < size; ++i) {
        // Most of a file is whole groups of four alphabet characters between line
        // breaks: decode those in one step.
        while (chars == 0 && size - i >= 4) {
            const auto *u = reinterpret_cast<const unsigned char *>(data + i);
            const int a = kBase64[u[0]], b = kBase64[u[1]], c = kBase64[u[2]], d = kBase64[u[3]];
            if ((a | b | c | d) < 0)
                break;
            const std::uint32_t group = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                        std::uint32_t(c) << 6 | std::uint32_t(d);
            data[out++] = static_cast<char>(group >> 16);
            data[out++] = static_cast<char>(group >> 8);
            data[out++] = static_cast<char>(group);
            i += 4;
        }
        if (i == size)
            break;
        const std::int8_t v = kBase64[static_cast<unsigned char>(data[i])];
        if (v == kSkip)
            continue;
        if (v == kPad) {
            if (chars < 2)
                throw DicoError(path, QStringLiteral("Base64 invalide (« = » mal placé)"));
            if (chars + ++pads == 4) {
                acc <<= 6 * pads;
                data[out++] = static_cast<char>(acc >> 16);
                if (chars == 3)
                    data[out++] = static_cast<char>(acc >> 8);
                acc = 0;
                chars = pads = 0;
            }
            continue;
        }
        if (pads)
            throw DicoError(path, QStringLiteral("Base64 invalide (« = » mal placé)"));
        acc = (acc << 6) | std::uint32_t(v);
        if (++chars == 4) {
            data[out++] = static_cast<char>(acc >> 16);
            data[out++] = static_cast<char>(acc >> 8);
            data[out++] = static_cast<char>(acc);
            acc = 0;
            chars = 0;
        }
    }
    if (chars == 1 && pads == 0)
        throw DicoError(path, QStringLiteral("fin de Base64 tronquée (un caractère isolé)"));
    if (chars != 0)
        throw DicoError(path, QStringLiteral("fin de Base64 sans remplissage"));
    return out;
}

TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path)
{
    struct Free
    {
        void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
    if (!d)
        throw std::bad_alloc();

    // The two-byte header (RFC 1950): deflate, a window of at most 32 KiB, no preset
    // dictionary, and a check value making it a multiple of 31. Checked here rather
    // than by libdeflate's zlib wrapper so that each kind of damage gets its own cause.
    if (size < 2)
        throw DicoError(path, QStringLiteral("flux zlib vide ou tronqué"));
    const unsigned cmf = static_cast<unsigned char>(data[0]);
    const unsigned flg = static_cast<unsigned char>(data[1]);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0)
        throw DicoError(path, QStringLiteral("en-tête zlib incorrect (ce n'est pas un flux zlib)"));
    if (flg & 0x20)
        throw DicoError(path,
                        QStringLiteral("flux zlib à dictionnaire prédéfini, non pris en charge"));
    const char *deflate = data + 2;
    const std::size_t deflateSize = size - 2;

    // zlib does not record the inflated size. Word lists shrink about four and a half
    // times; the first guess is generous because pages never written cost no memory,
    // and a stream that needs more is inflated again into a block twice as large. The
    // block keeps half as much again behind the text for the word set's table, and
    // the text and table of real word lists, about six times the stream, may sit on
    // large pages.
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max() - 1;
    std::size_t capacity = std::min(kLimit, std::max<std::size_t>(size * 8, 64 * 1024));
    std::size_t expected = size * 6;
    for (;;) {
        TextBlock block(capacity + capacity / 2, expected);
        std::size_t inUsed = 0;
        std::size_t produced = 0;
        const libdeflate_result r = libdeflate_deflate_decompress_ex(
            d.get(), deflate, deflateSize, block.data(), capacity, &inUsed, &produced);
        if (r == LIBDEFLATE_SUCCESS) {
            const std::size_t rest = deflateSize - inUsed;
            if (rest < 4)
                throw DicoError(path,
                                QStringLiteral("flux zlib tronqué (somme de contrôle absente)"));
            const auto *sum = reinterpret_cast<const unsigned char *>(deflate + inUsed);
            const std::uint32_t stored = std::uint32_t(sum[0]) << 24 | std::uint32_t(sum[1]) << 16 |
                                         std::uint32_t(sum[2]) << 8 | std::uint32_t(sum[3]);
            if (libdeflate_adler32(1, block.data(), produced) != stored)
                throw DicoError(path, QStringLiteral("somme de contrôle zlib incorrecte (données "
                                                     "endommagées)"));
            if (rest > 4)
                throw DicoError(path, QStringLiteral("données en trop après le flux zlib"));
            outSize = produced;
            return block;
        }
        if (r != LIBDEFLATE_INSUFFICIENT_SPACE)
            throw DicoError(path, QStringLiteral("données zlib endommagées ou flux tronqué"));
        if (capacity == kLimit)
            throw DicoError(path, QStringLiteral("liste de mots trop grande"));
        expected = capacity + capacity / 2;
        capacity = std::min(kLimit, capacity * 2);
    }
}

std::unique_ptr<char[]> inflateZlib(const char *data, std::size_t size, std::size_t &outSize,
                                    const QString &path)
{
    const TextBlock block = inflateZlibToBlock(data, size, outSize, path);
    std::unique_ptr<char[]> text(new char[std::max<std::size_t>(outSize, 1)]);
    std::memcpy(text.get(), block.data(), outSize);
    return text;
}

} // namespace dawgkyv

namespace {

dawgkyv::TextBlock readWhole(const QString &path, std::size_t &size)
{
    QFile file(path);
    if (!file.exists())
        throw DicoError(path, QStringLiteral("fichier introuvable"));
    // Qt's own error texts are English: the usual causes get French ones.
    const QFileInfo info(path);
    if (info.isDir())
        throw DicoError(path,
                        QStringLiteral("lecture impossible : c'est un dossier, pas un fichier"));
    if (!info.isReadable())
        throw DicoError(path, QStringLiteral("lecture impossible : accès refusé"));
    if (!file.open(QIODevice::ReadOnly))
        throw DicoError(path, QStringLiteral("lecture impossible (%1)").arg(file.errorString()));
    // The QFile closes itself on every way out of this function, errors included.
    const qint64 expected = file.size();
    dawgkyv::TextBlock buf = dawgkyv::TextBlock::prefaulted(std::size_t(expected));
    const qint64 got = file.read(buf.data(), expected);
    if (got != expected)
        throw DicoError(path, QStringLiteral("lecture impossible (%1)").arg(file.errorString()));
    size = std::size_t(got);
    return buf;
}

} // namespace

Dico::Dico(const QString &path)
{
    std::size_t size = 0;
    dawgkyv::TextBlock raw = readWhole(path, size);
    const std::size_t packed = dawgkyv::decodeBase64InPlace(raw.data(), size, path);
    std::size_t textSize = 0;
    dawgkyv::TextBlock text = dawgkyv::inflateZlibToBlock(raw.data(), packed, textSize, path);
    raw = {}; // before the table is built: keeps the peak memory down
    try {
        dico = WordSet(std::move(text), textSize);
    } catch (const std::length_error &) {
        throw DicoError(path, QStringLiteral("liste de mots trop grande"));
    }
}

bool Dico::find(const QString &mot) const
{
    // The inputs only ever hold ASCII letters; upper-case those on the stack.
    char buf[64];
    const qsizetype n = mot.size();
    if (n <= qsizetype(sizeof buf)) {
        const QChar *c = mot.constData();
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = c[i].unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            buf[i] = (u >= 'a' && u <= 'z') ? char(u - ('a' - 'A')) : char(u);
        }
        if (ascii)
            return dico.contains(std::string_view(buf, std::size_t(n)));
    }
    const QByteArray upper = mot.toUpper().toUtf8();
    return dico.contains(std::string_view(upper.constData(), std::size_t(upper.size())));
}
