/*
 * Runs the kyvtool program as a separate process and checks its exit status, its standard output
 * and error output, and the files it leaves on disk. Tests write their input into a temporary
 * folder of their own, start the tool through `run`, or through `shell` where pipes or limits are
 * needed, and compare French messages word for word. Lists made by `make` are read back with Dico,
 * so the tool's account and the loader's view must agree. Table-driven tests take one row at a
 * time from their `_data` slot, and the two tables of saved files share `checkMake`.
 */
#include "dawgkyv.h"
#include "fixtures.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// Qt Test calls the private slots one by one. They share no fields: what a test needs lives in
// local variables and in a QTemporaryDir removed when the function returns, so a test can be run
// alone or moved without upsetting the others.
class tst_KyvTool : public QObject
{
    Q_OBJECT

private slots:
    void makesAFoldedList();
    void checkReportsLoadErrors();
    // A slot ending in `_data` is not a test. Qt Test calls it before the slot of the same name,
    // which then runs once for each row; the column names and types declared there must match the
    // QFETCH lines.
    void checkSaysWhatTheFileIs_data();
    void checkSaysWhatTheFileIs();
    void namesOutsideTheAnsiCodePage();
    void makeSaysWhatItLeftOut_data();
    void makeSaysWhatItLeftOut();
    void makeReadsSavedLists_data();
    void makeReadsSavedLists();
    void makeReadsSpreadsheetExports_data();
    void makeReadsSpreadsheetExports();
    void makeWritesOnlyFiles_data();
    void makeWritesOnlyFiles();
    void makeNeverOverwritesItsInput_data();
    void makeNeverOverwritesItsInput();
    void throughPipes_data();
    void throughPipes();
    void outOfMemoryIsAFrenchCause_data();
    void outOfMemoryIsAFrenchCause();
    void conventions_data();
    void conventions();
    void neverLosesAList_data();
    void neverLosesAList();
    void fingerprintTellsListsApart();
    void rejectsFile();

private:
    // The helpers stay out of the private slots section, since Qt Test would take a slot without
    // arguments there for a test.
    static void checkMake(const QByteArray &input, int status, const QStringList &words,
                          const QStringList &notes, const QStringList &notNotes = {},
                          const QStringList &options = {});
    // Returns the tool's exit code, or -1 if it did not start, did not end within 30 seconds or
    // crashed. No row expects -1, so each of these fails the caller's status check. QVERIFY and
    // QCOMPARE leave a function with a bare return, so they cannot be used in this one, which
    // returns an int.
    static int run(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(KYVTOOL_EXE), args);
        // Returning here leaves `out` and `err` as they were. On success they are replaced, not
        // appended to, so a caller can pass the same arrays to several runs.
        if (!p.waitForFinished(30000))
            return -1;
        // Line ends as Windows writes them to a pipe, "\r\n", read as anywhere else.
        if (out)
            *out = p.readAllStandardOutput().replace("\r\n", "\n");
        if (err)
            *err = p.readAllStandardError().replace("\r\n", "\n");
        // exitCode() means something only after a normal exit, so a crash is turned into -1 first.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Runs a bash command line with $KYVTOOL and $DIR set; -1 if it does not end in time.
    static int shell(const QString &dir, const QString &command, QByteArray *out = nullptr,
                     QByteArray *err = nullptr)
    {
        // The status is that of the bash command line: the last command of a pipeline, or the one
        // that stopped an `&&` chain. Paths reach the command as environment variables and are
        // quoted there, so a space in the temporary folder's name does no harm.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KYVTOOL"), QStringLiteral(KYVTOOL_EXE));
        env.insert(QStringLiteral("DIR"), dir);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
        // Ends bash and waits for it, so that the QProcess is not destroyed while its process
        // still runs.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// Follows one list from plain text to the file's layout, then to the words Dico finds in it, then
// to what `check` says of it. The input mixes accents, ligatures, both kinds of line end, blanks
// around a word, an empty line and a repeat.
void tst_KyvTool::makesAFoldedList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray plain = "maison\r\nété\nŒuvre\nnævus\ngarçon\naujourd'hui\narc-en-ciel\n"
                       "x1\nMAISON\n  zythums  \n\nÀ\n";
    // Enough words that the Base64 text runs over several lines.
    for (int i = 0; i < 200; ++i)
        plain +=
            "mot" + QByteArray(1, char('a' + i % 26)) + QByteArray(1, char('a' + i / 26)) + "\n";
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), plain));
    QCOMPARE(run({"make", dir.filePath("in.txt"), dir.filePath("kyv8.gli")}), 0);

    QFile file(dir.filePath("kyv8.gli"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text ends with a line break, so split() gives an empty last piece. Asking for more than
    // three pieces means at least three lines of Base64, enough for the width check below to have
    // full lines to look at.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines.last(), QByteArray()); // ends with a line break
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        QCOMPARE(lines.at(i).size(), 76);

    const Dico dico(dir.filePath("kyv8.gli"));
    // Words are looked up in their folded form: capitals, no accents, ligatures spelled as two
    // letters. "A" comes from "À", so a single letter counts as a word, and "MOTAA" is the
    // generated word for i = 0.
    for (const char *w : {"MAISON", "ETE", "OEUVRE", "NAEVUS", "GARCON", "ZYTHUMS", "A", "MOTAA"})
        QVERIFY2(dico.find(QLatin1String(w)), w);
    // A line with anything but letters is dropped whole, not stripped down to its letters:
    // "aujourd'hui" must not become AUJOURDHUI, nor "x1" become X.
    for (const char *w : {"AUJOURDHUI", "AUJOURD'HUI", "ARCENCIEL", "X1", "X", ""})
        QVERIFY2(!dico.find(QLatin1String(w)), w);

    QByteArray out;
    QCOMPARE(run({"check", dir.filePath("kyv8.gli")}, &out), 0);
    // The count and the fingerprint expected in the message come from the Dico loaded above, so
    // the tool and the loader must agree on the same file.
    QCOMPARE(QString::fromUtf8(out.trimmed()),
             QStringLiteral("La liste « %1 » est valide : elle contient %2 mots.\nEmpreinte : %3")
                 .arg(dir.filePath("kyv8.gli"))
                 .arg(dico.size())
                 .arg(dico.fingerprint()));
    // Seven distinct words come from the hand-written lines, MAISON counting once though it is
    // there twice. The 200 generated ones all differ, since i % 26 and i / 26 together give back
    // i.
    QCOMPARE(dico.size(), std::size_t(7 + 200));
}

void tst_KyvTool::checkReportsLoadErrors()
{
    QTemporaryDir dir;
    // Written as bare text, without fixtures::wordListFile, so it is not in the form of a list
    // file.
    QVERIFY(fixtures::writeFile(dir.filePath("bad.gli"), "AA,AB"));
    QByteArray err;
    QCOMPARE(run({"check", dir.filePath("bad.gli")}, nullptr, &err), 1);
    QVERIFY(QString::fromUtf8(err).contains(dir.filePath("bad.gli")));
    QCOMPARE(run({"check", dir.filePath("none.gli")}, nullptr, &err), 1);
    QVERIFY(QString::fromUtf8(err).contains(u"fichier introuvable"));
}

// A file that is no word list is told for what it seems to be, and the message ends with
// how to remake and check the list.
void tst_KyvTool::checkSaysWhatTheFileIs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("looks"); // what it is said to be
    QTest::addColumn<QString>("make");  // the command that remakes it
    // The literal is cut after \xa8 because a hex escape takes every hex digit that follows, and
    // the "b" of "bre" is one. The other split literals in this file are cut for the same reason.
    QTest::newRow("a list of words in plain text")
        << QByteArray("maison\nz\xc3\xa8"
                      "bre\nchat\n")
        << QStringLiteral(": ce fichier est du texte en clair")
        << QStringLiteral("renommez-le, par exemple en « mots.txt », puis tapez « kyvtool make "
                          "mots.txt ");
    QTest::newRow("words in capitals, one a line")
        << QByteArray("MAISON\r\nCHAT\r\n") << QStringLiteral(": ce fichier est du texte en clair")
        << QStringLiteral("kyvtool make mots.txt ");
    QTest::newRow("a CSV export") << QByteArray("\"maison\";\"lieu\"\r\n")
                                  << QStringLiteral(": ce fichier est du texte en clair")
                                  << QStringLiteral("kyvtool make mots.txt ");
    // Here the advice includes `--remplacer`: the empty file keeps the list's name, so a plain
    // `make` to that name would find a file already there.
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral(": le fichier est vide.")
                                   << QStringLiteral("kyvtool make --remplacer mots.txt ");
    // The length is given because the bytes contain nulls, where a QByteArray built from a bare C
    // string would stop.
    QTest::newRow("a renamed workbook")
        << QByteArray("PK\x03\x04\x14\0\x06\0", 8) + QByteArray(200, 'x')
        << QStringLiteral(": ce fichier est un classeur ou document compressé")
        << QStringLiteral("« Texte CSV (.csv) »");
    // A well-formed list file short of its last two bytes. It is reported as damaged, not as text,
    // and the advice is to put back an intact copy, since there is no source text to rename.
    QTest::newRow("a damaged list") << fixtures::wordListFile("AA,AB,AC").chopped(2)
                                    << QStringLiteral(": le fichier est endommagé")
                                    << QStringLiteral("Remettez une copie intacte de la liste");
}

