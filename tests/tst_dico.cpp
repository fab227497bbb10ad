#include "dawgkyv.h"
#include "dawgkyv/checked.h"
#include "fixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <limits>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace fixtures;

class tst_Dico : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void load_data();
    void load();
    void sameListWhateverTheLineBreaks();
    void missingFile();
    void directoryInsteadOfFile();
    void unreadableFile();
    void errorsNameFileAndCause_data();
    void errorsNameFileAndCause();
    void diagnosticEntry();
    void wordSetBuild_data();
    void wordSetBuild();
    void probesWithCommasAreNeverEntries_data();
    void probesWithCommasAreNeverEntries();
    void commaProbesOnTwoWordLists();
    void brokenLink();
    void namedPipeWithoutWriter();
    void pipeReadToItsEnd();
    void checkedArithmetic_data();
    void checkedArithmetic();
    void bytesReadInOneOrder();
    void base64InPieces_data();
    void base64InPieces();
    void fileThatChangesSizeWhileRead_data();
    void fileThatChangesSizeWhileRead();
    void everyTextLengthAroundTheReadingSteps();
    void buildWorkStaysLinear_data();
    void buildWorkStaysLinear();
    void collidingWordsStopTheFastHashAtOnce();
    void growingReadsTheTextLittleMoreThanTwice_data();
    void growingReadsTheTextLittleMoreThanTwice();
    void honestListPastSixteenMiB();
    void firstRoomGivenBackBeforeTheRetry();
    void memoryFollowsWhatTheFileHolds();
    void oneTableAtATime_data();
    void oneTableAtATime();
    void pastTheMemoryShare_data();
    void pastTheMemoryShare();
    void endlessPipePastTheMemoryShare();

