// The words that tools/screenshots.sh types, played in the program's own windows: each
// must give what the script waits for. A limit of the program's that a word no longer
// fits (a move too long for the board) then fails here, under the test command, rather
// than halfway through a run of the script, or in a screenshot of a move the program
// refuses.
#include "app/fonts.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/autoarbitre.h"
#include "widgetfixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_ScreenshotWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quickCheck_data();
    void quickCheck();
    void judging_data();
    void judging();

private:
    QString word(const char *name) const { return m_words.value(QLatin1String(name)); }

    QHash<QString, QString> m_words;
    std::unique_ptr<QTemporaryDir> m_work;
};

const QString kSilver = QStringLiteral("background-color: silver;");
const QString kLime = QStringLiteral("background-color: lime;");
const QString kRed = QStringLiteral("background-color: red;");
const QString kYellow = QStringLiteral("background-color: yellow;");

void tst_ScreenshotWords::initTestCase()
{
    registerResources();
    registerFontSubstitutes();
    QFile file(QStringLiteral(SCREENSHOT_WORDS));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), SCREENSHOT_WORDS);
    static const QRegularExpression assignment(QStringLiteral("^([A-Z_]+)=\"([^\"$`\\\\]*)\"$"));
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch m = assignment.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("not NAME=\"value\": ") + line));
        m_words.insert(m.captured(1), m.captured(2));
    }
    for (const char *name : {"LIST", "TYPING", "VALID", "INVALID", "LONG_WORD", "MOVE_VALID",
                             "MOVE_INVALID", "MOVE_LONG"})
        QVERIFY2(!word(name).isEmpty(), name);
    // The script types the rest of VALID after TYPING.
    QVERIFY(word("VALID").startsWith(word("TYPING")) && word("VALID") != word("TYPING"));
}

// Each case in a fresh working directory, with the script's list: the judging screen
// writes its log there.
void tst_ScreenshotWords::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    const QByteArray list =
        word("LIST").toUpper().split(u' ', Qt::SkipEmptyParts).join(u',').toLatin1();
    QVERIFY(fixtures::useWordList(*m_work, list));
}

void tst_ScreenshotWords::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_work.reset();
}

void tst_ScreenshotWords::quickCheck_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("listed");
    QTest::newRow("VALID") << word("VALID") << true;
    QTest::newRow("INVALID") << word("INVALID") << false;
    QTest::newRow("LONG_WORD") << word("LONG_WORD") << false;
}

// Typed as the script does: silver while typing, then the verdict's colour, with the
// word whole in the field (every letter taken by the field's validator).
void tst_ScreenshotWords::quickCheck()
{
    QFETCH(QString, word);
    QFETCH(bool, listed);
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(fixtures::play(w.tb_input, {QStringLiteral("t:") + word}));
    QCOMPARE(w.styleSheet(), kSilver);
    QCOMPARE(w.tb_input->text(), word);
    QVERIFY(fixtures::play(w.tb_input, {QStringLiteral("enter")}));
    QCOMPARE(w.styleSheet(), listed ? kLime : kRed);
    QCOMPARE(w.tb_input->text(),
             word.toUpper() + (listed ? QStringLiteral(" > V") : QStringLiteral(" > X")));
}

void tst_ScreenshotWords::judging_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("verdict"); // the field's colour once judged; empty: not judged
    QTest::newRow("MOVE_VALID") << word("MOVE_VALID") << kLime;
    QTest::newRow("MOVE_INVALID") << word("MOVE_INVALID") << kRed;
    QTest::newRow("MOVE_LONG") << word("MOVE_LONG") << QString();
}

// Each move is announced, as the screenshot of the announcement shows it: yellow, the
// words joined by dashes, not a refusal in the instruction; then judged as the script
// waits for.
void tst_ScreenshotWords::judging()
{
    QFETCH(QString, move);
    QFETCH(QString, verdict);
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QString before = d.lbl_instruct->text();
    QVERIFY(
        fixtures::play(d.tb_words, {QStringLiteral("t:") + move, QStringLiteral("enter@1000")}));
    QVERIFY2(d.tb_words->styleSheet() == kYellow,
             qPrintable(QStringLiteral("not announced: ") + d.lbl_instruct->text()));
    QCOMPARE(d.tb_words->text(),
             move.toUpper().split(u' ', Qt::SkipEmptyParts).join(QStringLiteral(" - ")));
    QVERIFY(d.lbl_instruct->text() != before);
    if (verdict.isEmpty())
        return;
    // The confirming Enter comes well after the announcement, as the script's does.
    QVERIFY(fixtures::play(d.tb_words, {QStringLiteral("enter@2000")}));
    QCOMPARE(d.tb_words->styleSheet(), verdict);
}

QTEST_MAIN(tst_ScreenshotWords)
#include "tst_screenshotwords.moc"
