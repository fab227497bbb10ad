#include "wordset.h"

#include "checked.h"

#include <QHashFunctions>
#include <QRandomGenerator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define WORDSET_SSE2 1
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Short keys, one multiply per 8 bytes: the words are short and this runs once per
// word at load time and once per lookup. The length is mixed in last, so that the
// loader can hash a word's whole pieces first (paddedHash below). Keyed by a random
// seed, so a file cannot aim its words at chosen slots; a seed cannot stop every collision of so
// simple a hash, which the set watches for (see WordSet)..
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

std::uint64_t fastHash(std::string_view w, std::uint64_t seed)
{
    std::uint64_t h = seed;
    const char *p = w.data();
    std::size_t n = w.size();
    while (n >= 8) {
        h = hashChunk(h, dawgkyv::loadLittle64(p, 8));
        p += 8;
        n -= 8;
    }
    return hashFinish(h, n ? dawgkyv::loadLittle64(p, n) : 0, n, w.size());
}

// fastHash of the `n` bytes at `p`, where at least eight bytes can be read from p + n
// on: the last piece of the word is read eight bytes at a time like the others.
inline std::uint64_t paddedHash(const char *p, std::size_t n, std::uint64_t seed)
{
    std::uint64_t h = seed;
    std::size_t rest = n;
    for (; rest >= 8; rest -= 8, p += 8)
        h = hashChunk(h, dawgkyv::loadLittle64(p, 8));
    const std::uint64_t tail = rest ? dawgkyv::loadLittle64(p, 8) & (~0ull >> (64 - 8 * rest)) : 0;
    return hashFinish(h, tail, rest, n);
}

// One bit for each comma among the 64 bytes at `p`, bit k for p[k].
inline std::uint64_t commaBits(const char *p)
{
    std::uint64_t bits = 0;
#ifdef WORDSET_SSE2
    const __m128i commas = _mm_set1_epi8(',');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        bits |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, commas))))
                << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k)
        bits |= std::uint64_t(p[k] == ',') << k;
#endif
    return bits;
}

// Finds the commas of the text in order, from a bit map of each 64 bytes in turn. The
// words' ends come out of the map one after the other at the cost of a bit scan, so the
// hashing of a word need not wait for the search for its end, as it would if each word
// were read up to its comma before the next one is looked at. Reads the text 64 bytes
// at a time from the start of its last 64-byte piece, which must be readable.
class CommaFinder
{
public:
    CommaFinder(const char *text, std::size_t size) : m_text(text), m_size(size) { load(0); }

    // The first comma at or after `from`, or the end of the text; `from` never goes
    // back before the last comma found.
    std::size_t next(std::size_t from)
    {
        if (from >= m_base + 64)
            load(from / 64 * 64);
        std::uint64_t bits = m_bits & (~0ull << (from - m_base));
        while (bits == 0) {
            if (m_base + 64 >= m_size)
                return m_size;
            load(m_base + 64);
            bits = m_bits;
        }
        return m_base + std::size_t(std::countr_zero(bits));
    }

private:
    void load(std::size_t base)
    {
        m_base = base;
        m_bits = base < m_size ? commaBits(m_text + base) : 0;
        if (m_size - base < 64 && base < m_size)
            m_bits &= (1ull << (m_size - base)) - 1;
    }

    const char *m_text;
    std::size_t m_size;
    std::size_t m_base = 0;
    std::uint64_t m_bits = 0;
};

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

// Qt's hash for QHash keys, with a key of our own: SipHash, or AES rounds where the
// processor has them. Slower than fastHash, but no file can be made to collide under
// it without knowing the key.
std::uint64_t keyedHash(std::string_view w, std::uint64_t seed)
{
    std::uint64_t h = qHashBits(w.data(), w.size(), std::size_t(seed));
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t))
        h = h << 32 | qHashBits(w.data(), w.size(), std::size_t(seed >> 32));
    return h;
}

// Insertions look at this many slots at once.
constexpr std::uint32_t kWindow = 8;
// Zero slots kept behind the table: the look at a window never reads past them, nor
// does the reading of the text 64 bytes at a time, or of a word's last eight bytes,
// when the table comes right behind the text.
constexpr std::uint32_t kGuardSlots = 16;

