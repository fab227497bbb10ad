#pragma once

#include "block.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Set of words that lives inside one text buffer: every entry is a position in the
// inflated text, where a word runs up to the next comma or the end of the text. The
// table is an open-addressing array of 32-bit slots placed in the same block as the
// text, behind it, so a list of hundreds of thousands of words costs its text plus four
// bytes a slot, with no allocation per word.
//
// The file may come from anyone, so neither the table's size nor its hash nor the work
// of its building trusts it:
// - the table is sized by the pieces between commas but never more than one slot for
//   eight bytes of text, and is made again larger when the distinct words fill it, the
//   smaller one given back first, so a file of repeated words or bare commas costs no
//   more than its text, and any list no more than its text and one table. The larger
//   table is sized for every piece left when that costs at most twice a guess from the
//   words seen, so that a list cannot make pass after pass stop near its end;
// - the hash is keyed by a random number drawn for each set, and the building's work
//   (slots visited, bytes compared) is watched as it is done: when one insertion
//   compares in vain more than a random list ever does, or all of them together spend
//   far more than a random list would (words made to collide under any key of the
//   fast hash), the set is built again with Qt's keyed hash (SipHash or AES), against
//   which a file cannot be prepared. Only new words earn work for the others; a repeat
//   earns nothing and spends only its comparisons in vain. Real lists never pay for
//   that, past 16 MiB of text included;
// - the text and the table together stay within dawgkyv::memoryLimit().
class WordSet
{
public:
    WordSet() = default;
    // Takes the block whose first `size` bytes are the comma-separated words. Throws
    // dawgkyv::PastMemoryShare or std::bad_alloc, or std::length_error when the text is
    // too large for the table.
    WordSet(dawgkyv::TextBlock block, std::size_t size);

    // True when `word` is one of the entries, whole: a probe holding a comma never is.
    bool contains(std::string_view word) const;
    std::size_t size() const { return m_count; }
    // Every entry, once each, in no particular order.
    std::vector<std::string_view> entries() const;

    // For the tests and the benchmarks: how the set was built, and what it cost: slots
    // visited and bytes compared (repeats: their own length too), over every pass.
    std::size_t capacity() const { return m_capacity; }
    bool usesKeyedHash() const { return m_keyed; }
    std::size_t buildWork() const { return m_work; }
    // Bytes of text read, over every pass: each pass given up read the text up to
    // where it stopped.
    std::size_t textRead() const { return m_textRead; }
    std::size_t passes() const { return m_passes; }

private:
    struct Pending;
    std::uint64_t hashOf(std::string_view word) const;
    bool matches(std::uint32_t slot, std::string_view word) const;
    std::uint32_t indexFor(std::uint64_t hash) const;
    std::uint32_t tagFor(std::uint64_t hash) const;
    // Gives back the table in use, then makes an empty one of `capacity` slots.
    void placeTable(std::size_t capacity);
    // Puts every piece of the text into the table. False when the pass was given up:
    // the table is too small (`nextCapacity` then says how large to make it) or the
    // fast hash was found under attack (m_keyed is then set).
    bool fill(std::size_t pieces, std::size_t &nextCapacity);
    // The table for the next pass, once this one stopped with the pieces from `seen` on
    // not yet in: `full` when it stopped because the table filled up.
    std::size_t grownCapacity(std::size_t pieces, std::size_t seen, bool full) const;

    dawgkyv::TextBlock m_block;
    // The table, when it does not fit in the room behind the text; empty otherwise.
    dawgkyv::TextBlock m_table;
    const char *m_text = nullptr;
    std::size_t m_textSize = 0;
    std::uint32_t *m_slots = nullptr;
    std::uint32_t m_capacity = 0;
    std::size_t m_count = 0;
    std::uint64_t m_seed = 0;
    std::size_t m_work = 0;
    std::size_t m_textRead = 0;
    std::size_t m_passes = 0;
    bool m_keyed = false;
    // The slot's bits above the offset, which keep bits of each word's hash (eight of
    // them under 16 MiB of text, fewer past it), so a probe rarely touches the text of
    // a word that cannot match; where they start; how many comparisons in vain one
    // insertion may make before the fast hash is judged under attack.
    std::uint32_t m_tagBits = 0;
    int m_tagShift = 32;
    std::size_t m_runComparisons = 0;
};
