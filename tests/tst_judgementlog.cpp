// The judgement log on its own, without a window: where it is made, what reaches it and
// when, a name already taken, judgements a full disk refused, and a log moved or
// deleted while open.
#include "fixtures.h"
#include "init.h"
#include "log/judgementlog.h"
#include "log/rescuefile.h"
#include "platform/termination.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

#ifdef Q_OS_WIN
const QByteArray kLineEnd = "\r\n";
#else
const QByteArray kLineEnd = "\n";
#endif

// One judgement of one word, as the dialog writes it.
void addJudgement(JudgementLog &log, const QString &word)
{
    log.add(QStringLiteral("Jugement de %1\n").arg(word));
    log.add(QStringLiteral("\t%1 est bon\n").arg(word));
    log.add(QStringLiteral("\t Le coup est valide\n\n"));
}

// The moment of the help's example: every log made then has one name.
const QDateTime kOpened(QDate(2024, 12, 13), QTime(14, 5, 9));
const QString kOpenedName = QStringLiteral("brivane-log--20241213140509");

// A clock that never moves, as two tables opening judging in the same second see it.
JudgementLog::Clock frozenClock()
{
    return [] { return kOpened; };
}

// A clock one second further at every reading, so that each entry's time is its own.
// Only a case that needs Linux (a file size limit) reads it, and the stamps below.
[[maybe_unused]] JudgementLog::Clock tickingClock()
{
    return [n = qint64(0)]() mutable { return kOpened.addSecs(n++); };
}

// The words of the judgements in `bytes`, in the file's order, when every judgement in
// it is whole (its three stamped lines and the empty one, nothing else in between);
// otherwise the first line that breaks that, marked.
QStringList judgementsIn(QByteArray bytes)
{
    const QString stamp = QStringLiteral("\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d -> ");
    static const QRegularExpression one(
        QStringLiteral("\\A%1Jugement de (\\w+)\n%1\t\\1 est bon\n%1\t Le coup est valide\n\n")
            .arg(stamp));
    bytes.replace(kLineEnd, "\n");
    QString text = QString::fromLatin1(bytes);
    QStringList words;
    while (!text.isEmpty()) {
        const QRegularExpressionMatch m = one.match(text);
        if (!m.hasMatch())
            return words << QStringLiteral("<broken> ") + text.section(u'\n', 0, 0);
        words << m.captured(1);
        text = text.mid(m.capturedLength());
    }
    return words;
}

// The stamps of the lines of `bytes` that have one, in order.
[[maybe_unused]] QStringList stampsIn(const QByteArray &bytes)
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d) -> "),
        QRegularExpression::MultilineOption);
    QStringList found;
    for (auto it = stamp.globalMatch(QString::fromLatin1(bytes)); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

class tst_JudgementLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createMakesAnEmptyNamedLog();
    void createKeepsAnExistingFolder();
    void createRefusedInFrench_data();
    void createRefusedInFrench();
    void entriesWaitForCommit();
    void nameAlreadyTaken_data();
    void nameAlreadyTaken();
    void partialWriteLeavesNothing_data();
    void partialWriteLeavesNothing();
    void refusedJudgementsWait_data();
    void refusedJudgementsWait();
    void pathGoneWhileOpen_data();
    void pathGoneWhileOpen();
    void nothingShownIsLost_data();
    void nothingShownIsLost();
    void folderRefusalSaysWhatToDo();

private:
    fixtures::WorkFolder m_work;
};

void tst_JudgementLog::init()
{
    QVERIFY(m_work.enter());
}

void tst_JudgementLog::cleanup()
{
    m_work.leave();
}