// The first free slot among the kWindow slots from `from` on, or kWindow when there is
// none or when an entry with `tag` comes before it (then the word may be there already
// and only a comparison of the text can tell). One look at eight slots costs less than
// probing them one by one, whose stopping point the processor cannot foresee.
unsigned freeSlotInWindow(const std::uint32_t *from, std::uint32_t tag)
{
    unsigned free = 0;
    unsigned sameTag = 0;
#ifdef WORDSET_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i tagMask = _mm_set1_epi32(int(~kOffsetMask));
    const __m128i tags = _mm_set1_epi32(int(tag));
    for (unsigned half = 0; half < 2; ++half) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4 * half));
        free |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero)))) << 4 * half;
        sameTag |= unsigned(_mm_movemask_ps(
                       _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, tagMask), tags))))
                   << 4 * half;
    }
#else
    for (unsigned k = 0; k < kWindow; ++k) {
        free |= unsigned(from[k] == 0) << k;
        sameTag |= unsigned((from[k] & ~kOffsetMask) == tag) << k;
    }
#endif
    const unsigned first = unsigned(std::countr_zero(free | (1u << kWindow)));
    return (sameTag & ((1u << first) - 1)) ? kWindow : first;
}

// A random list, at the table's fullest, probes about three slots an insertion on
// average; far more means words made to collide.
constexpr std::size_t kProbesPerWord = 16;
constexpr std::size_t kProbeSlack = 4096;

} // namespace

struct WordSet::Pending
{
    std::uint32_t start;
    std::uint32_t length;
    std::uint64_t hash;
};

WordSet::WordSet(dawgkyv::TextBlock block, std::size_t size)
    : m_block(std::move(block)), m_textSize(size),
      m_seed(QRandomGenerator::system()->generate64() | 1)
{
    // Offsets are stored plus one (0 marks a free slot), and an empty last piece sits
    // at offset `size`, so size + 1 must fit.
    if (size >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("word list text too large");
    m_tagged = size + 1 <= kOffsetMask;

    const std::size_t pieces = countCommas(m_block.data(), size) + 1;
    // About 80 % full at most: linear probing stays short with the tag filter, and the
    // table stays well under half the size of the text. Pieces are not words, though:
    // a file of bare commas or of one word repeated has millions of pieces and one
    // entry, so the table starts at one slot per eight bytes of text at most, and grows
    // if the words turn out to be that short and that many.
    std::size_t capacity = dawgkyv::checkedAdd(pieces, pieces / 4 + 1);
    capacity = std::min(capacity, size / 8 + 64);
    m_capacity = static_cast<std::uint32_t>(capacity);
    std::size_t growAt = capacity - capacity / 5;

    const std::size_t tableOffset = dawgkyv::checkedAdd(size, 63) / 64 * 64;
    const std::size_t tableEnd = dawgkyv::checkedAdd(
        tableOffset, dawgkyv::checkedMul(capacity + kGuardSlots, sizeof(std::uint32_t)));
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
    std::memset(m_slots, 0, (m_capacity + kGuardSlots) * sizeof(std::uint32_t));

    const char *t = m_text;
    CommaFinder commas(t, size);
    std::size_t probes = 0;
    std::size_t attempts = 0;
    const auto insert = [&](const Pending &p) {
        const std::string_view word(t + p.start, p.length);
        const std::uint64_t h = m_keyed ? keyedHash(word, m_seed) : p.hash;
        const std::uint32_t tag = tagFor(h);
        std::uint32_t i = indexFor(h);
        if (m_tagged) {
            const unsigned free = freeSlotInWindow(m_slots + i, tag);
            if (free < kWindow && i + free < m_capacity) {
                probes += free + 1;
                m_slots[i + free] = (p.start + 1) | tag;
                ++m_count;
                return;
            }
        }
        for (;;) {
            ++probes;
            const std::uint32_t s = m_slots[i];
            if (s == 0) {
                m_slots[i] = (p.start + 1) | tag;
                ++m_count;
                return;
            }
            if ((!m_tagged || (s & ~kOffsetMask) == tag) && matches(s, word))
                return;
            if (++i == m_capacity)
                i = 0;
        }
    };
    // The slots are read in hash order, which is random: each insertion would wait for
    // a cache miss. Hashing runs kPipeline words ahead of the insertions and prefetches
    // each word's first slot, so the misses overlap.
    constexpr std::size_t kPipeline = 8;
    Pending ring[kPipeline];
    std::size_t queued = 0;
    std::size_t next = 0;
    bool more = true;
    std::size_t start = 0;
    bool emptyQueued = false;
    while (more || queued) {
        if (queued == kPipeline || !more) {
            insert(ring[(next - queued) % kPipeline]);
            --queued;
            ++attempts;
            if (m_count >= growAt) {
                rehash(dawgkyv::checkedMul(m_capacity, 2));
                growAt = m_capacity - m_capacity / 5;
            }
            if (!m_keyed && probes > kProbesPerWord * attempts + kProbeSlack) {
                m_keyed = true;
                rehash(m_capacity);
            }
            continue;
        }
        const std::size_t end = commas.next(start);
        if (end == start && emptyQueued) {
            // The empty word is in already, or on its way: skip the whole run of commas
            // eight at a time, for files made of little else.
            if (end == size) {
                more = false;
                continue;
            }
            constexpr std::uint64_t kAllCommas = 0x0101010101010101ull * ',';
            start = end + 1;
            while (start + 8 <= size && dawgkyv::loadLittle64(t + start, 8) == kAllCommas)
                start += 8;
            while (start < size && t[start] == ',')
                ++start;
            continue;
        }
        emptyQueued = emptyQueued || end == start;
        const std::uint64_t hash = paddedHash(t + start, end - start, m_seed);
        Pending &p = ring[next % kPipeline];
        p = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), hash};
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&m_slots[indexFor(hash)], 1);
#endif
        ++next;
        ++queued;
        if (end < size)
            start = end + 1;
        else
            more = false;
    }
}

