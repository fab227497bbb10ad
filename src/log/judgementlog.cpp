#include "log/judgementlog.h"

#include "init.h"
#include "platform/fileerror.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Names tried after the one of the log's second: LOGNAME-<time>_2.txt to _99.txt.
// '_' sorts after '.' byte by byte and in Windows' Explorer, so each file comes right
// after the one whose name it could not take.
constexpr int kMostNames = 99;

// True when the file open as `file` is the one its path names now. An organiser may
// delete or move the log folder while the dialog is open; the open file then lives on
// elsewhere, or nowhere once the program ends. (Windows refuses to delete or move an
// open log or its folder, as it shares it for reading and writing only; the check
// costs little there too.)
bool stillAtItsPath(const QFile &file)
{
#ifdef Q_OS_WIN
    const auto open = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    if (open == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(open, &a))
        return true; // nothing to compare with: keep writing where we were
    const HANDLE named = CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file.fileName()).utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    const bool same = GetFileInformationByHandle(named, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
#else
    const QByteArray path = QFile::encodeName(file.fileName());
    struct stat open = {}, named = {};
    if (::fstat(file.handle(), &open) != 0)
        return true;
    return ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
#endif
}

// Past the C library's buffer and the system's cache, so that a power cut at the
// table cannot take a judgement that was already shown.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// A new file or folder is found again after a power cut only once its parent folder's
// entry for it is on disk, which syncing the file itself does not promise on POSIX
// systems. On Windows, NTFS journals the creation with the file's own metadata, which
// syncToDisk() (FlushFileBuffers) writes out; FAT has no journal, and Windows gives no
// way to sync a folder there that an ordinary account may use.
void syncFolder([[maybe_unused]] const QString &path)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder (EINVAL); the file is synced all the same.
    ::fsync(fd);
    ::close(fd);
#endif
}

// The open failed because something already has that name, not for a reason that the
// next name would meet too. What stands there is looked at as well, in case the system's
// code did not survive Qt's own calls after the failure.
bool nameTaken(int error, const QString &path)
{
#ifdef Q_OS_WIN
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return true;
#else
    if (error == EEXIST)
        return true;
#endif
    const QFileInfo there(path);
    return there.exists() || there.isSymLink();
}

} // namespace

LogError::LogError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

JudgementLog::JudgementLog(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
}

void JudgementLog::create()
{
    m_workDir = QDir::currentPath();
    const QDir work(m_workDir);
    m_logDir = work.filePath(LOGDIR);
    const QFileInfo dir(m_logDir);
    // A link whose target is gone: mkdir would only say that something is there.
    if (dir.isSymLink() && !dir.exists()) {
        throw LogError(
            QStringLiteral("Impossible de créer le dossier des journaux « %1 » dans « %2 » : "
                           "« %1 » est un lien vers « %3 », qui n'existe pas.")
                .arg(LOGDIR, QDir::toNativeSeparators(m_workDir),
                     QDir::toNativeSeparators(dir.symLinkTarget())));
    }
    // A plain file of that name passes too; opening the log below then fails.
    if (!dir.exists()) {
        fileerror::clearLastError();
        if (!work.mkdir(LOGDIR)) {
            // QDir says nothing of why; the system's own code does, in French below.
            const int mkdirError = fileerror::lastError();
            throw LogError(QStringLiteral("Impossible de créer le dossier des journaux « %1 » "
                                          "dans « %2 » : %3.")
                               .arg(LOGDIR, QDir::toNativeSeparators(m_workDir),
                                    mkdirError != 0 ? fileerror::fromSystem(mkdirError)
                                                    : QStringLiteral("erreur non précisée")));
        }
        syncFolder(m_workDir);
    }
    m_stamp = m_clock().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_file.close();
    m_pending.clear();
    m_waiting.clear();
    for (int attempt = 1; attempt <= kMostNames; ++attempt) {
        m_file.setFileName(QDir(m_logDir).filePath(stampedName(attempt)));
        if (openNew()) {
            m_attempt = attempt;
            return;
        }
        const int openError = fileerror::lastError();
        if (nameTaken(openError, m_file.fileName()))
            continue;
        // Qt's errorString() is the system's English text; the user reads French.
        throw LogError(QStringLiteral("Impossible de créer le journal des jugements « %1 » : %2.")
                           .arg(QDir::toNativeSeparators(m_file.fileName()),
                                fileerror::fromFile(m_file, openError)));
    }
    throw LogError(
        QStringLiteral("Impossible de créer le journal des jugements : les noms « %1 » "
                       "à « %2 » sont tous pris dans « %3 ».")
            .arg(stampedName(1), stampedName(kMostNames), QDir::toNativeSeparators(m_logDir)));
}