void tst_KyvTool::checkSaysWhatTheFileIs()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, looks);
    QFETCH(QString, make);
    QTemporaryDir dir;
    const QString list = dir.filePath("kyv8.gli");
    QVERIFY(fixtures::writeFile(list, content));
    QByteArray out, err;
    QCOMPARE(run({"check", list}, &out, &err), 1);
    const QStringList lines = QString::fromUtf8(err).trimmed().split(QLatin1Char('\n'));
    // The error output is exactly three lines: what the file looks like, how to remake and check
    // the list, then the technical detail. The indexes below rely on this.
    QCOMPARE(lines.size(), 3);
    const QString text = lines[1];
    // What the file looks like first, the cause in the words of its encodings last.
    QVERIFY2(lines[0].contains(looks), qPrintable(lines[0]));
    QVERIFY2(lines[2].startsWith(QStringLiteral("Détail technique : ")), qPrintable(lines[2]));
#ifdef Q_OS_WIN
    const QString tool = QStringLiteral("kyvtool.exe");
#else
    const QString tool = QStringLiteral("kyvtool");
#endif
    // The advice names the program as it is called on the platform, so the expected text is
    // adapted on a copy of `make`. A row without "kyvtool " in it, such as the damaged list, is
    // compared unchanged.
    QVERIFY2(text.contains(QString(make).replace(QStringLiteral("kyvtool "), tool + u' ')),
             qPrintable(text));
    // Both values are passed to a single arg() call, which fills the markers in one pass, so a "%"
    // in the folder's path cannot be taken for a marker.
    QVERIFY2(
        text.endsWith(QStringLiteral("Pour vérifier une liste : « %1 check %2 ».").arg(tool, list)),
        qPrintable(text));
}

// Windows hands a console program its arguments in the ANSI code page, where "Ł" and "ź"
// become "?". What the tool writes to a pipe or a file is UTF-8, accents included.
void tst_KyvTool::namesOutsideTheAnsiCodePage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The input and output names each hold letters that code page 1252 lacks, and the output name
    // has a space as well. Both files must be opened under their true names, and the output name
    // must come back intact in the message.
    const QString input = dir.filePath(QStringLiteral("Łódź.txt"));
    const QString output = dir.filePath(QStringLiteral("Gdańsk ŒÆ.gli"));
    QVERIFY(fixtures::writeFile(input, "maison\nété\n"));
    QByteArray out, err;
    QCOMPARE(run({"make", input, output}, &out, &err), 0);
    const QString said = QString::fromUtf8(out);
    QVERIFY2(said.contains(QStringLiteral("2 mots écrits dans ")) &&
                 said.contains(QStringLiteral("Gdańsk ŒÆ.gli")),
             out.constData());
    QVERIFY2(err.isEmpty(), err.constData());
    QCOMPARE(run({"check", output}, &out), 0);
    QVERIFY2(QString::fromUtf8(out).contains(QStringLiteral("Gdańsk ŒÆ.gli » est valide : elle "
                                                            "contient 2 mots.")),
             out.constData());

    // A missing file takes the error path, so the name is checked there too and not only in
    // messages of success.
    QCOMPARE(run({"check", dir.filePath(QStringLiteral("Kraków.gli"))}, nullptr, &err), 1);
    const QString cause = QString::fromUtf8(err);
    QVERIFY2(cause.contains(QStringLiteral("Kraków.gli")) && cause.contains(u"introuvable"),
             err.constData());
}

