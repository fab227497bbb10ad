#include "dawgkyv.h"
#include "dawgkyv/advice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What the user is told to do with a list: by kyvtool, the loader and the start-up box.
class tst_Advice : public QObject
{
    Q_OBJECT

private slots:
    void remedy_data();
    void remedy();
    void plainWordsFirst_data();
    void plainWordsFirst();
    void trial_data();
    void trial();
};

namespace {

// The list each "make" command of `text` would write: its last argument.
QStringList makeOutputs(const QString &text)
{
    QStringList outputs;
    static const QRegularExpression make(QStringLiteral("kyvtool(?:\\.exe)? make ([^»]*) »"));
    for (auto it = make.globalMatch(text); it.hasNext();) {
        const QString command = it.next().captured(1).trimmed();
        static const QRegularExpression last(QStringLiteral("(\"[^\"]*\"|'[^']*'|\\S+)$"));
        outputs << last.match(command).captured(1);
    }
    return outputs;
}

QString tool(const QString &text)
{
#ifdef Q_OS_WIN
    return QString(text).replace(QStringLiteral("kyvtool "), QStringLiteral("kyvtool.exe "));
#else
    return text;
#endif
}

} // namespace

// By what the file looks like and what it is called: what to make of it, and never a
// command that would write a list over a file that is none.
void tst_Advice::remedy_data()
{
    QTest::addColumn<int>("look"); // dawgkyv::Look
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("output"); // the list the commands name

    using dawgkyv::Look;
    QTest::newRow("a spreadsheet export checked")
        << int(Look::Text) << QStringLiteral("club.csv")
        << QStringList{QStringLiteral("« kyvtool make club.csv kyv8.gli »")}
        << QStringLiteral("kyv8.gli");
    QTest::newRow("a workbook checked")
        << int(Look::Document) << QStringLiteral("club.xlsx")
        << QStringList{QStringLiteral("« Texte CSV (.csv) »"),
                       QStringLiteral("« kyvtool make mots.csv kyv8.gli »")}
        << QStringLiteral("kyv8.gli");
    QTest::newRow("a damaged list: replaced, the old one kept")
        << int(Look::Unknown) << QStringLiteral("kyv8.gli")
        << QStringList{QStringLiteral("Remettez une copie intacte"),
                       QStringLiteral("« kyvtool make --remplacer mots.txt kyv8.gli »"),
                       QStringLiteral("gardé sous « kyv8.gli.ancien »")}
        << QStringLiteral("kyv8.gli");
    QTest::newRow("an empty club list, by its path")
        << int(Look::Empty) << QStringLiteral("/home/club/listes/club 2.gli")
        << QStringList{tool(QStringLiteral("--remplacer mots.txt "))}
#ifdef Q_OS_WIN
        << QStringLiteral("\"/home/club/listes/club 2.gli\"");
#else
        << QStringLiteral("'/home/club/listes/club 2.gli'");
#endif
    QTest::newRow("damaged, and no list by its name")
        << int(Look::Unknown) << QStringLiteral("notes.txt")
        << QStringList{QStringLiteral("« kyvtool make mots.txt kyv8.gli »")}
        << QStringLiteral("kyv8.gli");
}

void tst_Advice::remedy()
{
    QFETCH(int, look);
    QFETCH(QString, path);
    QFETCH(QStringList, said);
    QFETCH(QString, output);
    const QString text = dawgkyv::remedy({dawgkyv::Look(look), {}}, path);
    for (const QString &s : said)
        QVERIFY2(text.contains(tool(s)), qPrintable(text));
    const QStringList outputs = makeOutputs(text);
    QCOMPARE(outputs, QStringList{output});
    QVERIFY2(text.endsWith(QStringLiteral("Pour vérifier une liste : « %1 ».")
                               .arg(tool(QStringLiteral("kyvtool check ")) + output)),
             qPrintable(text));
}

// A list that does not decode: first what the file looks like and what to do, in plain
// words, then the cause in the words of its encodings.
void tst_Advice::plainWordsFirst_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("plain"); // in the first line
    using dawgkyv::Look;
    QTest::newRow("a misplaced =")
        << int(Look::Unknown) << QStringLiteral("Base64 invalide (« = » mal placé)")
        << QStringLiteral("le fichier est endommagé");
    QTest::newRow("an empty stream")
        << int(Look::Empty) << QStringLiteral("flux zlib vide ou tronqué")
        << QStringLiteral("le fichier est vide.");
    QTest::newRow("words in plain text")
        << int(Look::Text) << QStringLiteral("fin de Base64 sans remplissage")
        << QStringLiteral("ce fichier est du texte en clair");
}

