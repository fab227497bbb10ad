#include "dawgkyv/encodings.h"
#include "dawgkyv/fold.h"
#include "dawgkyv/listmaker.h"

#include <QBuffer>
#include <QTest>

// Making a list, in the process: the words read from a file as clubs save them, in
// their encodings, and what the user is told of the lines that gave none.
class tst_ListMaker : public QObject
{
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
    void encodingNames_data();
    void encodingNames();
    void encodings_data();
    void encodings();
    void notes_data();
    void notes();
    void leftOutFile();
};

namespace {

dawgkyv::WordsRead readAll(const QByteArray &bytes,
                           dawgkyv::Encoding encoding = dawgkyv::Encoding::Guess)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return dawgkyv::readWords(buffer, encoding);
}

} // namespace

void tst_ListMaker::folding_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word"); // empty: none, and `bad` is what stopped it
    QTest::addColumn<QString>("bad");
    QTest::newRow("accents") << QStringLiteral("Été") << QStringLiteral("ETE") << QString();
    QTest::newRow("ligatures") << QStringLiteral("Œuvre, nævus") << QString()
                               << QStringLiteral(",");
    QTest::newRow("œ and æ") << QStringLiteral("cœur") << QStringLiteral("COEUR") << QString();
    QTest::newRow("cedilla, blanks around")
        << QStringLiteral("  garçon ") << QStringLiteral("GARCON") << QString();
    QTest::newRow("apostrophe") << QStringLiteral("aujourd’hui") << QString()
                                << QStringLiteral("’");
    QTest::newRow("hyphen") << QStringLiteral("arc-en-ciel") << QString() << QStringLiteral("-");
}

void tst_ListMaker::folding()
{
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(QString, bad);
    QChar seen;
    const std::optional<QString> folded = dawgkyv::foldWord(entry, &seen);
    QCOMPARE(folded.value_or(QString()), word);
    if (!bad.isEmpty())
        QCOMPARE(QString(seen), bad);
}

// The names LibreOffice and the user give an encoding, after --encodage.
void tst_ListMaker::encodingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("encoding"); // -1: unknown
    using E = dawgkyv::Encoding;
    QTest::newRow("iso-8859-15") << QStringLiteral("iso-8859-15") << int(E::Iso8859_15);
    QTest::newRow("ISO-8859-15") << QStringLiteral("ISO-8859-15") << int(E::Iso8859_15);
    QTest::newRow("latin9") << QStringLiteral("latin9") << int(E::Iso8859_15);
    QTest::newRow("latin-9") << QStringLiteral("Latin-9") << int(E::Iso8859_15);
    QTest::newRow("windows-1252") << QStringLiteral("windows-1252") << int(E::Windows1252);
    QTest::newRow("cp850") << QStringLiteral("CP850") << int(E::Cp850);
    QTest::newRow("macintosh") << QStringLiteral("macintosh") << int(E::MacRoman);
    QTest::newRow("utf-8") << QStringLiteral("UTF-8") << int(E::Utf8);
    QTest::newRow("ebcdic") << QStringLiteral("ebcdic") << -1;
}

void tst_ListMaker::encodingNames()
{
    QFETCH(QString, name);
    QFETCH(int, encoding);
    const std::optional<dawgkyv::Encoding> known = dawgkyv::encodingNamed(name);
    QCOMPARE(known ? int(*known) : -1, encoding);
}

// Each file gives exactly its words, or is told to be in another encoding.
void tst_ListMaker::encodings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("encoding"); // as named; Guess when not
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("other"); // the encoding it is told to be in; -1: none

    using E = dawgkyv::Encoding;
    const int none = -1;
    // Œ and ’ are where Windows-1252 alone has them: a capital Œ at a line's start, a
    // typographic apostrophe, and nothing else.
    QTest::newRow("Windows-1252: Œ words and aujourd’hui")
        << QByteArray("\x8cuvre\r\n\x8cil\r\n\x8c"
                      "uf\r\n\x8c"
                      "d\xe8me\r\naujourd\x92hui\r\n")
        << int(E::Guess) << QStringList{"OEUVRE", "OEIL", "OEUF", "OEDEME"} << none;
    // Read in CP850, ’ is Æ: a French capital in a line of capitals.
    QTest::newRow("Windows-1252: ’ in capitals")
        << QByteArray("AUJOURD\x92HUI\nPRUD\x92HOMME\nMAISON\n") << int(E::Guess)
        << QStringList{"MAISON"} << none;
    // LibreOffice's « Europe occidentale (ISO-8859-15) »: œ at 0xBD, Œ at 0xBC.
    QTest::newRow("ISO-8859-15, guessed")
        << QByteArray("c\xbdur\n\xbcuvre\n\xe9t\xe9\nn\xbdud\n") << int(E::Guess)
        << QStringList{"COEUR", "OEUVRE", "ETE", "NOEUD"} << none;
    QTest::newRow("ISO-8859-15, named")
        << QByteArray("s\xbdur\n\xbc"
                      "dipe\nfa\xe7on\n")
        << int(E::Iso8859_15) << QStringList{"SOEUR", "OEDIPE", "FACON"} << none;
}

