#include "block.h"

#include "checked.h"
#include "codecs.h"
#include "error.h"
#include "fileerror.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
        m_mappingSize = checkedAdd(size, kLargePage);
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
        m_size = 0;
        return;
    }
#endif
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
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

namespace {

QString readCause(int error)
{
    return QStringLiteral("lecture impossible : %1").arg(fileerror::fromErrno(error));
}

#ifdef Q_OS_UNIX

// Closes the descriptor on every way out, errors included.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads from `fd` into `block` from `filled` on, growing the block when full, until the
// end of the data. Returns the number of bytes held.
std::size_t readToEnd(int fd, TextBlock &block, std::size_t filled, const QString &path)
{
    for (;;) {
        if (filled == block.size()) {
            TextBlock bigger(checkedMul(std::max<std::size_t>(block.size(), 64 * 1024), 2));
            std::memcpy(bigger.data(), block.data(), filled);
            block = std::move(bigger);
        }
        const ssize_t got = ::read(fd, block.data() + filled, block.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw DicoError(path, readCause(errno));
        }
        if (got == 0)
            return filled;
        filled += std::size_t(got);
    }
}

// Reads a regular file of about `expected` bytes in pieces small enough to stay in the
// cache, and decodes each piece straight to its place in the block. The text is
// inflated later into the room before the stream, whose pages it and the word set's
// table then reuse: reading the whole file into a buffer of its own would touch a
// million bytes more, and on some virtual machines the first touch of each page, by
// the system while it copies and then by the program, costs more than the decoding.
PackedStream decodeRegular(int fd, std::size_t expected, const QString &path)
{
    constexpr std::size_t kPiece = 64 * 1024;
    constexpr std::size_t kPage = 4096;
    // Four characters give three bytes, fewer with line breaks between them.
    const std::size_t packedMost = checkedAdd(expected / 4 * 3, 3);
    // Room for a text five and a half times the stream: word lists shrink about four
    // and a half times, and their table, about half the text, then comes behind the
    // text right over the stream. A list that needs more is inflated again, into a
    // block of its own (inflatePacked).
    const std::size_t room =
        checkedAdd(std::max(checkedMul(packedMost, 11) / 2, kPiece), kPage - 1) / kPage * kPage;
    const std::size_t size =
        checkedAdd(room, std::max(checkedAdd(packedMost, kPiece), checkedAdd(room / 2, kPage)));
    TextBlock block(size, room);
    block.prefault(room, room + packedMost);

    std::unique_ptr<char[]> piece(new char[kPiece]);
    Base64Decoder decoder(path);
    std::size_t packed = 0;
    for (;;) {
        const ssize_t got = ::read(fd, piece.get(), kPiece);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw DicoError(path, readCause(errno));
        }
        if (got == 0)
            break;
        const std::size_t most = (std::size_t(got) + 3) / 4 * 3 + 3;
        if (checkedAdd(room, checkedAdd(packed, most)) > block.size()) {
            // The file grew while being read: what is there at the end counts.
            TextBlock bigger(checkedAdd(room, checkedMul(checkedAdd(packed, most), 2)), room);
            std::memcpy(bigger.data() + room, block.data() + room, packed);
            block = std::move(bigger);
        }
        packed += decoder.feed(piece.get(), std::size_t(got), block.data() + room + packed);
    }
    decoder.finish();
    return {std::move(block), room, packed};
}

PackedStream readPosix(const QString &path, std::optional<std::size_t> assumedSize)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    struct stat target = {};
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::stat(name.constData(), &target) != 0 && errno == ENOENT) {
        throw DicoError(path, QStringLiteral("fichier introuvable (c'est un lien vers « %1 », "
                                             "qui n'existe pas)")
                                  .arg(QFileInfo(path).symLinkTarget()));
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, maybe forever.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            throw DicoError(path, QStringLiteral("fichier introuvable"));
        throw DicoError(path, readCause(errno));
    }
    struct stat st = {};
    if (::fstat(file.fd, &st) != 0)
        throw DicoError(path, readCause(errno));
    if (S_ISDIR(st.st_mode))
        throw DicoError(path, readCause(EISDIR));
    if (S_ISREG(st.st_mode)) {
        const std::size_t expected = std::size_t(st.st_size);
        if (std::uint64_t(st.st_size) != expected)
            throw DicoError(path, tooLargeCause());
        return decodeRegular(file.fd, assumedSize ? *assumedSize : expected, path);
    }
    if (!S_ISFIFO(st.st_mode)) {
        throw DicoError(path,
                        QStringLiteral("lecture impossible : ce n'est ni un fichier ordinaire "
                                       "ni un tube"));
    }
    // A pipe has no size: read it to its end. Blocking reads from here on; one that
    // nobody has open for writing ends at once.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw DicoError(path, readCause(errno));
    TextBlock block(64 * 1024);
    const std::size_t size = readToEnd(file.fd, block, 0, path);
    if (size == 0) {
        throw DicoError(path, QStringLiteral("rien à lire : c'est un tube dans lequel aucun "
                                             "programme n'écrit"));
    }
    const std::size_t packed = decodeBase64InPlace(block.data(), size, path);
    return {std::move(block), 0, packed};
}

#else

PackedStream readQt(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        if (info.isSymLink()) {
            throw DicoError(path, QStringLiteral("fichier introuvable (c'est un lien vers « %1 », "
                                                 "qui n'existe pas)")
                                      .arg(info.symLinkTarget()));
        }
        throw DicoError(path, QStringLiteral("fichier introuvable"));
    }
    if (info.isDir())
        throw DicoError(path, readCause(EISDIR));
    if (!file.open(QIODevice::ReadOnly)) {
        throw DicoError(
            path, QStringLiteral("lecture impossible : %1").arg(fileerror::fromFile(file, 0)));
    }
    if (file.isSequential()) {
        const QByteArray all = file.readAll();
        TextBlock block(std::size_t(all.size()));
        std::memcpy(block.data(), all.constData(), std::size_t(all.size()));
        const std::size_t packed = decodeBase64InPlace(block.data(), std::size_t(all.size()), path);
        return {std::move(block), 0, packed};
    }
    const qint64 expected = file.size();
    TextBlock block = TextBlock::prefaulted(std::size_t(expected));
    const qint64 got = file.read(block.data(), expected);
    if (got < 0) {
        throw DicoError(
            path, QStringLiteral("lecture impossible : %1").arg(fileerror::fromFile(file, 0)));
    }
    const std::size_t packed = decodeBase64InPlace(block.data(), std::size_t(got), path);
    return {std::move(block), 0, packed};
}

#endif

} // namespace

PackedStream readPacked(const QString &path)
{
#ifdef Q_OS_UNIX
    return readPosix(path, std::nullopt);
#else
    return readQt(path);
#endif
}

PackedStream readPackedAssuming(const QString &path, std::size_t assumedSize)
{
#ifdef Q_OS_UNIX
    return readPosix(path, assumedSize);
#else
    (void)assumedSize;
    return readQt(path);
#endif
}

} // namespace dawgkyv