// Every line is accounted for: written, a repeat, or left out with its reason.
void tst_KyvTool::makeSaysWhatItLeftOut_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("notes");

    // "été", "œuvre", "garçon", "cœur" in Windows-1252, as club lists often are.
    QTest::newRow("Windows-1252 input")
        << QByteArray("\xe9t\xe9\r\n\x9cuvre\r\ngar\xe7on\r\nc\x9cur\r\nmaison\r\n") << 0
        << QStringList{"ETE", "OEUVRE", "GARCON", "COEUR", "MAISON"}
        << QStringList{"4 ligne(s) n'étaient pas en UTF-8 et ont été lues en Windows-1252"};
    // The encoding is decided line by line: the first line is valid UTF-8 and is read so, and only
    // the second falls back to Windows-1252, hence a count of 1. In the row above, "maison" is
    // plain ASCII, so 4 of its 5 lines are counted.
    QTest::newRow("UTF-8 and Windows-1252 lines mixed")
        << QByteArray("\xc3\xa9t\xc3\xa9\ngar\xe7on\n") << 0 << QStringList{"ETE", "GARCON"}
        << QStringList{"1 ligne(s) n'étaient pas en UTF-8"};
    // The nine lines add up: 2 with other characters (aujourd'hui, x1), 2 blank and 1 with a null
    // make the 5 left out; CHAT and "chât" both fold onto "chat" and are the 2 repeats; CHAT and
    // CHIEN are written. Repeats are not part of the 5. QByteArrayLiteral keeps the bytes after
    // the null.
    QTest::newRow("null characters, blanks, non-letters, repeats")
        << QByteArrayLiteral("mai\0son\n\n   \naujourd'hui\nx1\nchat\nCHAT\nch\xc3\xa2t\nchien")
        << 0 << QStringList{"CHAT", "CHIEN"}
        << QStringList{"5 ligne(s) sur 9 laissée(s) de côté : 2 avec autre chose que des lettres",
                       "2 vide(s)", "1 avec un caractère nul", "2 doublon(s)"};
    // The 257-byte line is one byte past the limit and the other far beyond it. The last line has
    // no line break, so the limit must also hold for a line ended by the end of the file.
    QTest::newRow("a line far too long is left out, the rest kept")
        << QByteArray(300000, 'a') + "\nmaison\n" + QByteArray(257, 'b') << 0
        << QStringList{"MAISON"}
        << QStringList{"2 ligne(s) sur 3 laissée(s) de côté : 2 de plus de 256 octets"};
    // With no word left the tool fails and makes no file, but still gives the count of lines left
    // out.
    QTest::newRow("nothing usable")
        << QByteArray("l'an\n\n42\n") << 1 << QStringList{}
        << QStringList{"ne contient aucun mot utilisable", "3 ligne(s) sur 3 laissée(s) de côté"};
}

// Makes a list of `input` and checks what kyvtool says on its error output (each of
// `notes`, none of `notNotes`), its status, and the words the list then holds.
void tst_KyvTool::checkMake(const QByteArray &input, int status, const QStringList &words,
                            const QStringList &notes, const QStringList &notNotes,
                            const QStringList &options)
{
    // A check that fails in here returns from this function only, not from the test that called
    // it, so callers do nothing after the call.
    QTemporaryDir dir;
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), input));
    QByteArray out, err;
    QCOMPARE(
        run(QStringList{"make"} << options << dir.filePath("in.txt") << dir.filePath("kyv8.gli"),
            &out, &err),
        status);
    const QString errText = QString::fromUtf8(err);
    // Taken by value because the Windows branch rewrites the command's name in it.
    for (QString note : notes) {
#ifdef Q_OS_WIN
        note.replace(QStringLiteral("kyvtool make"), QStringLiteral("kyvtool.exe make"));
#endif
        QVERIFY2(errText.contains(note), qPrintable(errText));
    }
    for (const QString &note : notNotes)
        QVERIFY2(!errText.contains(note), qPrintable(errText));
    // A refusal must leave nothing behind: no text on the standard output and no list file, not
    // even a partial one.
    if (status != 0) {
        QVERIFY(out.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("kyv8.gli")));
        return;
    }
    const Dico dico(dir.filePath("kyv8.gli"));
    // The size and the lookups work together: with N distinct expected words all found and a size
    // of N, the list holds nothing else. A row that named the same word twice in `words` would
    // fail here.
    QCOMPARE(dico.size(), std::size_t(words.size()));
    for (const QString &w : words)
        QVERIFY2(dico.find(w), qPrintable(w));
}

void tst_KyvTool::makeSaysWhatItLeftOut()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QStringList, words);
    QFETCH(QStringList, notes);
    checkMake(input, status, words, notes);
}

namespace {

// Gives the bytes without a byte-order mark, which QStringEncoder writes only when asked to. Rows
// that need a mark put it in front themselves, so the same helper serves the rows that must lack
// one.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

} // namespace