private:
    QString path(const QString &name = QStringLiteral("kyv8.gli")) const
    {
        return m_dir->filePath(name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Dico::init()
{
    dawgkyv::assumePhysicalMemory(0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Loading succeeds, then every word of `found` is found and none of `missing` is.
void tst_Dico::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("two words, lookups upper-case")
        << wordListFile("AA,AB") << 2 << QStringList{"aa", "AA", "Ab", "AB"}
        << QStringList{"A", "AAB", "B", ""};
    QTest::newRow("empty pieces make the empty word")
        << wordListFile("AA,,AB,") << 3 << QStringList{"AA", "AB", ""} << QStringList{"AAB"};
    QTest::newRow("comma at the start")
        << wordListFile(",AA") << 2 << QStringList{"AA", ""} << QStringList{};
    QTest::newRow("space stays part of the word")
        << wordListFile("AA, AB") << 2 << QStringList{"AA", " ab"} << QStringList{"AB"};
    QTest::newRow("line break at the end stays part of the word")
        << wordListFile("AA,AB\n") << 2 << QStringList{"AA"} << QStringList{"AB"};
    QTest::newRow("repeats collapse")
        << wordListFile("AA,AB,AA,AA") << 2 << QStringList{"AA", "AB"} << QStringList{};
    QTest::newRow("empty text is one empty word")
        << wordListFile("") << 1 << QStringList{""} << QStringList{"A"};
    QTest::newRow("lower-case entries load but are never found")
        << wordListFile("aa,BB") << 2 << QStringList{"bb"} << QStringList{"aa", "AA"};
    QTest::newRow("no prefix match")
        << wordListFile("MAISON,MAISONS") << 2 << QStringList{"maison", "maisons"}
        << QStringList{"MAIS", "MAISONNETTE", "AISON"};
    QTest::newRow("characters outside the alphabet are skipped") << [] {
        QByteArray b = base64(zlibStream("ZYTHUMS,ARGH"));
        QByteArray out;
        for (char c : b)
            out += c + QByteArray(" \t*\r\n!");
        return out;
    }() << 2 << QStringList{"ZYTHUMS", "argh"} << QStringList{"ARGHS"};
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += (i ? "," : "") + QByteArray::number(i, 36).toUpper() + "W";
    QTest::newRow("twenty thousand words")
        << wordListFile(many) << 20000 << QStringList{"0W", "FFW", "faw"}
        << QStringList{"W", "FF", "0"};
    // Runs of commas are skipped eight at a time: every length, and a word right after.
    QByteArray runs;
    QStringList runWords;
    for (int i = 1; i <= 40; ++i) {
        runWords << QStringLiteral("R%1").arg(i);
        runs += runWords.last().toLatin1() + QByteArray(i, ',');
    }
    QTest::newRow("runs of 1 to 40 commas between words")
        << wordListFile(runs) << 41 << (runWords << QString()) << QStringList{",", "R", "R41"};
    QTest::newRow("words after a long run")
        << wordListFile(QByteArray(1000, ',') + "AA" + QByteArray(17, ',') + "AB") << 3
        << QStringList{"AA", "AB", ""} << QStringList{",", ",AA"};
    // More pieces than the room kept behind the text for the table: the text moves.
    QTest::newRow("commas only") << wordListFile(QByteArray(200000, ',')) << 1 << QStringList{""}
                                 << QStringList{"A", ","};
    // Several megabytes of text: the block is on large pages where the system has them,
    // and the table ends up partly behind the text on one, partly on small pages.
    QByteArray big;
    big.reserve(6 << 20);
    for (int i = 0; i < 600000; ++i)
        big += (i ? "," : "") + QByteArray::number(i * 2654435761u % 1000000007u, 36).toUpper();
    QTest::newRow("six hundred thousand words")
        << wordListFile(big) << 600000
        << QStringList{QString::number(0, 36), QString::number(2654435761u % 1000000007u, 36),
                       QString::number(599999 * 2654435761u % 1000000007u, 36)}
        << QStringList{"", "ZZZZZZZZ", QString::number(1000000007u, 36)};
}

void tst_Dico::load()
{
    QFETCH(QByteArray, file);
    QFETCH(int, size);
    QFETCH(QStringList, found);
    QFETCH(QStringList, missing);

    QVERIFY(writeFile(path(), file));
    const Dico dico(path());
    QCOMPARE(dico.size(), std::size_t(size));
    for (const QString &w : found)
        QVERIFY2(dico.find(w), qPrintable(w));
    for (const QString &w : missing)
        QVERIFY2(!dico.find(w), qPrintable(w));
}

// A file is read in pieces of 64 KiB: with line breaks, groups of four characters
// straddle the pieces' edges.
void tst_Dico::sameListWhateverTheLineBreaks()
{
    QByteArray text;
    for (int i = 0; i < 60000; ++i)
        text += (i ? "," : "") + QByteArray::number(i * 7919, 26).toUpper();
    const QByteArray packed = zlibStream(text);
    QVERIFY(writeFile(path("one.gli"), base64(packed)));
    QVERIFY(writeFile(path("crlf.gli"), base64(packed, 76, "\r\n")));
    QVERIFY(writeFile(path("short.gli"), base64(packed, 5, "\n")));
    QVERIFY(QFileInfo(path("one.gli")).size() > 3 * 64 * 1024);
    const Dico one(path("one.gli")), crlf(path("crlf.gli")), shortLines(path("short.gli"));
    QCOMPARE(one.size(), std::size_t(60000));
    QCOMPARE(crlf.size(), one.size());
    QCOMPARE(shortLines.size(), one.size());
    for (const QByteArray &w : text.split(',')) {
        QVERIFY(one.find(QString::fromLatin1(w)));
        QVERIFY(crlf.find(QString::fromLatin1(w)));
        QVERIFY(shortLines.find(QString::fromLatin1(w)));
    }
}

void tst_Dico::missingFile()
{
    try {
        Dico dico(path());
        QFAIL("a missing file loaded");
    } catch (const DicoError &e) {
        QCOMPARE(e.cause(), QStringLiteral("fichier introuvable"));
        QVERIFY(e.message().contains(path()));
    }
}

void tst_Dico::directoryInsteadOfFile()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("kyv8.gli")));
    try {
        Dico dico(path());
        QFAIL("a directory loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(u"dossier"), qPrintable(e.cause()));
    }
}

void tst_Dico::unreadableFile()
{
    QVERIFY(writeFile(path(), wordListFile("AA")));
    QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    if (QFileInfo(path()).isReadable())
        QSKIP("this user reads files whatever their permissions (root)");
    try {
        Dico dico(path());
        QFAIL("an unreadable file loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(u"accès refusé"), qPrintable(e.cause()));
    }
}

// Every way a file can be damaged; each must be rejected as a whole, naming its cause.
void tst_Dico::errorsNameFileAndCause_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cause");

    // A stream whose length is not a multiple of three, so that its Base64 ends in "=".
    QByteArray text = "AA,AB,ARGH";
    while (zlibStream(text).size() % 3 == 0)
        text += ",ZZ";
    const QByteArray packed = zlibStream(text);
    const QByteArray good = base64(packed);
    QVERIFY(good.endsWith('='));

    QByteArray cut = good;
    while (cut.endsWith('='))
        cut.chop(1);
    QTest::newRow("padding cut off") << cut << "sans remplissage";
    QTest::newRow("one of two padding characters cut off") << [] {
        QByteArray t = "AA";
        while (zlibStream(t).size() % 3 != 1)
            t += ",B";
        QByteArray b = base64(zlibStream(t));
        b.chop(1);
        return b;
    }() << "sans remplissage";
    QTest::newRow("lone final character") << good + "Q"
                                          << "caractère isolé";
    QTest::newRow("padding in the middle of a group") << QByteArray("QQ=B") + good << "mal placé";
    QTest::newRow("padding at the start") << "=" + good << "mal placé";

    QByteArray checksum = packed;
    checksum[checksum.size() - 1] = char(checksum.at(checksum.size() - 1) ^ 0x01);
    QTest::newRow("checksum byte changed") << base64(checksum) << "somme de contrôle zlib";
    QTest::newRow("stream cut short") << base64(packed.left(packed.size() - 5)) << "zlib";
    QTest::newRow("checksum missing")
        << base64(packed.left(packed.size() - 4)) << "somme de contrôle absente";
    QByteArray header = packed;
    header[0] = 0x79;
    QTest::newRow("wrong header") << base64(header) << "en-tête zlib";
    // The same stream, its header claiming a preset dictionary, header check kept right.
    QByteArray dictionary = packed;
    int flg = (quint8(packed.at(1)) & 0xC0) | 0x20;
    flg |= (31 - (quint8(packed.at(0)) * 256 + flg) % 31) % 31;
    dictionary[1] = char(flg);
    QTest::newRow("preset dictionary") << base64(dictionary) << "dictionnaire";
    QByteArray raw = packed.mid(2);
    QTest::newRow("raw deflate without header") << base64(raw) << "zlib";
    QTest::newRow("data after the stream") << base64(packed + "XYZ") << "après le flux";
    QTest::newRow("empty file") << QByteArray() << "zlib";
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n") << "zlib";
    QTest::newRow("plain text word list") << QByteArray("AA,AB,ARGH") << "";
    QByteArray random(4096, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char &c : random)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    QTest::newRow("random bytes") << random << "";
}

void tst_Dico::errorsNameFileAndCause()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, cause);
    QVERIFY(writeFile(path(), file));
    try {
        Dico dico(path());
        QFAIL("a damaged file loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(cause), qPrintable(e.cause()));
        QVERIFY(e.message().contains(QStringLiteral("« %1 »").arg(path())));
    }
}

