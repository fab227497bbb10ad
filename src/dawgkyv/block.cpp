#include "block.h"

#include "base64.h"
#include "checked.h"
#include "error.h"
#include "platform/fileerror.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dawgkyv {

namespace {
// The system's page, as small as pages come: what prefault() and discard() work in,
// and the grain of the room kept before the stream.
constexpr std::size_t kPage = 4096;
} // namespace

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
    if (large > 0 || size >= kPrefaultFrom) {
        // A large page must start on a 2 MiB boundary: map one more and skip to it.
        // Smaller blocks are mapped too, so that discard() can give pages back.
        m_mappingSize = large > 0 ? checkedAdd(size, kLargePage) : size;
        void *p = mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_mapping = static_cast<char *>(p);
        const auto address = reinterpret_cast<std::uintptr_t>(m_mapping);
        m_data = m_mapping + (large > 0 ? (kLargePage - address % kLargePage) % kLargePage : 0);
        m_size = size;
        // Only a hint: where the system has no large pages to give, small ones serve.
        if (large > 0)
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
    from = from / kPage * kPage;
    end = std::min(end, m_size);
    // Fails on kernels older than 5.14; the pages then come one fault at a time.
    madvise(m_data + from, end - from, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)end;
#endif
}

bool TextBlock::discard(std::size_t from, std::size_t end)
{
#ifdef __linux__
    if (!m_mapping)
        return false;
    from = (from + kPage - 1) / kPage * kPage;
    end = std::min(end, m_size) / kPage * kPage;
    return from >= end || madvise(m_data + from, end - from, MADV_DONTNEED) == 0;
#else
    (void)from;
    (void)end;
    return false;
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

std::atomic<std::uint64_t> assumedPhysicalMemory{0};

std::uint64_t physicalMemory()
{
    if (const std::uint64_t assumed = assumedPhysicalMemory.load())
        return assumed;
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        return status.ullTotalPhys;
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return std::uint64_t(pages) * std::uint64_t(pageSize);
#endif
    return 0;
}

} // namespace

std::size_t memoryLimit()
{
    constexpr std::uint64_t kShare = 8;
    const std::uint64_t physical = physicalMemory();
    if (physical == 0)
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(
        std::min<std::uint64_t>(physical / kShare, std::numeric_limits<std::size_t>::max()));
}

void assumePhysicalMemory(std::uint64_t bytes)
{
    assumedPhysicalMemory.store(bytes);
}

