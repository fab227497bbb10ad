#include "log/rescuefile.h"

#include "init.h"
#include "log/filesync.h"
#include "log/judgementlog.h"
#include "platform/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace {

// Names tried after the first: jugements-<time>_2.txt to _99.txt.
constexpr int kMostNames = 99;

// The file's first lines, before an empty line and the judgements. The organiser who
// opens it reads what it is; recoverRescued() reads which working folder and which log.
const QLatin1String kTitle("Brivane-8 : jugements que le journal n'a pas pu prendre");
const QLatin1String kWorkLine("Dossier de travail : ");
const QLatin1String kLogLine("Journal : ");

const QRegularExpression &logNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{14})(?:_\\d+)?\\.txt$").arg(QRegularExpression::escape(LOGNAME)));
    return pattern;
}

QString stampOf(const QString &logName)
{
    const QRegularExpressionMatch m = logNamePattern().match(logName);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString rescueName(const QString &stamp, int attempt)
{
    return attempt == 1 ? QStringLiteral("jugements-%1.txt").arg(stamp)
                        : QStringLiteral("jugements-%1_%2.txt").arg(stamp).arg(attempt);
}

QString lockName(const QString &path)
{
    return path + QStringLiteral(".lock");
}

QString &chosenFolder()
{
    static QString folder;
    return folder;
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString x = QFileInfo(a).canonicalFilePath();
    const QString y = QFileInfo(b).canonicalFilePath();
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (!x.isEmpty() && !y.isEmpty())
        return x.compare(y, cs) == 0;
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), cs) == 0;
}

} // namespace

RescueFile::RescueFile(QString folder, QString workDir, QString logName)
    : m_folder(std::move(folder)), m_workDir(std::move(workDir)), m_logName(std::move(logName))
{
}

RescueFile::~RescueFile()
{
    // Still holding judgements: the file stays for the next start; only the lock goes.
    m_file.close();
}

bool RescueFile::keep(const QList<QByteArray> &judgements)
{
    if (judgements == m_kept && (m_kept.isEmpty() || m_file.isOpen()))
        return true;
    if (judgements.isEmpty()) {
        dropFile(m_file, m_lock);
        m_kept.clear();
        return true;
    }
    // More judgements after the ones the file holds: added at its end.
    if (m_file.isOpen() && judgements.size() > m_kept.size() &&
        judgements.mid(0, m_kept.size()) == m_kept) {
        QByteArray more;
        for (qsizetype i = m_kept.size(); i < judgements.size(); ++i)
            more += judgements.at(i);
        const qint64 start = m_file.size();
        m_file.seek(start);
        if (m_file.write(more) == more.size() && filesync::syncToDisk(m_file)) {
            m_kept = judgements;
            return true;
        }
        // No half judgement in the file; the ones before stay kept.
        m_file.resize(start);
        m_file.unsetError();
        return false;
    }
    // Some have reached the log since: a new file with the rest, then the old one goes.
    return writeNew(judgements);
}

bool RescueFile::writeNew(const QList<QByteArray> &judgements)
{
    QDir dir(m_folder);
    if (!dir.exists() && !QDir().mkpath(m_folder))
        return false;
    const QString stamp = stampOf(m_logName);
    QFile file;
    std::unique_ptr<QLockFile> lock;
    for (int attempt = 1; attempt <= kMostNames; ++attempt) {
        const QString path = dir.absoluteFilePath(rescueName(stamp, attempt));
        // The lock first: a program starting meanwhile must not take the file for one
        // whose session has ended.
        auto candidate = std::make_unique<QLockFile>(lockName(path));
        candidate->setStaleLockTime(0);
        if (!candidate->tryLock(0)) {
            if (candidate->error() == QLockFile::LockFailedError)
                continue;
            return false;
        }
        file.setFileName(path);
        if (filesync::openNewForAppending(file)) {
            lock = std::move(candidate);
            break;
        }
        if (!filesync::nameTaken(fileerror::lastError(), path))
            return false;
    }
    if (!lock)
        return false;
    QByteArray bytes =
        QStringLiteral("%1\n%2%3\n%4%5\n\n")
            .arg(kTitle, kWorkLine, QDir::toNativeSeparators(m_workDir), kLogLine, m_logName)
            .toUtf8();
    for (const QByteArray &judgement : judgements)
        bytes += judgement;
    if (file.write(bytes) != bytes.size() || !filesync::syncToDisk(file)) {
        dropFile(file, lock);
        return false;
    }
    filesync::syncFolder(m_folder);
    dropFile(m_file, m_lock);
    m_file.setFileName(file.fileName());
    // Reopened by name for appending: QFile cannot take another's handle.
    file.close();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text |
                     QIODevice::Unbuffered)) {
        // Kept all the same; the next change makes a new file.
        m_kept = judgements;
        m_lock = std::move(lock);
        return true;
    }
    m_lock = std::move(lock);
    m_kept = judgements;
    return true;
}

void RescueFile::dropFile(QFile &file, std::unique_ptr<QLockFile> &lock)
{
    if (file.fileName().isEmpty() || !lock)
        return;
    file.close();
    QFile::remove(file.fileName());
    filesync::syncFolder(m_folder);
    lock.reset();
}

QString rescueFolder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setRescueFolder(const QString &folder)
{
    chosenFolder() = folder;
}

QList<RescuedJudgements> recoverRescued(const QString &workDir, const QString &folder)
{
    QList<RescuedJudgements> found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("jugements-*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        QLockFile lock(lockName(path));
        // A lock whose program is gone (killed, crashed) is taken over.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // its session still runs
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QByteArray bytes = file.readAll();
        file.close();
        const qsizetype headerEnd = bytes.indexOf("\n\n");
        if (headerEnd < 0)
            continue;
        QString fileWorkDir, logName;
        for (const QByteArray &line : bytes.left(headerEnd).split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(kWorkLine))
                fileWorkDir = QDir::fromNativeSeparators(text.mid(kWorkLine.size()));
            else if (text.startsWith(kLogLine))
                logName = text.mid(kLogLine.size());
        }
        const QString stamp = stampOf(logName);
        if (stamp.isEmpty() || fileWorkDir.isEmpty() || !sameFolder(fileWorkDir, workDir))
            continue;
        QByteArray body = bytes.mid(headerEnd + 2);
        // Only whole judgements, each ended by its empty line: one cut by a crash while
        // it was being kept was never shown.
        const qsizetype end = body.lastIndexOf("\n\n");
        body.truncate(end < 0 ? 0 : end + 2);
        RescuedJudgements rescued;
        rescued.rescueFile = path;
        static const QRegularExpression heading(QStringLiteral("^[^\n]* -> Jugement de "),
                                                QRegularExpression::MultilineOption);
        rescued.judgements = int(QString::fromLatin1(body).count(heading));
        if (rescued.judgements > 0) {
            JudgementLog log({}, workDir);
            try {
                log.createFor(stamp);
                log.queue(body);
                if (log.writeWaiting())
                    rescued.logFile = log.fileName();
                else
                    rescued.error = QStringLiteral("impossible d'écrire dans « %1 »")
                                        .arg(QDir::toNativeSeparators(log.fileName()));
                log.close();
            } catch (const LogError &e) {
                rescued.error = e.message();
            }
        }
        if (rescued.judgements == 0 || !rescued.logFile.isEmpty()) {
            QFile::remove(path);
            filesync::syncFolder(folder);
        }
        if (rescued.judgements > 0)
            found.append(rescued);
    }
    return found;
}