void tst_Dico::diagnosticEntry()
{
    QVERIFY(writeFile(path(), wordListFile("ZYTHUMS,AA,ARGH,ABDOS")));
    QProcess p;
    p.setWorkingDirectory(m_dir->path());
    p.start(QStringLiteral(DAWGKYV_EXE), {});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QByteArray out = p.readAllStandardOutput();
#ifdef Q_OS_WIN
    // Standard output is in text mode: every line ends with CR LF there.
    QCOMPARE(out.count("\r\n"), out.count('\n'));
    out.replace("\r\n", "\n");
#endif
    QCOMPARE(out, QByteArray("AA\t->\tTrue\n"
                             "ZYTHUMS\t->\tTrue\n"
                             "ABDO\t->\tFalse\n"
                             "ARGH\t->\tTrue\n"
                             "ARGHS\t->\tFalse\n"
                             "INPLENO\t->\tFalse\n"));

    QVERIFY(QFile::remove(path()));
    p.start(QStringLiteral(DAWGKYV_EXE), {});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"fichier introuvable"));
}

namespace {

WordSet wordSetOf(const QByteArray &text)
{
    dawgkyv::TextBlock block(std::size_t(text.size()));
    std::memcpy(block.data(), text.constData(), std::size_t(text.size()));
    return WordSet(std::move(block), std::size_t(text.size()));
}

// 2^k entries of 16k bytes with the same value under the loader's fast hash whatever
// its key: (h ^ c) * m and (h ^ c ^ 2^63) * m differ in bit 63 only, then h ^= h >> 31
// spreads that to bit 32, which the next eight bytes cancel.
QList<QByteArray> fastHashCollisions(int k)
{
    QByteArray base(16 * k, 'A');
    for (int i = 0; i < base.size(); ++i)
        base[i] = char('A' + (i * 7 + 3) % 26);
    QList<QByteArray> words;
    for (int mask = 0; mask < (1 << k); ++mask) {
        QByteArray w = base;
        for (int b = 0; b < k; ++b) {
            if (mask >> b & 1) {
                w[16 * b + 7] = char(w[16 * b + 7] ^ 0x80);
                w[16 * b + 15] = char(w[16 * b + 15] ^ 0x80);
                w[16 * b + 12] = char(w[16 * b + 12] ^ 0x01);
            }
        }
        words << w;
    }
    return words;
}

} // namespace

// The table's hash and size, on lists a careless or hostile hand can make.
void tst_Dico::wordSetBuild_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("maxCapacity");
    QTest::addColumn<QList<QByteArray>>("found");
    QTest::addColumn<QList<QByteArray>>("missing");

    const QList<QByteArray> colliding = fastHashCollisions(9);
    QList<QByteArray> near; // same length, one byte changed: not in the list
    for (int i = 0; i < 64; ++i) {
        QByteArray w = colliding[i * 7];
        w[i % w.size()] = '#';
        near << w;
    }
    QTest::newRow("512 words colliding under any key of the fast hash")
        << colliding.join(',') << 512 << true << 1024 << colliding << near;

    QList<QByteArray> plain;
    for (int i = 0; i < 512; ++i)
        plain << QByteArray::number(i * 2654435761u, 36).toUpper().leftJustified(144, 'Q');
    QTest::newRow("512 ordinary words of the same length")
        << plain.join(',') << 512 << false << 1024 << plain << QList<QByteArray>{"Q", ""};

    QByteArray repeated = "A";
    for (int i = 0; i < 200000; ++i)
        repeated += ",A";
    // The table used to take one slot per piece: 250,000 slots, 1 MB for one entry.
    QTest::newRow("one word repeated 200,001 times")
        << repeated << 1 << false << int(repeated.size() / 8 + 64) << QList<QByteArray>{"A"}
        << QList<QByteArray>{"", "A,A", "AA"};
    QTest::newRow("400,000 commas") << QByteArray(400000, ',') << 1 << false << 400000 / 8 + 64
                                    << QList<QByteArray>{""} << QList<QByteArray>{",", "A"};

    QList<QByteArray> shortWords; // more distinct words than the first table holds
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c)
                shortWords << (QByteArray(1, a) + b + c);
    QTest::newRow("17,576 words of three letters")
        << shortWords.join(',') << 17576 << false << 17576 * 4 << shortWords
        << QList<QByteArray>{"AAAA", "AA", "", "ZZZ,AAA"};
}

