#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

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
// one as soon as the log can be written again; nothing the table was shown is dropped
// while the program runs.
class JudgementLog
{
public:
    // The date and time used for the log's name and its entries' stamps.
    using Clock = std::function<QDateTime()>;

    explicit JudgementLog(Clock clock = {});

    // Creates the log in the working directory as it is now: its folder when needed,
    // and a new file named after the current time. When a file of that name is already
    // there (another table opened judging in the same second, a clock set back), the
    // log takes the next free name, LOGNAME-<time>_2.txt and on, and the file already
    // there is left as it is. Throws LogError, in French, when it cannot.
    void create();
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

private:
    QString stampedName(int attempt) const;
    bool openNew();
    bool reopen();

    Clock m_clock;
    // Taken once: the working directory may be deleted and made again while judging
    // is open, and "." would then name the deleted one for good.
    QString m_workDir;
    QString m_logDir;
    QString m_stamp;
    // The log's name is the attempt-th one tried (see stampedName()).
    int m_attempt = 1;
    QFile m_file;
    QByteArray m_pending;
    QList<QByteArray> m_waiting;
};
