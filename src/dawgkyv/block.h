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

// The whole content of `path` in a block, its length in `size`. A regular file is read
// by its size; a pipe (a named one, /dev/stdin, a shell's <(...)) up to its end, and a
// named pipe that nobody writes to gives up at once instead of waiting. Anything else
// (a directory, a device, a socket) is refused. Throws DicoError with a French cause.
TextBlock readFile(const QString &path, std::size_t &size);

} // namespace dawgkyv
