// French causes of file failures: no English system text may show through.
#include "fixtures.h"
#include "platform/fileerror.h"

#include <QFile>
#include <QTest>

#include <cerrno>

using fixtures::englishIn;

// Checks the French wording of file failures through three entry points: a C error number, a
// Windows error code and a QFile whose open failed. The two table-driven tests pair each number
// with its exact sentence, and Qt Test runs the matching slot once per row. A sweep over a range
// of error numbers then looks for empty or English texts, whichever sentence comes back. The last
// test covers the choice between Qt's kind of error and a precise number.
class tst_FileError : public QObject
{
    Q_OBJECT

private slots:
    void errnoCause_data();
    void errnoCause();
    void everyErrnoIsFrench();
    void windowsErrorCause_data();
    void windowsErrorCause();
    void qtKindsAreFrench();
};

void tst_FileError::errnoCause_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("accès refusé");
    // Two numbers, one sentence: EPERM and EACCES must read the same.
    QTest::newRow("EPERM") << EPERM << QStringLiteral("accès refusé");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("le support est en lecture seule");
    QTest::newRow("ENOTDIR") << ENOTDIR
                             << QStringLiteral("un élément du chemin n'est pas un dossier");
    QTest::newRow("EISDIR") << EISDIR << QStringLiteral("c'est un dossier, pas un fichier");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("plus de place sur le disque");
    QTest::newRow("ENOMEM") << ENOMEM << QStringLiteral("mémoire insuffisante");
    // A number with no sentence of its own still shows, in plain digits: 100000, without a
    // thousands separator.
    QTest::newRow("unknown number") << 100000 << QStringLiteral("erreur système n° 100000");
}

void tst_FileError::errnoCause()
{
    QFETCH(int, error);
    QFETCH(QString, cause);
    QCOMPARE(fileerror::fromErrno(error), cause);
}

void tst_FileError::everyErrnoIsFrench()
{
    for (int e = 1; e < 134; ++e) {
        const QString cause = fileerror::fromErrno(e);
        QVERIFY(!cause.isEmpty());
        // The first failure ends the loop and prints the offending text, not its number.
        QVERIFY2(englishIn(cause).isEmpty(), qPrintable(cause));
    }
}

void tst_FileError::windowsErrorCause_data()
{
    // The column type, the "u" on each code and the QFETCH type must agree, as Qt Test checks them
    // at run time. Plain numbers need no Windows header, so these rows run on every platform.
    QTest::addColumn<uint>("error");
    QTest::addColumn<QString>("cause");
    QTest::newRow("file not found") << 2u << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("path not found")
        << 3u << QStringLiteral("un élément du chemin n'existe pas ou n'est pas un dossier");
    QTest::newRow("access denied") << 5u << QStringLiteral("accès refusé");
    QTest::newRow("write protected") << 19u << QStringLiteral("le support est en lecture seule");
    QTest::newRow("sharing violation")
        << 32u << QStringLiteral("fichier occupé par un autre programme");
    QTest::newRow("disk full") << 112u << QStringLiteral("plus de place sur le disque");
    QTest::newRow("invalid name") << 123u
                                  << QStringLiteral("nom de fichier ou de dossier incorrect");
    QTest::newRow("unknown code") << 99999u << QStringLiteral("erreur système n° 99999");
}

void tst_FileError::windowsErrorCause()
{
    QFETCH(uint, error);
    QFETCH(QString, cause);
    QCOMPARE(fileerror::fromWindowsError(error), cause);
}

void tst_FileError::qtKindsAreFrench()
{
    // Without an error number (Windows), the cause comes from Qt's kind of error.
    QFile missing(QStringLiteral("/nonexistent-dir/none"));
    // The failed open comes first: it sets the error kind and the text read below.
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    const QString cause = fileerror::fromFile(missing, 0);
    QCOMPARE(cause, QStringLiteral("ouverture impossible"));
    // Every string contains the empty one, so an empty system text would make the next check fail
    // misleadingly.
    QVERIFY(!missing.errorString().isEmpty());
    QVERIFY(!cause.contains(missing.errorString()));
    // With one, the precise cause wins.
    QCOMPARE(fileerror::fromFile(missing, ENOENT),
             QStringLiteral("fichier ou dossier introuvable"));
}

QTEST_GUILESS_MAIN(tst_FileError)
#include "tst_fileerror.moc"
