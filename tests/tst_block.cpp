// The word-list file read into a block: the files, links and pipes it meets, a file
// that changes while read, and the memory it takes.
#include "dawgkyv.h"
#include "dawgkyv/block.h"
#include "dawgkyv/codecs.h"
#include "dawgkyv/error.h"
#include "dawgkyv/wordset.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace fixtures;

class tst_Block : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFile();
    void directoryInsteadOfFile();
    void unreadableFile();
    void brokenLink();
    void namedPipeWithoutWriter();
    void pipeReadToItsEnd();
    void fileThatChangesSizeWhileRead_data();
    void fileThatChangesSizeWhileRead();
    void memoryFollowsWhatTheFileHolds();
    void endlessPipePastTheMemoryShare();

private:
    ListFolder m_files;
};

void tst_Block::init()
{
    QVERIFY(m_files.renew());
}

void tst_Block::missingFile()
{
    try {
        Dico dico(m_files.path());
        QFAIL("a missing file loaded");
    } catch (const DicoError &e) {
        QCOMPARE(e.cause(), QStringLiteral("fichier introuvable"));
        QVERIFY(e.message().contains(m_files.path()));
    }
}

void tst_Block::directoryInsteadOfFile()
{
    QVERIFY(QDir(m_files.folder()).mkdir(QStringLiteral("kyv8.gli")));
    try {
        Dico dico(m_files.path());
        QFAIL("a directory loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(u"dossier"), qPrintable(e.cause()));
    }
}

void tst_Block::unreadableFile()
{
    QVERIFY(writeFile(m_files.path(), wordListFile("AA")));
    QVERIFY(QFile::setPermissions(m_files.path(), QFileDevice::WriteOwner));
    if (QFileInfo(m_files.path()).isReadable())
        QSKIP("this user reads files whatever their permissions (root)");
    try {
        Dico dico(m_files.path());
        QFAIL("an unreadable file loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(u"accès refusé"), qPrintable(e.cause()));
    }
}

void tst_Block::brokenLink()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, not a symbolic link");
#endif
    const QString target = m_files.path(QStringLiteral("gone.gli"));
    QVERIFY(QFile::link(target, m_files.path()));
    try {
        Dico dico(m_files.path());
        QFAIL("a broken link loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().startsWith(QStringLiteral("fichier introuvable")),
                 qPrintable(e.cause()));
        QVERIFY2(e.cause().contains(target), qPrintable(e.cause()));
    }
}

void tst_Block::namedPipeWithoutWriter()
{
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(m_files.path()).constData(), 0600) == 0);
    // Waiting for a writer would hang here until the test's time runs out.
    try {
        Dico dico(m_files.path());
        QFAIL("an empty named pipe loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(QStringLiteral("aucun programme n'écrit")),
                 qPrintable(e.cause()));
    }
#else
    QSKIP("named pipes are a Unix matter");
#endif
}

void tst_Block::pipeReadToItsEnd()
{
#ifdef Q_OS_UNIX
    QByteArray text;
    for (int i = 0; i < 100000; ++i)
        text += (i ? "," : "") + QByteArray::number(i, 36).toUpper() + "Z";
    const QByteArray file = wordListFile(text);
    QVERIFY(file.size() > 4 * 65536); // more than a pipe holds, and than the first buffer
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    // The writer sees the read end closed early as an error, not as a signal.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < file.size()) {
            const ssize_t n =
                ::write(fds[1], file.constData() + done, std::size_t(file.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fds[1]);
    });
    std::unique_ptr<Dico> dico;
    QString error;
    try {
        dico = std::make_unique<Dico>(QStringLiteral("/dev/fd/%1").arg(fds[0]));
    } catch (const DicoError &e) {
        error = e.message();
    }
    // A load that gave up early left the writer blocked on a full pipe: closing the
    // last read end releases it, so that the test fails instead of hanging.
    ::close(fds[0]);
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    QVERIFY2(dico, qPrintable(error));
    QCOMPARE(dico->size(), std::size_t(100000));
    QVERIFY(dico->find(QStringLiteral("0Z")));
    QVERIFY(dico->find(QString::number(99999, 36) + QLatin1Char('Z')));
#else
    QSKIP("reading through /dev/fd is a Unix matter");