// Lists as Notepad and spreadsheets save them: with or without a byte-order mark, in
// columns. What kyvtool cannot read is refused, with how to save it instead.
void tst_KyvTool::makeReadsSavedLists_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("notes");    // in the error stream
    QTest::addColumn<QStringList>("notNotes"); // never there

    using E = QStringConverter;
    const QByteArray le = "\xFF\xFE", be = "\xFE\xFF", utf8Mark = "\xEF\xBB\xBF";
    // For files read without loss: no line left out, no fallback to Windows-1252, no mention of
    // columns.
    const QStringList noLoss{QStringLiteral("laissée"), QStringLiteral("Windows-1252"),
                             QStringLiteral("colonne")};

    QTest::newRow("UTF-16 LE with its mark, CR LF (Texte Unicode)")
        << le + encoded(E::Utf16LE, QStringLiteral("été\r\nœuvre\r\nmaison\r\n")) << 0
        << QStringList{"ETE", "OEUVRE", "MAISON"} << QStringList{} << noLoss;
    QTest::newRow("UTF-16 BE with its mark")
        << be + encoded(E::Utf16BE, QStringLiteral("garçon\nchat")) << 0
        << QStringList{"GARCON", "CHAT"} << QStringList{} << noLoss;
    // If the mark were taken as part of the first line, "été" would begin with a character that is
    // not a letter and be left out.
    QTest::newRow("UTF-8 with its mark, first word kept")
        << utf8Mark + QByteArray("\xc3\xa9t\xc3\xa9\nmaison\n") << 0 << QStringList{"ETE", "MAISON"}
        << QStringList{} << noLoss;
    // Two of the three lines have a tab and are counted; "chat" has none. The heading "mot" is not
    // recognised as one and becomes a word like the others.
    QTest::newRow("spreadsheet as Texte Unicode, tab-separated")
        << le + encoded(E::Utf16LE, QStringLiteral("mot\tdéfinition\r\nété\tsaison\t\r\nchat\r\n"))
        << 0 << QStringList{"MOT", "ETE", "CHAT"}
        << QStringList{"2 ligne(s) à plusieurs colonnes (séparées par des tabulations) : seule "
                       "la première colonne a été lue."}
        << QStringList{"laissée"};
    // A tab with nothing after it still makes a line of several columns, so "chat" counts along
    // with "été".
    QTest::newRow("spreadsheet as tab-separated ANSI text")
        << QByteArray("\xe9t\xe9\tsaison\r\nchat\t\r\nchien\r\n") << 0
        << QStringList{"ETE", "CHAT", "CHIEN"}
        << QStringList{"2 ligne(s) à plusieurs colonnes",
                       "1 ligne(s) n'étaient pas en UTF-8 et ont été lues en Windows-1252"}
        << QStringList{"laissée"};
    // The limit of 256 bytes applies to the word, not to the whole line: the line is over 100,000
    // bytes long, yet "mot" is kept.
    QTest::newRow("a second column longer than any word")
        << QByteArray("mot\t") + QByteArray(100000, 'x') + "\nchat\n"
        << 0 << QStringList{"MOT", "CHAT"} << QStringList{"1 ligne(s) à plusieurs colonnes"}
        << QStringList{"laissée"};
    // The line is counted twice, once for its columns and once as blank, because its first cell is
    // empty.
    QTest::newRow("an empty first column")
        << QByteArray("\tdef\nchat\n") << 0 << QStringList{"CHAT"}
        << QStringList{"1 ligne(s) à plusieurs colonnes", "1 ligne(s) sur 2 laissée(s) de côté : "
                                                          "1 vide(s)"}
        << QStringList{};
    // "t" adds a single byte, half of a UTF-16 unit. The incomplete last line must be left out; a
    // tool that dropped the odd byte would write the word MO.
    QTest::newRow("UTF-16 cut inside its last character")
        << le + encoded(E::Utf16LE, QStringLiteral("chat\nmo")) + "t" << 0 << QStringList{"CHAT"}
        << QStringList{"1 ligne(s) sur 2 laissée(s) de côté : 1 avec autre chose que des lettres"}
        << QStringList{};

    const QStringList howToSave{QStringLiteral("Enregistrez-la en texte, un mot par ligne"),
                                QStringLiteral("« UTF-8 » ou « ANSI »"),
                                QStringLiteral("LibreOffice Calc, « Enregistrer sous » au type "
                                               "« Texte CSV (.csv) »"),
                                QStringLiteral("Excel, « Enregistrer sous » au type « CSV UTF-8 "
                                               "(délimité par des virgules) »")};
    // Adds a row for a file refused as a whole: status 1, the cause, then each piece of advice on
    // how to save it. "laissée" must be absent, as no line-by-line account is given for a file
    // that was never read as lines.
    auto refused = [&](const char *name, const QByteArray &input, const QString &why) {
        QTest::newRow(name) << input << 1 << QStringList{} << (QStringList{why} << howToSave)
                            << QStringList{QStringLiteral("laissée")};
    };
    refused("UTF-16 without its mark", encoded(E::Utf16LE, QStringLiteral("maison\nchat\n")),
            QStringLiteral("octets nuls : texte en UTF-16 sans sa marque"));
    // The UTF-32 LE mark, FF FE 00 00, begins with the UTF-16 LE mark, FF FE, so a test of the
    // first two bytes alone would name the wrong encoding.
    refused("UTF-32 with its mark",
            QByteArray("\xFF\xFE\0\0", 4) + encoded(E::Utf32LE, QStringLiteral("maison\n")),
            QStringLiteral("texte en UTF-32"));
    refused("a workbook (.xlsx, .ods)", QByteArray("PK\x03\x04\x14\0\x06\0", 8) + "mots",
            QStringLiteral("classeur ou document compressé"));
    // The 64 null bytes could also pass for UTF-16 without its mark; the signature at the start
    // must win.
    refused("an old Office workbook (.xls)",
            QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(64, '\0'),
            QStringLiteral("classeur ou document d'Office"));
    // The second line would be a good word, so the refusal has to come from the start of the file
    // and not from a lack of usable lines. The same goes for the RTF row, made only of printable
    // characters.
    refused("a PDF", "%PDF-1.4\nmaison\n", QStringLiteral("document PDF"));
    refused("formatted text (RTF)", "{\\rtf1\\ansi maison\\par chat}",
            QStringLiteral("texte mis en forme (RTF)"));
}

void tst_KyvTool::makeReadsSavedLists()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QStringList, words);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, notNotes);
    checkMake(input, status, words, notes, notNotes);
}