QString JudgementLog::stampedName(int attempt) const
{
    return attempt == 1 ? QStringLiteral("%1-%2.txt").arg(LOGNAME, m_stamp)
                        : QStringLiteral("%1-%2_%3.txt").arg(LOGNAME, m_stamp).arg(attempt);
}

// Only a file made here and now: never one that stands there already, which another
// session may be writing, or an earlier one left.
bool JudgementLog::openNew()
{
    fileerror::clearLastError();
    // Unbuffered: a judgement that cannot be written must not stay in a buffer of the
    // file's, to reach the disk later behind the players' backs (see writeWaiting()).
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text |
                     QIODevice::Unbuffered))
        return false;
    syncFolder(m_logDir);
    return true;
}

void JudgementLog::close()
{
    writeWaiting();
    m_file.close();
}

void JudgementLog::add(const QString &entry)
{
    const QString stamp = m_clock().toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
    m_pending += QStringLiteral("%1 -> %2").arg(stamp, entry).toLatin1();
}

bool JudgementLog::commit()
{
    if (!m_pending.isEmpty())
        m_waiting.append(std::exchange(m_pending, QByteArray()));
    return writeWaiting();
}

// Oldest first, each judgement in one write, synced. When a write fails (a full disk
// takes part of it, then refuses the rest), the file is cut back to where that
// judgement began, so that no half judgement stays in it, and that judgement and the
// ones after it wait for the next try.
bool JudgementLog::writeWaiting()
{
    if (m_waiting.isEmpty())
        return true;
    // A judgement goes to the log's path, not to a file that is no longer there.
    if ((!m_file.isOpen() || !stillAtItsPath(m_file)) && !reopen())
        return false;
    while (!m_waiting.isEmpty()) {
        const QByteArray &entries = m_waiting.constFirst();
        const qint64 start = m_file.size();
        if (m_file.write(entries) != entries.size() || !syncToDisk(m_file)) {
            if (m_file.resize(start))
                m_file.seek(start);
            m_file.unsetError();
            return false;
        }
        m_waiting.removeFirst();
    }
    return true;
}

QString JudgementLog::waitingText() const
{
    QString text;
    for (const QByteArray &judgement : m_waiting)
        text += QString::fromLatin1(judgement);
    return text;
}

// The log's folder or file has gone from its place (deleted, moved): the log starts
// again in the working directory taken at creation, in a new file under its own name
// when that is free, else under the next free one. What stands there already, the
// same log put back as a copy, say, is never written into.
bool JudgementLog::reopen()
{
    m_file.close();
    const QString current = QFileInfo(m_file.fileName()).fileName();
    const QFileInfo dir(m_logDir);
    if (!dir.exists() && !dir.isSymLink()) {
        if (!QDir(m_workDir).mkdir(LOGDIR))
            return false;
        syncFolder(m_workDir);
    }
    for (int attempt = m_attempt; attempt <= kMostNames; ++attempt) {
        m_file.setFileName(QDir(m_logDir).filePath(stampedName(attempt)));
        if (openNew()) {
            m_attempt = attempt;
            return true;
        }
        if (!nameTaken(fileerror::lastError(), m_file.fileName()))
            break;
    }
    // Keep the name the log had, for messages that say where it is.
    m_file.setFileName(QDir(m_logDir).filePath(current));
    return false;
}