void tst_Dico::wordSetBuild()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(bool, keyed);
    QFETCH(int, maxCapacity);
    QFETCH(QList<QByteArray>, found);
    QFETCH(QList<QByteArray>, missing);

    const WordSet set = wordSetOf(text);
    QCOMPARE(set.size(), std::size_t(size));
    QCOMPARE(set.usesKeyedHash(), keyed);
    QVERIFY2(set.capacity() <= std::size_t(maxCapacity),
             qPrintable(QString::number(set.capacity())));
    QVERIFY(set.capacity() > set.size());
    for (const QByteArray &w : found)
        QVERIFY2(set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
    for (const QByteArray &w : missing)
        QVERIFY2(!set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
}

// A probe made of entries and commas matched the first entry's text up to the end of
// the last one: about one such probe in 256 was found.
void tst_Dico::probesWithCommasAreNeverEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("probes");

    QTest::newRow("the reported pair")
        << QByteArray("W7Y,V1JP") << QStringList{"W7Y,V1JP", "W7Y,", ",V1JP", ","};
    QTest::newRow("empty entries around")
        << QByteArray(",AA,,AB,") << QStringList{",", ",,", ",AA", "AA,", "AA,,AB", ",AA,,AB,"};
    QByteArray text;
    QStringList pairs;
    QByteArray previous;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray w = QByteArray::number(i * 40503u + 17, 36).toUpper();
        text += (i ? "," : "") + w;
        if (i)
            pairs << QString::fromLatin1(previous + ',' + w);
        previous = w;
    }
    QTest::newRow("every pair of neighbours among 4000 words") << text << pairs;
}

void tst_Dico::probesWithCommasAreNeverEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, probes);
    QVERIFY(writeFile(path(), wordListFile(text)));
    const Dico dico(path());
    for (const QByteArray &w : text.split(','))
        QVERIFY(dico.find(QString::fromLatin1(w)));
    for (const QString &probe : probes)
        QVERIFY2(!dico.find(probe), qPrintable(probe));
}

// In a table of three slots every probe meets the first word's slot, and only its eight
// bits of tag then stood between "W7Y,V1JP" and a match: about one list in 1000 here.
void tst_Dico::commaProbesOnTwoWordLists()
{
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray first = QByteArray::number(i * 7919 + 11, 36).toUpper();
        const QByteArray second = QByteArray::number(i * 104729 + 3, 36).toUpper();
        const QByteArray both = first + ',' + second;
        const WordSet set = wordSetOf(both);
        QCOMPARE(set.size(), std::size_t(2));
        QVERIFY(set.contains(std::string_view(first.constData(), std::size_t(first.size()))));
        if (set.contains(std::string_view(both.constData(), std::size_t(both.size()))))
            ++wrong;
    }
    QCOMPARE(wrong, 0);
}

void tst_Dico::brokenLink()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, not a symbolic link");
#endif
    const QString target = m_dir->filePath(QStringLiteral("gone.gli"));
    QVERIFY(QFile::link(target, path()));
    try {
        Dico dico(path());
        QFAIL("a broken link loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().startsWith(QStringLiteral("fichier introuvable")),
                 qPrintable(e.cause()));
        QVERIFY2(e.cause().contains(target), qPrintable(e.cause()));
    }
}

void tst_Dico::namedPipeWithoutWriter()
{
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(path()).constData(), 0600) == 0);
    // Waiting for a writer would hang here until the test's time runs out.
    try {
        Dico dico(path());
        QFAIL("an empty named pipe loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(QStringLiteral("aucun programme n'écrit")),
                 qPrintable(e.cause()));
    }
#else
    QSKIP("named pipes are a Unix matter");
#endif
}

void tst_Dico::pipeReadToItsEnd()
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

void tst_Dico::checkedArithmetic_data()
{
    constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
    QTest::addColumn<bool>("add");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<bool>("fits");
    QTest::newRow("sum fits") << true << quint64(max - 2) << quint64(2) << true;
    QTest::newRow("sum wraps") << true << quint64(max - 1) << quint64(2) << false;
    QTest::newRow("half again wraps")
        << true << quint64(max / 3 * 2 + 2) << quint64(max / 3 + 1) << false;
    QTest::newRow("product fits") << false << quint64(max / 2) << quint64(2) << true;
    QTest::newRow("doubling wraps") << false << quint64(max / 2 + 1) << quint64(2) << false;
    QTest::newRow("zero times anything") << false << quint64(0) << quint64(max) << true;
}

void tst_Dico::checkedArithmetic()
{
    QFETCH(bool, add);
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QFETCH(bool, fits);
    bool threw = false;
    std::size_t result = 0;
    try {
        result = add ? dawgkyv::checkedAdd(std::size_t(a), std::size_t(b))
                     : dawgkyv::checkedMul(std::size_t(a), std::size_t(b));
    } catch (const std::length_error &) {
        threw = true;
    }
    QCOMPARE(threw, !fits);
    if (fits)
        QCOMPARE(quint64(result), add ? a + b : a * b);
}

void tst_Dico::bytesReadInOneOrder()
{
    const char bytes[] = "\x01\x02\x03\x04\x05\x06\x07\x08";
    QCOMPARE(dawgkyv::loadLittle64(bytes, 8), Q_UINT64_C(0x0807060504030201));
    QCOMPARE(dawgkyv::loadLittle64(bytes, 3), Q_UINT64_C(0x030201));
    QCOMPARE(dawgkyv::loadLittle64(bytes, 0), Q_UINT64_C(0));
    QCOMPARE(dawgkyv::byteSwap64(Q_UINT64_C(0x0807060504030201)), Q_UINT64_C(0x0102030405060708));
}

