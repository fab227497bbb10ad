#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <new>

namespace dawgkyv {

// The most memory the loader may hold for one list at once (its stream and its text
// while inflating, its text and its table after): an eighth of the machine's physical
// memory. A list past it is refused at once
// as out of memory rather than left to push every other program out to disk; a real
// list takes a few megabytes, a hundredth of that share on the smallest club laptop.
// Without a known amount of memory, only the system's own refusals stop a load.
std::size_t memoryLimit();
// Thrown where a list would pass memoryLimit(). A std::bad_alloc, so that each layer
// gives back what it holds on the way out as it would on a refusal of the system's.
class PastMemoryShare : public std::bad_alloc
{
public:
    const char *what() const noexcept override { return "word list past the memory share"; }
};
// For the tests: as if the machine had `bytes` of physical memory; 0 for the real amount.
void assumePhysicalMemory(std::uint64_t bytes);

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
    // Gives the whole pages inside [from, end) back to the system, where it allows that
    // for this block; they read as zeros if touched again. False when they are kept.
    bool discard(std::size_t from, std::size_t end);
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
    // The file's first bytes (up to kLookHead) and its size as read: what it seems to
    // be, should its stream fail to inflate.
    QByteArray head;
    std::size_t fileSize = 0;
};

// Reads `path` and decodes its Base64 text. Files and pipes alike are read in small
// pieces and decoded as they come, so memory follows what the file holds, not its size:
// a file of ignored characters costs one piece. A regular file's stream is decoded to
// behind the room its inflated text will most likely need (judged from the file's size,
// up to a few megabytes): the text then fills the block from its start, and the word
// set's table lies over the spent stream, so the three share their pages instead of
// each taking its own. A pipe (a named one, /dev/stdin, a shell's <(...)) is read up to
// its end, and a named pipe that nobody writes to gives up at once instead of waiting.
// Anything else (a directory, a device, a socket) is refused. A stream past half of
// memoryLimit() throws PastMemoryShare; anything else throws DicoError with a French
// cause.
PackedStream readPacked(const QString &path);

// For the tests: the same, as if the file had `assumedSize` bytes when it was opened,
// so that a file that grows while it is read can be made at will.
PackedStream readPackedAssuming(const QString &path, std::size_t assumedSize);

} // namespace dawgkyv
