#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

// A word list that could not be loaded. `what()` holds the UTF-8 form of message().
class DicoError : public std::runtime_error
{
public:
    DicoError(const QString &path, const QString &cause);

    QString path() const { return m_path; }
    QString cause() const { return m_cause; }
    // French, names the file and the cause: fit for the error stream and a message box.
    QString message() const;

private:
    QString m_path;
    QString m_cause;
};

namespace dawgkyv {

// Memory for the inflated text and the table of the word set, in one piece taken from
// the system. On Linux the piece may sit on 2 MiB pages: a large list then costs a few
// page faults instead of a thousand, which is most of the load time on machines where
// each first touch of a page is slow. Pages never written cost nothing.
class TextBlock
{
public:
    TextBlock() = default;
    // `largePagesUpTo`: bytes from the start that the caller expects to fill; whole
    // 2 MiB pages within them may be large pages.
    explicit TextBlock(std::size_t size, std::size_t largePagesUpTo = 0);
    TextBlock(TextBlock &&other) noexcept;
    TextBlock &operator=(TextBlock &&other) noexcept;
    TextBlock(const TextBlock &) = delete;
    TextBlock &operator=(const TextBlock &) = delete;
    ~TextBlock();

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Bytes from `from` on will be written only up to `end`: a large page not yet
    // touched that would reach past `end` is given back to small pages.
    void limitLargePages(std::size_t from, std::size_t end);
    // Makes the pages of [from, end) present in one call, where the system allows it:
    // one page fault each costs far more on some virtual machines.
    void prefault(std::size_t from, std::size_t end);
    // A block of `size` bytes, all present, for data about to be written in full.
    static TextBlock prefaulted(std::size_t size);

private:
    void release();

    char *m_data = nullptr;
    std::size_t m_size = 0;
    char *m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
};

} // namespace dawgkyv

// Set of words that lives inside one text buffer: every entry is a position in the
// inflated text, where a word runs up to the next comma or the end of the text. The
// table is an open-addressing array of 32-bit slots sized once and placed in the same
// block as the text, behind it, so a list of hundreds of thousands of words costs its
// text plus four bytes a slot, with no allocation per word.
class WordSet
{
public:
    WordSet() = default;
    // Takes the block whose first `size` bytes are the comma-separated words.
    WordSet(dawgkyv::TextBlock block, std::size_t size);

    bool contains(std::string_view word) const;
    std::size_t size() const { return m_count; }

private:
    bool matches(std::uint32_t slot, std::string_view word) const;
    std::uint32_t indexFor(std::uint64_t hash) const;
    std::uint32_t tagFor(std::uint64_t hash) const;

    dawgkyv::TextBlock m_block;
    const char *m_text = nullptr;
    std::size_t m_textSize = 0;
    std::uint32_t *m_slots = nullptr;
    std::uint32_t m_capacity = 0;
    std::size_t m_count = 0;
    // Lists under 16 MiB keep 8 bits of each word's hash in the slot's top byte, so a
    // probe rarely touches the text of a word that cannot match.
    bool m_tagged = false;
};

class Dico
{
public:
    // Reads, decodes and inflates the whole file; throws DicoError on any failure and
    // then keeps nothing.
    explicit Dico(const QString &path = QStringLiteral("kyv8.gli"));

    // True when the upper-cased word is one of the list's entries, exactly.
    bool find(const QString &mot) const;

    // Number of distinct entries, the empty word included when the text makes one.
    std::size_t size() const { return dico.size(); }

private:
    WordSet dico;
};

namespace dawgkyv {
// The three layers of the file, exposed for the word-list tool, the benchmarks and
// the fuzzer. Each throws DicoError(path, cause) on failure.

// Decodes Base64 in place; returns the decoded length. Characters outside the
// alphabet and "=" are skipped; a final group lacking its padding, a lone final
// character or a misplaced "=" is an error.
std::size_t decodeBase64InPlace(char *data, std::size_t size, const QString &path);

// Inflates exactly one zlib stream, checksum verified; returns the text and sets size.
std::unique_ptr<char[]> inflateZlib(const char *data, std::size_t size, std::size_t &outSize,
                                    const QString &path);

// The same, into a block with room left behind the text for the word set's table.
TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path);
} // namespace dawgkyv