// Decoding piece by piece, whatever the pieces' length, gives the bytes and the errors
// of decoding the whole text at once.
void tst_Dico::base64InPieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");

    QTest::newRow("no padding") << QByteArray("QUJD") << QByteArray("ABC") << QString();
    QTest::newRow("one padding character")
        << QByteArray("QUJDRA==") << QByteArray("ABCD") << QString();
    QTest::newRow("two padding characters")
        << QByteArray("QUJDREU=") << QByteArray("ABCDE") << QString();
    QTest::newRow("line breaks and other characters inside groups")
        << QByteArray("QU\r\nJD*RE\n\nU =") << QByteArray("ABCDE") << QString();
    QTest::newRow("padding split from its group")
        << QByteArray("QUJDRA=\r\n=") << QByteArray("ABCD") << QString();
    QTest::newRow("runs of NUL bytes inside and between groups")
        << (QByteArray("QU") + QByteArray(21, '\0') + "JD" + QByteArray(9, '\0') +
            "RA==" + QByteArray(64, '\0'))
        << QByteArray("ABCD") << QString();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
    QTest::newRow("missing padding") << QByteArray("QUJDREU") << QByteArray() << "sans remplissage";
    QTest::newRow("lone last character")
        << QByteArray("QUJDR") << QByteArray() << "caractère isolé";
    QTest::newRow("padding in the middle of a group")
        << QByteArray("QU=JD") << QByteArray() << "mal placé";
    QTest::newRow("character after the padding")
        << QByteArray("QUJDRA=A") << QByteArray() << "mal placé";
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 37 + i / 7);
    QTest::newRow("three thousand bytes in lines of 77")
        << base64(bytes, 77, "\r\n") << bytes << QString();

    // Runs of every length up to 40 of bytes outside the alphabet, those next to its
    // ranges among them, before each character of a text that holds every character of
    // the alphabet: skipped runs pass sixteen bytes at a time, and must stop at the
    // character behind them whatever its kind.
    static const char outsideBytes[] = "\0 \t\r\n*,-.:;<>?@[\\]^_`{|}~\x7F\x80\xC3\xE1\xFF";
    const QByteArray outside(outsideBytes, sizeof outsideBytes - 1);
    const QByteArray plain("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const QByteArray alphabetBytes = QByteArray::fromBase64(plain);
    QByteArray spaced;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int run = int(i * 13 % 41);
        for (int k = 0; k < run; ++k)
            spaced += outside[(i + k) % outside.size()];
        spaced += plain[i];
    }
    QTest::newRow("runs of skipped bytes of every length before each character")
        << spaced + QByteArray(37, ' ') << alphabetBytes << QString();
    QTest::newRow("long runs of spaces and line ends between groups")
        << (QByteArray("QUJD") + QByteArray(1000, ' ') + "RE" + QByteArray(333, '\n') + "U" +
            QByteArray("\r\n").repeated(100) + "=")
        << QByteArray("ABCDE") << QString();
    QTest::newRow("padding behind a long run")
        << (QByteArray("QUJDRA") + QByteArray(50, '\t') + "=" + QByteArray(20, ' ') + "=" +
            QByteArray(40, '\n'))
        << QByteArray("ABCD") << QString();
    QTest::newRow("misplaced padding behind a long run")
        << (QByteArray("QU") + QByteArray(50, '\r') + "=" + QByteArray(20, ' ') + "JD" +
            QByteArray(40, ' '))
        << QByteArray() << "mal placé";
}

void tst_Dico::base64InPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);

    for (const qsizetype piece : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 31, 64, 1000}) {
        const QByteArray context = "pieces of " + QByteArray::number(piece);
        dawgkyv::Base64Decoder decoder(QStringLiteral("t"));
        QByteArray out(text.size() + 3, '\0');
        std::size_t written = 0;
        try {
            for (qsizetype i = 0; i < text.size(); i += piece) {
                const qsizetype n = std::min<qsizetype>(piece, text.size() - i);
                const std::size_t got =
                    decoder.feed(text.constData() + i, std::size_t(n), out.data() + written);
                QVERIFY2(got <= std::size_t(n + 3) / 4 * 3 + 3, context.constData());
                written += got;
            }
            decoder.finish();
            QVERIFY2(cause.isEmpty(), context.constData());
            QCOMPARE(out.left(qsizetype(written)), bytes);
        } catch (const DicoError &e) {
            QVERIFY2(!cause.isEmpty() && e.cause().contains(cause),
                     qPrintable(context + ": " + e.cause()));
        }
    }
}

// A regular file is read to its end, whatever its size was when it was opened: the
// block for the stream grows when the file has grown, and a file that shrank leaves
// room unused.
void tst_Dico::fileThatChangesSizeWhileRead_data()
{
    QTest::addColumn<double>("sizeAtOpening");

    QTest::newRow("empty when opened") << 0.0;
    QTest::newRow("a quarter of its size") << 0.25;
    QTest::newRow("its size") << 1.0;
    QTest::newRow("ten times its size") << 10.0;
}

