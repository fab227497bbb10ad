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

// A slot holds a word's offset plus one in its low bits and, above them, as many bits
// of the word's hash as the offsets leave: eight up to 16 MiB of text, one fewer each
// time the text doubles past that, none past 2 GiB.
constexpr int kMostTagBits = 8;
constexpr int kLeastOffsetBits = 32 - kMostTagBits;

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
unsigned freeSlotInWindow(const std::uint32_t *from, std::uint32_t tag, std::uint32_t tagBits)
{
    unsigned free = 0;
    unsigned sameTag = 0;
#ifdef WORDSET_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i tagMask = _mm_set1_epi32(int(tagBits));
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
        sameTag |= unsigned((from[k] & tagBits) == tag) << k;
    }
#endif
    const unsigned first = unsigned(std::countr_zero(free | (1u << kWindow)));
    return (sameTag & ((1u << first) - 1)) ? kWindow : first;
}

// The watch over the fast hash. A random list probes about three slots an insertion at
// the table's fullest and compares a word's bytes with another's about once in a
// hundred insertions (the slot's tag and the length must agree first). Work is counted
// in slots visited plus bytes compared with words that turn out different; each new
// word earns kWorkPerWord plus half its length for the others to spend, a repeat
// nothing. A pass that overspends is stopped there and then: the work done before the
// keyed hash takes over is thus at most a few times the text's size.
constexpr std::size_t kWorkPerWord = 16;
constexpr std::size_t kWorkSlack = 4096;
// Words that share one value of the fast hash under any key all compare with each
// other. The pass's budget alone would let them spend what every word before them
// earned (twice the text of a long list) before the watch fires; one insertion that
// compares in vain more often than a random list's worst in a million stops the pass
// at once. With fewer tag bits (texts past 16 MiB), more entries share a tag by
// chance, and the bound grows with them. (A long run of slots without comparisons
// needs words aimed at neighbouring slots, which only the key would allow: the pass's
// budget covers the chance of one.)
constexpr std::size_t kRunComparisons = 8;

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
    const int offsetBits = std::max(kLeastOffsetBits, int(std::bit_width(size + 1)));
    m_tagBits = offsetBits < 32 ? ~std::uint32_t(0) << offsetBits : 0;
    m_tagShift = offsetBits;
    m_runComparisons = kRunComparisons << (offsetBits - kLeastOffsetBits);
    // The text is read 64 bytes at a time up to the end of its last 64-byte piece, and
    // a word's last piece eight bytes at a time: zeros must follow it that far. The
    // loader's blocks have that room; a block made to the text's measure is copied.
    const std::size_t readable =
        dawgkyv::checkedAdd(dawgkyv::checkedAdd(size, 63) / 64 * 64, kGuardSlots * 4);
    if (m_block.size() < readable) {
        dawgkyv::TextBlock bigger(readable);
        std::memcpy(bigger.data(), m_block.data(), size);
        m_block = std::move(bigger);
    }
    m_text = m_block.data();
    std::memset(m_block.data() + size, 0, readable - size);

    const std::size_t pieces = countCommas(m_block.data(), size) + 1;
    // About 80 % full at most: linear probing stays short with the tag filter, and the
    // table stays well under half the size of the text. Pieces are not words, though:
    // a file of bare commas or of one word repeated has millions of pieces and one
    // entry, so the table starts at one slot per eight bytes of text at most, and is
    // made again larger if the words turn out to be that short and that many.
    std::size_t capacity = std::min(dawgkyv::checkedAdd(pieces, pieces / 4 + 1), size / 8 + 64);
    for (;;) {
        placeTable(capacity);
        if (fill(pieces, capacity))
            return;
    }
}

void WordSet::placeTable(std::size_t capacity)
{
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("word list has too many words");
    const std::size_t bytes = dawgkyv::checkedMul(capacity + kGuardSlots, sizeof(std::uint32_t));
    if (dawgkyv::checkedAdd(m_textSize, bytes) > dawgkyv::memoryLimit())
        throw dawgkyv::PastMemoryShare();
    // The table goes right behind the text when the block has room for it, else into a
    // block of its own; either way the one before is given back first, and so are the
    // pages behind the text that the table does not use (the spent stream).
    m_slots = nullptr;
    m_capacity = 0;
    m_table = {};
    const std::size_t offset = dawgkyv::checkedAdd(m_textSize, 63) / 64 * 64;
    const std::size_t end = dawgkyv::checkedAdd(offset, bytes);
    if (end <= m_block.size()) {
        m_block.discard(end, m_block.size());
        if (m_passes == 0)
            m_block.limitLargePages(m_textSize, end);
        m_block.prefault(offset, end);
        m_slots = reinterpret_cast<std::uint32_t *>(m_block.data() + offset);
    } else {
        m_block.discard(offset + kGuardSlots * 4, m_block.size());
        m_table = dawgkyv::TextBlock::prefaulted(bytes);
        m_slots = reinterpret_cast<std::uint32_t *>(m_table.data());
    }
    // The inflater may have scribbled past the text, and a pass before left its entries.
    std::memset(m_slots, 0, bytes);
    m_capacity = static_cast<std::uint32_t>(capacity);
    m_count = 0;
    ++m_passes;
}

