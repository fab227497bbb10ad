#include "dawgkyv.h"
#include "fixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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
    void missingFile();
    void directoryInsteadOfFile();
    void unreadableFile();
    void errorsNameFileAndCause_data();
    void errorsNameFileAndCause();
    void diagnosticEntry();

private:
    QString path(const QString &name = QStringLiteral("kyv8.gli")) const
    {
        return m_dir->filePath(name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Dico::init()
{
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

void tst_Dico::sameListWhateverTheLineBreaks()
{
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += (i ? "," : "") + QByteArray::number(i * 7919, 26).toUpper();
    const QByteArray packed = zlibStream(text);
    QVERIFY(writeFile(path("one.gli"), base64(packed)));
    QVERIFY(writeFile(path("crlf.gli"), base64(packed, 76, "\r\n")));
    QVERIFY(writeFile(path("short.gli"), base64(packed, 5, "\n")));
    const Dico one(path("one.gli")), crlf(path("crlf.gli")), shortLines(path("short.gli"));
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
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(u"fichier introuvable"));
}

QTEST_GUILESS_MAIN(tst_Dico)
#include "tst_dico.moc"