void tst_Dico::fileThatChangesSizeWhileRead()
{
    QFETCH(double, sizeAtOpening);

    QByteArray text;
    for (int i = 0; i < 40000; ++i)
        text += (i ? "," : "") + QByteArray::number(uint(i) * 104729u, 36).toUpper();
    QVERIFY(writeFile(path(), base64(zlibStream(text), 76, "\n")));
    const auto assumed = std::size_t(double(QFileInfo(path()).size()) * sizeAtOpening);

    dawgkyv::PackedStream packed = dawgkyv::readPackedAssuming(path(), assumed);
    std::size_t textSize = 0;
    dawgkyv::TextBlock block = dawgkyv::inflatePacked(packed, textSize, path());
    QCOMPARE(textSize, std::size_t(text.size()));
    const WordSet set(std::move(block), textSize);
    QCOMPARE(set.size(), std::size_t(40000));
    for (const QByteArray &w : text.split(','))
        QVERIFY2(set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
}

// The text is searched for commas 64 bytes at a time and words are hashed eight bytes at
// a time: texts of every length up to 300 bytes, words of random lengths placed at
// every offset, commas alone and in runs: each list holds exactly the pieces of its text.
void tst_Dico::everyTextLengthAroundTheReadingSteps()
{
    QByteArray text;
    quint32 seed = 7;
    for (int length = 0; length <= 300; ++length) {
        if (length > 0) {
            seed = seed * 1103515245u + 12345u;
            text += (seed >> 28) < 3 ? ',' : char('A' + (seed >> 16) % 26);
        }
        QVERIFY(writeFile(path(), wordListFile(text)));
        const Dico dico(path());
        QSet<QByteArray> pieces;
        for (const QByteArray &w : text.split(','))
            pieces.insert(w);
        QCOMPARE(dico.size(), std::size_t(pieces.size()));
        for (const QByteArray &w : std::as_const(pieces))
            QVERIFY2(dico.find(QString::fromLatin1(w)), qPrintable(QString::number(length)));
        for (const QByteArray &w : std::as_const(pieces)) {
            if (!w.isEmpty() && !pieces.contains(w.chopped(1)))
                QVERIFY2(!dico.find(QString::fromLatin1(w.chopped(1))), w.constData());
        }
    }
}

namespace {

// `count` words of `length` random capitals, from a fixed seed.
QList<QByteArray> randomWords(int count, int length, quint32 seed)
{
    QList<QByteArray> words;
    for (int i = 0; i < count; ++i) {
        QByteArray w(length, 'A');
        for (char &c : w) {
            seed = seed * 1103515245u + 12345u;
            c = char('A' + (seed >> 16) % 26);
        }
        words << w;
    }
    return words;
}

QByteArray joined(const QList<QByteArray> &words)
{
    return words.join(',');
}

} // namespace

// Words that share one value of the fast hash whatever its key, behind a long common
// prefix, so that each comparison with another is long; first a short word repeated
// many times, which used to bank work for them to spend. The building's work, slots
// visited and bytes compared, must stay within a few times the text's size whatever
// the file, and the set must hold exactly the text's pieces.
void tst_Dico::buildWorkStaysLinear_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("keyed");

    const QByteArray prefix = randomWords(1, 4096, 99).first();
    QList<QByteArray> colliding;
    for (const QByteArray &w : fastHashCollisions(9))
        colliding << prefix + w;
    const QList<QByteArray> repeats(40000, QByteArray("A"));
    QTest::newRow("colliding words behind a 4 KiB prefix, after 40,000 repeats")
        << joined(repeats + colliding) << true;

    QList<QByteArray> hidden = randomWords(20000, 8, 7);
    for (int i = 0; i < colliding.size(); ++i)
        hidden.insert(i * 30, colliding[i]);
    QTest::newRow("the same words hidden among 20,000 ordinary ones") << joined(hidden) << true;

    QTest::newRow("random words of the same shape, after 40,000 repeats")
        << joined(repeats + randomWords(512, colliding.first().size(), 5)) << false;
    QTest::newRow("one 4 KiB word, 2,000 times")
        << joined(QList<QByteArray>(2000, prefix)) << false;
    QTest::newRow("colliding words without a prefix, 2^12 of them")
        << joined(fastHashCollisions(12)) << true;
}

void tst_Dico::buildWorkStaysLinear()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, keyed);

    const WordSet set = wordSetOf(text);
    QCOMPARE(set.usesKeyedHash(), keyed);
    // A random list visits about three slots a word; a repeat compares its own length.
    const std::size_t bound = 2 * std::size_t(text.size()) + 65536;
    QVERIFY2(set.buildWork() <= bound,
             qPrintable(
                 QStringLiteral("%1 for %2 bytes of text").arg(set.buildWork()).arg(text.size())));
    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    QCOMPARE(set.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces)) {
        QVERIFY(set.contains(std::string_view(w.constData(), std::size_t(w.size()))));
        QByteArray near = w;
        near[near.size() - 1] = '#';
        QVERIFY(!set.contains(std::string_view(near.constData(), std::size_t(near.size()))));
    }
}

// Colliding words at the end of a long list of ordinary ones, which earned the pass a
// budget of twice the text: the first insertion that compares in vain more often than
// a random list ever does gives the fast hash up there, so that the whole build costs
// about what two builds of a random twin of the list cost, not the budget on top.
void tst_Dico::collidingWordsStopTheFastHashAtOnce()
{
    const QList<QByteArray> ordinary = randomWords(100000, 8, 11);
    const QList<QByteArray> colliding = fastHashCollisions(9);
    const WordSet hostile = wordSetOf(joined(ordinary + colliding));
    const WordSet twin =
        wordSetOf(joined(ordinary + randomWords(512, colliding.first().size(), 12)));
    QVERIFY(hostile.usesKeyedHash());
    QVERIFY(!twin.usesKeyedHash());
    QCOMPARE(hostile.size(), std::size_t(100512));
    QVERIFY2(
        hostile.buildWork() <= 3 * twin.buildWork(),
        qPrintable(QStringLiteral("%1 against %2").arg(hostile.buildWork()).arg(twin.buildWork())));
    for (const QByteArray &w : colliding)
        QVERIFY(hostile.contains(std::string_view(w.constData(), std::size_t(w.size()))));
}

