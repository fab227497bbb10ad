/*
 * Tests what the program says and decides at start-up: the message about rescued judgements, the
 * advice given when the word list cannot be used, the working folder recorded by the Windows
 * installer, and whether two download marks match. Most cases are tables of plain arguments
 * compared with the returned text or boolean, and the slots share no state. The registry case is
 * different: it writes to the current user's real settings, and has to put back what it found
 * before it checks anything.
 */
#include "app/helpviewer.h"
#include "app/startup.h"
#include "log/rescuefile.h"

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
    void rescuedSaid_data();
    void rescuedSaid();
};

// What start-up says of judgements kept from an earlier run: the log they went to, as
// found from the working folder, or where they are still kept and why.
void tst_Startup::rescuedSaid_data()
{
    QTest::addColumn<int>("judgements");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("said");
    // Expected relative to the "/club" folder that rescuedSaid passes: "/club/verif/x.txt" is
    // shown as "verif/x.txt". Native separators make the same row hold on Windows, where the
    // slashes become backslashes.
    const QString log =
        QDir::toNativeSeparators(QStringLiteral("verif/brivane-log--20241213140509_2.txt"));
    const QString kept =
        QDir::toNativeSeparators(QStringLiteral("/compte/jugements-20241213140509.txt"));
    QTest::newRow("one, written")
        << 1 << true
        << QStringLiteral("Un jugement que le journal n'avait pas pu prendre, gardé en lieu sûr, "
                          "vient d'y être écrit : « %1 ».")
               .arg(log);
    QTest::newRow("three, written")
        << 3 << true
        << QStringLiteral("3 jugements que le journal n'avait pas pu prendre, gardés en lieu sûr, "
                          "viennent d'y être écrits : « %1 ».")
               .arg(log);
    // The reason given by rescuedSaid, "le disque est plein.", brings its own full stop, so the
    // sentence must go on with "Ils" and not show a second one.
    QTest::newRow("two, still kept")
        << 2 << false
        << QStringLiteral("2 jugements gardés en lieu sûr, dans « %1 », n'ont pas encore pu être "
                          "écrits dans le journal : le disque est plein. Ils le seront au "
                          "prochain lancement de Brivane-8 ou à la prochaine ouverture de "
                          "l'arbitrage.")
               .arg(kept);
}

void tst_Startup::rescuedSaid()
{
    QFETCH(int, judgements);
    QFETCH(bool, written);
    QFETCH(QString, said);
    // The rescue file is set in both cases, but only one of logFile and error is filled, which
    // gives the two outcomes the rows describe.
    RescuedJudgements r;
    r.rescueFile = QStringLiteral("/compte/jugements-20241213140509.txt");
    r.judgements = judgements;
    if (written)
        r.logFile = QStringLiteral("/club/verif/brivane-log--20241213140509_2.txt");
    else
        r.error = QStringLiteral("le disque est plein.");
    QCOMPARE(rescuedSummary({r}, QStringLiteral("/club")), said);
    // With nothing rescued there must be nothing to say, whatever the row.
    QCOMPARE(rescuedSummary({}, QStringLiteral("/club")), QString());
}

// What the error box says to do when the word list cannot be used.
void tst_Startup::advice_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("notSaid");

    // The same path is written out again in advice(), with forward slashes; the two must stay
    // equal, since the fragments below look for its native form in the advice.
    const QString here = QStringLiteral("C:/Program Files/Brivane-8");
    const QString hereNative = QDir::toNativeSeparators(here);
    const QString docs = QStringLiteral("C:\\Users\\Club\\Documents\\Brivane-8");
    QTest::newRow("started in its working folder")
        << false << QString()
        << QStringList{QStringLiteral("Placez un fichier « kyv8.gli » valide dans le dossier de "
                                      "travail du programme, « %1 »")
                           .arg(hereNative)}
        << QStringList{QStringLiteral("menu Démarrer")};
    // Here the advice must send the user to the Start menu shortcut, so a call to place a file, or
    // any word of a zip archive, would mislead.
    QTest::newRow("installed, started in the installation folder")
        << true << docs
        << QStringList{QStringLiteral("lancé depuis son dossier d'installation, « %1 »")
                           .arg(hereNative),
                       QStringLiteral("raccourci « Brivane-8 » du menu Démarrer"),
                       QStringLiteral("son dossier de travail, « %1 », où doit se trouver le "
                                      "fichier « kyv8.gli »")
                           .arg(docs)}
        << QStringList{QStringLiteral("Placez"), QStringLiteral("zip")};
    // Without a recorded folder the program may have been installed or unzipped, so the advice has
    // to cover both.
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
    // Only fragments are looked for, so the wording around them can change without touching the
    // rows.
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
    // An invalid QVariant means that the value did not exist, and it is then removed again below
    // rather than written back empty.
    const QVariant before = key.value(QStringLiteral("DossierDeTravail"));
    // The letter Ł is not in the Western Windows code page, so a read that passed through that
    // code page would not give the same folder back.
    const QString folder = QStringLiteral("C:\\Users\\Łukasz\\Documents\\Brivane-8");
    key.setValue(QStringLiteral("DossierDeTravail"), folder);
    key.sync();
    // Kept aside and compared only after the old value is back: a failing QCOMPARE returns at once
    // and would leave the test folder in the user's registry.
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
    // Same zone as the other mark and a different HostUrl, so a comparison of the zones alone
    // would wrongly accept the pair.
    const QByteArray other = "[ZoneTransfer]\r\nZoneId=3\r\n"
                             "HostUrl=https://elsewhere.example/brivane.chm\r\n";
    QTest::newRow("unzipped together") << zip << zip << true;
    QTest::newRow("help downloaded by itself") << zip << other << false;
    QTest::newRow("program unblocked, help not") << QByteArray() << zip << false;
    QTest::newRow("no mark") << zip << QByteArray() << false;
    // The two are equal here, yet there is no mark to lift: plain equality would answer true where
    // false is expected.
    QTest::newRow("neither marked") << QByteArray() << QByteArray() << false;
}

void tst_Startup::helpMarkRemovedOnlyWhenTheProgramsOwn()
{
    QFETCH(QByteArray, programMark);
    QFETCH(QByteArray, helpMark);
    QFETCH(bool, removed);
    QCOMPARE(sameDownloadMark(programMark, helpMark), removed);
}

// A QCoreApplication is enough, as no slot here creates a widget.
QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
