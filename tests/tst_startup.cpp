#include "app/helpviewer.h"
#include "app/startup.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void advice_data();
    void advice();
    void installedWorkingFolderRead();
    void helpMarkRemovedOnlyWhenTheProgramsOwn_data();
    void helpMarkRemovedOnlyWhenTheProgramsOwn();
};

// What the error box says to do when the word list cannot be used.
void tst_Startup::advice_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("notSaid");

    const QString here = QStringLiteral("C:/Program Files/Brivane-8");
    const QString hereNative = QDir::toNativeSeparators(here);
    const QString docs = QStringLiteral("C:\\Users\\Club\\Documents\\Brivane-8");
    QTest::newRow("started in its working folder")
        << false << QString()
        << QStringList{QStringLiteral("Placez un fichier « kyv8.gli » valide dans le dossier de "
                                      "travail du programme, « %1 »")
                           .arg(hereNative)}
        << QStringList{QStringLiteral("menu Démarrer")};
    QTest::newRow("installed, started in the installation folder")
        << true << docs
        << QStringList{QStringLiteral("lancé depuis son dossier d'installation, « %1 »")
                           .arg(hereNative),
                       QStringLiteral("raccourci « Brivane-8 » du menu Démarrer"),
                       QStringLiteral("son dossier de travail, « %1 », où doit se trouver le "
                                      "fichier « kyv8.gli »")
                           .arg(docs)}
        << QStringList{QStringLiteral("Placez"), QStringLiteral("zip")};
    QTest::newRow("in its own folder, no installation recorded")
        << true << QString()
        << QStringList{QStringLiteral("raccourci « Brivane-8 » du menu Démarrer"),
                       QStringLiteral("Décompressé d'une archive zip, il a pour dossier de "
                                      "travail le dossier de l'archive, « %1 »")
                           .arg(hereNative)}
        << QStringList{};
}

void tst_Startup::advice()
{
    QFETCH(bool, inProgramFolder);
    QFETCH(QString, installed);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);

    const QString text =
        startupAdvice(QStringLiteral("C:/Program Files/Brivane-8"), inProgramFolder, installed);
    for (const QString &s : said)
        QVERIFY2(text.contains(s), qPrintable(text));
    for (const QString &s : notSaid)
        QVERIFY2(!text.contains(s), qPrintable(text));
    // Never to the program's side: an installed program's folder is not the user's.
    QVERIFY2(!text.contains(QStringLiteral("brivane.exe")) &&
                 !text.contains(QStringLiteral("à côté")),
             qPrintable(text));
}

void tst_Startup::installedWorkingFolderRead()
{
#ifdef Q_OS_WIN
    // The user's own record, as a per-user installation leaves it.
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Brivane-8"),
                  QSettings::NativeFormat);
    const QVariant before = key.value(QStringLiteral("DossierDeTravail"));
    const QString folder = QStringLiteral("C:\\Users\\Łukasz\\Documents\\Brivane-8");
    key.setValue(QStringLiteral("DossierDeTravail"), folder);
    key.sync();
    const QString read = installedWorkingFolder();
    if (before.isValid())
        key.setValue(QStringLiteral("DossierDeTravail"), before);
    else
        key.remove(QStringLiteral("DossierDeTravail"));
    key.sync();
    QCOMPARE(read, folder);
#else
    QSKIP("the working folder is recorded by the Windows installer, in the registry; on "
          "Linux the launcher chooses it and nothing is recorded to read back");
#endif
}

// Windows' download mark is lifted from the help file only when the program's own file
// bears the very same mark: both were unzipped from one downloaded archive.
void tst_Startup::helpMarkRemovedOnlyWhenTheProgramsOwn_data()
{
    QTest::addColumn<QByteArray>("programMark");
    QTest::addColumn<QByteArray>("helpMark");
    QTest::addColumn<bool>("removed");

    const QByteArray zip = "[ZoneTransfer]\r\nZoneId=3\r\n"
                           "HostUrl=https://club.example/Brivane-8-8.00-windows-x64.zip\r\n";
    const QByteArray other = "[ZoneTransfer]\r\nZoneId=3\r\n"
                             "HostUrl=https://elsewhere.example/brivane.chm\r\n";
    QTest::newRow("unzipped together") << zip << zip << true;
    QTest::newRow("help downloaded by itself") << zip << other << false;
    QTest::newRow("program unblocked, help not") << QByteArray() << zip << false;
    QTest::newRow("no mark") << zip << QByteArray() << false;
    QTest::newRow("neither marked") << QByteArray() << QByteArray() << false;
}

void tst_Startup::helpMarkRemovedOnlyWhenTheProgramsOwn()
{
    QFETCH(QByteArray, programMark);
    QFETCH(QByteArray, helpMark);
    QFETCH(bool, removed);
    QCOMPARE(sameDownloadMark(programMark, helpMark), removed);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
