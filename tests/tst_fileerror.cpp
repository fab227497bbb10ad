// French causes of file failures, and the one place where the judging log's creation
// failure reaches the user: no English system text may show through.
#include "fixtures.h"
#include "platform/fileerror.h"
#include "ui/autoarbitre.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Every English text the C library has for an error number.
QStringList systemTexts()
{
    QStringList texts;
    for (int e = 1; e < 134; ++e) {
        const QString text = QString::fromLocal8Bit(std::strerror(e));
        if (!text.startsWith(QLatin1String("Unknown error")))
            texts << text;
    }
    return texts;
}

QString englishIn(const QString &message)
{
    for (const QString &text : systemTexts())
        if (message.contains(text, Qt::CaseInsensitive))
            return text;
    return {};
}

} // namespace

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
    void logCreationBox_data();
    void logCreationBox();
};

void tst_FileError::errnoCause_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("accès refusé");
    QTest::newRow("EPERM") << EPERM << QStringLiteral("accès refusé");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("le support est en lecture seule");
    QTest::newRow("ENOTDIR") << ENOTDIR
                             << QStringLiteral("un élément du chemin n'est pas un dossier");
    QTest::newRow("EISDIR") << EISDIR << QStringLiteral("c'est un dossier, pas un fichier");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("plus de place sur le disque");
    QTest::newRow("ENOMEM") << ENOMEM << QStringLiteral("mémoire insuffisante");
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
        QVERIFY2(englishIn(cause).isEmpty(), qPrintable(cause));
    }
}

void tst_FileError::windowsErrorCause_data()
{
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
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    const QString cause = fileerror::fromFile(missing, 0);
    QCOMPARE(cause, QStringLiteral("ouverture impossible"));
    QVERIFY(!missing.errorString().isEmpty());
    QVERIFY(!cause.contains(missing.errorString()));
    // With one, the precise cause wins.
    QCOMPARE(fileerror::fromFile(missing, ENOENT),
             QStringLiteral("fichier ou dossier introuvable"));
}

void tst_FileError::logCreationBox_data()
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

void tst_FileError::logCreationBox()
{
    QFETCH(QString, setup);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(fixtures::useWordList(dir, "AA"));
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
    QVERIFY2(englishIn(message).isEmpty(),
             qPrintable(message + QStringLiteral(" holds ") + englishIn(message)));
    if (!cause.isEmpty())
        QVERIFY2(message.endsWith(QStringLiteral(" : ") + cause + QLatin1Char('.')),
                 qPrintable(message));
}

QTEST_MAIN(tst_FileError)
#include "tst_fileerror.moc"