void tst_JudgementLog::createMakesAnEmptyNamedLog()
{
    JudgementLog log;
    log.create();
    // In the working directory, wherever that is later.
    QCOMPARE(QFileInfo(log.fileName()).absolutePath(), m_work.filePath(QStringLiteral("verif")));
    const QRegularExpression name(QStringLiteral("^brivane-log--(\\d{14})\\.txt$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(log.fileName()).fileName());
    QVERIFY2(m.hasMatch(), qPrintable(log.fileName()));
    QVERIFY(QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss")).isValid());
    QVERIFY(QFileInfo(QStringLiteral("verif")).isDir());
    QCOMPARE(QDir(QStringLiteral("verif")).entryList(QDir::Files).size(), 1);
    QCOMPARE(QFileInfo(log.fileName()).size(), 0);
}

void tst_JudgementLog::createKeepsAnExistingFolder()
{
    QVERIFY(QDir().mkdir(QStringLiteral("verif")));
    QVERIFY(
        fixtures::writeFile(QStringLiteral("verif/brivane-log--20240101120000.txt"), "earlier\n"));
    JudgementLog log;
    log.create();
    QCOMPARE(QDir(QStringLiteral("verif")).entryList(QDir::Files).size(), 2);
    QCOMPARE(fileBytes(QStringLiteral("verif/brivane-log--20240101120000.txt")),
             QByteArray("earlier\n"));
}

// Something other than a folder stands where the log folder should be: the message says
// what, in French, and nothing there is changed.
void tst_JudgementLog::createRefusedInFrench_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("a plain file") << "file"
                                  << "Impossible de créer le journal des jugements « ";
    QTest::newRow("a link to nothing")
        << "dangling link"
        << "Impossible de créer le dossier des journaux « verif » dans « %1 » : « verif » est un "
           "lien vers « %2 », qui n'existe pas.";
}

void tst_JudgementLog::createRefusedInFrench()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    const QString missing = m_work.filePath(QStringLiteral("parti"));
    if (what == u"file") {
        QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "not a folder"));
    } else {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows, not a link the system follows");
#endif
        QVERIFY(QFile::link(missing, QStringLiteral("verif")));
        message =
            message.arg(QDir::toNativeSeparators(m_work.path()), QDir::toNativeSeparators(missing));
    }
    JudgementLog log;
    try {
        log.create();
        QFAIL("a log was created where no folder can be");
    } catch (const LogError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(u'.'), qPrintable(e.message()));
    }
    const QFileInfo verif(QStringLiteral("verif"));
    if (what == u"file")
        QCOMPARE(fileBytes(QStringLiteral("verif")), QByteArray("not a folder"));
    else
        QVERIFY(verif.isSymLink() && !verif.exists() && !QFileInfo::exists(missing));
}