// Lists whose new words come where a pass that guesses from what it has read is
// fooled: repeats first, then the distinct words, so that each pass fills its table
// near the end. The text is read little more than twice over in all, passes given up
// included, and the set holds exactly its pieces.
void tst_Dico::growingReadsTheTextLittleMoreThanTwice_data()
{
    QTest::addColumn<QByteArray>("text");

    // Every word of three letters, four bytes each with its comma, in a scrambled
    // order, after `repeats` times "A": the first table has one slot for eight bytes of
    // text, and the words fill it near the end.
    const auto layout = [](int repeats, int distinct) {
        QList<QByteArray> words(repeats, QByteArray("A"));
        for (int i = 0; i < distinct; ++i) {
            QByteArray w(3, 'A');
            for (int k = 0, n = i * 7919 % 17576; k < 3; ++k, n /= 26)
                w[k] = char('A' + n % 26);
            words << w;
        }
        return joined(words);
    };
    QTest::newRow("2,000 repeats, then the words") << layout(2000, 17576);
    QTest::newRow("8,000 repeats, then the words") << layout(8000, 17576);
    QTest::newRow("50,000 repeats, then the words") << layout(50000, 17576);
    QTest::newRow("6,000 words, 30,000 repeats, then all the words")
        << layout(0, 6000) + "," + layout(30000, 17576);
}

void tst_Dico::growingReadsTheTextLittleMoreThanTwice()
{
    QFETCH(QByteArray, text);

    // Each set draws its own key: three of them.
    for (int key = 0; key < 3; ++key) {
        const WordSet set = wordSetOf(text);
        QVERIFY2(set.textRead() <= std::size_t(text.size()) * 21 / 10,
                 qPrintable(QStringLiteral("%1 bytes read for %2, %3 passes")
                                .arg(set.textRead())
                                .arg(text.size())
                                .arg(set.passes())));
    }
    const WordSet set = wordSetOf(text);
    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    QCOMPARE(set.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces))
        QVERIFY(set.contains(std::string_view(w.constData(), std::size_t(w.size()))));
}

// Past 16 MiB of text the offsets take more than 24 bits of a slot, and fewer bits of
// the hash are left beside them: an ordinary list of words of ordinary lengths must
// still be built in one pass of the fast hash, the watch never taking it for an attack.
void tst_Dico::honestListPastSixteenMiB()
{
    QByteArray text;
    text.reserve(18 << 20);
    quint32 seed = 5;
    while (text.size() < (17 << 20)) {
        if (!text.isEmpty())
            text += ',';
        seed = seed * 1103515245u + 12345u;
        const int length = 6 + int(seed >> 29); // 6 to 13 letters, as in a real list
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += char('A' + (seed >> 16) % 26);
        }
    }
    const WordSet set = wordSetOf(text);
    QVERIFY(!set.usesKeyedHash());
    QCOMPARE(set.passes(), std::size_t(1));
    QVERIFY(set.size() > 1500000);
    // A random list visits about three slots a word and compares almost never.
    QVERIFY2(set.buildWork() <= 4 * set.size(), qPrintable(QString::number(set.buildWork())));
    const QByteArray last = text.mid(text.lastIndexOf(',') + 1);
    QVERIFY(set.contains(std::string_view(last.constData(), std::size_t(last.size()))));
    QVERIFY(set.contains(std::string_view(text.constData(), std::size_t(text.indexOf(',')))));
    QVERIFY(!set.contains("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
}

// A text that outgrows the room kept for it in the stream's block is inflated again
// into a block of its own: the room, which the first try wrote all over, is given back
// before that, so the load never holds both.
void tst_Dico::firstRoomGivenBackBeforeTheRetry()
{
#ifdef Q_OS_LINUX
    // A word of 1,000 letters 12,000 times: 12 MiB of text from a stream of a few
    // kilobytes, whose file is taken for 2 MiB (room of about 8 MiB).
    const QByteArray word = randomWords(1, 1000, 17).first();
    const QByteArray text = joined(QList<QByteArray>(12000, word));
    QVERIFY(writeFile(path(), wordListFile(text)));
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        QSKIP("the peak resident size cannot be reset here");
    clear.close();
    const auto peak = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() << 10;
        }
        return qint64(-1);
    };
    const auto resident = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() << 10;
        }
        return qint64(-1);
    };
    const qint64 before = resident();
    std::size_t size = 0;
    {
        dawgkyv::PackedStream packed = dawgkyv::readPackedAssuming(path(), std::size_t(2) << 20);
        QVERIFY(packed.offset > (std::size_t(6) << 20) && packed.offset < std::size_t(text.size()));
        const dawgkyv::TextBlock block = dawgkyv::inflatePacked(packed, size, path());
        QCOMPARE(size, std::size_t(text.size()));
        QVERIFY(std::memcmp(block.data(), text.constData(), size) == 0);
    }
    const qint64 grown = peak() - before;
    QVERIFY2(before > 0 && grown > 0, qPrintable(QString::number(grown)));
    // The text and a few megabytes, not the text and the room.
    QVERIFY2(grown < text.size() + (qint64(3) << 20),
             qPrintable(QStringLiteral("%1 bytes more at the peak for %2 of text")
                            .arg(grown)
                            .arg(text.size())));