#endif
}

// A regular file is read to its end, whatever its size was when it was opened: the
// block for the stream grows when the file has grown, and a file that shrank leaves
// room unused.
void tst_Block::fileThatChangesSizeWhileRead_data()
{
    QTest::addColumn<double>("sizeAtOpening");

    QTest::newRow("empty when opened") << 0.0;
    QTest::newRow("a quarter of its size") << 0.25;
    QTest::newRow("its size") << 1.0;
    QTest::newRow("ten times its size") << 10.0;
}

void tst_Block::fileThatChangesSizeWhileRead()
{
    QFETCH(double, sizeAtOpening);

    QByteArray text;
    for (int i = 0; i < 40000; ++i)
        text += (i ? "," : "") + QByteArray::number(uint(i) * 104729u, 36).toUpper();
    QVERIFY(writeFile(m_files.path(), base64(zlibStream(text), 76, "\n")));
    const auto assumed = std::size_t(double(QFileInfo(m_files.path()).size()) * sizeAtOpening);

    dawgkyv::PackedStream packed = dawgkyv::readPackedAssuming(m_files.path(), assumed);
    std::size_t textSize = 0;
    dawgkyv::TextBlock block = dawgkyv::inflatePacked(packed, textSize, m_files.path());
    QCOMPARE(textSize, std::size_t(text.size()));
    const WordSet set(std::move(block), textSize);
    QCOMPARE(set.size(), std::size_t(40000));
    for (const QByteArray &w : text.split(','))
        QVERIFY2(set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
}

// The real list's kind of file followed by 256 MiB of NUL bytes, which are skipped, in a
// sparse file: the stream's block is sized by what is decoded, not by the file's size,
// so the list loads on a machine that could never hold a block the file's size.
void tst_Block::memoryFollowsWhatTheFileHolds()
{
#ifdef Q_OS_UNIX
    QByteArray text;
    for (int i = 0; i < 50000; ++i)
        text += (i ? "," : "") + QByteArray::number(i * 7919u, 36).toUpper();
    QVERIFY(writeFile(m_files.path(), base64(zlibStream(text), 76, "\n")));
    QVERIFY(::truncate(QFile::encodeName(m_files.path()).constData(), qint64(256) << 20) == 0);

    dawgkyv::PackedStream packed = dawgkyv::readPacked(m_files.path());
    QVERIFY2(packed.block.size() < (std::size_t(32) << 20),
             qPrintable(QString::number(packed.block.size())));
    packed = {};

    dawgkyv::assumePhysicalMemory(std::uint64_t(128) << 20); // a share of 16 MiB
    const Dico dico(m_files.path());
    QCOMPARE(dico.size(), std::size_t(50000));
    QVERIFY(dico.find(QString::number(49999 * 7919u, 36)));
#else
    QSKIP("sparse files are made with truncate()");
#endif
}

// `yes QUFB` into a pipe never ends: reading stops once the stream passes the share.
void tst_Block::endlessPipePastTheMemoryShare()
{
#ifdef Q_OS_UNIX
    dawgkyv::assumePhysicalMemory(std::uint64_t(64) << 20);
    // The writer sees the reader close its end as an error, not as a signal.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    std::atomic<qint64> written{0};
    std::thread writer([&] {
        const QByteArray chunk = QByteArray("QUFB\n").repeated(4096);
        for (;;) {
            const ssize_t n = ::write(fds[1], chunk.constData(), std::size_t(chunk.size()));
            if (n <= 0)
                break;
            written += n;
        }
        ::close(fds[1]);
    });
    QString cause;
    try {
        Dico dico(QStringLiteral("/dev/fd/%1").arg(fds[0]));
    } catch (const DicoError &e) {
        cause = e.cause();
    }
    ::close(fds[0]);
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    QCOMPARE(cause, dawgkyv::outOfMemoryCause());
    // 8 MiB of stream is about 11 MiB of text read; the reader stopped near there.
    QVERIFY2(written.load() < (qint64(64) << 20), qPrintable(QString::number(written.load())));
#else
    QSKIP("pipes read through /dev/fd are a Unix matter");
#endif
}

QTEST_GUILESS_MAIN(tst_Block)
#include "tst_block.moc"