// Nothing reaches the file before commit(); then every entry, stamped, with the
// platform's line ends.
void tst_JudgementLog::entriesWaitForCommit()
{
    JudgementLog log;
    log.create();
    addJudgement(log, QStringLiteral("ZZ"));
    QCOMPARE(QFileInfo(log.fileName()).size(), 0);
    QVERIFY(log.commit());
    const QByteArray bytes = fileBytes(log.fileName());
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 5); // four lines ended, and nothing after the last end
    QVERIFY(lines.last().isEmpty());
    const QRegularExpression stamped(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d -> "));
    for (const QByteArray &line : lines.mid(0, 3))
        QVERIFY2(stamped.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    QVERIFY(bytes.contains("-> Jugement de ZZ" + kLineEnd));
    QVERIFY(bytes.contains("-> \tZZ est bon" + kLineEnd));
    QVERIFY(bytes.endsWith("-> \t Le coup est valide" + kLineEnd + kLineEnd));
    // A commit with nothing added writes nothing.
    QVERIFY(log.commit());
    QCOMPARE(fileBytes(log.fileName()), bytes);
    QCOMPARE(log.waiting(), 0);
}

// The log's second already has a file: an earlier run's (a clock set back, two starts
// in one second), or another table's, opened in the same second and judging at the same
// time. Each session gets a file of its own, the next free name, and every file ends up
// holding its own judgements whole, in order; a file left before is not touched.
void tst_JudgementLog::nameAlreadyTaken_data()
{
    QTest::addColumn<bool>("earlier"); // a file left under the second's name beforehand
    QTest::addColumn<int>("sessions");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("a file already under the name")
        << true << 1 << QStringList{kOpenedName + QStringLiteral("_2.txt")};
    QTest::newRow("two logs on one second") << false << 2
                                            << QStringList{kOpenedName + QStringLiteral(".txt"),
                                                           kOpenedName + QStringLiteral("_2.txt")};
    QTest::newRow("two logs on one second after an earlier file")
        << true << 2
        << QStringList{kOpenedName + QStringLiteral("_2.txt"),
                       kOpenedName + QStringLiteral("_3.txt")};
}

void tst_JudgementLog::nameAlreadyTaken()
{
    QFETCH(bool, earlier);
    QFETCH(int, sessions);
    QFETCH(QStringList, names);
    const QString earlierPath = QStringLiteral("verif/") + kOpenedName + QStringLiteral(".txt");
    if (earlier) {
        QVERIFY(QDir().mkdir(QStringLiteral("verif")));
        QVERIFY(fixtures::writeFile(earlierPath, "Jugement d'une autre partie\n"));
    }
    std::vector<std::unique_ptr<JudgementLog>> logs;
    for (int i = 0; i < sessions; ++i) {
        logs.push_back(std::make_unique<JudgementLog>(frozenClock()));
        logs.back()->create();
        QCOMPARE(QFileInfo(logs.back()->fileName()).fileName(), names.at(i));
    }
    // The tables judge in turn, twice each: session 0 writes A0 then A1, session 1 B0...
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < sessions; ++i) {
            addJudgement(*logs[i], QStringLiteral("%1%2").arg(QChar(u'A' + i)).arg(round));
            QVERIFY(logs[i]->commit());
        }
    }
    for (int i = 0; i < sessions; ++i) {
        logs[i]->close();
        const QString letter(QChar(u'A' + i));
        QCOMPARE(judgementsIn(fileBytes(logs[i]->fileName())),
                 QStringList({letter + u'0', letter + u'1'}));
    }
    if (earlier)
        QCOMPARE(fileBytes(earlierPath), QByteArray("Jugement d'une autre partie\n"));
    // Each new name sorts right after the one it could not take.
    QStringList all = QDir(QStringLiteral("verif")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(all,
             (earlier ? QStringList{kOpenedName + QStringLiteral(".txt")} : QStringList()) + names);
}

// A disk that fills up part-way through a judgement: commit() says so, and no byte of
// that judgement is in the file until it is written whole.
void tst_JudgementLog::partialWriteLeavesNothing_data()
{
    QTest::addColumn<int>("room"); // bytes of the judgement the disk takes
    QTest::newRow("none") << 0;
    QTest::newRow("a few") << 10;
    QTest::newRow("all but the last line end") << -1;
}

void tst_JudgementLog::partialWriteLeavesNothing()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(int, room);
    JudgementLog log;
    log.create();
    addJudgement(log, QStringLiteral("ZZ"));
    QVERIFY(log.commit());
    const QByteArray first = fileBytes(log.fileName());
    const qint64 size = first.size(); // every judgement of two letters has this size
    {
        fixtures::FileSizeLimit limit(rlim_t(size + (room < 0 ? size - 1 : room)));
        QVERIFY(limit.ok());
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(!log.commit());
        QCOMPARE(fileBytes(log.fileName()), first);
    }
    QCOMPARE(fileBytes(log.fileName()), first);
    addJudgement(log, QStringLiteral("BB"));
    QVERIFY(log.commit());
    QCOMPARE(judgementsIn(fileBytes(log.fileName())), QStringList({"ZZ", "AA", "BB"}));
#endif
}

// The disk is full for a while, then has room again. The judgements it refused wait,
// each with the times it was judged at, and reach the file in order, whole, before the
// next one: with that next judgement, on a try of their own between two challenges, or
// when the log is closed.
void tst_JudgementLog::refusedJudgementsWait_data()
{
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("then"); // what writes them once there is room
    QTest::newRow("one, with the next judgement") << 1 << "commit";
    QTest::newRow("three, with the next judgement") << 3 << "commit";
    QTest::newRow("two, on a try of their own") << 2 << "retry";
    QTest::newRow("two, on closing") << 2 << "close";
}

