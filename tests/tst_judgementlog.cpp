// The judgement log on its own, without a window: where it is made, what reaches it and
// when, a judgement that cannot be written whole, and a log moved or deleted while open.
#include "fixtures.h"
#include "init.h"
#include "ui/autoarbitre.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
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

} // namespace

class tst_JudgementLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createMakesAnEmptyNamedLog();
    void createKeepsAnExistingFolder();
    void createRefusedInFrench();
    void entriesWaitForCommit();
    void partialWriteLeavesNothing_data();
    void partialWriteLeavesNothing();
    void pathGoneWhileOpen_data();
    void pathGoneWhileOpen();

private:
    std::unique_ptr<QTemporaryDir> m_work;
};

// Every case in a fresh working directory, so "verif" starts out absent.
void tst_JudgementLog::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void tst_JudgementLog::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_work.reset();
}

void tst_JudgementLog::createMakesAnEmptyNamedLog()
{
    JudgementLog log;
    log.create();
    const QRegularExpression name(QStringLiteral("^verif[/\\\\]brivane-log--(\\d{14})\\.txt$"));
    const QRegularExpressionMatch m = name.match(log.fileName());
    QVERIFY2(m.hasMatch(), qPrintable(log.fileName()));
    QVERIFY(QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss")).isValid());
    QVERIFY(QFileInfo(QStringLiteral("verif")).isDir());
    QCOMPARE(QDir(QStringLiteral("verif")).entryList(QDir::Files).size(), 1);
    QCOMPARE(QFileInfo(log.fileName()).size(), 0);
}

void tst_JudgementLog::createKeepsAnExistingFolder()
{
    QVERIFY(QDir().mkdir(QStringLiteral("verif")));
    QFile earlier(QStringLiteral("verif/brivane-log--20240101120000.txt"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\n");
    earlier.close();
    JudgementLog log;
    log.create();
    QCOMPARE(QDir(QStringLiteral("verif")).entryList(QDir::Files).size(), 2);
    QCOMPARE(fileBytes(earlier.fileName()), QByteArray("earlier\n"));
}

// A plain file named "verif" stands where the folder should be.
void tst_JudgementLog::createRefusedInFrench()
{
    QFile plain(QStringLiteral("verif"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    JudgementLog log;
    try {
        log.create();
        QFAIL("a log was created inside a plain file");
    } catch (const LogError &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Impossible de créer le journal des jugements « ")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("verif")), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(u'.'), qPrintable(e.message()));
    }
    QVERIFY(QFileInfo(QStringLiteral("verif")).isFile());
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
}

// A disk that fills up part-way through a judgement: commit() says so, and no byte of
// that judgement is in the file, now or after the next one.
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
    }
    QCOMPARE(fileBytes(log.fileName()), first);
    addJudgement(log, QStringLiteral("BB"));
    QVERIFY(log.commit());
    const QByteArray now = fileBytes(log.fileName());
    QCOMPARE(now.size(), 2 * size);
    QVERIFY(now.startsWith(first));
    QVERIFY(!now.contains("AA"));
    QVERIFY(now.contains("Jugement de BB"));
#endif
}

// Deleted or moved while open: the next judgement goes to the log's path, in a new file
// (or the same one, put back), and what went away keeps what it had.
void tst_JudgementLog::pathGoneWhileOpen_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("folder deleted") << "delete folder";
    QTest::newRow("folder moved") << "move folder";
    QTest::newRow("log deleted") << "delete log";
    QTest::newRow("log moved") << "move log";
    QTest::newRow("folder moved and put back") << "move folder back";
}

void tst_JudgementLog::pathGoneWhileOpen()
{
    QFETCH(QString, what);
    JudgementLog log;
    log.create();
    const QString path = log.fileName();
    const QString name = QFileInfo(path).fileName();
    addJudgement(log, QStringLiteral("ZZ"));
    QVERIFY(log.commit());
    const QByteArray first = fileBytes(path);

    QDir here;
    bool done = false;
    if (what == u"delete folder")
        done = QDir(QStringLiteral("verif")).removeRecursively();
    else if (what == u"move folder" || what == u"move folder back")
        done = here.rename(QStringLiteral("verif"), QStringLiteral("range"));
    else if (what == u"delete log")
        done = QFile::remove(path);
    else
        done = QFile::rename(path, QStringLiteral("verif/range.txt"));
#ifdef Q_OS_WIN
    if (!done) {
        // Windows keeps an open log, and its folders, where they are.
        addJudgement(log, QStringLiteral("AA"));
        QVERIFY(log.commit());
        QCOMPARE(fileBytes(path).count("Jugement de"), 2);
        return;
    }
#endif
    QVERIFY(done);
    if (what == u"move folder back")
        QVERIFY(here.rename(QStringLiteral("range"), QStringLiteral("verif")));

    addJudgement(log, QStringLiteral("AA"));
    QVERIFY(log.commit());
    const QByteArray now = fileBytes(QStringLiteral("verif/") + name);
    if (what == u"move folder back") {
        QVERIFY(now.startsWith(first));
        QCOMPARE(now.count("Jugement de"), 2);
    } else {
        QCOMPARE(now.count("Jugement de"), 1);
        QVERIFY(now.contains("Jugement de AA"));
    }
    if (what == u"move folder")
        QCOMPARE(fileBytes(QStringLiteral("range/") + name), first);
    if (what == u"move log")
        QCOMPARE(fileBytes(QStringLiteral("verif/range.txt")), first);
}

QTEST_GUILESS_MAIN(tst_JudgementLog)
#include "tst_judgementlog.moc"