// Tables saved as text by LibreOffice and Excel (quoted cells, ";" "," or tab between
// them), old Mac line ends, and the eight-bit encodings of DOS and old Macs, guessed or
// named with --encodage.
void tst_KyvTool::makeReadsSpreadsheetExports_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("notes");    // in the error stream
    QTest::addColumn<QStringList>("notNotes"); // never there

    const QStringList none;
    const QStringList noLoss{QStringLiteral("laissée"), QStringLiteral("Windows-1252")};
    // Five physical lines but four records: the last cell holds a line break inside its quotes, so
    // "chaude" must not be read as a word of its own. Doubled quotes stand for one quote inside a
    // cell.
    QTest::newRow("CSV « ; », every cell quoted, UTF-8 (LibreOffice)")
        << QByteArray("\"Mot\";\"Définition\"\r\n\"maison\";\"lieu où l'on vit\"\r\n"
                      "\"zèbre\";\"animal \"\"rayé\"\"\"\r\n\"été\";\"saison\r\nchaude\"\r\n")
        << none << 0 << QStringList{"MOT", "MAISON", "ZEBRE", "ETE"}
        << QStringList{"4 ligne(s) à plusieurs colonnes (séparées par des points-virgules) : "
                       "seule la première colonne a été lue."}
        << noLoss;
    // The comma inside "lieu, où" is part of the cell and not a separator. The file is quoted and
    // in Windows-1252 at once, so both notes must appear.
    QTest::newRow("CSV « , », quoted, Windows-1252")
        << QByteArray("\"maison\",\"lieu, où\"\r\n\"gar\xe7on\",\"x\"\r\n") << none << 0
        << QStringList{"MAISON", "GARCON"}
        << QStringList{"2 ligne(s) à plusieurs colonnes (séparées par des virgules)",
                       "1 ligne(s) n'étaient pas en UTF-8 et ont été lues en Windows-1252"}
        << QStringList{"laissée"};
    QTest::newRow("tab-separated, quoted")
        << QByteArray("\"maison\"\t\"d\xc3\xa9"
                      "f\"\n\"chat\"\t\"dit \"\"miaou\"\"\"\n")
        << none << 0 << QStringList{"MAISON", "CHAT"}
        << QStringList{"2 ligne(s) à plusieurs colonnes (séparées par des tabulations)"} << noLoss;
    // Two CRs in a row enclose an empty line, which makes four lines with one blank. Without CR as
    // a line end the file would be one long line holding other things than letters.
    QTest::newRow("CR only (old Mac line ends)")
        << QByteArray("maison\rchat\r\rchien") << none << 0
        << QStringList{"MAISON", "CHAT", "CHIEN"}
        << QStringList{"1 ligne(s) sur 4 laissée(s) de côté : 1 vide(s)"}
        << QStringList{"autre chose"};
    // The cause is looked for in the cell after its quotes are taken off: l"an is counted for its
    // quote, "pomme, de terre" for its comma though it has spaces too, and 12 for its digits. The
    // separators between cells are not blamed.
    QTest::newRow("refused cells say what they held")
        << QByteArray("\"l\"\"an\";x\n\"pomme, de terre\";y\n12;z\nchat;w\n") << none << 0
        << QStringList{"CHAT"}
        << QStringList{"3 ligne(s) sur 4 laissée(s) de côté : 3 avec autre chose que des "
                       "lettres (",
                       "guillemets : 1", "virgule : 1", "chiffre : 1"}
        << none;
    // An open quote could swallow the rest of the file into one cell, so the whole file is refused
    // and the line where the quote opened is named. Even "maison", read before it, is not written.
    QTest::newRow("quotes never closed")
        << QByteArray("maison\n\"chat\nchien\n") << none << 1 << QStringList{}
        << QStringList{"les guillemets ouverts à la ligne 2 ne sont jamais refermés"} << none;

    // « zèbre », « été », « garçon » in code page 850; « zèbre », « œuvre », « cœur »,
    // « été » in Mac Roman; the same in Windows-1252.
    const QByteArray cp850("z\x8a"
                           "bre\n\x82t\x82\ngar\x87on\nmaison\n");
    // Here \x8f, \xcf and \x8e stand for "è", "œ" and "é". Read as Windows-1252, \xcf is "Ï", so
    // "œuvre" would become IUVRE, the wrong word the message quotes.
    const QByteArray mac("z\x8f"
                         "bre\n\xcfuvre\nc\xcfur\n\x8et\x8e\n");
    const QByteArray ansi("z\xe8"
                          "bre\n\x9cuvre\nc\x9cur\n\xe9t\xe9\n");
    // In CP850 \x8a is "è", but in Windows-1252 it is "Š", which would fold to ZSBRE. Such a word
    // is made of letters only and would go into the list unnoticed, so the tool stops, shows the
    // example and gives the command to use.
    QTest::newRow("CP850 (DOS), recognised")
        << cp850 << none << 1 << QStringList{}
        << QStringList{"semble écrit en CP850 (DOS), et non en Windows-1252",
                       "« zŠbre » donnerait le mot ZSBRE", "c'est « zèbre »",
                       "kyvtool make --encodage cp850 "}
        << QStringList{"mots écrits"};
    // The same bytes as in the row above: naming the encoding turns the refusal into a list, with
    // no note about a fallback.
    QTest::newRow("CP850, named") << cp850 << QStringList{"--encodage", "cp850"} << 0
                                  << QStringList{"ZEBRE", "ETE", "GARCON", "MAISON"}
                                  << QStringList{} << noLoss;
    QTest::newRow("Mac Roman, recognised")
        << mac << none << 1 << QStringList{}
        << QStringList{"semble écrit en Mac Roman, et non en Windows-1252",
                       "donnerait le mot IUVRE", "kyvtool make --encodage macintosh "}
        << QStringList{"mots écrits"};
    // The option is accepted with "=" as well as with its value as the next argument, the form
    // used in the CP850 row.
    QTest::newRow("Mac Roman, named")
        << mac << QStringList{"--encodage=macintosh"} << 0
        << QStringList{"ZEBRE", "OEUVRE", "COEUR", "ETE"} << QStringList{} << noLoss;
    // Guards against a false alarm: the guess that refuses the two files above must not fire on
    // true Windows-1252 text.
    QTest::newRow("Windows-1252 stays Windows-1252")
        << ansi << none << 0 << QStringList{"ZEBRE", "OEUVRE", "COEUR", "ETE"}
        << QStringList{"4 ligne(s) n'étaient pas en UTF-8 et ont été lues en Windows-1252"}
        << QStringList{"semble écrit"};
    QTest::newRow("Windows-1252, named")
        << ansi << QStringList{"--encodage", "windows-1252"} << 0
        << QStringList{"ZEBRE", "OEUVRE", "COEUR", "ETE"} << QStringList{} << noLoss;
    // Naming UTF-8 turns off the fallback: "garçon" in Windows-1252 is left out and counted,
    // whereas the same bytes give GARCON when no encoding is named.
    QTest::newRow("UTF-8 named: other lines refused")
        << QByteArray("\xc3\xa9t\xc3\xa9\ngar\xe7on\n") << QStringList{"--encodage", "UTF-8"} << 0
        << QStringList{"ETE"}
        << QStringList{"1 ligne(s) sur 2 laissée(s) de côté : 1 qui n'étaient pas en UTF-8"}
        << QStringList{"Windows-1252"};
    // Status 2, with the usage text, is for a command line that makes no sense; status 1 is for a
    // file that cannot be used.
    QTest::newRow("unknown encoding")
        << ansi << QStringList{"--encodage", "ebcdic"} << 2 << QStringList{}
        << QStringList{"Encodage inconnu : « ebcdic »", "cp850", "macintosh", "Usage"} << none;
}

void tst_KyvTool::makeReadsSpreadsheetExports()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, words);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, notNotes);
    checkMake(input, status, words, notes, notNotes, options);
}