bool WordSet::fill(std::size_t pieces, std::size_t &nextCapacity)
{
    const std::size_t size = m_textSize;
    const std::size_t growAt = m_capacity - m_capacity / 5;
    const char *t = m_text;
    CommaFinder commas(t, size);
    // Work of this pass, and what its new words have earned; kept apart from m_work so
    // that a pass given up and done again is not held against the next one.
    std::size_t spent = 0;
    std::size_t earned = kWorkSlack;
    enum class Outcome { Added, Present, Starved };
    const auto insert = [&](const Pending &p) {
        const std::string_view word(t + p.start, p.length);
        const std::uint64_t h = m_keyed ? keyedHash(word, m_seed) : p.hash;
        const std::uint32_t tag = tagFor(h);
        std::uint32_t i = indexFor(h);
        const unsigned free = freeSlotInWindow(m_slots + i, tag, m_tagBits);
        if (free < kWindow && i + free < m_capacity) {
            spent += free + 1;
            m_slots[i + free] = (p.start + 1) | tag;
            ++m_count;
            earned += kWorkPerWord + word.size() / 2;
            return Outcome::Added;
        }
        // This insertion's own work: slots visited, bytes compared in vain.
        std::size_t run = 0;
        std::size_t comparisons = 0;
        for (;;) {
            ++run;
            const std::uint32_t s = m_slots[i];
            if (s == 0) {
                m_slots[i] = (p.start + 1) | tag;
                ++m_count;
                spent += run;
                earned += kWorkPerWord + word.size() / 2;
                return Outcome::Added;
            }
            if ((s & m_tagBits) == tag) {
                const std::size_t offset = (s & ~m_tagBits) - 1;
                const std::size_t end = offset + word.size();
                // Only an entry of the same length is compared byte for byte.
                if (end <= size && (end == size || t[end] == ',')) {
                    if (word.empty() || std::memcmp(t + offset, word.data(), word.size()) == 0) {
                        // A repeat spends from the budget only the words it compared
                        // in vain: many repeats of a word that sits a few slots from
                        // its hash's (a list of little else) are no attack, and a
                        // file cannot place a word further without the key. Finding
                        // itself costs it its own length, no more than reading it did.
                        spent += comparisons * word.size();
                        m_work += run - comparisons * word.size() + word.size();
                        return Outcome::Present;
                    }
                    run += word.size();
                    ++comparisons;
                }
            }
            if (!m_keyed && (comparisons > m_runComparisons || spent + run > earned)) {
                spent += run;
                return Outcome::Starved;
            }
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
    bool done = true;
    while (more || queued) {
        if (queued == kPipeline || !more) {
            const Pending &p = ring[(next - queued) % kPipeline];
            const Outcome outcome = insert(p);
            --queued;
            if (outcome == Outcome::Starved) {
                // Words made to collide whatever the key of the fast hash: this pass
                // is given up, and the next uses the keyed hash, in a table already
                // large enough for the rest of the text when this one may not be.
                m_keyed = true;
                m_textRead += p.start + p.length;
                nextCapacity = grownCapacity(pieces, p.start, false);
                done = false;
                break;
            }
            if (m_count >= growAt) {
                m_textRead += p.start + p.length;
                nextCapacity = grownCapacity(pieces, p.start + p.length + 1, true);
                done = false;
                break;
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
    m_work += spent;
    if (done)
        m_textRead += size;
    return done;
}

std::size_t WordSet::grownCapacity(std::size_t pieces, std::size_t seen, bool full) const
{
    // The text from `seen` on holds this many pieces at most, new words or not: with
    // the entries so far, a table for all of them cannot fill up again.
    const std::size_t rest =
        seen > m_textSize ? 0 : countCommas(m_text + seen, m_textSize - seen) + 1;
    const std::size_t most = dawgkyv::checkedAdd(m_count, rest);
    const std::size_t enough = dawgkyv::checkedAdd(most, most / 4 + 1);
    if (!full && most < m_capacity - m_capacity / 5)
        return m_capacity;
    // Else guess from what this pass has seen how many words the whole text holds.
    // The guess may fall short where the text chose where to put its new words (near
    // the end, behind repeats): the next pass would then stop late again, and the
    // text be read once more for each. A table for every piece left is taken instead
    // whenever it is at most twice the guess; when it is larger, the pieces left are
    // so many that this pass stopped early, and each stop of that kind doubles the
    // table at least: a list is read little more than twice over in all.
    const double share = double(m_textSize) / double(std::max<std::size_t>(seen, 1));
    const double expected = double(m_count) * share * 1.25 + 64;
    // A pass stopped by the watch needs no larger table for the words it saw.
    const std::size_t guess =
        std::max(full ? dawgkyv::checkedMul(m_capacity, 2) : std::size_t(m_capacity),
                 expected < double(enough) ? std::size_t(expected) : enough);
    const std::size_t all = dawgkyv::checkedAdd(pieces, pieces / 4 + 1);
    return std::min(all, enough / 2 <= guess ? enough : guess);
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
    // The low bits of the hash: the slot's index comes from the high ones.
    return m_tagShift < 32 ? static_cast<std::uint32_t>(hash) << m_tagShift : 0;
}

bool WordSet::matches(std::uint32_t slot, std::string_view word) const
{
    const std::size_t offset = (slot & ~m_tagBits) - 1;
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
        if ((s & m_tagBits) == tag && matches(s, word))
            return true;
        if (++i == m_capacity)
            i = 0;
    }
}

std::vector<std::string_view> WordSet::entries() const
{
    std::vector<std::string_view> out;
    out.reserve(m_count);
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        const std::uint32_t s = m_slots[i];
        if (s == 0)
            continue;
        const std::size_t offset = (s & ~m_tagBits) - 1;
        const char *end =
            static_cast<const char *>(std::memchr(m_text + offset, ',', m_textSize - offset));
        const std::size_t length = end ? std::size_t(end - (m_text + offset)) : m_textSize - offset;
        out.emplace_back(m_text + offset, length);
    }
    return out;
}
