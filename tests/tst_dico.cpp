// The word list as the program loads it: words found and not, every kind of damaged
// file refused naming its cause, the diagnostic program, the machine's memory share.
#include "dawgkyv.h"
#include "fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace fixtures;

class tst_Dico : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void load_data();
    void load();
    void sameListWhateverTheLineBreaks();
    void errorsNameFileAndCause_data();
    void errorsNameFileAndCause();
    void diagnosticEntry();
    void pastTheMemoryShare_data();
    void pastTheMemoryShare();

private:
    ListFolder m_files;
};

void tst_Dico::init()
{
    QVERIFY(m_files.renew());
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

    QVERIFY(writeFile(m_files.path(), file));
    const Dico dico(m_files.path());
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
    QVERIFY(writeFile(m_files.path("one.gli"), base64(packed)));
    QVERIFY(writeFile(m_files.path("crlf.gli"), base64(packed, 76, "\r\n")));
    QVERIFY(writeFile(m_files.path("short.gli"), base64(packed, 5, "\n")));
    QVERIFY(QFileInfo(m_files.path("one.gli")).size() > 3 * 64 * 1024);
    const Dico one(m_files.path("one.gli")), crlf(m_files.path("crlf.gli")),
        shortLines(m_files.path("short.gli"));
    QCOMPARE(one.size(), std::size_t(60000));
    QCOMPARE(crlf.size(), one.size());
    QCOMPARE(shortLines.size(), one.size());
    for (const QByteArray &w : text.split(',')) {
        QVERIFY(one.find(QString::fromLatin1(w)));
        QVERIFY(crlf.find(QString::fromLatin1(w)));
        QVERIFY(shortLines.find(QString::fromLatin1(w)));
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
    QVERIFY(writeFile(m_files.path(), file));
    try {
        Dico dico(m_files.path());
        QFAIL("a damaged file loaded");
    } catch (const DicoError &e) {
        QVERIFY2(e.cause().contains(cause), qPrintable(e.cause()));
        QVERIFY(e.message().contains(QStringLiteral("« %1 »").arg(m_files.path())));
    }
}

void tst_Dico::diagnosticEntry()
{
    QVERIFY(writeFile(m_files.path(), wordListFile("ZYTHUMS,AA,ARGH,ABDOS")));
    QProcess p;
    p.setWorkingDirectory(m_files.folder());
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

    QVERIFY(QFile::remove(m_files.path()));
    p.start(QStringLiteral(DAWGKYV_EXE), {});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"fichier introuvable"));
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

    QVERIFY(writeFile(m_files.path(), file));
    dawgkyv::assumePhysicalMemory(physical << 20);
    try {
        const Dico dico(m_files.path());
        QVERIFY2(loads, "loaded past the share");
    } catch (const DicoError &e) {
        QVERIFY2(!loads, qPrintable(e.message()));
        QCOMPARE(e.cause(), dawgkyv::outOfMemoryCause());
        QVERIFY(e.cause().startsWith(QStringLiteral("mémoire insuffisante")));
    }
}

QTEST_GUILESS_MAIN(tst_Dico)
#include "tst_dico.moc"