void tst_Advice::plainWordsFirst()
{
    QFETCH(int, look);
    QFETCH(QString, cause);
    QFETCH(QString, plain);
    DicoError error = dawgkyv::damagedList(QStringLiteral("kyv8.gli"), cause);
    error.setLook({dawgkyv::Look(look), {}});
    const QStringList lines = error.message().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Impossible de charger la liste de mots "
                                                "« kyv8.gli » : ") +
                                 plain),
             qPrintable(lines[0]));
    for (const char *jargon : {"Base64", "zlib", "flux"})
        QVERIFY2(!lines[0].contains(QLatin1String(jargon)) &&
                     !lines[1].contains(QLatin1String(jargon)),
                 qPrintable(error.message()));
    QVERIFY2(lines[1].contains(tool(QStringLiteral("kyvtool make "))), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("Détail technique : %1.").arg(cause));
}

// How to try the program without the official list: the command to type, with the
// paths of this folder, and where to read more.
void tst_Advice::trial_data()
{
    QTest::addColumn<QString>("working"); // under a temporary home
    QTest::addColumn<bool>("toolBeside"); // kyvtool stands beside the program
    QTest::addColumn<bool>("help");       // doc/brivane.chm is in the working folder
    QTest::addColumn<QStringList>("said");

#ifdef Q_OS_WIN
    QTest::newRow("installed, help in the working folder")
        << QStringLiteral("Documents/Brivane-8") << true << true
        << QStringList{QStringLiteral("\"%PROGRAM%\\kyvtool.exe\" make mots.txt kyv8.gli"),
                       QStringLiteral("fichier texte de mots, un par ligne"),
                       QStringLiteral("LISEZMOI.txt et l'aide")};
    QTest::newRow("unzipped, the program in its working folder")
        << QString() << true << false
        << QStringList{QStringLiteral("\nkyvtool.exe make mots.txt kyv8.gli\n"),
                       QStringLiteral("LISEZMOI.txt en dit plus.")};
#else
    // The shell finds an installed kyvtool by its name; a built one is named by its path.
    const bool onPath = !QStandardPaths::findExecutable(QStringLiteral("kyvtool")).isEmpty();
    QTest::newRow("the launcher's folder, help linked")
        << QStringLiteral("Brivane-8") << false << true
        << QStringList{QStringLiteral("\nkyvtool make /usr/share/dict/french "
                                      "~/Brivane-8/kyv8.gli\n"),
                       QStringLiteral("paquet wfrench"),
                       QStringLiteral("L'aide, « ~/Brivane-8/doc/brivane.chm »"),
                       QStringLiteral("man kyvtool")};
    QTest::newRow("a folder of one's own, with a space, no help")
        << QStringLiteral("mes listes/club") << false << false
        << QStringList{
               QStringLiteral("kyvtool make /usr/share/dict/french ~/'mes listes/club/kyv8.gli'"),
               QStringLiteral("« man kyvtool » en dit plus.")};
    QTest::newRow("a built program, kyvtool beside it")
        << QStringLiteral("Brivane-8") << true << false
        << QStringList{onPath ? QStringLiteral("\nkyvtool make ")
                              : QStringLiteral("%PROGRAM%/kyvtool make ")};
#endif
}

void tst_Advice::trial()
{
    QFETCH(QString, working);
    QFETCH(bool, toolBeside);
    QFETCH(bool, help);
    QFETCH(QStringList, said);
    QTemporaryDir home, program;
    QVERIFY(home.isValid() && program.isValid());
    const QString folder = working.isEmpty() ? program.path() : home.filePath(working);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/doc")));
    if (help) {
        QFile chm(folder + QStringLiteral("/doc/brivane.chm"));
        QVERIFY(chm.open(QIODevice::WriteOnly));
    }
    if (toolBeside) {
        QFile tool(program.filePath(QStringLiteral(KYVTOOL_NAME)));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
    }
    const QString text = dawgkyv::trialAdvice(folder, home.path(), program.path());
    for (QString s : said) {
        s.replace(QLatin1String("%PROGRAM%"), QDir::toNativeSeparators(program.path()));
        QVERIFY2(text.contains(s), qPrintable(text + QStringLiteral("\n---\n") + s));
    }
    // Never to the program's side for the list itself.
    QVERIFY2(!text.contains(QStringLiteral("brivane.exe")) &&
                 !text.contains(QStringLiteral("à côté")),
             qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_Advice)
#include "tst_advice.moc"