namespace {

QString readCause(int error)
{
    return QStringLiteral("lecture impossible : %1").arg(fileerror::fromErrno(error));
}

constexpr std::size_t kPiece = 64 * 1024;
// A file's size says how much to expect, up to this much (four times a real list's):
// beyond it (a sparse file, a file padded with ignored characters, a list bigger than
// any real one) the block grows with what is decoded instead of being sized on trust.
constexpr std::size_t kTrustedFileSize = std::size_t(4) << 20;
// Pages behind the stream are made present a piece ahead of the decoding.
constexpr std::size_t kPrefaultStep = kPiece;

// Reads pieces with `readPiece(buffer, capacity)`, which returns 0 at the end, and
// decodes each to behind `room` bytes of the block, growing it with the stream. With a
// size hint, the room is kept for the text that the stream will most likely inflate to
// (see readPacked); without one, the stream starts the block.
template <typename ReadPiece>
PackedStream decodePieces(ReadPiece &&readPiece, std::size_t sizeHint, const QString &path)
{
    const std::size_t limit = memoryLimit();
    std::size_t room = 0;
    TextBlock block;
    if (sizeHint > 0) {
        // Four characters give three bytes, fewer with line breaks between them.
        const std::size_t packedMost = std::min(sizeHint, kTrustedFileSize) / 4 * 3 + 3;
        // Room for a text five and a half times the stream: word lists shrink about
        // four and a half times, and their table, about half the text, then comes
        // behind the text right over the stream. A list that needs more is inflated
        // again, into a block of its own (inflatePacked).
        room = (std::max(packedMost * 11 / 2, kPiece) + kPage - 1) / kPage * kPage;
        block = TextBlock(room + std::max(packedMost + kPiece, room / 2 + kPage), room);
    } else {
        block = TextBlock(4 * kPiece);
    }
    std::size_t present = room;

    std::unique_ptr<char[]> piece(new char[kPiece]);
    Base64Decoder decoder(path);
    std::size_t packed = 0;
    QByteArray head;
    std::size_t fileSize = 0;
    try {
        for (;;) {
            const std::size_t got = readPiece(piece.get(), kPiece);
            if (got == 0)
                break;
            if (std::size_t(head.size()) < kLookHead)
                head.append(piece.get(),
                            qsizetype(std::min(got, kLookHead - std::size_t(head.size()))));
            fileSize += got;
            const std::size_t most = (got + 3) / 4 * 3 + 3;
            // The stream and its text, never much smaller, are held together while it is
            // inflated: a stream past half the limit cannot be loaded. Stop reading now,
            // whether the file is huge or a pipe that never ends.
            if (checkedAdd(packed, most) > limit / 2)
                throw PastMemoryShare();
            const std::size_t needed = checkedAdd(room, checkedAdd(packed, most));
            if (needed > block.size()) {
                // More than the file's size promised: what is there at the end counts.
                TextBlock bigger(checkedAdd(room, checkedMul(checkedAdd(packed, most), 2)), room);
                std::memcpy(bigger.data() + room, block.data() + room, packed);
                block = std::move(bigger);
                present = room;
            }
            if (needed > present) {
                const std::size_t to =
                    std::min(block.size(), std::max(needed, present + kPrefaultStep));
                block.prefault(present, to);
                present = to;
            }
            packed += decoder.feed(piece.get(), got, block.data() + room + packed);
        }
        decoder.finish();
    } catch (DicoError &e) {
        // A file that is no Base64 text is told by its first bytes. (The reader's own
        // failures are not about what the file holds, and are left as they are.)
        if (e.kind() == DicoError::Kind::Damaged)
            e.setLook(lookOf(head, fileSize));
        throw;
    }
    return {std::move(block), room, packed, std::move(head), fileSize};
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
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && !S_ISFIFO(st.st_mode)) {
        throw DicoError(path,
                        QStringLiteral("lecture impossible : ce n'est ni un fichier ordinaire "
                                       "ni un tube"));
    }
    if (!regular) {
        // A pipe has no size: read it to its end. Blocking reads from here on; one
        // that nobody has open for writing ends at once.
        const int flags = ::fcntl(file.fd, F_GETFL);
        if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            throw DicoError(path, readCause(errno));
    }
    std::size_t total = 0;
    const auto readPiece = [&](char *buffer, std::size_t capacity) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(file.fd, buffer, capacity);
            if (got >= 0) {
                total += std::size_t(got);
                return std::size_t(got);
            }
            if (errno != EINTR)
                throw DicoError(path, readCause(errno));
        }
    };
    if (regular) {
        const std::size_t hint =
            assumedSize
                ? *assumedSize
                : std::size_t(std::min<std::uint64_t>(std::uint64_t(st.st_size), kTrustedFileSize));
        // An empty file gets the room of a small one: it may have grown by now.
        return decodePieces(readPiece, std::max<std::size_t>(hint, 1), path);
    }
    PackedStream packed = decodePieces(readPiece, 0, path);
    if (total == 0) {
        throw DicoError(path, QStringLiteral("rien à lire : c'est un tube dans lequel aucun "
                                             "programme n'écrit"));
    }
    return packed;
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
    // The system's own code names the cause (a list another program holds, access
    // refused), where Qt's error kind would only say that the file did not open.
    const auto failed = [&] {
        const int error = fileerror::lastError();
        return DicoError(
            path, QStringLiteral("lecture impossible : %1").arg(fileerror::fromFile(file, error)));
    };
    fileerror::clearLastError();
    if (!file.open(QIODevice::ReadOnly))
        throw failed();
    const auto readPiece = [&](char *buffer, std::size_t capacity) -> std::size_t {
        fileerror::clearLastError();
        const qint64 got = file.read(buffer, qint64(capacity));
        if (got < 0)
            throw failed();
        return std::size_t(got);
    };
    // The stream starts its own block, which the inflated text does not share.
    return decodePieces(readPiece, 0, path);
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
