#include "dawgkyv.h"
#include "dawgkyv/listwriter.h"
#include "fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Writing a list, in the process: the format the reader reads back, the fingerprint, and
// a list already there never lost.
class tst_ListWriter : public QObject
{
    Q_OBJECT

private slots:
    void readBack();
    void fingerprint_data();
    void fingerprint();
    void existingOutput_data();
    void existingOutput();
    void replaceKeepsTheOldList();
};

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// What the writer writes, the loader reads: lines of 76 characters, every word found.
void tst_ListWriter::readBack()
{
    QTemporaryDir dir;
    QStringList words;
    for (const QByteArray &w : fixtures::randomWords(500, 7, 38))
        words << QString::fromLatin1(w);
    const QByteArray text = dawgkyv::listFileText(words);
    const QList<QByteArray> lines = text.split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.last(), QByteArray());
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        QCOMPARE(lines[i].size(), 76);
    QVERIFY(fixtures::writeFile(dir.filePath("kyv8.gli"), text));
    const Dico dico(dir.filePath("kyv8.gli"));
    QCOMPARE(dico.size(), std::size_t(QSet<QString>(words.cbegin(), words.cend()).size()));
    for (const QString &w : words)
        QVERIFY2(dico.find(w), qPrintable(w));
}

// The same words, however written, give the same print; one word more another one. The
// loader's and the writer's agree.
void tst_ListWriter::fingerprint_data()
{
    QTest::addColumn<QByteArray>("a"); // words separated by commas, as the list holds them
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("another order")
        << QByteArray("MAISON,CHAT,ZYTHUMS") << QByteArray("ZYTHUMS,MAISON,CHAT") << true;
    QTest::newRow("a word repeated")
        << QByteArray("CHAT,MAISON,CHAT") << QByteArray("MAISON,CHAT") << true;
    QTest::newRow("one word more")
        << QByteArray("MAISON,CHAT") << QByteArray("MAISON,CHAT,CHIEN") << false;
    QTest::newRow("one word less")
        << QByteArray("MAISON,CHAT,CHIEN") << QByteArray("MAISON,CHIEN") << false;
    // Sorted and one a line: words that run together differently are no longer the same.
    QTest::newRow("the same letters, cut elsewhere")
        << QByteArray("AB,CD") << QByteArray("ABC,D") << false;
}

void tst_ListWriter::fingerprint()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(fixtures::writeFile(dir.filePath("a.gli"), fixtures::wordListFile(a)));
    QVERIFY(fixtures::writeFile(dir.filePath("b.gli"), fixtures::wordListFile(b)));
    const QString printA = Dico(dir.filePath("a.gli")).fingerprint();
    const QString printB = Dico(dir.filePath("b.gli")).fingerprint();
    QCOMPARE(printA.size(), 8);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(printA).hasMatch());
    QCOMPARE(printA == printB, same);
    // The writer's own print of the words it writes.
    QCOMPARE(dawgkyv::fingerprint(a.split(',')), printA);
    // SHA-256 of the sorted words, one a line, as sha256sum would print it.
    QList<QByteArray> sorted = a.split(',');
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QCOMPARE(printA, QString::fromLatin1(QCryptographicHash::hash(sorted.join('\n') + '\n',
                                                                  QCryptographicHash::Sha256)
                                             .toHex()
                                             .left(8)));
}

// What is already at the output: refused, with what it is and how to replace it.
void tst_ListWriter::existingOutput_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file
    QTest::addColumn<QStringList>("kept");    // files *.ancien* already there
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("refusal"); // in the refusal; empty: none
    QTest::addColumn<QString>("keptAs");  // the planned second name
    const QByteArray list = fixtures::wordListFile("MAISON,CHAT,CHIEN");
    QTest::newRow("a list, not to be replaced")
        << list << QStringList{} << false
        << QStringLiteral("« %1 » existe déjà : c'est une liste de 3 mots (empreinte ")
        << QString();
    QTest::newRow("a list, to be replaced")
        << list << QStringList{} << true << QString() << QStringLiteral("kyv8.gli.ancien");
    QTest::newRow("a list, an old one kept already")
        << list << QStringList{"kyv8.gli.ancien"} << true << QString()
        << QStringLiteral("kyv8.gli.ancien2");
    QTest::newRow("two old ones kept already")
        << list << QStringList{"kyv8.gli.ancien", "kyv8.gli.ancien2"} << true << QString()
        << QStringLiteral("kyv8.gli.ancien3");
    QTest::newRow("a spreadsheet export under that name")
        << QByteArray("mot;def\n") << QStringList{} << false
        << QStringLiteral("c'est un fichier qui n'est pas une liste valide. Rien n'a été écrit")
        << QString();
}

void tst_ListWriter::existingOutput()
{
    QFETCH(QByteArray, existing);
    QFETCH(QStringList, kept);
    QFETCH(bool, replace);
    QFETCH(QString, refusal);
    QFETCH(QString, keptAs);
    QTemporaryDir dir;
    const QString output = dir.filePath("kyv8.gli");
    QVERIFY(fixtures::writeFile(dir.filePath("mots.txt"), "maison\n"));
    if (!existing.isEmpty())
        QVERIFY(fixtures::writeFile(output, existing));
    for (const QString &k : kept)
        QVERIFY(fixtures::writeFile(dir.filePath(k), "old"));
    const dawgkyv::OutputPlan plan = dawgkyv::planOutput(dir.filePath("mots.txt"), output, replace);
    if (refusal.isEmpty()) {
        QVERIFY2(plan.refusal.isEmpty(), qPrintable(plan.refusal));
    } else {
        QVERIFY2(plan.refusal.contains(refusal.arg(output)), qPrintable(plan.refusal));
        QVERIFY2(plan.refusal.contains(QStringLiteral("--remplacer")), qPrintable(plan.refusal));
    }
    QCOMPARE(plan.keptAs, keptAs.isEmpty() ? QString() : dir.filePath(keptAs));
    // Planning writes nothing.
    QCOMPARE(contentOf(output), existing);
}

// --remplacer: the new list in place, the old one whole beside it, nothing else.
void tst_ListWriter::replaceKeepsTheOldList()
{
    QTemporaryDir dir;
    const QString output = dir.filePath("kyv8.gli");
    const QByteArray old = fixtures::wordListFile("MAISON,CHAT,CHIEN");
    QVERIFY(fixtures::writeFile(output, old));
    QVERIFY(fixtures::writeFile(dir.filePath("kyv8.gli.ancien"), "older"));
    QVERIFY(fixtures::writeFile(dir.filePath("mots.txt"), "zebre\n"));
    const dawgkyv::OutputPlan plan = dawgkyv::planOutput(dir.filePath("mots.txt"), output, true);
    QVERIFY2(plan.refusal.isEmpty(), qPrintable(plan.refusal));
    const QByteArray fresh = dawgkyv::listFileText({QStringLiteral("ZEBRE")});
    const dawgkyv::WriteResult result = dawgkyv::writeList(plan, fresh);
    QVERIFY2(result.written, qPrintable(result.error));
    QCOMPARE(result.keptAs, dir.filePath("kyv8.gli.ancien2"));
    QCOMPARE(contentOf(output), fresh);
    QCOMPARE(contentOf(dir.filePath("kyv8.gli.ancien2")), old);
    QCOMPARE(contentOf(dir.filePath("kyv8.gli.ancien")), QByteArray("older"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

QTEST_GUILESS_MAIN(tst_ListWriter)
#include "tst_listwriter.moc"