void tst_JudgementLog::refusedJudgementsWait()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(int, refused);
    QFETCH(QString, then);
    JudgementLog log(tickingClock());
    log.create(); // reads the clock once, for the name
    addJudgement(log, QStringLiteral("ZZ"));
    QVERIFY(log.commit());
    const QByteArray first = fileBytes(log.fileName());
    QStringList expected{QStringLiteral("ZZ")};
    {
        fixtures::FileSizeLimit limit(rlim_t(first.size()));
        QVERIFY(limit.ok());
        for (int i = 0; i < refused; ++i) {
            const QString word = QStringLiteral("R%1").arg(i);
            addJudgement(log, word);
            expected << word;
            QVERIFY(!log.commit());
            QCOMPARE(log.waiting(), i + 1);
            QVERIFY(!log.writeWaiting());
        }
        QVERIFY(log.waitingText().startsWith(QStringLiteral("13/12/2024 - 14:05:13 -> Jugement "
                                                            "de R0\n")));
        QCOMPARE(fileBytes(log.fileName()), first);
    }
    if (then == u"commit") {
        addJudgement(log, QStringLiteral("NEXT"));
        expected << QStringLiteral("NEXT");
        QVERIFY(log.commit());
    } else if (then == u"retry") {
        QVERIFY(log.writeWaiting());
    } else {
        log.close();
    }
    QCOMPARE(log.waiting(), 0);
    const QByteArray bytes = fileBytes(log.fileName());
    QCOMPARE(judgementsIn(bytes), expected);
    // Each entry with the time it was judged at, not the time it was written: the clock
    // went one second further at each entry.
    QStringList stamps;
    for (int i = 0; i < 3 * expected.size(); ++i)
        stamps << kOpened.addSecs(i + 1).toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(stampsIn(bytes), stamps);
#endif
}

// Deleted or moved while open, or the whole working directory deleted and made again:
// the next judgement goes to the log's path, in a new file (or the same one, put back),
// and what went away keeps what it had. A copy put back under the log's name is another
// file: it is left as it is, and the log goes on under the next name.
void tst_JudgementLog::pathGoneWhileOpen_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("nextName"); // the name the log goes on under, "" for its own
    QTest::newRow("folder deleted") << "delete folder"
                                    << "";
    QTest::newRow("folder moved") << "move folder"
                                  << "";
    QTest::newRow("log deleted") << "delete log"
                                 << "";
    QTest::newRow("log moved") << "move log"
                               << "";
    QTest::newRow("folder moved and put back") << "move folder back"
                                               << "";
    QTest::newRow("a copy put back under its name") << "copy back"
                                                    << "_2";
    QTest::newRow("working folder deleted and made again") << "remake work"
                                                           << "";
}

