#include "log/judgementlog.h"

#include "init.h"
#include "log/filesync.h"
#include "log/rescuefile.h"
#include "platform/fileerror.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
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
    // A handle whose volume has gone (a USB key pulled, even if put back since) cannot
    // be read: the log is opened again by its path.
    if (open == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(open, &a))
        return false;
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
        return false;
    return ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
#endif
}

} // namespace

LogError::LogError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

JudgementLog::JudgementLog(Clock clock, const QString &workDir, const QString &rescueFolder)
    : m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)),
      m_workDir(workDir.isEmpty() ? QDir::currentPath() : workDir), m_rescueFolder(rescueFolder)
{
}

JudgementLog::~JudgementLog() = default;

void JudgementLog::create()
{
    createStamped(m_clock().toString(QStringLiteral("yyyyMMddHHmmss")));
}

void JudgementLog::createFor(const QString &stamp)
{
    createStamped(stamp);
}

QString logFolderRefusal(const QString &workDir, int systemError)
{
    const QString here = QDir::toNativeSeparators(workDir);
    QString message = QStringLiteral("Impossible de créer le dossier des journaux « %1 » dans "
                                     "« %2 » : %3.")
                          .arg(LOGDIR, here,
                               systemError != 0 ? fileerror::fromSystem(systemError)
                                                : QStringLiteral("erreur non précisée"));
#ifdef Q_OS_WIN
    const bool refused = systemError == ERROR_ACCESS_DENIED;
#else
    const bool refused = systemError == EACCES || systemError == EPERM;
#endif
    // The folder shared by every account of a PC lets them add logs inside "verif"
    // only: once it is gone, none of them may make it again.
    if (refused) {
        message += QStringLiteral("\nCe compte n'a pas le droit de créer ce dossier. Relancez "
                                  "l'installation de Brivane-8, qui le recrée, ou demandez à "
                                  "un administrateur de créer le dossier « %1 » dans « %2 ».")
                       .arg(LOGDIR, here);
    }
    return message;
}

void JudgementLog::createStamped(const QString &stamp)
{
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
            // QDir says nothing of why; the system's own code does, in French.
            throw LogError(logFolderRefusal(m_workDir, fileerror::lastError()));
        }
        filesync::syncFolder(m_workDir);
    }
    m_stamp = stamp;
    m_file.close();
    m_pending.clear();
    m_waiting.clear();
    m_refused = 0;
    for (int attempt = 1; attempt <= kMostNames; ++attempt) {
        m_file.setFileName(QDir(m_logDir).filePath(stampedName(attempt)));
        if (openNew()) {
            m_attempt = attempt;
            return;
        }
        const int openError = fileerror::lastError();
        if (filesync::nameTaken(openError, m_file.fileName()))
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
    if (!filesync::openNewForAppending(m_file))
        return false;
    filesync::syncFolder(m_logDir);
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
    const bool written = writeWaiting();
    if (!written) {
        m_refused = m_waiting.size();
        // On disk before the verdict shows.
        keepRescued();
    }
    return written;
}

void JudgementLog::queue(const QByteArray &judgements)
{
    if (judgements.isEmpty())
        return;
    m_waiting.append(judgements);
    m_refused = m_waiting.size();
}

QString JudgementLog::rescueFileName() const
{
    return m_rescue ? m_rescue->fileName() : QString();
}

// The rescue file holds exactly the judgements that wait: made with the first refused,
// rewritten as some reach the log, removed once all have.
void JudgementLog::keepRescued()
{
    if (m_rescueFolder.isEmpty())
        return;
    if (!m_rescue && m_waiting.isEmpty())
        return;
    if (!m_rescue) {
        m_rescue = std::make_unique<RescueFile>(m_rescueFolder, m_workDir,
                                                QFileInfo(m_file.fileName()).fileName());
    }
    m_rescued = m_rescue->keep(m_waiting);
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
    const qsizetype before = m_waiting.size();
    bool written = true;
    while (!m_waiting.isEmpty()) {
        const QByteArray &entries = m_waiting.constFirst();
        // Appended: the write begins at the file's end, whatever its own position. (Qt
        // opens for appending with O_APPEND on POSIX systems, but on Windows only goes
        // to the end once, on opening: the file's end is sought before each write.)
        const qint64 start = m_file.size();
        m_file.seek(start);
        if (m_file.write(entries) != entries.size() || !filesync::syncToDisk(m_file)) {
            // Only this write is taken back: what stood before it, a line added by
            // hand included, stays.
            m_file.resize(start);
            m_file.unsetError();
            written = false;
            break;
        }
        m_waiting.removeFirst();
        if (m_refused > 0) {
            --m_refused;
            ++m_delivered.judgements;
            m_delivered.fileName = m_file.fileName();
        }
    }
    if (m_waiting.size() != before)
        keepRescued();
    return written;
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
        filesync::syncFolder(m_workDir);
    }
    for (int attempt = m_attempt; attempt <= kMostNames; ++attempt) {
        m_file.setFileName(QDir(m_logDir).filePath(stampedName(attempt)));
        if (openNew()) {
            m_attempt = attempt;
            return true;
        }
        if (!filesync::nameTaken(fileerror::lastError(), m_file.fileName()))
            break;
    }
    // Keep the name the log had, for messages that say where it is.
    m_file.setFileName(QDir(m_logDir).filePath(current));
    return false;
}
