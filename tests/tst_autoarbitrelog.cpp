// The judgement log as the dialog keeps it and shows its faults: the file and its
// lines, a full disk, a folder tidied away, a log that cannot be created.
#include "autoarbitrecase.h"
#include "fixtures.h"
#include "log/rescuefile.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using namespace autoarbitrecase;

namespace {

// Only the cases that need Linux (a file size limit, a small tmpfs) read a log's raw bytes.
[[maybe_unused]] QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A log's lines with "\n" for the line ends, whatever the platform writes.
QByteArray logText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? f.readAll() : QByteArray("<unreadable>");
}

const QRegularExpression
    kStampAnywhere(QStringLiteral("\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d -> "));

} // namespace

class tst_AutoArbitreLog : public AutoArbitreCase
{
    Q_OBJECT

private slots:
    void logExample();
    void logFileName();
    void logReusesDirectory();
    void logCannotBeCreated();
    void escapeAndCloseKeepTheLogRight();
    void failedWriteIsShown();
    void closeWithJudgementsWaiting_data();
    void closeWithJudgementsWaiting();
    void fullFileSize_data();
    void fullFileSize();
    void fullFileSystem();
    void logFolderGoneWhileOpen_data();
    void logFolderGoneWhileOpen();
    void logFolderCannotBeMade();
    void logCreationBox_data();
    void logCreationBox();
    void judgementsThatWait_data();
    void judgementsThatWait();
};

// An invalid then a valid judgement, and a dropped third challenge: nine lines, each
// with its time stamp except the two empty ones, and nothing more after closing.
void tst_AutoArbitreLog::logExample()
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        dlg_autoarbitre d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        run(d, {"t:aa inpleno", "enter", "enter", "enter", "t:argh", "enter", "enter", "esc",
                "t:zz", "enter", "timeout"});
        QVERIFY(d.close());
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QFile f(logPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
#ifdef Q_OS_WIN
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n')); // this platform's line end is CR LF
    bytes.replace("\r\n", "\n");
#else
    QVERIFY(!bytes.contains('\r')); // this platform's line end is LF
#endif
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 10); // nine lines, each ended
    const char *const texts[] = {"Jugement de AA - INPLENO",
                                 "\tAA est bon",
                                 "\tINPLENO est mauvais",
                                 "\t Le coup n'est pas valide",
                                 "",
                                 "Jugement de ARGH",
                                 "\tARGH est bon",
                                 "\t Le coup est valide",
                                 "",
                                 ""};
    for (int i = 0; i < 10; ++i) {
        const QString line = QString::fromLatin1(lines.at(i));
        if (!*texts[i]) {
            QCOMPARE(line, QString());
            continue;
        }
        const auto m = kStamp.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QDateTime at =
            QDateTime::fromString(line.left(21), QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
        QVERIFY(at.isValid());
        QVERIFY(at >= before.addMSecs(-before.time().msec()) && at <= after);
        QCOMPARE(line.mid(m.capturedLength()), QLatin1String(texts[i]));
    }
}

void tst_AutoArbitreLog::logFileName()
{
    const QDateTime before = QDateTime::currentDateTime();
    dlg_autoarbitre d;
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(QFileInfo(QStringLiteral("verif")).isDir());
    const QString name = QFileInfo(logPath()).fileName();
    const QRegularExpression pattern(QStringLiteral("^brivane-log--(\\d{14})\\.txt$"));
    const auto m = pattern.match(name);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(at.isValid());
    QVERIFY(at >= before.addMSecs(-before.time().msec()) && at <= after);
    // Opened and closed at once: an empty file.
    QVERIFY(d.close());
    QCOMPARE(QFileInfo(logPath()).size(), 0);
}