void tst_JudgementLog::pathGoneWhileOpen()
{
    QFETCH(QString, what);
    QFETCH(QString, nextName);
    JudgementLog log(frozenClock());
    log.create();
    const QString path = log.fileName();
    const QString name = QFileInfo(path).fileName();
    addJudgement(log, QStringLiteral("ZZ"));
    QVERIFY(log.commit());
    const QByteArray first = fileBytes(path);

    QDir here(m_work.path());
    bool done = false;
    if (what == u"delete folder")
        done = QDir(here.filePath(QStringLiteral("verif"))).removeRecursively();
    else if (what == u"move folder" || what == u"move folder back")
        done = here.rename(QStringLiteral("verif"), QStringLiteral("range"));
    else if (what == u"delete log")
        done = QFile::remove(path);
    else if (what == u"move log")
        done = QFile::rename(path, here.filePath(QStringLiteral("verif/range.txt")));
    else if (what == u"copy back")
        done = QFile::rename(path, here.filePath(QStringLiteral("verif/range.txt"))) &&
               QFile::copy(here.filePath(QStringLiteral("verif/range.txt")), path);
    else
        done = QDir(m_work.path()).removeRecursively() && QDir().mkpath(m_work.path());
#ifdef Q_OS_WIN
    if (!done) {
        // Windows keeps an open log, its folders and the working directory where they are.
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(log.commit());
        QCOMPARE(judgementsIn(fileBytes(path)), QStringList({"ZZ", "AA"}));
        return;
    }
#endif
    QVERIFY(done);
    if (what == u"move folder back")
        QVERIFY(here.rename(QStringLiteral("range"), QStringLiteral("verif")));

    addJudgement(log, QStringLiteral("AA"));
    QVERIFY(log.commit());
    QCOMPARE(log.waiting(), 0);
    const QString nextPath = nextName.isEmpty()
                                 ? path
                                 : here.filePath(QStringLiteral("verif/") + kOpenedName + nextName +
                                                 QStringLiteral(".txt"));
    QCOMPARE(log.fileName(), nextPath);
    const QByteArray now = fileBytes(nextPath);
    if (what == u"move folder back")
        QCOMPARE(judgementsIn(now), QStringList({"ZZ", "AA"}));
    else
        QCOMPARE(judgementsIn(now), QStringList{"AA"});
    if (what == u"move folder")
        QCOMPARE(fileBytes(here.filePath(QStringLiteral("range/") + name)), first);
    if (what == u"move log" || what == u"copy back")
        QCOMPARE(fileBytes(here.filePath(QStringLiteral("verif/range.txt"))), first);
    if (what == u"copy back")
        QCOMPARE(fileBytes(path), first);
}

// What a judgement shown to the table meets on its way to the disk, each case with the
// one thing that keeps it: a rescue file outside the working folder, the log appended
// to, a file size limit that fails the write instead of ending the program, the working
// folder taken before it was made again, and the name the judgements went to said.
void tst_JudgementLog::nothingShownIsLost_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("refused, the program ended, then the log is back") << "rescued then recovered";
    QTest::newRow("refused, then written: no rescue file left") << "rescue removed";
    QTest::newRow("refused, and no rescue file can be made") << "rescue refused";
    QTest::newRow("a line added by hand between two judgements") << "hand line";
    QTest::newRow("the log emptied while open") << "emptied";
    QTest::newRow("a line added by hand, then a judgement refused") << "hand line then full";
    QTest::newRow("a file size limit without the fixture's help") << "size limit signal";
    QTest::newRow("the working folder deleted and made again before creating")
        << "work folder remade";
    QTest::newRow("the folder moved away and back while a judgement waits") << "next name said";
}