void tst_ListMaker::encodings()
{
    QFETCH(QByteArray, input);
    QFETCH(int, encoding);
    QFETCH(QStringList, words);
    QFETCH(int, other);
    const dawgkyv::WordsRead read = readAll(input, dawgkyv::Encoding(encoding));
    if (other >= 0) {
        QCOMPARE(int(read.outcome), int(dawgkyv::WordsRead::Outcome::OtherEncoding));
        QCOMPARE(int(read.otherEncoding), other);
        return;
    }
    QCOMPARE(int(read.outcome), int(dawgkyv::WordsRead::Outcome::Words));
    QCOMPARE(read.words, words);
}

// What the user reads about the lines that gave no word, a heading taken for a word, and
// words written across a line.
void tst_ListMaker::notes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("notSaid");

    QTest::newRow("left-out lines named, the first few of each reason")
        << QByteArray("maison\naujourd'hui\nx1\n\nchat\nl'an\nl'on\n\xc3\xa9t\xc3\xa9\n")
        << QStringList{"MAISON", "CHAT", "ETE"}
        << QStringList{"5 ligne(s) sur 8 laissée(s) de côté : 4 avec autre chose que des lettres",
                       "autre chose que des lettres : ligne 2 « aujourd'hui » (apostrophe), "
                       "ligne 3 « x1 » (chiffre), ligne 6 « l'an » (apostrophe), …",
                       "vides : ligne 4"}
        << QStringList{"l'on"};
    QTest::newRow("a heading « Mot » in a table")
        << QByteArray("Mot;Définition\nmaison;lieu\nchat;animal\n")
        << QStringList{"MOT", "MAISON", "CHAT"}
        << QStringList{"La ligne 1, « Mot », ressemble à un titre de colonne : elle a été écrite "
                       "comme un mot (MOT)."}
        // A second column of one word a line is a table's, not more words of the list.
        << QStringList{"plusieurs mots"};
    QTest::newRow("a heading by its name alone")
        << QByteArray("mots\nmaison\nchat\n") << QStringList{"MOTS", "MAISON", "CHAT"}
        << QStringList{"« mots », ressemble à un titre de colonne"} << QStringList{};
    QTest::newRow("many words on one line")
        << QByteArray("été, hiver, automne\n") << QStringList{"ETE"}
        << QStringList{"1 ligne(s) tenaient plusieurs mots", "ligne 1 « été, hiver, automne »",
                       "seul le premier mot de chaque ligne a été écrit, et 2 autre(s) mot(s)"}
        << QStringList{"titre de colonne"};
    QTest::newRow("one line of words, no spaces")
        << QByteArray("maison;chat;chien") << QStringList{"MAISON"}
        << QStringList{"ligne 1 « maison;chat;chien »", "2 autre(s) mot(s)"} << QStringList{};
    QTest::newRow("several lines of words")
        << QByteArray("un, deux\ntrois, quatre, cinq\nsix\n") << QStringList{"UN", "TROIS", "SIX"}
        << QStringList{"2 ligne(s) tenaient plusieurs mots", "ligne 1 « un, deux »",
                       "ligne 2 « trois, quatre, cinq »", "3 autre(s) mot(s)"}
        << QStringList{};
}

void tst_ListMaker::notes()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, words);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);
    const dawgkyv::WordsRead read = readAll(input);
    QCOMPARE(read.words, words);
    const QString text = dawgkyv::readingNotes(read).join(QLatin1Char('\n'));
    for (const QString &s : said)
        QVERIFY2(text.contains(s), qPrintable(text));
    for (const QString &s : notSaid)
        QVERIFY2(!text.contains(s), qPrintable(text));
}

// --rejets: every left-out line, with its number and why.
void tst_ListMaker::leftOutFile()
{
    QByteArray input = "maison\n";
    for (int i = 0; i < 10; ++i)
        input += "l'" + QByteArray::number(i) + "\n";
    input += "\nx\"y\t12\n";
    const dawgkyv::WordsRead read = readAll(input);
    QCOMPARE(read.words, QStringList{"MAISON"});
    const QList<QByteArray> lines = dawgkyv::leftOutFile(read).split('\n');
    QCOMPARE(lines.size(), 12 + 1);
    QCOMPARE(lines[0], QByteArray("2\tautre chose que des lettres (apostrophe)\tl'0"));
    QCOMPARE(lines[9], QByteArray("11\tautre chose que des lettres (apostrophe)\tl'9"));
    QCOMPARE(lines[10], QByteArray("12\tvide\t"));
    QCOMPARE(lines[11], QByteArray("13\tautre chose que des lettres (guillemets)\tx\"y"));
    QCOMPARE(lines[12], QByteArray());
}

QTEST_GUILESS_MAIN(tst_ListMaker)
#include "tst_listmaker.moc"
