#pragma once

#include <QString>

#include <cstddef>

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

// The word list's zlib stream, Base64-decoded: `size` bytes at `offset` in `block`.
struct PackedStream
{
    TextBlock block;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Reads `path` and decodes its Base64 text. A regular file is read in small pieces,
// decoded as they come, to behind the room its inflated text will most likely need:
// the text then fills the block from its start, and the word set's table lies over the
// spent stream, so the three share their pages instead of each taking its own. A pipe
// (a named one, /dev/stdin, a shell's <(...)) is read up to its end and decoded in
// place, and a named pipe that nobody writes to gives up at once instead of waiting.
// Anything else (a directory, a device, a socket) is refused. Throws DicoError with a
// French cause.
PackedStream readPacked(const QString &path);

// For the tests: the same, as if the file had `assumedSize` bytes when it was opened,
// so that a file that grows while it is read can be made at will.
PackedStream readPackedAssuming(const QString &path, std::size_t assumedSize);

} // namespace dawgkyv
