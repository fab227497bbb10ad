#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// Judgements the log refused, kept on disk outside the working folder until the log
// takes them: a judgement the players were shown must outlive the program, killed, cut
// off with the desktop session or by a flat battery, as well as a full disk.
//
// One rescue file per judging session, in the account's application data folder (see
// rescueFolder()), named jugements-<time the session began>.txt (_2.txt and on when
// that name is taken), made new, never one that stands there already. It is a text
// file an organiser may open: a few lines saying whose judgements these are, an empty
// line, then the judgements exactly as the log would hold them. While its session runs,
// the file is locked (a lock file beside it), so that a program started meanwhile in
// the same working folder leaves it alone.
class RescueFile
{
public:
    // `folder`: where the file goes, made when needed. `workDir`: the session's working
    // folder. `logName`: the name of the session's log, whose time stamp names this
    // file too.
    RescueFile(QString folder, QString workDir, QString logName);
    ~RescueFile();
    RescueFile(const RescueFile &) = delete;
    RescueFile &operator=(const RescueFile &) = delete;

    // The file holds `judgements`, oldest first, on disk (file and folder synced); none
    // removes it. False when it cannot: the judgements are then nowhere but in memory.
    bool keep(const QList<QByteArray> &judgements);
    // The file's absolute path: where it is, or was last.
    QString fileName() const { return m_file.fileName(); }

private:
    bool writeNew(const QList<QByteArray> &judgements);
    void dropFile(QFile &file, std::unique_ptr<QLockFile> &lock);

    QString m_folder;
    QString m_workDir;
    QString m_logName;
    QFile m_file;
    std::unique_ptr<QLockFile> m_lock;
    // What the file holds now.
    QList<QByteArray> m_kept;
};

// Where rescue files go: the account's application data folder
// (QStandardPaths::AppDataLocation), or the folder given to setRescueFolder().
QString rescueFolder();
// For tests, which never write into the account's own folders.
void setRescueFolder(const QString &folder);

// One rescue file found by recoverRescued().
struct RescuedJudgements
{
    QString rescueFile;
    // How many judgements it held, and the log they went to (empty when they could not).
    int judgements = 0;
    QString logFile;
    // Why they could not, in French.
    QString error;
};

// Writes the judgements that rescue files in `folder` keep for the working folder
// `workDir` into its log, each session's in order and with their own times, in a new
// log under the session's name (the next free one: brivane-log--<time>_2.txt...), and
// removes each rescue file whose judgements are then on disk. Rescue files of other
// working folders, and of sessions still running, are left alone.
QList<RescuedJudgements> recoverRescued(const QString &workDir,
                                        const QString &folder = rescueFolder());