// The list is written over a regular file or as a new one, never in place of a device,
// a pipe or a folder. Each is made in the test's folder: nothing under /dev is touched,
// even if kyvtool went wrong.
void tst_KyvTool::makeWritesOnlyFiles_data()
{
    QTest::addColumn<QString>("make");  // makes $DIR/out (a folder is made by the test)
    // The option letter serves twice: it is passed to test(1) afterwards, and "-d" tells the test
    // that it has to make a folder itself.
    QTest::addColumn<QString>("still"); // test(1) option that holds for it afterwards
    QTest::addColumn<QString>("said");
    QTest::newRow("a named pipe") << QStringLiteral("mkfifo \"$DIR/out\"") << QStringLiteral("-p")
                                  << QStringLiteral("c'est un tube nommé");
    QTest::newRow("a folder") << QString() << QStringLiteral("-d")
                              << QStringLiteral("c'est un dossier");
    // The null device's numbers, as a node of the test's own (root only).
    QTest::newRow("a device") << QStringLiteral("mknod \"$DIR/out\" c 1 3") << QStringLiteral("-c")
                              << QStringLiteral("c'est un périphérique");
}

void tst_KyvTool::makeWritesOnlyFiles()
{
    QFETCH(QString, make);
    QFETCH(QString, still);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), "maison\nchat\n"));
    const bool folder = still == QLatin1String("-d");
#ifdef Q_OS_WIN
    if (!folder)
        QSKIP("pipes and devices are made with a Unix shell");
#endif
    // Skipping when the shell command fails keeps the test usable by an ordinary user, who cannot
    // run mknod. Since `shell` gives -1 when bash is missing, that case is skipped too.
    if (folder)
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    else if (shell(dir.path(), make + QStringLiteral(" 2>/dev/null")) != 0)
        QSKIP("this user cannot make it here (a device node needs root)");
    QByteArray out, err;
    // Opening a named pipe to write normally blocks until someone reads it. A tool that tried
    // would run into the time limit and show up here as -1 instead of 1.
    QCOMPARE(run({"make", dir.filePath("in.txt"), dir.filePath("out")}, &out, &err), 1);
    const QString text = QString::fromUtf8(err);
    QVERIFY2(text.contains(said) && text.contains(u"est laissé tel quel"), qPrintable(text));
    QVERIFY(out.isEmpty());
    if (folder) {
        QVERIFY(QFileInfo(dir.filePath("out")).isDir());
        // The folder must be empty as well as still there: a temporary file made inside it would
        // be a trace of an attempt to write.
        QVERIFY(QDir(dir.filePath("out")).isEmpty());
    } else {
        QCOMPARE(shell(dir.path(), QStringLiteral("test %1 \"$DIR/out\"").arg(still)), 0);
    }
}

void tst_KyvTool::makeNeverOverwritesItsInput_data()
{
    QTest::addColumn<QString>("output"); // relative to the folder; the input is in.txt
    QTest::newRow("same path") << QStringLiteral("in.txt");
    QTest::newRow("same file by another path") << QStringLiteral("sub/../in.txt");
    // A symbolic link: the two paths differ as text and are the same file only once the link is
    // followed.
    QTest::newRow("a link to the input") << QStringLiteral("link.txt");
    // A hard link has no target to follow: it is a second name for the same file, so comparing
    // resolved paths would not be enough to recognise it.
    QTest::newRow("a hard link to the input") << QStringLiteral("hard.txt");
}

void tst_KyvTool::makeNeverOverwritesItsInput()
{
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QByteArray input = "maison\nchat\n";
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), input));
    // On Unix "sub/../in.txt" can be opened only if "sub" exists. Without this folder the row
    // would fail for a missing path and not for being the input.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut there, and there is no shell to make a hard link.
    if (output.contains(QLatin1String("link")) || output.startsWith(QLatin1String("hard")))
        QSKIP("links are made with Unix calls and a Unix shell");
#else
    QVERIFY(QFile::link(dir.filePath("in.txt"), dir.filePath("link.txt")));
    QCOMPARE(shell(dir.path(), QStringLiteral("ln \"$DIR/in.txt\" \"$DIR/hard.txt\"")), 0);
#endif
    QByteArray err;
    QCOMPARE(run({"make", dir.filePath("in.txt"), dir.filePath(output)}, nullptr, &err), 1);
    QVERIFY2(QString::fromUtf8(err).contains(u"est aussi la liste de départ"), err.constData());
    QFile in(dir.filePath("in.txt"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The status and message could be right after the input was already emptied, so its bytes are
    // compared too.
    QCOMPARE(in.readAll(), input);
}

// What has no size is read to its end; a named pipe with no writer fails at once.
void tst_KyvTool::throughPipes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // in the standard output, or else the error
    // The `<( )` form gives the tool the path of a pipe. It belongs to bash and not to a plain
    // POSIX shell, which is why `shell` starts bash.
    QTest::newRow("check <(cat list)")
        << QStringLiteral("\"$KYVTOOL\" check <(cat \"$DIR/kyv8.gli\")") << 0
        << QStringLiteral("contient 3 mots.");
    QTest::newRow("check /dev/stdin")
        << QStringLiteral("cat \"$DIR/kyv8.gli\" | \"$KYVTOOL\" check /dev/stdin") << 0
        << QStringLiteral("La liste « /dev/stdin » est valide : elle contient 3 mots.");
    QTest::newRow("make from /dev/stdin")
        << QStringLiteral("printf 'un\\ndeux\\n' | \"$KYVTOOL\" make /dev/stdin \"$DIR/o.gli\" "
                          "&& \"$KYVTOOL\" check \"$DIR/o.gli\"")
        << 0 << QStringLiteral("2 mots écrits");
    // The two bytes of the UTF-16 mark come in separate writes, so a first read may return only
    // \377. The reader has to gather more before it judges the encoding. The single word also
    // checks the singular, "1 mot écrit".
    QTest::newRow("make from a pipe, UTF-16 in two writes")
        << QStringLiteral("{ printf '\\377'; printf '\\376m\\0o\\0t\\0\\n\\0'; } | "
                          "\"$KYVTOOL\" make /dev/stdin \"$DIR/o.gli\"")
        << 0 << QStringLiteral("1 mot écrit dans %1/o.gli (empreinte ");
    // Opening a named pipe to read normally waits for a writer. Here the tool must say so and end,
    // since a wait would hit the time limit and give -1.
    QTest::newRow("named pipe nobody writes to")
        << QStringLiteral("mkfifo \"$DIR/fifo\" && \"$KYVTOOL\" check \"$DIR/fifo\"") << 1
        << QStringLiteral("aucun programme n'écrit");
    // /dev/zero never ends, so it has to be refused for what it is before any attempt to read it
    // through.
    QTest::newRow("a device is not a list") << QStringLiteral("\"$KYVTOOL\" check /dev/zero") << 1
                                            << QStringLiteral("ni un fichier ordinaire ni un tube");
}

