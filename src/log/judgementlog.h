#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class RescueFile;

// The judgement log could not be created; the judging dialog cannot exist without it.
class LogError : public std::runtime_error
{
public:
    explicit LogError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The judgement log of one judging session: LOGDIR/LOGNAME-<time>.txt in the working
// directory, a file of its own that no other session writes into.
//
// A judgement is either wholly on disk or not there at all: its entries are gathered
// with add() and reach the file together with commit(). A judgement the log cannot take
// (a full disk, a folder gone) is kept, with its own times, and written before the next
// one as soon as the log can be written again. Given a rescue folder, the log also keeps
// such judgements on disk there (RescueFile) before commit() returns, so that they
// outlive the program; the next start writes them into the log (recoverRescued()).
//
// The file is opened for appending: a line an arbiter adds by hand, or a log emptied
// while open, is written after, never over.
class JudgementLog
{
public:
    // The date and time used for the log's name and its entries' stamps.
    using Clock = std::function<QDateTime()>;

    // `workDir`: the working folder, absolute, the current one when empty. Taken here,
    // not when the log is created: the folder the program started in may have been
    // deleted and made again by then, and "." names the deleted one for good.
    // `rescueFolder`: where refused judgements are kept on disk; none when empty.
    explicit JudgementLog(Clock clock = {}, const QString &workDir = {},
                          const QString &rescueFolder = {});
    ~JudgementLog();
    JudgementLog(const JudgementLog &) = delete;
    JudgementLog &operator=(const JudgementLog &) = delete;

    // Creates the log in the working directory as it is now: its folder when needed,
    // and a new file named after the current time. When a file of that name is already
    // there (another table opened judging in the same second, a clock set back), the
    // log takes the next free name, LOGNAME-<time>_2.txt and on, and the file already
    // there is left as it is. Throws LogError, in French, when it cannot.
    void create();
    // The same for a session that began at `stamp` ("yyyyMMddHHmmss"): the log of
    // judgements rescued from it, under the next name free for that time.
    void createFor(const QString &stamp);
    // Writes what is waiting if it can, then closes the file.
    void close();
    // The log's absolute path.
    QString fileName() const { return m_file.fileName(); }

    // One entry of the judgement being written, after the current date and time.
    void add(const QString &entry);
    // The judgement's entries go to the log, after any judgement still waiting, each in
    // one write, and are put on disk. False when this judgement is not in the log: it
    // then waits, with the ones before it, and no byte of it is in the file.
    bool commit();
    // Tries again to write the judgements that wait; true when none is left.
    bool writeWaiting();
    // The judgements refused so far and kept, oldest first, as they will be written.
    int waiting() const { return int(m_waiting.size()); }
    QString waitingText() const;
    // Judgements that wait as a whole (entries ending with their empty line), to be
    // written by writeWaiting(): the ones a rescue file kept.
    void queue(const QByteArray &judgements);
    // The judgements that wait are kept on disk too, in rescueFileName().
    bool rescued() const { return !m_waiting.isEmpty() && m_rescued; }
    QString rescueFileName() const;

    // Judgements that were refused, then reached the log since the last call, and the
    // file they went to: a session's log goes on under the next name when its own has
    // been taken meanwhile.
    struct Delivered
    {
        int judgements = 0;
        QString fileName;
    };
    Delivered takeDelivered() { return std::exchange(m_delivered, Delivered()); }

private:
    void createStamped(const QString &stamp);
    QString stampedName(int attempt) const;
    bool openNew();
    bool reopen();
    void keepRescued();

    Clock m_clock;
    QString m_workDir;
    QString m_rescueFolder;
    QString m_logDir;
    QString m_stamp;
    // The log's name is the attempt-th one tried (see stampedName()).
    int m_attempt = 1;
    QFile m_file;
    QByteArray m_pending;
    QList<QByteArray> m_waiting;
    // The first m_refused of m_waiting have been refused at least once.
    qsizetype m_refused = 0;
    Delivered m_delivered;
    std::unique_ptr<RescueFile> m_rescue;
    bool m_rescued = false;
};

// Why the log's folder cannot be made in `workDir`, in French, from the system's error
// code (fileerror::lastError()), with what to do where the account may not make it.
QString logFolderRefusal(const QString &workDir, int systemError);