std::string_view WordSet::entryAt(std::uint32_t slot) const
{
    const std::size_t offset = (m_tagged ? (slot & kOffsetMask) : slot) - 1;
    const void *comma = std::memchr(m_text + offset, ',', m_textSize - offset);
    const std::size_t end =
        comma ? std::size_t(static_cast<const char *>(comma) - m_text) : m_textSize;
    return {m_text + offset, end - offset};
}

void WordSet::rehash(std::size_t capacity)
{
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("word list has too many words");
    const std::size_t bytes = dawgkyv::checkedMul(capacity + kGuardSlots, sizeof(std::uint32_t));
    dawgkyv::TextBlock table = dawgkyv::TextBlock::prefaulted(bytes);
    std::memset(table.data(), 0, bytes);
    const std::uint32_t *old = m_slots;
    const std::uint32_t oldCapacity = m_capacity;
    m_slots = reinterpret_cast<std::uint32_t *>(table.data());
    m_capacity = static_cast<std::uint32_t>(capacity);
    for (std::uint32_t j = 0; j < oldCapacity; ++j) {
        const std::uint32_t s = old[j];
        if (s == 0)
            continue;
        // Entries are distinct: each goes to the first free slot.
        const std::uint64_t h = hashOf(entryAt(s));
        std::uint32_t i = indexFor(h);
        while (m_slots[i] != 0)
            if (++i == m_capacity)
                i = 0;
        m_slots[i] = (m_tagged ? (s & kOffsetMask) : s) | tagFor(h);
    }
    // Frees the table that was grown out of the block before, if any.
    m_table = std::move(table);
}

std::uint64_t WordSet::hashOf(std::string_view word) const
{
    return m_keyed ? keyedHash(word, m_seed) : fastHash(word, m_seed);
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
    // An entry never holds a comma; a probe that does could only match a run of
    // entries, never one.
    if (std::memchr(word.data(), ',', word.size()))
        return false;
    const std::uint64_t h = hashOf(word);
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