void tst_KyvTool::throughPipes()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, expected);
#ifdef Q_OS_WIN
    QSKIP("pipes, named pipes and devices are made with a Unix shell");
#endif
    QTemporaryDir dir;
    QVERIFY(fixtures::writeFile(dir.filePath("kyv8.gli"), fixtures::wordListFile("AA,AB,AC")));
    QByteArray out, err;
    QCOMPARE(shell(dir.path(), command, &out, &err), status);
    // Only the row that expects a full path has "%1" in it; for the others this changes nothing.
    expected.replace(QLatin1String("%1"), dir.path());
    const QString text = QString::fromUtf8(status == 0 ? out : err);
    QVERIFY2(text.contains(expected), qPrintable(text + QString::fromUtf8(err)));
}

// Under a 150 MB address-space limit: 64 MiB of commas, and a pipe that never ends
// (yes QUFB), fail at once with the loader's French cause and status 1.
void tst_KyvTool::outOfMemoryIsAFrenchCause_data()
{
    QTest::addColumn<QString>("command");
    // `exec` puts the tool in bash's place, so if a signal ended it, `shell` would see the crash
    // itself and return -1.
    QTest::newRow("bomb") << QStringLiteral("exec \"$KYVTOOL\" check \"$DIR/bomb.gli\"");
    // The status of a pipeline is that of its last command, here the tool. Once it ends, `yes` is
    // stopped by its next write to the closed pipe.
    QTest::newRow("endless pipe") << QStringLiteral("yes QUFB | \"$KYVTOOL\" check /dev/stdin");
}

void tst_KyvTool::outOfMemoryIsAFrenchCause()
{
    QFETCH(QString, command);
#ifdef Q_OS_WIN
    QSKIP("the memory limit is set with a Unix shell's ulimit");
#endif
#if defined(__SANITIZE_ADDRESS__)
    // GCC defines __SANITIZE_ADDRESS__ and Clang answers through __has_feature. The second test is
    // nested because a preprocessor without __has_feature could not parse it in the same
    // condition.
    QSKIP("AddressSanitizer needs more address space than the limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
#endif
    QTemporaryDir dir;
    // 64 << 20 is 67,108,864 commas, before the encoding that wordListFile adds.
    QVERIFY(fixtures::writeFile(dir.filePath("bomb.gli"),
                                fixtures::wordListFile(QByteArray(64 << 20, ','))));
    QByteArray out, err;
    // `ulimit -v` counts in units of 1024 bytes, so 150000 is about 146 MiB. It is set in the bash
    // that starts the tool and is inherited from there, leaving the test program itself without a
    // limit.
    const int status =
        shell(dir.path(), QStringLiteral("ulimit -v 150000; ") + command, &out, &err);
    const QString text = QString::fromUtf8(err);
    QCOMPARE(status, 1);
    QVERIFY2(text.contains(u"mémoire insuffisante pour charger la liste"), qPrintable(text));
    // The C++ exception's own name must not leak into the message in place of the French cause.
    QVERIFY2(!text.contains(QLatin1String("bad_alloc")), qPrintable(text));
}

// As console programs do: help asked for goes to the standard output, with success.
void tst_KyvTool::conventions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // in the standard output; empty: nothing there
    QTest::addColumn<QString>("err"); // in the error stream; empty: nothing there
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("kyvtool make ")
                            << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("--remplacer") << QString();
    QTest::newRow("--version")
        << QStringList{"--version"} << 0
        << QStringLiteral("kyvtool (Brivane-8) %1").arg(QLatin1String(BRIVANE_VERSION))
        << QString();
}

void tst_KyvTool::conventions()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QByteArray o, e;
    QCOMPARE(run(args, &o, &e), status);
    // Emptiness is compared apart from the text because contains() is true for an empty string:
    // without this line, a row that expects nothing on a stream would accept anything there.
    QCOMPARE(o.isEmpty(), out.isEmpty());
    QVERIFY2(QString::fromUtf8(o).contains(out), o.constData());
    QCOMPARE(e.isEmpty(), err.isEmpty());
    QVERIFY2(QString::fromUtf8(e).contains(err), e.constData());
}

// The commands the README, the help, the manual page and the start-up box give make a
// list; run on a list already there, they leave it as it was, unless told to replace
// it, and then keep it beside the new one.
void tst_KyvTool::neverLosesAList_data()
{
    QTest::addColumn<QByteArray>("there"); // kyv8.gli before; empty: none
    QTest::addColumn<QStringList>("kept"); // files already named kyv8.gli.ancien*
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");   // on either stream
    QTest::addColumn<QString>("keptAs"); // where the old list is then; empty: nowhere

    const QByteArray official = fixtures::wordListFile("MAISON,CHAT,CHIEN,ZYTHUMS");
    QTest::newRow("a list there") << official << QStringList{} << QStringList{} << 1
                                  << QStringLiteral("existe déjà : c'est une liste de 4 mots")
                                  << QString();
    // "%1" stands for the old list's fingerprint and "%2" for the path it is kept under. The test
    // fills in both, since neither is known when the table is made.
    QTest::newRow("a list there, --remplacer")
        << official << QStringList{} << QStringList{"--remplacer"} << 0
        << QStringLiteral("une liste de 4 mots (empreinte %1), est gardé sous « %2 »")
        << QStringLiteral("kyv8.gli.ancien");
    // The first backup name is taken, so the list must go to the next free one,
    // "kyv8.gli.ancien2", and leave the earlier backup alone.
    QTest::newRow("--remplacer, an old list kept already")
        << official << QStringList{"kyv8.gli.ancien"} << QStringList{"--remplacer"} << 0
        << QStringLiteral("est gardé sous « %2 »") << QStringLiteral("kyv8.gli.ancien2");
    // A file that does not load as a list gets the same protection: it may be all that is left of
    // someone's list, so it is not replaced without the option either.
    QTest::newRow("a damaged list there")
        << official.chopped(3) << QStringList{} << QStringList{} << 1
        << QStringLiteral("c'est un fichier qui n'est pas une liste valide") << QString();
}