void tst_JudgementLog::nothingShownIsLost()
{
    QFETCH(QString, fault);
    const QString rescue = m_work.filePath(QStringLiteral("compte"));
    const QString work = m_work.path();
    QDir here(work);
    // The log's folder made useless: a plain file in its place.
    auto blockFolder = [&] {
        return QDir(here.filePath(QStringLiteral("verif"))).removeRecursively() &&
               fixtures::writeFile(here.filePath(QStringLiteral("verif")), "bouchon");
    };
    auto unblockFolder = [&] {
        return QFile::remove(here.filePath(QStringLiteral("verif"))) &&
               here.mkdir(QStringLiteral("verif"));
    };
    auto rescueFiles = [&] {
        return QDir(rescue).entryList({QStringLiteral("jugements-*")}, QDir::Files);
    };

    if (fault == u"rescued then recovered") {
        {
            JudgementLog log(tickingClock(), work, rescue);
            log.create();
            log.close(); // Windows keeps an open log's folder where it is
            QVERIFY(blockFolder());
            addJudgement(log, QStringLiteral("ZZ"));
            QVERIFY(!log.commit());
            QVERIFY(log.rescued());
            // Kept before commit() returns, where a person can read it.
            const QByteArray kept = fileBytes(log.rescueFileName());
            QVERIFY2(kept.contains("Jugement de ZZ"), kept.constData());
            QVERIFY(kept.contains(QDir::toNativeSeparators(work).toUtf8()));
            // The program ends (its memory lost) with the folder still blocked.
        }
        QCOMPARE(rescueFiles(), QStringList{QStringLiteral("jugements-20241213140509.txt")});
        // A start elsewhere leaves it alone.
        QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("ailleurs"))));
        QVERIFY(recoverRescued(m_work.filePath(QStringLiteral("ailleurs")), rescue).isEmpty());
        // The folder blocked still: kept, and said why.
        QList<RescuedJudgements> found = recoverRescued(work, rescue);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().judgements, 1);
        QVERIFY(found.first().logFile.isEmpty());
        QVERIFY2(found.first().error.startsWith(QStringLiteral("Impossible de créer")),
                 qPrintable(found.first().error));
        QCOMPARE(rescueFiles().size(), 1);
        QVERIFY(unblockFolder());
        found = recoverRescued(work, rescue);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().judgements, 1);
        // Under the session's name, with the judgement's own times.
        QCOMPARE(found.first().logFile,
                 here.filePath(QStringLiteral("verif/") + kOpenedName + QStringLiteral(".txt")));
        const QByteArray bytes = fileBytes(found.first().logFile);
        QCOMPARE(judgementsIn(bytes), QStringList{"ZZ"});
        QCOMPARE(stampsIn(bytes), QStringList({"13/12/2024 - 14:05:10", "13/12/2024 - 14:05:11",
                                               "13/12/2024 - 14:05:12"}));
        QCOMPARE(rescueFiles(), QStringList());
        QVERIFY(recoverRescued(work, rescue).isEmpty());
    } else if (fault == u"rescue removed") {
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        log.close();
        QVERIFY(blockFolder());
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(!log.commit());
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(!log.commit());
        QCOMPARE(QString::fromUtf8(fileBytes(log.rescueFileName())).count(u"Jugement de"), 2);
        QVERIFY(unblockFolder());
        QVERIFY(log.writeWaiting());
        QCOMPARE(rescueFiles(), QStringList());
        QCOMPARE(judgementsIn(fileBytes(log.fileName())), QStringList({"ZZ", "AA"}));
        // Nothing is left for a start to write twice.
        log.close();
        QVERIFY(recoverRescued(work, rescue).isEmpty());
    } else if (fault == u"rescue refused") {
        // The account's folder cannot take a file either (a plain file stands there).
        QVERIFY(fixtures::writeFile(rescue, "pas un dossier"));
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        log.close();
        QVERIFY(blockFolder());
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(!log.commit());
        QCOMPARE(log.waiting(), 1);
        QVERIFY(!log.rescued());
    } else if (fault == u"hand line" || fault == u"emptied") {
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(log.commit());
        const QByteArray first = fileBytes(log.fileName());
        QByteArray by;
        {
            QFile f(log.fileName());
            if (fault == u"hand line") {
                by = "Note de l'arbitre : table 3" + kLineEnd;
                QVERIFY(f.open(QIODevice::Append));
                QCOMPARE(f.write(by), by.size());
            } else {
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            }
        }
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(log.commit());
        const QByteArray bytes = fileBytes(log.fileName());
        QVERIFY2(!bytes.contains('\0'), "NUL bytes in the log");
        if (fault == u"hand line") {
            QVERIFY2(bytes.startsWith(first + by), bytes.constData());
            QCOMPARE(judgementsIn(bytes.mid(first.size() + by.size())), QStringList{"AA"});
        } else {
            QCOMPARE(judgementsIn(bytes), QStringList{"AA"});
        }
    } else if (fault == u"hand line then full") {
#ifndef Q_OS_LINUX
        QSKIP("the file size limit is a POSIX resource limit");
#else
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(log.commit());
        const QByteArray by = "Note de l'arbitre" + kLineEnd;
        {
            QFile f(log.fileName());
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write(by), by.size());
        }
        const QByteArray before = fileBytes(log.fileName());
        {
            fixtures::FileSizeLimit limit(rlim_t(before.size() + 10));
            QVERIFY(limit.ok());
            addJudgement(log, QStringLiteral("AA"));
            QVERIFY(!log.commit());
            QCOMPARE(fileBytes(log.fileName()), before);
        }
        QVERIFY(log.writeWaiting());
        QCOMPARE(fileBytes(log.fileName()).left(before.size()), before);