void tst_AutoArbitreLog::logReusesDirectory()
{
    QVERIFY(QDir().mkdir(QStringLiteral("verif")));
    QVERIFY(
        fixtures::writeFile(QStringLiteral("verif/brivane-log--20240101120000.txt"), "earlier\n"));
    dlg_autoarbitre d;
    run(d, {"t:zz", "enter", "enter"});
    QVERIFY(d.close());
    QDir dir(QStringLiteral("verif"));
    QCOMPARE(dir.entryList(QDir::Files).size(), 2);
    QFile earlier(QStringLiteral("verif/brivane-log--20240101120000.txt"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier\n"));
}

void tst_AutoArbitreLog::logCannotBeCreated()
{
    // A plain file named "verif" stands in the way.
    QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "not a directory"));
    try {
        dlg_autoarbitre d;
        QFAIL("a judging dialog exists without its log");
    } catch (const LogError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("verif")), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QStringLiteral("Impossible de créer")));
    }
    QFile verif(QStringLiteral("verif"));
    QVERIFY(verif.open(QIODevice::ReadOnly));
    QCOMPARE(verif.readAll(), QByteArray("not a directory"));
}

void tst_AutoArbitreLog::escapeAndCloseKeepTheLogRight()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QSignalSpy rejected(&d, &QDialog::rejected);
    QSignalSpy finished(&d, &QDialog::finished);
    run(d, {"esc", "esc"});
    QVERIFY(d.isVisible()); // Escape never closes it
    run(d, {"t:aa", "enter"});
    QVERIFY(d.close()); // closed in the verification state
    QVERIFY(!d.isVisible());
    QCOMPARE(rejected.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(logLines(), QStringList());
    QCOMPARE(QFileInfo(logPath()).size(), 0);
}

// A full disk: the verdict still shows, and the players learn it was not recorded and
// how many judgements wait. The first Enter leaves the warning to be read; once there is
// room, the waiting judgements reach the log, in order, before the next one.
void tst_AutoArbitreLog::failedWriteIsShown()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    dlg_autoarbitre d;
    {
        fixtures::FileSizeLimit full(0); // the log is empty: not a byte more
        QVERIFY(full.ok());
        run(d, {"t:aa", "enter", "enter"});
        QCOMPARE(d.tb_words->styleSheet(), kLime);
        QCOMPARE(banners(d), QStringList(4, QStringLiteral("V V V")));
        QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1));
        run(d, {"enter"});
        QCOMPARE(judgestate(d), 2);
        QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1));
        run(d, {"enter", "t:zz argh", "enter", "enter"});
        QCOMPARE(shownText(d.lbl_instruct), valid(10) + notRecorded(2));
        // Escape clears a warned verdict at once, as it clears any.
        run(d, {"esc", "t:qq", "enter", "enter"});
        QCOMPARE(shownText(d.lbl_instruct), kInvalid + notRecorded(3));
        run(d, {"enter", "enter"});
        QCOMPARE(judgestate(d), 0);
    }
    QCOMPARE(QFileInfo(logPath()).size(), 0);
    // Room again: a judgement that can be written says nothing of the sort, and comes
    // after the ones that waited.
    run(d, {"t:abc", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5) + delivered(3, logPath()));
    run(d, {"enter"});
    QCOMPARE(judgestate(d), 0); // no warning, nothing held
    QVERIFY(d.close());
    QCOMPARE(logLines(),
             QStringList({"Jugement de AA", "\tAA est bon", "\t Le coup est valide", "",
                          "Jugement de ZZ - ARGH", "\tZZ est bon", "\tARGH est bon",
                          "\t Le coup est valide", "", "Jugement de QQ", "\tQQ est mauvais",
                          "\t Le coup n'est pas valide", "", "Jugement de ABC", "\tABC est bon",
                          "\t Le coup est valide", ""}));
#endif
}

// Closing with judgements the log could not take: one more try, and when that fails
// too, the table is told which ones and where, and chooses to keep judging open (the
// judgements are written once there is room) or to close without them.
void tst_AutoArbitreLog::closeWithJudgementsWaiting_data()
{
    QTest::addColumn<QString>("answer"); // "" when room came back and no question is asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("inLog");
    QTest::newRow("room again before closing") << "" << true << true;
    QTest::newRow("kept open, then room again") << "Ne pas fermer" << false << true;
    QTest::newRow("closed without them") << "Fermer sans les enregistrer" << true << false;
}