void tst_KyvTool::neverLosesAList()
{
    QFETCH(QByteArray, there);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, keptAs);
    QTemporaryDir dir;
    const QString list = dir.filePath("kyv8.gli");
    QVERIFY(fixtures::writeFile(dir.filePath("french"), "maison\nzèbre\n"));
    if (!there.isEmpty())
        QVERIFY(fixtures::writeFile(list, there));
    for (const QString &k : kept)
        QVERIFY(fixtures::writeFile(dir.filePath(k), "older"));
    QByteArray out, err;
    QCOMPARE(run(QStringList{"make"} << options << dir.filePath("french") << list, &out, &err),
             status);
    const QString text = QString::fromUtf8(out + err);
    QString expected = said;
    // The fingerprint comes from a copy of the old bytes, because by now kyv8.gli may hold the new
    // list. Rows without "%1" must skip arg(): it fills the lowest marker it finds, and would put
    // the fingerprint where "%2" awaits a path. The copy is removed so that it does not count
    // among the files below.
    if (!there.isEmpty() && expected.contains(QLatin1String("%1"))) {
        QVERIFY(fixtures::writeFile(dir.filePath("copy.gli"), there));
        expected = expected.arg(Dico(dir.filePath("copy.gli")).fingerprint());
        QVERIFY(QFile::remove(dir.filePath("copy.gli")));
    }
    expected.replace(QLatin1String("%2"), dir.filePath(keptAs));
    QVERIFY2(text.contains(expected), qPrintable(text));
    QFile file(list);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    if (status != 0) {
        // A refusal leaves the old list byte for byte as it was, and the message has to name the
        // option that would replace it.
        QCOMPARE(now, there);
        QVERIFY2(text.contains(QStringLiteral("--remplacer")), qPrintable(text));
        QVERIFY(out.isEmpty());
    } else {
        // The new list holds MAISON and ZEBRE, while the old one had four words, so a size of 2
        // shows that it was really replaced.
        QCOMPARE(Dico(list).size(), std::size_t(2));
    }
    if (!keptAs.isEmpty()) {
        QFile old(dir.filePath(keptAs));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The backup is compared byte for byte, so that a rewritten or re-encoded copy of the old
        // list would not pass.
        QCOMPARE(old.readAll(), there);
    }
    for (const QString &k : kept) {
        QFile older(dir.filePath(k));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }
    // Nothing else: no temporary file left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             2 + kept.size() + (keptAs.isEmpty() ? 0 : 1) - (there.isEmpty() && status ? 1 : 0));
}

// Two clubs' lists of the same words, made from files saved differently, have the same
// fingerprint; a word more changes it.
void tst_KyvTool::fingerprintTellsListsApart()
{
    QTemporaryDir dir;
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QVERIFY(fixtures::writeFile(dir.filePath("a.txt"),
                                "\xFF\xFE" + utf16(QStringLiteral("zèbre\r\nmaison\r\nchat\r\n"))));
    // Same three words as a.txt, but in another order and case, in Windows-1252, with quoted cells
    // and a repeat of "chat". None of this may reach the fingerprint.
    QVERIFY(fixtures::writeFile(dir.filePath("b.csv"), "\"CHAT\";\"x\"\n\"maison\";\"y\"\n\"z\xe8"
                                                       "bre\";\"z\"\nchat;w\n"));
    // "zebre" without its accent folds to the same word as "zèbre", so "chien" is the only real
    // difference from the other two lists.
    QVERIFY(fixtures::writeFile(dir.filePath("c.txt"), "maison\nchat\nzebre\nchien\n"));
    QStringList prints;
    for (const char *name : {"a.txt", "b.csv", "c.txt"}) {
        const QString list = dir.filePath(QLatin1String(name) + QStringLiteral(".gli"));
        QByteArray out, err;
        QCOMPARE(run({"make", dir.filePath(QLatin1String(name)), list}, &out, &err), 0);
        QCOMPARE(run({"check", list}, &out, &err), 0);
        const QString said = QString::fromUtf8(out);
        const qsizetype at = said.indexOf(QStringLiteral("Empreinte : "));
        QVERIFY2(at >= 0, qPrintable(said));
        // "Empreinte : " is 12 characters long, and the 8 after it are kept as the fingerprint.
        // The check above matters because indexOf() gives -1 when the text is missing, and the
        // slice would then be some other part of the message.
        prints << said.mid(at + 12, 8);
    }
    QCOMPARE(prints[0], prints[1]);
    QVERIFY(prints[0] != prints[2]);
}

// --rejets FICHIER: every left-out line, in a new file only.
void tst_KyvTool::rejectsFile()
{
    QTemporaryDir dir;
    QByteArray input = "maison\n";
    for (int i = 0; i < 8; ++i)
        input += "l'" + QByteArray::number(i) + "\n";
    QVERIFY(fixtures::writeFile(dir.filePath("in.txt"), input));
    QByteArray out, err;
    QCOMPARE(run({"make", "--rejets", dir.filePath("rejets.txt"), dir.filePath("in.txt"),
                  dir.filePath("kyv8.gli")},
                 &out, &err),
             0);
    // The error output quotes the line as it was read, with its number counted from 1 and the
    // character that had it refused.
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("ligne 2 « l'0 » (apostrophe)")),
             err.constData());
    QFile rejects(dir.filePath("rejets.txt"));
    QVERIFY(rejects.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = rejects.readAll().split('\n');
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[7], QByteArray("9\tautre chose que des lettres (apostrophe)\tl'7"));
    rejects.close();

    // An existing file is never written over: nothing is made at all.
    QVERIFY(QFile::remove(dir.filePath("kyv8.gli")));
    // The rejects path is the input itself, the worst file to write over. kyv8.gli was removed
    // just before because a list already there is also refused with status 1, which would hide
    // whether the rejects path was the cause.
    QCOMPARE(run({"make", "--rejets", dir.filePath("in.txt"), dir.filePath("in.txt"),
                  dir.filePath("kyv8.gli")},
                 &out, &err),
             1);
    QVERIFY(!QFile::exists(dir.filePath("kyv8.gli")));
    QFile in(dir.filePath("in.txt"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The input must have kept its bytes: a tool that opened the rejects file for writing before
    // checking it would have emptied it.
    QCOMPARE(in.readAll(), input);
}

// The guiless form creates a QCoreApplication, so the tests run without a display. The .moc file
// is included below because a class with Q_OBJECT is defined in this .cpp file, and its generated
// code needs to see the class.
QTEST_GUILESS_MAIN(tst_KyvTool)
#include "tst_kyvtool.moc"