#endif
    } else if (fault == u"size limit signal") {
#ifndef Q_OS_LINUX
        QSKIP("the file size limit is a POSIX resource limit");
#else
        // As the program runs: nothing has ignored the signal before it does.
        ::signal(SIGXFSZ, SIG_DFL);
        ignoreFileSizeSignal();
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = 20;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
        addJudgement(log, QStringLiteral("ZZ"));
        const bool written = log.commit(); // without the program's own care, the end
        ::setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!written);
        QCOMPARE(fileBytes(log.fileName()), QByteArray());
        QVERIFY(log.writeWaiting());
        QCOMPARE(judgementsIn(fileBytes(log.fileName())), QStringList{"ZZ"});
#endif
    } else if (fault == u"work folder remade") {
        JudgementLog log(frozenClock()); // the working folder, taken now
        const bool remade = QDir(work).removeRecursively() && QDir().mkpath(work);
#ifdef Q_OS_WIN
        if (!remade)
            QSKIP("Windows keeps a running program's working folder where it is");
#endif
        QVERIFY(remade);
        log.create();
        QCOMPARE(log.fileName(),
                 here.filePath(QStringLiteral("verif/") + kOpenedName + QStringLiteral(".txt")));
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(log.commit());
        QCOMPARE(judgementsIn(fileBytes(log.fileName())), QStringList{"ZZ"});
    } else if (fault == u"next name said") {
        JudgementLog log(frozenClock(), work, rescue);
        log.create();
        const QString first = log.fileName();
        addJudgement(log, QStringLiteral("ZZ"));
        QVERIFY(log.commit());
        QCOMPARE(log.takeDelivered().judgements, 0); // never refused: nothing to say
        log.close(); // Windows keeps an open log's folder where it is
        QVERIFY(here.rename(QStringLiteral("verif"), QStringLiteral("range")));
        QVERIFY(fixtures::writeFile(here.filePath(QStringLiteral("verif")), "bouchon"));
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(!log.commit());
        QVERIFY(QFile::remove(here.filePath(QStringLiteral("verif"))));
        QVERIFY(here.rename(QStringLiteral("range"), QStringLiteral("verif")));
        QVERIFY(log.writeWaiting());
        const QString next =
            here.filePath(QStringLiteral("verif/") + kOpenedName + QStringLiteral("_2.txt"));
        const JudgementLog::Delivered delivered = log.takeDelivered();
        QCOMPARE(delivered.judgements, 1);
        QCOMPARE(delivered.fileName, next);
        QCOMPARE(judgementsIn(fileBytes(next)), QStringList{"AA"});
        QCOMPARE(judgementsIn(fileBytes(first)), QStringList{"ZZ"});
    }
}

// The folder shared by every account lets them add logs inside "verif" only: an account
// that may not make the folder is told who can.
void tst_JudgementLog::folderRefusalSaysWhatToDo()
{
#ifdef Q_OS_WIN
    const int refused = ERROR_ACCESS_DENIED;
#else
    const int refused = EACCES;
#endif
    const QString where = QDir::toNativeSeparators(m_work.path());
    QCOMPARE(logFolderRefusal(m_work.path(), refused),
             QStringLiteral("Impossible de créer le dossier des journaux « verif » dans « %1 » : "
                            "accès refusé.\nCe compte n'a pas le droit de créer ce dossier. "
                            "Relancez l'installation de Brivane-8, qui le recrée, ou demandez à "
                            "un administrateur de créer le dossier « verif » dans « %1 ».")
                 .arg(where));
}

QTEST_GUILESS_MAIN(tst_JudgementLog)
#include "tst_judgementlog.moc"