void tst_AutoArbitreLog::closeWithJudgementsWaiting()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, inLog);
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    std::optional<fixtures::FileSizeLimit> full;
    full.emplace(0);
    QVERIFY(full->ok());
    run(d, {"t:aa argh", "enter", "enter", "esc", "t:qq", "enter", "enter"});
    QCOMPARE(shownText(d.lbl_instruct), kInvalid + notRecorded(2));
    if (answer.isEmpty())
        full.reset();

    QString text, informative, details;
    bool asked = false;
    // The question is modal: it is answered from the event loop it runs.
    QTimer answering;
    connect(&answering, &QTimer::timeout, &d, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || asked)
            return;
        asked = true;
        text = box->text();
        informative = box->informativeText();
        details = box->detailedText();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == answer)
                b->click();
        }
    });
    answering.start(20);
    QCOMPARE(d.close(), closed);
    answering.stop();
    QCOMPARE(asked, !answer.isEmpty());
    QCOMPARE(d.isVisible(), !closed);
    if (asked) {
        QCOMPARE(text, QStringLiteral("2 jugements n'ont pas pu être enregistrés dans le journal "
                                      "« %1 ».")
                           .arg(QDir::toNativeSeparators(
                               QDir(m_work.path()).absoluteFilePath(logPath()))));
        QVERIFY2(informative.contains(QStringLiteral("notez-les d'abord à la main")),
                 qPrintable(informative));
        // What to note: each judgement whole, with its times.
        QCOMPARE(QStringList(details.split(u'\n').mid(0, 9)).join(u'|').remove(kStampAnywhere),
                 QStringLiteral("Jugement de AA - ARGH|\tAA est bon|\tARGH est bon|\t Le coup est "
                                "valide||Jugement de QQ|\tQQ est mauvais|\t Le coup n'est pas "
                                "valide|"));
    }
    if (!closed) {
        full.reset();
        QVERIFY(d.close());
    }
    full.reset();
    QCOMPARE(logLines().contains(QStringLiteral("Jugement de QQ")), inLog);
    QCOMPARE(logLines().size(), inLog ? 9 : 0);
#endif
}

// No room, room for part of a judgement, or just enough. A judgement is either wholly
// in the file and nothing is said, or the players are told and no byte of it is there
// until it is written whole, before the next judgement, once there is room again.
void tst_AutoArbitreLog::fullFileSize_data()
{
    QTest::addColumn<int>("missing"); // bytes short of the judgement's size
    QTest::newRow("no room at all") << -1;
    QTest::newRow("room for a few bytes") << 100;
    QTest::newRow("room for all but the last line end") << 1;
    QTest::newRow("just enough room") << 0;
}

void tst_AutoArbitreLog::fullFileSize()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(int, missing);
    dlg_autoarbitre d;
    // Every judgement of one word found has the same size: the stamps are fixed-width.
    run(d, {"t:zz", "enter", "enter", "enter"});
    const QByteArray one = fileBytes(logPath());
    const qint64 size = one.size();
    QVERIFY(size > 100);

    bool warned = false;
    {
        const rlim_t room = missing < 0 ? 0 : rlim_t(size - missing);
        fixtures::FileSizeLimit limit(rlim_t(size) + room);
        QVERIFY(limit.ok());
        run(d, {"t:zz", "enter", "enter"});
        // Kept in the account's folder or not, as the same limit lets the rescue file be.
        warned = shownText(d.lbl_instruct).endsWith(notRecorded(1, false)) ||
                 shownText(d.lbl_instruct).endsWith(notRecorded(1, true));
    }
    QCOMPARE(warned, missing != 0);
    QCOMPARE(d.tb_words->styleSheet(), kLime); // the verdict shows all the same
    const QByteArray afterFull = fileBytes(logPath());
    QCOMPARE(afterFull.size(), warned ? size : 2 * size);
    QVERIFY(afterFull.startsWith(one));

    // Room again: the next judgement is written, after the one that waited, whole,
    // without a warning. A warned verdict holds through the first Enter.
    run(d, {"enter"});
    QCOMPARE(judgestate(d), warned ? 2 : 0);
    run(d, {"esc", "t:zz", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5));
    const QByteArray later = fileBytes(logPath());
    QCOMPARE(later.size(), 3 * size);
    QVERIFY(later.startsWith(afterFull));
    QCOMPARE(later.count("Jugement de ZZ"), 3);
    QVERIFY(d.close());
    const QStringList lines = logLines(); // every line stamped and ended
    QCOMPARE(lines.size(), 3 * 4);