#else
    QSKIP("the peak resident size is read from /proc");
#endif
}

// The real list's kind of file followed by 256 MiB of NUL bytes, which are skipped, in a
// sparse file: the stream's block is sized by what is decoded, not by the file's size,
// so the list loads on a machine that could never hold a block the file's size.
void tst_Dico::memoryFollowsWhatTheFileHolds()
{
#ifdef Q_OS_UNIX
    QByteArray text;
    for (int i = 0; i < 50000; ++i)
        text += (i ? "," : "") + QByteArray::number(i * 7919u, 36).toUpper();
    QVERIFY(writeFile(path(), base64(zlibStream(text), 76, "\n")));
    QVERIFY(::truncate(QFile::encodeName(path()).constData(), qint64(256) << 20) == 0);

    dawgkyv::PackedStream packed = dawgkyv::readPacked(path());
    QVERIFY2(packed.block.size() < (std::size_t(32) << 20),
             qPrintable(QString::number(packed.block.size())));
    packed = {};

    dawgkyv::assumePhysicalMemory(std::uint64_t(128) << 20); // a share of 16 MiB
    const Dico dico(path());
    QCOMPARE(dico.size(), std::size_t(50000));
    QVERIFY(dico.find(QString::number(49999 * 7919u, 36)));
#else
    QSKIP("sparse files are made with truncate()");
#endif
}

// Lists whose table must grow, or does not fit behind the text: loaded, whole, with
// the memory share set to the text, one table at its final size and 64 KiB: the table
// before is given back before the next is made, and the text is never copied.
void tst_Dico::oneTableAtATime_data()
{
    QTest::addColumn<QByteArray>("text");

    QList<QByteArray> three;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c)
                three << (QByteArray(1, a) + b + c);
    QTest::newRow("17,576 words of three letters") << joined(three);
    QList<QByteArray> shuffled = three;
    for (int i = 0; i < shuffled.size(); ++i)
        shuffled.swapItemsAt(i, int((quint32(i) * 2654435761u) % quint32(shuffled.size())));
    QTest::newRow("the same, shuffled, with repeats") << joined(shuffled + three.mid(0, 5000));
    QTest::newRow("200,000 words of up to eight letters") << joined(randomWords(200000, 5, 3));
}

void tst_Dico::oneTableAtATime()
{
    QFETCH(QByteArray, text);

    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    // The table a set of these words ends with, at most: 80 % full after a pass that
    // may have guessed twice the words.
    const std::size_t table = (std::size_t(pieces.size()) * 5 / 2 + 64) * 4;
    dawgkyv::assumePhysicalMemory(8 * (std::size_t(text.size()) + table + 65536));
    QVERIFY(writeFile(path(), wordListFile(text)));
    const Dico dico(path());
    QCOMPARE(dico.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces))
        QVERIFY(dico.find(QString::fromLatin1(w)));

    const WordSet set = wordSetOf(text);
    QVERIFY(set.capacity() * 4 <= table);
    QVERIFY2(set.passes() <= 3, qPrintable(QString::number(set.passes())));
}

// Bombs: what would pass an eighth of the machine's memory is refused at once, as out
// of memory, whether the stream, the text or the table would pass it.
void tst_Dico::pastTheMemoryShare_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint64>("physical");
    QTest::addColumn<bool>("loads");

    const QByteArray commas = wordListFile(QByteArray(64 << 20, ','));
    QTest::newRow("64 MiB of commas on a machine of 256 MiB") << commas << quint64(256) << false;
    QTest::newRow("64 MiB of commas on a machine of 1 GiB") << commas << quint64(1024) << true;
    QByteArray words;
    for (int i = 0; i < 400000; ++i)
        words += (i ? "," : "") + QByteArray::number(i, 36).toUpper();
    // Text 1.9 MB, table 2 MB: the text fits in the share, the table does not.
    QTest::newRow("short words whose table passes the share")
        << wordListFile(words) << quint64(24) << false;
    QTest::newRow("the same with room for the table") << wordListFile(words) << quint64(48) << true;
    QByteArray stored(3 << 20, Qt::Uninitialized);
    quint32 seed = 1;
    for (char &c : stored) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // An incompressible text: its stream alone passes the share.
    QTest::newRow("a stream larger than the share")
        << base64(zlibStream(stored), 76) << quint64(16) << false;
}

void tst_Dico::pastTheMemoryShare()
{
    QFETCH(QByteArray, file);
    QFETCH(quint64, physical);
    QFETCH(bool, loads);

    QVERIFY(writeFile(path(), file));
    dawgkyv::assumePhysicalMemory(physical << 20);
    try {
        const Dico dico(path());
        QVERIFY2(loads, "loaded past the share");
    } catch (const DicoError &e) {
        QVERIFY2(!loads, qPrintable(e.message()));
        QCOMPARE(e.cause(), dawgkyv::outOfMemoryCause());
        QVERIFY(e.cause().startsWith(QStringLiteral("mémoire insuffisante")));
    }
}

// `yes QUFB` into a pipe never ends: reading stops once the stream passes the share.
void tst_Dico::endlessPipePastTheMemoryShare()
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

QTEST_GUILESS_MAIN(tst_Dico)
#include "tst_dico.moc"