#endif
}

// The same on a real file system that fills up: a small tmpfs mounted for the test
// (root only; skipped otherwise, as the fault is then covered by fullFileSize).
void tst_AutoArbitreLog::fullFileSystem()
{
#ifndef Q_OS_LINUX
    QSKIP("mounts a Linux tmpfs");
#else
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    const QString mountPoint = m_work.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkdir(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("this system does not let the test mount a tmpfs");
    struct Unmount
    {
        QByteArray path;
        ~Unmount()
        {
            QDir::setCurrent(QDir::tempPath());
            ::umount2(path.constData(), MNT_DETACH);
        }
    } unmount{QFile::encodeName(mountPoint)};
    QVERIFY(QDir::setCurrent(mountPoint));

    dlg_autoarbitre d;
    // Fill the file system to the last byte.
    {
        QFile filler(QStringLiteral("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    // The log's last page still has room: judge until it is full and one is lost.
    int recorded = 0;
    bool warned = false;
    while (!warned && recorded < 200) {
        run(d, {"t:zz argh", "enter", "enter"});
        // The account's folder, elsewhere, keeps it.
        warned = shownText(d.lbl_instruct).endsWith(notRecorded(1, true));
        if (!warned)
            ++recorded;
        run(d, {"esc"});
    }
    QVERIFY2(warned, "the full file system never refused a judgement");
    const QByteArray beforeFreeing = fileBytes(logPath());
    QCOMPARE(beforeFreeing.count("Jugement de"), recorded);
    QVERIFY(beforeFreeing.isEmpty() || beforeFreeing.endsWith("\n\n"));

    // Room again: the judgement that was refused comes first, then the next one.
    QVERIFY(QFile::remove(QStringLiteral("filler")));
    run(d, {"t:zz argh", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(10) + delivered(1, logPath()));
    QVERIFY(d.close());
    const QByteArray after = fileBytes(logPath());
    QVERIFY(after.startsWith(beforeFreeing));
    QCOMPARE(after.count("Jugement de"), recorded + 2);
    QCOMPARE(logLines().size(), (recorded + 2) * 5);
#endif
}

// An organiser tidies up while the dialog is open: the log's folder, or the log itself,
// is deleted or moved. The next judgement is on disk at the log's path all the same,
// whole, and the players are told nothing; what had gone stays where it went.
void tst_AutoArbitreLog::logFolderGoneWhileOpen_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("folder deleted") << "delete folder";
    QTest::newRow("folder moved") << "move folder";
    QTest::newRow("log deleted") << "delete log";
    QTest::newRow("log moved") << "move log";
    QTest::newRow("folder moved and put back") << "move folder back";
}

void tst_AutoArbitreLog::logFolderGoneWhileOpen()
{
    QFETCH(QString, what);
    dlg_autoarbitre d;
    run(d, {"t:zz", "enter", "enter", "enter"});
    const QString path = logPath();
    const QString name = QFileInfo(path).fileName();
    const QByteArray first = logText(path);
    QCOMPARE(first.count("Jugement de ZZ"), 1);

    QDir here;
    bool done = false;
    if (what == u"delete folder")
        done = QDir(QStringLiteral("verif")).removeRecursively();
    else if (what == u"move folder" || what == u"move folder back")
        done = here.rename(QStringLiteral("verif"), QStringLiteral("rangé"));
    else if (what == u"delete log")
        done = QFile::remove(path);
    else
        done = QFile::rename(path, QStringLiteral("verif/rangé.txt"));
#ifdef Q_OS_WIN
    if (!done) {
        // Windows keeps a file open for writing, and the folders above it, where they
        // are: the next judgement simply follows the first in the same file.
        run(d, {"t:argh", "enter", "enter"});
        QCOMPARE(d.lbl_instruct->text(), valid(5));
        const QByteArray now = logText(path);
        QVERIFY(now.startsWith(first));
        QCOMPARE(now.count("Jugement de"), 2);
        QVERIFY(now.endsWith("\n\n"));
        return;
    }
#endif
    QVERIFY(done);
    if (what == u"move folder back")
        QVERIFY(here.rename(QStringLiteral("rangé"), QStringLiteral("verif")));

    run(d, {"t:argh", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5)); // nothing to warn of
    const QByteArray now = logText(QStringLiteral("verif/") + name);
    if (what == u"move folder back") {
        // The same file, found again where it was: the judgement follows the first.
        QVERIFY(now.startsWith(first));
        QCOMPARE(now.count("Jugement de"), 2);
    } else {
        QCOMPARE(now.count("Jugement de"), 1);
        QVERIFY(now.contains("Jugement de ARGH"));
    }
    QVERIFY(now.endsWith("\n\n"));
    if (what == u"move folder")
        QCOMPARE(logText(QStringLiteral("rangé/") + name), first);
    if (what == u"move log")
        QCOMPARE(logText(QStringLiteral("verif/rangé.txt")), first);
    // And on from there, in the same new file.
    run(d, {"enter", "t:aa", "enter", "enter"});
    QVERIFY(d.close());
    QCOMPARE(logText(QStringLiteral("verif/") + name).count("Jugement de"),
             what == u"move folder back" ? 3 : 2);
}

// The folder cannot be made: the message says why, in French.
void tst_AutoArbitreLog::logFolderCannotBeMade()
{
#ifndef Q_OS_LINUX
    QSKIP("makes a folder where nothing may be written with Linux means");
#else
    QString cause;
    bool noRight = false;
    const QString inside = m_work.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(inside));
    struct Unmount
    {
        QByteArray path;
        ~Unmount()
        {
            QDir::setCurrent(QDir::tempPath());
            if (!path.isEmpty())
                ::umount2(path.constData(), MNT_DETACH);
        }
    } unmount;
    if (::geteuid() == 0) {
        // Root writes through any permission; a read-only file system stops it.
        if (::mount("tmpfs", QFile::encodeName(inside).constData(), "tmpfs", MS_RDONLY,
                    "size=16k") != 0)
            QSKIP("this system does not let the test mount a tmpfs");
        unmount.path = QFile::encodeName(inside);
        cause = QStringLiteral("le support est en lecture seule");
    } else {
        QVERIFY(QFile::setPermissions(inside, QFile::ReadOwner | QFile::ExeOwner));
        cause = QStringLiteral("accès refusé");
        noRight = true;
    }
    QVERIFY(QDir::setCurrent(inside));
    try {
        dlg_autoarbitre d;
        QFAIL("a judging dialog exists without its log");
    } catch (const LogError &e) {
        const QString here = QDir::toNativeSeparators(QDir::currentPath());
        QString expected =
            QStringLiteral("Impossible de créer le dossier des journaux « verif » dans « %1 » "
                           ": %2.")
                .arg(here, cause);
        // An account without the right is told who can make it.
        if (noRight)
            expected += QStringLiteral("\nCe compte n'a pas le droit de créer ce dossier. "
                                       "Relancez l'installation de Brivane-8, qui le recrée, ou "
                                       "demandez à un administrateur de créer le dossier "
                                       "« verif » dans « %1 ».")
                            .arg(here);
        QCOMPARE(e.message(), expected);
    }
    QFile::setPermissions(inside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

// The one place where the log's creation failure reaches the user: its cause in French,
// no English system text showing through.
void tst_AutoArbitreLog::logCreationBox_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("cause");
    QTest::newRow("verif is a plain file")
        << QStringLiteral("file")
#ifdef Q_OS_WIN
        << QStringLiteral("un élément du chemin n'existe pas ou n'est pas un dossier");
#else
        << QStringLiteral("un élément du chemin n'est pas un dossier");
#endif
    QTest::newRow("verif is read-only")
        << QStringLiteral("readonly") << QStringLiteral("accès refusé");
    QTest::newRow("verif leads into /proc") << QStringLiteral("proc") << QString();
}

void tst_AutoArbitreLog::logCreationBox()
{
    QFETCH(QString, setup);
    QFETCH(QString, cause);
    if (setup == QLatin1String("file")) {
        QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "x"));
    } else if (setup == QLatin1String("readonly")) {
#ifdef Q_OS_UNIX
        if (geteuid() == 0)
            QSKIP("permissions do not stop root");
#else
        QSKIP("a read-only folder still takes new files on Windows");
#endif
        QVERIFY(QDir().mkdir(QStringLiteral("verif")));
        QVERIFY(QFile::setPermissions(QStringLiteral("verif"), QFile::ReadOwner | QFile::ExeOwner));
    } else {
        if (!QFileInfo(QStringLiteral("/proc/self")).isDir())
            QSKIP("no /proc here");
        QVERIFY(QFile::link(QStringLiteral("/proc/self"), QStringLiteral("verif")));
    }
    QString message;
    try {
        dlg_autoarbitre d;
    } catch (const LogError &e) {
        message = e.message();
    }
    QFile::setPermissions(QStringLiteral("verif"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(!message.isEmpty(), "the log was created");
    QVERIFY2(fixtures::englishIn(message).isEmpty(),
             qPrintable(message + QStringLiteral(" holds ") + fixtures::englishIn(message)));
    if (!cause.isEmpty())
        QVERIFY2(message.endsWith(QStringLiteral(" : ") + cause + QLatin1Char('.')),
                 qPrintable(message));
}

// Judgements the log could not take, as the table sees them: the warning says whether
// they are kept on disk, never "gardé" when they are not; the idle screen says how many
// wait, in the warning's red; a double tap cannot clear a warned verdict; and once they
// are written, the table learns which file they went to.
void tst_AutoArbitreLog::judgementsThatWait_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("kept: the idle screen counts them") << "kept";
    QTest::newRow("no rescue file either: never said kept") << "not kept";
    QTest::newRow("a double tap on a warned verdict") << "double tap";
    QTest::newRow("written under the next name") << "next name";
}

void tst_AutoArbitreLog::judgementsThatWait()
{
    QFETCH(QString, fault);
    if (fault == u"not kept")
        QVERIFY(fixtures::writeFile(rescueFolder(), "pas un dossier"));
    dlg_autoarbitre d;
    const QString name = QFileInfo(logPath()).fileName();
    QDir here;
    const bool moved = here.rename(QStringLiteral("verif"), QStringLiteral("rangé"));
#ifdef Q_OS_WIN
    if (!moved)
        QSKIP("Windows keeps an open log's folder where it is");
#endif
    QVERIFY(moved);
    QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "bouchon"));
    const bool kept = fault != u"not kept";

    run(d, {"t:aa", "enter@1000", "enter@2000"});
    QCOMPARE(judgestate(d), 2);
    QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1, kept));
    QCOMPARE(shownText(d.lbl_instruct).contains(QStringLiteral("gardé")), kept);
    QCOMPARE(rescuePath().isEmpty(), !kept);
    if (fault == u"double tap") {
        // The first Enter leaves the warning on screen; a second one right after it is
        // the same player's double tap.
        run(d, {"enter@3000", "enter@3120"});
        QCOMPARE(judgestate(d), 2);
        QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1, kept));
        run(d, {"enter@3700"});
        QCOMPARE(judgestate(d), 0);
    } else if (fault == u"next name") {
        QVERIFY(QFile::remove(QStringLiteral("verif")));
        QVERIFY(here.rename(QStringLiteral("rangé"), QStringLiteral("verif")));
        run(d, {"esc"});
        QCOMPARE(shownText(d.lbl_instruct),
                 kInitial + delivered(1, QStringLiteral("verif/") + name.chopped(4) +
                                             QStringLiteral("_2.txt")));
        QCOMPARE(rescuePath(), QString());
        return;
    } else {
        run(d, {"esc"});
    }
    // At rest, with what waits below the instruction, in the warning's red.
    QCOMPARE(shownText(d.lbl_instruct), kInitial + u'\n' + waitingLine(1, kept));
    QVERIFY2(d.lbl_instruct->text().contains(QStringLiteral("color: red")),
             qPrintable(d.lbl_instruct->text()));
    run(d, {"t:zz", "enter", "enter", "esc"});
    QCOMPARE(shownText(d.lbl_instruct), kInitial + u'\n' + waitingLine(2, kept));
}

QTEST_MAIN(tst_AutoArbitreLog)
#include "tst_autoarbitrelog.moc"
