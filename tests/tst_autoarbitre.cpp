#include "app/fonts.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/autoarbitre.h"

#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QValidator>

#include <optional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QString kInitial = QStringLiteral(
    "Le joueur qui conteste indique le(s) mot(s) contesté(s) séparés par un espace puis valide "
    "en appuyant sur Entrée.");
const QString kOneWord = QStringLiteral(
    "Le joueur contesté verifie l'orthographe du mot proposé puis juge le coup en appuyant sur "
    "Entrée.");
QString manyWords(int n)
{
    return QStringLiteral("Le joueur contesté verifie l'orthographe des %1 mots proposés puis "
                          "juge le coup en appuyant sur Entrée.")
        .arg(n);
}
const QString kInvalid = QStringLiteral(
    "Le coup n'est pas valide.\nLe joueur contesté reprend les lettres qu'il vient de poser sur "
    "la grille.");
QString penalty(int points)
{
    return QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de %1 points.")
        .arg(points);
}
QString valid(int points)
{
    return QStringLiteral("Le coup est valide.") + penalty(points);
}
const QString kYellow = QStringLiteral("background-color: yellow;");
const QString kLime = QStringLiteral("background-color: lime;");
const QString kRed = QStringLiteral("background-color: red;");
const QString kWhite = QStringLiteral("background-color: white;");

const QString kTooMany = QStringLiteral(
    "Trop de mots pour un seul coup : ils ne tiennent pas tous dans le champ.\nAppuyez sur "
    "Échap puis indiquez moins de mots.");
QString tooManyWords(int n)
{
    return QStringLiteral("Trop de mots pour un seul coup : %1 mots, un coup en compte 8 au "
                          "plus.\nAppuyez sur Échap puis indiquez les mots du coup.")
        .arg(n);
}
QString tooLong(int letters)
{
    return QStringLiteral("Mot trop long pour la grille : %1 lettres, un mot en compte 15 au "
                          "plus.\nAppuyez sur Échap puis corrigez le mot.")
        .arg(letters);
}
// The warning under a verdict the log could not take, `waiting` judgements then waiting
// (the cases that fill a disk, on Linux).
[[maybe_unused]] QString notRecorded(int waiting = 1)
{
    return QStringLiteral(
               "\nAttention : ce jugement n'a pas pu être enregistré dans le journal.\n") +
           (waiting == 1
                ? QStringLiteral("Il est gardé et sera écrit dès que possible.")
                : QStringLiteral("%1 jugements en attente, écrits dès que possible.").arg(waiting));
}

// The label's text as read, also when it is marked up (the warning).
[[maybe_unused]] QString shownText(const QLabel *label)
{
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// `count` different words of `length` letters: AAAAA, BAAAA, ...
QStringList madeUpWords(int count, int length)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString w;
        for (int n = i, k = 0; k < length; ++k, n /= 26)
            w += QChar(u'a' + n % 26);
        words.append(w);
    }
    return words;
}

// Only the cases that need Linux (a file size limit, a small tmpfs) read a log's raw bytes.
[[maybe_unused]] QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A log's lines with "\n" for the line ends, whatever the platform writes.
QByteArray logText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? f.readAll() : QByteArray("<unreadable>");
}

const QRegularExpression
    kStamp(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4}) - (\\d\\d):(\\d\\d):(\\d\\d) -> "));
const QRegularExpression
    kStampAnywhere(QStringLiteral("\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d -> "));

} // namespace

class tst_AutoArbitre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void transitions_data();
    void transitions();
    void realTimeout();
    void logExample();
    void logFileName();
    void logReusesDirectory();
    void logCannotBeCreated();
    void escapeAndCloseKeepTheLogRight();
    void failedWriteIsShown();
    void closeWithJudgementsWaiting_data();
    void closeWithJudgementsWaiting();
    void fullFileSize_data();
    void fullFileSize();
    void fullFileSystem();
    void fullScreenLayout();
    void verdictTimerStartsAtTheVerdict();
    void longMoves_data();
    void longMoves();
    void pasteCutAtTheFieldsLimit();
    void wordsFitTheField_data();
    void wordsFitTheField();
    void logFolderGoneWhileOpen_data();
    void logFolderGoneWhileOpen();
    void logFolderCannotBeMade();
    void warningReadWhole_data();
    void warningReadWhole();
    void warningStandsOut();
    void fieldMenuStaysReadable();

private:
    static QString logPath();
    // Entries of the one log file, each line without its time stamp; every stamp is
    // checked on the way.
    static QStringList logLines();
    static void run(dlg_autoarbitre &d, const QStringList &steps);
    static QStringList banners(const dlg_autoarbitre &d);

    QTemporaryDir m_list;
    std::unique_ptr<QTemporaryDir> m_work;
};

void tst_AutoArbitre::initTestCase()
{
    registerResources();
    // The dialog's fonts as the program sets them up: on Windows, its "MS Sans Serif" is
    // a bitmap font that long words would fit in without any shrinking.
    registerFontSubstitutes();
    QVERIFY(m_list.isValid());
    QVERIFY(
        fixtures::writeFile(m_list.filePath("kyv8.gli"), fixtures::wordListFile("AA,ARGH,ZZ,ABC")));
    KYV = std::make_unique<const Dico>(m_list.filePath("kyv8.gli"));
}

// Every case gets a fresh working directory, so "verif" starts out absent.
void tst_AutoArbitre::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void tst_AutoArbitre::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_work.reset();
}

QString tst_AutoArbitre::logPath()
{
    const QStringList files = QDir(QStringLiteral("verif")).entryList(QDir::Files);
    return files.size() == 1 ? QStringLiteral("verif/") + files.first() : QString();
}

QStringList tst_AutoArbitre::logLines()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no log file>")};
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return {};
#ifdef Q_OS_WIN
    // The log is a text file: Windows' line end, CR LF, on every line.
    if (bytes.count("\r\n") != bytes.count('\n'))
        return {QStringLiteral("<line end not CR LF>")};
    bytes.replace("\r\n", "\n");
#endif
    if (!bytes.endsWith('\n'))
        return {QStringLiteral("<last line unterminated>")};
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    lines.removeLast();
    for (QString &line : lines) {
        if (line.isEmpty())
            continue;
        const auto m = kStamp.match(line);
        if (!m.hasMatch())
            return {QStringLiteral("<bad stamp> ") + line};
        line = line.mid(m.capturedLength());
    }
    return lines;
}

void tst_AutoArbitre::run(dlg_autoarbitre &d, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == u"keypad enter")
            QTest::keyClick(d.tb_words, Qt::Key_Enter, Qt::KeypadModifier);
        else if (step == u"timeout")
            QVERIFY(QMetaObject::invokeMethod(d._timer, "timeout"));
        else
            QVERIFY(fixtures::play(d.tb_words, {step}));
    }
}

QStringList tst_AutoArbitre::banners(const dlg_autoarbitre &d)
{
    return {d.lbl_brivane1->text(), d.lbl_brivane1_2->text(), d.lbl_brivane1_3->text(),
            d.lbl_brivane1_4->text()};
}

void tst_AutoArbitre::form()
{
    registerResources();
    QDialog plain;
    Ui_dlg_autoarbitre ui;
    ui.setupUi(&plain);
    QCOMPARE(plain.windowTitle(), QStringLiteral("Auto-Arbitre"));
    QCOMPARE(plain.size(), QSize(768, 538));
    QCOMPARE(plain.minimumSize(), QSize(640, 400));
    QCOMPARE(plain.windowModality(), Qt::ApplicationModal);
    QCOMPARE(ui.lbl_instruct->text(), kInitial);
    QVERIFY(ui.tb_words->text().isEmpty());
    QVERIFY(!ui.tb_words->isReadOnly());
    QVERIFY(!ui.tb_words->validator());
    QVERIFY(ui.tb_words->styleSheet().isEmpty());
    for (QLabel *l : {ui.lbl_brivane1, ui.lbl_brivane1_2, ui.lbl_brivane1_3, ui.lbl_brivane1_4})
        QCOMPARE(l->text(), QStringLiteral("Brivane-8"));
    for (QLabel *l : {ui.label, ui.label_2, ui.label_3, ui.label_4})
        QCOMPARE(l->pixmap().size(), QSize(100, 41));

    // retranslateUi puts the texts back and leaves the field alone.
    plain.setWindowTitle(QStringLiteral("x"));
    ui.lbl_instruct->setText(QStringLiteral("x"));
    ui.lbl_brivane1_3->setText(QStringLiteral("X X X"));
    ui.tb_words->setText(QStringLiteral("AA"));
    ui.tb_words->setStyleSheet(kRed);
    ui.tb_words->setReadOnly(true);
    ui.retranslateUi(&plain);
    QCOMPARE(plain.windowTitle(), QStringLiteral("Auto-Arbitre"));
    QCOMPARE(ui.lbl_instruct->text(), kInitial);
    QCOMPARE(ui.lbl_brivane1_3->text(), QStringLiteral("Brivane-8"));
    QCOMPARE(ui.tb_words->text(), QStringLiteral("AA"));
    QCOMPARE(ui.tb_words->styleSheet(), kRed);
    QVERIFY(ui.tb_words->isReadOnly());
}

// The judging cycle as the players drive it. The list holds AA, ARGH, ZZ and ABC.
// Steps: "t:<text>" types, "enter", "keypad enter", "esc", "timeout" (the timer fires).
void tst_AutoArbitre::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("fieldSheet");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("timerRunning");
    QTest::addColumn<QStringList>("log");

    using L = QStringList;
    const QString b8 = QStringLiteral("Brivane-8");
    const QString vvv = QStringLiteral("V V V");
    const QString xxx = QStringLiteral("X X X");

    QTest::newRow("at rest") << L{} << ""
                             << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("enter on the empty field") << L{"enter"} << ""
                                              << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("spaces only") << L{"t:   ", "enter"} << "   "
                                 << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("refused characters") << L{"t:a1é-.,b"} << "ab"
                                        << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("one word announced")
        << L{"t:aa", "enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("keypad enter announces too")
        << L{"t:aa", "keypad enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("repeats in any case collapse")
        << L{"t:aa AA Aa", "enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("extra spaces, first occurrences kept")
        << L{"t:  zz  aa   zz ", "enter"} << "ZZ - AA" << kYellow << manyWords(2) << b8 << 1 << true
        << L{};
    QTest::newRow("field read-only while verified")
        << L{"t:aa", "enter", "t:b"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("valid move of three words")
        << L{"t:aa argh zz", "enter", "enter"} << "AA - ARGH - ZZ" << kLime << valid(15) << vvv << 2
        << true
        << L{"Jugement de AA - ARGH - ZZ",
             "\tAA est bon",
             "\tARGH est bon",
             "\tZZ est bon",
             "\t Le coup est valide",
             ""};
    QTest::newRow("invalid move, first word good")
        << L{"t:aa inpleno", "enter", "enter"} << "AA - INPLENO" << kRed << kInvalid + penalty(5)
        << xxx << 2 << true
        << L{"Jugement de AA - INPLENO", "\tAA est bon", "\tINPLENO est mauvais",
             "\t Le coup n'est pas valide", ""};
    QTest::newRow("every word looked up after a bad one")
        << L{"t:aa qq zz", "enter", "enter"} << "AA - QQ - ZZ" << kRed << kInvalid + penalty(10)
        << xxx << 2 << true
        << L{"Jugement de AA - QQ - ZZ",
             "\tAA est bon",
             "\tQQ est mauvais",
             "\tZZ est bon",
             "\t Le coup n'est pas valide",
             ""};
    QTest::newRow("single bad word, no penalty")
        << L{"t:qq", "enter", "enter"} << "QQ" << kRed << kInvalid << xxx << 2 << true
        << L{"Jugement de QQ", "\tQQ est mauvais", "\t Le coup n'est pas valide", ""};
    QTest::newRow("typing on a verdict changes nothing")
        << L{"t:argh", "enter", "enter", "t:b"} << "ARGH" << kLime << valid(5) << vvv << 2 << true
        << L{"Jugement de ARGH", "\tARGH est bon", "\t Le coup est valide", ""};

    const L judged{"t:argh", "enter", "enter"};
    const L judgedLog{"Jugement de ARGH", "\tARGH est bon", "\t Le coup est valide", ""};
    QTest::newRow("enter on a verdict resets")
        << judged + L{"enter"} << "" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("escape on a verdict resets")
        << judged + L{"esc"} << "" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("timeout on a verdict resets")
        << judged + L{"timeout"} << "" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("escape while typing")
        << L{"t:aa zz", "esc"} << "" << kWhite << kInitial << b8 << 0 << false << L{};
    QTest::newRow("escape drops the challenge")
        << L{"t:aa zz", "enter", "esc"} << "" << kWhite << kInitial << b8 << 0 << false << L{};
    QTest::newRow("timeout drops the challenge")
        << L{"t:aa", "enter", "timeout"} << "" << kWhite << kInitial << b8 << 0 << false << L{};
    QTest::newRow("typing again after a reset")
        << judged + L{"esc", "t:zz"} << "zz" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("ctrl+z after a verdict's reset")
        << judged + L{"enter", "undo"} << "" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("ctrl+z after an announcement's reset")
        << L{"t:aa zz", "enter", "esc", "undo"} << "" << kWhite << kInitial << b8 << 0 << false
        << L{};
    QTest::newRow("ctrl+z after escape while typing")
        << L{"t:aa zz", "esc", "undo"} << "" << kWhite << kInitial << b8 << 0 << false << L{};
    QTest::newRow("ctrl+z after a timeout") << judged + L{"timeout", "undo", "enter"} << ""
                                            << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("held enter does not announce") << L{"t:aa", "repeat enter"} << "aa"
                                                  << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("held enter does not judge")
        << L{"t:aa", "enter", "repeat enter", "repeat enter"} << "AA" << kYellow << kOneWord << b8
        << 1 << true << L{};
    QTest::newRow("held enter keeps the verdict")
        << judged + L{"repeat enter", "repeat enter"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    QTest::newRow("held escape keeps the verdict")
        << judged + L{"esc", "t:argh", "enter", "enter", "repeat esc"} << "ARGH" << kLime
        << valid(5) << vvv << 2 << true << judgedLog + judgedLog;
    QTest::newRow("held enter under X11 does not judge")
        << L{"t:aa", "enter", "x11 repeat enter", "x11 repeat enter"} << "AA" << kYellow << kOneWord
        << b8 << 1 << true << L{};
    QTest::newRow("a quick second press under X11 judges")
        << L{"t:argh", "enter", "x11 second enter"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    QTest::newRow("a second real press still judges")
        << L{"t:argh", "enter", "repeat enter", "enter"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    // A second press within half a second of the press that showed the announcement or
    // the verdict is the same player's double tap; a later one acts.
    QTest::newRow("double tap does not judge") << L{"t:aa", "enter@1000", "enter@1100"} << "AA"
                                               << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("a press half a second later judges")
        << L{"t:argh", "enter@1000", "enter@1500"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    QTest::newRow("double tap keeps the verdict")
        << L{"t:argh", "enter@1000", "enter@3000", "enter@3060"} << "ARGH" << kLime << valid(5)
        << vvv << 2 << true << judgedLog;
    QTest::newRow("a press half a second later clears the verdict")
        << L{"t:argh", "enter@1000", "enter@3000", "enter@3600"} << "" << kWhite << kInitial << b8
        << 0 << false << judgedLog;
    QTest::newRow("double tap as the platform's clock wraps")
        << L{"t:aa", "enter@4294967200", "enter@100"} << "AA" << kYellow << kOneWord << b8 << 1
        << true << L{};
    QTest::newRow("a quick new challenge after escape is announced")
        << L{"t:aa", "enter@1000", "esc", "t:zz", "enter@1200"} << "ZZ" << kYellow << kOneWord << b8
        << 1 << true << L{};
    QTest::newRow("paste of letters and spaces")
        << L{"p:zz  aa", "enter"} << "ZZ - AA" << kYellow << manyWords(2) << b8 << 1 << true << L{};
    QTest::newRow("paste with a hyphen refused") << L{"t:aa ", "p:zz-argh"} << "aa "
                                                 << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("paste with a digit or an accent refused")
        << L{"p:zz1", "p:é", "p:a\tb"} << ""
        << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("paste while verified changes nothing")
        << L{"t:aa", "enter", "p:zz"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("paste on a verdict changes nothing")
        << judged + L{"p:zz"} << "ARGH" << kLime << valid(5) << vvv << 2 << true << judgedLog;
    QTest::newRow("second challenge after a dropped one")
        << L{"t:qq", "enter", "timeout", "t:zz abc", "enter", "enter"} << "ZZ - ABC" << kLime
        << valid(10) << vvv << 2 << true
        << L{"Jugement de ZZ - ABC", "\tZZ est bon", "\tABC est bon", "\t Le coup est valide", ""};
    QTest::newRow("two judgements in a row")
        << judged + L{"enter", "t:zz qq", "enter", "enter"} << "ZZ - QQ" << kRed
        << kInvalid + penalty(5) << xxx << 2 << true
        << judgedLog + L{"Jugement de ZZ - QQ", "\tZZ est bon", "\tQQ est mauvais",
                         "\t Le coup n'est pas valide", ""};
}

void tst_AutoArbitre::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, fieldSheet);
    QFETCH(QString, instruction);
    QFETCH(QString, banner);
    QFETCH(int, state);
    QFETCH(bool, timerRunning);
    QFETCH(QStringList, log);

    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.tb_words);
    run(d, steps);

    QCOMPARE(d.tb_words->text(), field);
    QCOMPARE(d.tb_words->styleSheet(), fieldSheet);
    QCOMPARE(d.lbl_instruct->text(), instruction);
    QCOMPARE(banners(d), QStringList(4, banner));
    QCOMPARE(d._judgestate, state);
    QCOMPARE(d._timer->isActive(), timerRunning);
    if (timerRunning)
        QCOMPARE(d._timer->interval(), 1000 * TIMER);
    // Editable with the words filter in state 0 only.
    QCOMPARE(d.tb_words->isReadOnly(), state != 0);
    QCOMPARE(d.tb_words->validator() != nullptr, state == 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Auto-Arbitre"));
    QVERIFY(d.isVisible());
    QCOMPARE(logLines(), log);
}

// The one wait on the real clock: an unconfirmed challenge is dropped by itself.
void tst_AutoArbitre::realTimeout()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    run(d, {"t:aa", "enter"});
    QCOMPARE(d._judgestate, 1);
    QVERIFY(!d._timer->isSingleShot());
    QTRY_COMPARE_WITH_TIMEOUT(d._judgestate, 0, 1000 * TIMER + 5000);
    QVERIFY(!d._timer->isActive());
    QCOMPARE(d.tb_words->text(), QString());
    QVERIFY(!d.tb_words->isReadOnly());
    QCOMPARE(logLines(), QStringList());
}

// An invalid then a valid judgement, and a dropped third challenge: nine lines, each
// with its time stamp except the two empty ones, and nothing more after closing.
void tst_AutoArbitre::logExample()
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        dlg_autoarbitre d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        run(d, {"t:aa inpleno", "enter", "enter", "enter", "t:argh", "enter", "enter", "esc",
                "t:zz", "enter", "timeout"});
        QVERIFY(d.close());
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QFile f(logPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
#ifdef Q_OS_WIN
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n')); // this platform's line end is CR LF
    bytes.replace("\r\n", "\n");
#else
    QVERIFY(!bytes.contains('\r')); // this platform's line end is LF
#endif
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 10); // nine lines, each ended
    const char *const texts[] = {"Jugement de AA - INPLENO",
                                 "\tAA est bon",
                                 "\tINPLENO est mauvais",
                                 "\t Le coup n'est pas valide",
                                 "",
                                 "Jugement de ARGH",
                                 "\tARGH est bon",
                                 "\t Le coup est valide",
                                 "",
                                 ""};
    for (int i = 0; i < 10; ++i) {
        const QString line = QString::fromLatin1(lines.at(i));
        if (!*texts[i]) {
            QCOMPARE(line, QString());
            continue;
        }
        const auto m = kStamp.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const QDateTime at =
            QDateTime::fromString(line.left(21), QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
        QVERIFY(at.isValid());
        QVERIFY(at >= before.addMSecs(-before.time().msec()) && at <= after);
        QCOMPARE(line.mid(m.capturedLength()), QLatin1String(texts[i]));
    }
}

void tst_AutoArbitre::logFileName()
{
    const QDateTime before = QDateTime::currentDateTime();
    dlg_autoarbitre d;
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(QFileInfo(QStringLiteral("verif")).isDir());
    const QString name = QFileInfo(logPath()).fileName();
    const QRegularExpression pattern(QStringLiteral("^brivane-log--(\\d{14})\\.txt$"));
    const auto m = pattern.match(name);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(at.isValid());
    QVERIFY(at >= before.addMSecs(-before.time().msec()) && at <= after);
    // Opened and closed at once: an empty file.
    QVERIFY(d.close());
    QCOMPARE(QFileInfo(logPath()).size(), 0);
}

void tst_AutoArbitre::logReusesDirectory()
{
    QVERIFY(QDir().mkdir(QStringLiteral("verif")));
    QVERIFY(
        fixtures::writeFile(QStringLiteral("verif/brivane-log--20240101120000.txt"), "earlier\n"));
    dlg_autoarbitre d;
    run(d, {"t:zz", "enter", "enter"});
    QVERIFY(d.close());
    QDir dir(QStringLiteral("verif"));
    QCOMPARE(dir.entryList(QDir::Files).size(), 2);
    QFile earlier(QStringLiteral("verif/brivane-log--20240101120000.txt"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier\n"));
}

void tst_AutoArbitre::logCannotBeCreated()
{
    // A plain file named "verif" stands in the way.
    QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "not a directory"));
    try {
        dlg_autoarbitre d;
        QFAIL("a judging dialog exists without its log");
    } catch (const LogError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("verif")), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QStringLiteral("Impossible de créer")));
    }
    QFile verif(QStringLiteral("verif"));
    QVERIFY(verif.open(QIODevice::ReadOnly));
    QCOMPARE(verif.readAll(), QByteArray("not a directory"));
}

void tst_AutoArbitre::escapeAndCloseKeepTheLogRight()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QSignalSpy rejected(&d, &QDialog::rejected);
    QSignalSpy finished(&d, &QDialog::finished);
    run(d, {"esc", "esc"});
    QVERIFY(d.isVisible()); // Escape never closes it
    run(d, {"t:aa", "enter"});
    QVERIFY(d.close()); // closed in the verification state
    QVERIFY(!d.isVisible());
    QCOMPARE(rejected.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(logLines(), QStringList());
    QCOMPARE(QFileInfo(logPath()).size(), 0);
}

// A full disk: the verdict still shows, and the players learn it was not recorded and
// how many judgements wait. The first Enter leaves the warning to be read; once there is
// room, the waiting judgements reach the log, in order, before the next one.
void tst_AutoArbitre::failedWriteIsShown()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    dlg_autoarbitre d;
    {
        fixtures::FileSizeLimit full(0); // the log is empty: not a byte more
        QVERIFY(full.ok());
        run(d, {"t:aa", "enter", "enter"});
        QCOMPARE(d.tb_words->styleSheet(), kLime);
        QCOMPARE(banners(d), QStringList(4, QStringLiteral("V V V")));
        QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1));
        run(d, {"enter"});
        QCOMPARE(d._judgestate, 2);
        QCOMPARE(shownText(d.lbl_instruct), valid(5) + notRecorded(1));
        run(d, {"enter", "t:zz argh", "enter", "enter"});
        QCOMPARE(shownText(d.lbl_instruct), valid(10) + notRecorded(2));
        // Escape clears a warned verdict at once, as it clears any.
        run(d, {"esc", "t:qq", "enter", "enter"});
        QCOMPARE(shownText(d.lbl_instruct), kInvalid + notRecorded(3));
        run(d, {"enter", "enter"});
        QCOMPARE(d._judgestate, 0);
    }
    QCOMPARE(QFileInfo(logPath()).size(), 0);
    // Room again: a judgement that can be written says nothing of the sort, and comes
    // after the ones that waited.
    run(d, {"t:abc", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5));
    run(d, {"enter"});
    QCOMPARE(d._judgestate, 0); // no warning, nothing held
    QVERIFY(d.close());
    QCOMPARE(logLines(),
             QStringList({"Jugement de AA", "\tAA est bon", "\t Le coup est valide", "",
                          "Jugement de ZZ - ARGH", "\tZZ est bon", "\tARGH est bon",
                          "\t Le coup est valide", "", "Jugement de QQ", "\tQQ est mauvais",
                          "\t Le coup n'est pas valide", "", "Jugement de ABC", "\tABC est bon",
                          "\t Le coup est valide", ""}));
#endif
}

// Closing with judgements the log could not take: one more try, and when that fails
// too, the table is told which ones and where, and chooses to keep judging open (the
// judgements are written once there is room) or to close without them.
void tst_AutoArbitre::closeWithJudgementsWaiting_data()
{
    QTest::addColumn<QString>("answer"); // "" when room came back and no question is asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("inLog");
    QTest::newRow("room again before closing") << "" << true << true;
    QTest::newRow("kept open, then room again") << "Ne pas fermer" << false << true;
    QTest::newRow("closed without them") << "Fermer sans les enregistrer" << true << false;
}

void tst_AutoArbitre::closeWithJudgementsWaiting()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, inLog);
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    std::optional<fixtures::FileSizeLimit> full;
    full.emplace(0);
    QVERIFY(full->ok());
    run(d, {"t:aa argh", "enter", "enter", "esc", "t:qq", "enter", "enter"});
    QCOMPARE(shownText(d.lbl_instruct), kInvalid + notRecorded(2));
    if (answer.isEmpty())
        full.reset();

    QString text, informative, details;
    bool asked = false;
    // The question is modal: it is answered from the event loop it runs.
    QTimer answering;
    connect(&answering, &QTimer::timeout, &d, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || asked)
            return;
        asked = true;
        text = box->text();
        informative = box->informativeText();
        details = box->detailedText();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == answer)
                b->click();
        }
    });
    answering.start(20);
    QCOMPARE(d.close(), closed);
    answering.stop();
    QCOMPARE(asked, !answer.isEmpty());
    QCOMPARE(d.isVisible(), !closed);
    if (asked) {
        QCOMPARE(text, QStringLiteral("2 jugements n'ont pas pu être enregistrés dans le journal "
                                      "« %1 ».")
                           .arg(QDir::toNativeSeparators(
                               QDir(m_work->path()).absoluteFilePath(logPath()))));
        QVERIFY2(informative.contains(QStringLiteral("notez-les d'abord à la main")),
                 qPrintable(informative));
        // What to note: each judgement whole, with its times.
        QCOMPARE(QStringList(details.split(u'\n').mid(0, 9)).join(u'|').remove(kStampAnywhere),
                 QStringLiteral("Jugement de AA - ARGH|\tAA est bon|\tARGH est bon|\t Le coup est "
                                "valide||Jugement de QQ|\tQQ est mauvais|\t Le coup n'est pas "
                                "valide|"));
    }
    if (!closed) {
        full.reset();
        QVERIFY(d.close());
    }
    full.reset();
    QCOMPARE(logLines().contains(QStringLiteral("Jugement de QQ")), inLog);
    QCOMPARE(logLines().size(), inLog ? 9 : 0);
#endif
}

// No room, room for part of a judgement, or just enough. A judgement is either wholly
// in the file and nothing is said, or the players are told and no byte of it is there
// until it is written whole, before the next judgement, once there is room again.
void tst_AutoArbitre::fullFileSize_data()
{
    QTest::addColumn<int>("missing"); // bytes short of the judgement's size
    QTest::newRow("no room at all") << -1;
    QTest::newRow("room for a few bytes") << 100;
    QTest::newRow("room for all but the last line end") << 1;
    QTest::newRow("just enough room") << 0;
}

void tst_AutoArbitre::fullFileSize()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(int, missing);
    dlg_autoarbitre d;
    // Every judgement of one word found has the same size: the stamps are fixed-width.
    run(d, {"t:zz", "enter", "enter", "enter"});
    const QByteArray one = fileBytes(logPath());
    const qint64 size = one.size();
    QVERIFY(size > 100);

    bool warned = false;
    {
        const rlim_t room = missing < 0 ? 0 : rlim_t(size - missing);
        fixtures::FileSizeLimit limit(rlim_t(size) + room);
        QVERIFY(limit.ok());
        run(d, {"t:zz", "enter", "enter"});
        warned = shownText(d.lbl_instruct).endsWith(notRecorded(1));
    }
    QCOMPARE(warned, missing != 0);
    QCOMPARE(d.tb_words->styleSheet(), kLime); // the verdict shows all the same
    const QByteArray afterFull = fileBytes(logPath());
    QCOMPARE(afterFull.size(), warned ? size : 2 * size);
    QVERIFY(afterFull.startsWith(one));

    // Room again: the next judgement is written, after the one that waited, whole,
    // without a warning. A warned verdict holds through the first Enter.
    run(d, {"enter"});
    QCOMPARE(d._judgestate, warned ? 2 : 0);
    run(d, {"esc", "t:zz", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5));
    const QByteArray later = fileBytes(logPath());
    QCOMPARE(later.size(), 3 * size);
    QVERIFY(later.startsWith(afterFull));
    QCOMPARE(later.count("Jugement de ZZ"), 3);
    QVERIFY(d.close());
    const QStringList lines = logLines(); // every line stamped and ended
    QCOMPARE(lines.size(), 3 * 4);
#endif
}

// The same on a real file system that fills up: a small tmpfs mounted for the test
// (root only; skipped otherwise, as the fault is then covered by fullFileSize).
void tst_AutoArbitre::fullFileSystem()
{
#ifndef Q_OS_LINUX
    QSKIP("mounts a Linux tmpfs");
#else
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    const QString mountPoint = m_work->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkdir(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("this system does not let the test mount a tmpfs");
    struct Unmount
    {
        QByteArray path;
        ~Unmount()
        {
            QDir::setCurrent(QDir::tempPath());
            ::umount2(path.constData(), MNT_DETACH);
        }
    } unmount{QFile::encodeName(mountPoint)};
    QVERIFY(QDir::setCurrent(mountPoint));

    dlg_autoarbitre d;
    // Fill the file system to the last byte.
    {
        QFile filler(QStringLiteral("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    // The log's last page still has room: judge until it is full and one is lost.
    int recorded = 0;
    bool warned = false;
    while (!warned && recorded < 200) {
        run(d, {"t:zz argh", "enter", "enter"});
        warned = shownText(d.lbl_instruct).endsWith(notRecorded(1));
        if (!warned)
            ++recorded;
        run(d, {"esc"});
    }
    QVERIFY2(warned, "the full file system never refused a judgement");
    const QByteArray beforeFreeing = fileBytes(logPath());
    QCOMPARE(beforeFreeing.count("Jugement de"), recorded);
    QVERIFY(beforeFreeing.isEmpty() || beforeFreeing.endsWith("\n\n"));

    // Room again: the judgement that was refused comes first, then the next one.
    QVERIFY(QFile::remove(QStringLiteral("filler")));
    run(d, {"t:zz argh", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(10));
    QVERIFY(d.close());
    const QByteArray after = fileBytes(logPath());
    QVERIFY(after.startsWith(beforeFreeing));
    QCOMPARE(after.count("Jugement de"), recorded + 2);
    QCOMPARE(logLines().size(), (recorded + 2) * 5);
#endif
}

// Full screen, the banner labels and logos stay in the corners and the word field
// spans the width, whatever the screen.
void tst_AutoArbitre::fullScreenLayout()
{
    dlg_autoarbitre d;
    d.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QRect screen = d.screen()->geometry();
    QTRY_COMPARE(d.size(), screen.size());
    const int w = d.width(), h = d.height();
    auto at = [&](QWidget *x) { return x->geometry(); };
    QVERIFY(at(d.label).left() < 20 && at(d.label).top() < 60);
    QVERIFY(at(d.label_2).right() > w - 20 && at(d.label_2).top() < 60);
    QVERIFY(at(d.label_3).left() < 20 && at(d.label_3).bottom() > h - 60);
    QVERIFY(at(d.label_4).right() > w - 20 && at(d.label_4).bottom() > h - 60);
    QVERIFY(at(d.lbl_brivane1).left() < at(d.lbl_brivane1_2).left());
    QVERIFY(at(d.lbl_brivane1_2).right() < at(d.label_2).left());
    QVERIFY(at(d.tb_words).width() > w - 40);
    QVERIFY(at(d.tb_words).height() < h / 4);
    QVERIFY(at(d.lbl_instruct).height() > at(d.tb_words).height());
}

// A verdict stays TIMER seconds from when it is shown, however long the challenged
// player took to confirm.
void tst_AutoArbitre::verdictTimerStartsAtTheVerdict()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    run(d, {"t:aa", "enter"});
    QTest::qWait(2000); // the challenged player takes two seconds to check
    run(d, {"enter"});
    QCOMPARE(d._judgestate, 2);
    QVERIFY(d._timer->isActive());
    QVERIFY2(d._timer->remainingTime() > 1000 * TIMER - 1000,
             qPrintable(QString::number(d._timer->remainingTime())));
}

// Many words at once, pasted: the words announced, shown, judged and logged are the
// same, or the move is refused; never a word cut by the field's length limit. A board
// takes 8 words of 15 letters at most, and no move beyond that is announced.
void tst_AutoArbitre::longMoves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal"); // empty: announced

    QTest::newRow("8 words of 15 letters") << 8 << 15 << QString();
    QTest::newRow("9 words") << 9 << 2 << tooManyWords(9);
    QTest::newRow("a word of 16 letters") << 1 << 16 << tooLong(16);
    QTest::newRow("3000 words") << 3000 << 5 << tooManyWords(3000);
    QTest::newRow("5000 words fit typed, not joined") << 5000 << 5 << kTooMany;
    QTest::newRow("10000 words cut by the paste") << 10000 << 5 << kTooMany;
}

void tst_AutoArbitre::longMoves()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(QString, refusal);

    const QStringList words = madeUpWords(count, length);
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    run(d, {QStringLiteral("p:") + words.join(u' '), "enter"});
    if (!refusal.isEmpty()) {
        QCOMPARE(d._judgestate, 0);
        QCOMPARE(d.lbl_instruct->text(), refusal);
        QVERIFY(!d._timer->isActive());
        QVERIFY(!d.tb_words->isReadOnly());
        // Escape clears it for a shorter move.
        run(d, {"esc", "t:zz", "enter"});
        QCOMPARE(d._judgestate, 1);
        QCOMPARE(d.lbl_instruct->text(), kOneWord);
        QVERIFY(d.close());
        QCOMPARE(logLines(), QStringList());
        return;
    }
    const QString shown = words.join(QStringLiteral(" - ")).toUpper();
    QCOMPARE(d.lbl_instruct->text(), count == 1 ? kOneWord : manyWords(count));
    QCOMPARE(d.tb_words->text(), shown);
    run(d, {"enter"});
    QVERIFY(d.close());
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), count + 3);
    QCOMPARE(lines.first(), QStringLiteral("Jugement de ") + shown);
    for (int i = 0; i < count; ++i)
        QCOMPARE(lines.at(i + 1), QStringLiteral("\t%1 est mauvais").arg(words.at(i).toUpper()));
}

// A paste longer than the field holds is cut at its limit, here inside the last word;
// runs of spaces between the words keep them, once joined, well within any limit. The
// cut alone must refuse the move: ARGH would be judged as AR.
void tst_AutoArbitre::pasteCutAtTheFieldsLimit()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const int limit = d.tb_words->maxLength();
    const QString paste = QStringLiteral("aa") + QString(limit - 4, u' ') + QStringLiteral("argh");
    run(d, {QStringLiteral("p:") + paste});
    QCOMPARE(d.tb_words->text().size(), limit);
    QVERIFY(d.tb_words->text().endsWith(QStringLiteral(" ar")));
    run(d, {"enter"});
    QCOMPARE(d._judgestate, 0);
    QCOMPARE(d.lbl_instruct->text(), kTooMany);
    QVERIFY(!d._timer->isActive());
    QVERIFY(d.close());
    QCOMPARE(logLines(), QStringList());
}

// Five words at 1024 pixels no longer fit at 36 points: the size goes down just enough,
// and the first word shows. Text that fits keeps the form's 36 points.
void tst_AutoArbitre::wordsFitTheField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<int>("leastGap"); // pixels left clear on each side, at least

    QTest::newRow("two words") << "maison zorglub" << false << 5;
    QTest::newRow("five words") << "maison zorglub abc argh zythums" << true << 5;
    QTest::newRow("eight words") << "maison zorglub abc argh zythums aa zz constitutionnel" << true
                                 << 5;
    // The most a board takes, in its widest letters.
    QStringList wide;
    for (int i = 0; i < 8; ++i) {
        QString w(15, u'w');
        w[i] = u'm';
        wide.append(w);
    }
    // At the largest size that fits, such a move fills the field's inside: the field's
    // frame and margins are the only room left.
    QTest::newRow("eight words of fifteen wide letters") << wide.join(u' ') << true << 2;
}

void tst_AutoArbitre::wordsFitTheField()
{
    QFETCH(QString, typed);
    QFETCH(bool, smaller);
    QFETCH(int, leastGap);

    dlg_autoarbitre d;
    d.resize(1024, 768);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.tb_words->font().pointSize(), 36);
    const int height = d.tb_words->height();
    auto laidOut = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // Typed: the letters get smaller, the field keeps its height.
    run(d, {"t:" + typed});
    laidOut();
    QCOMPARE(d.tb_words->height(), height);
    for (const QStringList &steps : {QStringList{"enter"}, QStringList{"enter"}}) {
        run(d, steps);
        laidOut();
        QCOMPARE(d.tb_words->height(), height);
        const int points = d.tb_words->font().pointSize();
        QCOMPARE(points < 36, smaller);
        QCOMPARE(d.tb_words->font().family(), d.font().family());
        QVERIFY(d.tb_words->font().bold() == d.font().bold());
        // Drawn centred, with room on both sides: nothing scrolled out of sight.
        const fixtures::Gaps gaps = fixtures::textGaps(d.tb_words);
        QVERIFY2(gaps.left >= leastGap && gaps.right >= leastGap,
                 qPrintable(QStringLiteral("%1 / %2").arg(gaps.left).arg(gaps.right)));
        QVERIFY2(qAbs(gaps.left - gaps.right) <= 6,
                 qPrintable(QStringLiteral("%1 / %2").arg(gaps.left).arg(gaps.right)));
        if (smaller) {
            // One point more and the words would be wider than the field's inside (its
            // frame and margins take about ten pixels): no smaller than needed.
            QFont bigger = d.tb_words->font();
            bigger.setPointSize(points + 1);
            // QLineEdit counts a line's width and its font's overhanging bearings.
            const QFontMetrics whole(bigger, d.tb_words);
            const qreal wider =
                QFontMetricsF(bigger, d.tb_words).horizontalAdvance(d.tb_words->text()) +
                qMax(0, -whole.minLeftBearing()) + qMax(0, -whole.minRightBearing());
            QVERIFY2(
                wider > d.tb_words->contentsRect().width() - 12,
                qPrintable(
                    QStringLiteral("%1 in %2").arg(wider).arg(d.tb_words->contentsRect().width())));
        }
    }
    // Cleared: the form's size again.
    run(d, {"enter"});
    QCOMPARE(d.tb_words->font().pointSize(), 36);
}

// An organiser tidies up while the dialog is open: the log's folder, or the log itself,
// is deleted or moved. The next judgement is on disk at the log's path all the same,
// whole, and the players are told nothing; what had gone stays where it went.
void tst_AutoArbitre::logFolderGoneWhileOpen_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("folder deleted") << "delete folder";
    QTest::newRow("folder moved") << "move folder";
    QTest::newRow("log deleted") << "delete log";
    QTest::newRow("log moved") << "move log";
    QTest::newRow("folder moved and put back") << "move folder back";
}

void tst_AutoArbitre::logFolderGoneWhileOpen()
{
    QFETCH(QString, what);
    dlg_autoarbitre d;
    run(d, {"t:zz", "enter", "enter", "enter"});
    const QString path = logPath();
    const QString name = QFileInfo(path).fileName();
    const QByteArray first = logText(path);
    QCOMPARE(first.count("Jugement de ZZ"), 1);

    QDir here;
    bool done = false;
    if (what == u"delete folder")
        done = QDir(QStringLiteral("verif")).removeRecursively();
    else if (what == u"move folder" || what == u"move folder back")
        done = here.rename(QStringLiteral("verif"), QStringLiteral("rangé"));
    else if (what == u"delete log")
        done = QFile::remove(path);
    else
        done = QFile::rename(path, QStringLiteral("verif/rangé.txt"));
#ifdef Q_OS_WIN
    if (!done) {
        // Windows keeps a file open for writing, and the folders above it, where they
        // are: the next judgement simply follows the first in the same file.
        run(d, {"t:argh", "enter", "enter"});
        QCOMPARE(d.lbl_instruct->text(), valid(5));
        const QByteArray now = logText(path);
        QVERIFY(now.startsWith(first));
        QCOMPARE(now.count("Jugement de"), 2);
        QVERIFY(now.endsWith("\n\n"));
        return;
    }
#endif
    QVERIFY(done);
    if (what == u"move folder back")
        QVERIFY(here.rename(QStringLiteral("rangé"), QStringLiteral("verif")));

    run(d, {"t:argh", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5)); // nothing to warn of
    const QByteArray now = logText(QStringLiteral("verif/") + name);
    if (what == u"move folder back") {
        // The same file, found again where it was: the judgement follows the first.
        QVERIFY(now.startsWith(first));
        QCOMPARE(now.count("Jugement de"), 2);
    } else {
        QCOMPARE(now.count("Jugement de"), 1);
        QVERIFY(now.contains("Jugement de ARGH"));
    }
    QVERIFY(now.endsWith("\n\n"));
    if (what == u"move folder")
        QCOMPARE(logText(QStringLiteral("rangé/") + name), first);
    if (what == u"move log")
        QCOMPARE(logText(QStringLiteral("verif/rangé.txt")), first);
    // And on from there, in the same new file.
    run(d, {"enter", "t:aa", "enter", "enter"});
    QVERIFY(d.close());
    QCOMPARE(logText(QStringLiteral("verif/") + name).count("Jugement de"),
             what == u"move folder back" ? 3 : 2);
}

// The folder cannot be made: the message says why, in French.
void tst_AutoArbitre::logFolderCannotBeMade()
{
#ifndef Q_OS_LINUX
    QSKIP("makes a folder where nothing may be written with Linux means");
#else
    QString cause;
    const QString inside = m_work->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(inside));
    struct Unmount
    {
        QByteArray path;
        ~Unmount()
        {
            QDir::setCurrent(QDir::tempPath());
            if (!path.isEmpty())
                ::umount2(path.constData(), MNT_DETACH);
        }
    } unmount;
    if (::geteuid() == 0) {
        // Root writes through any permission; a read-only file system stops it.
        if (::mount("tmpfs", QFile::encodeName(inside).constData(), "tmpfs", MS_RDONLY,
                    "size=16k") != 0)
            QSKIP("this system does not let the test mount a tmpfs");
        unmount.path = QFile::encodeName(inside);
        cause = QStringLiteral("le support est en lecture seule");
    } else {
        QVERIFY(QFile::setPermissions(inside, QFile::ReadOwner | QFile::ExeOwner));
        cause = QStringLiteral("accès refusé");
    }
    QVERIFY(QDir::setCurrent(inside));
    try {
        dlg_autoarbitre d;
        QFAIL("a judging dialog exists without its log");
    } catch (const LogError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible de créer le dossier des journaux « verif » dans « %1 » "
                                ": %2.")
                     .arg(QDir::toNativeSeparators(QDir::currentPath()), cause));
    }
    QFile::setPermissions(inside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

// The verdict with the warning that it was not recorded, the longest text the dialog
// shows, on screens from 640 x 400 device-independent pixels (the form's least) to 4K:
// read whole, every line inside the label, never under the word field.
void tst_AutoArbitre::warningReadWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x400") << QSize(640, 400);
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768 at 125 %") << QSize(819, 614);
    QTest::newRow("1366x768 at 150 %") << QSize(911, 512);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080 at 150 %") << QSize(1280, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("4K at 200 %") << QSize(1920, 1080);
    QTest::newRow("4K") << QSize(3840, 2160);
}

void tst_AutoArbitre::warningReadWhole()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    QFETCH(QSize, size);
    dlg_autoarbitre d;
    d.resize(size);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTRY_COMPARE(d.size(), size);
    {
        // The longest of these warnings: more than one judgement waits.
        fixtures::FileSizeLimit full(0);
        QVERIFY(full.ok());
        run(d, {"t:zz", "enter", "enter", "esc", "t:aa inpleno", "enter", "enter"});
    }
    QCOMPARE(shownText(d.lbl_instruct),
             kInvalid +
                 QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de 5 "
                                "points.") +
                 notRecorded(2));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QLabel *l = d.lbl_instruct;
    QVERIFY(!l->geometry().intersects(d.tb_words->geometry()));
    // Measured by the label itself, as it lays its text out.
    const QRect room = l->contentsRect();
    const int needed = l->heightForWidth(l->width());
    QVERIFY2(needed <= l->height(), qPrintable(QStringLiteral("%1 high needed in %2x%3 at %4 pt")
                                                   .arg(needed)
                                                   .arg(room.width())
                                                   .arg(room.height())
                                                   .arg(l->font().pointSize())));
    // As drawn: no letter touches an edge of the label, where it would be cut; the
    // verdict in dark letters, the warning below it in red ones.
    const QImage img = l->grab().toImage();
    auto dark = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
    };
    auto red = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
    };
    int top = -1, bottom = -1, lastDark = -1, firstRed = -1, redPixels = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const bool isDark = dark(x, y), isRed = red(x, y);
            if (isRed) {
                ++redPixels;
                if (firstRed < 0)
                    firstRed = y;
            }
            if (isDark)
                lastDark = y;
            if (isDark || isRed) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    }
    QVERIFY2(
        top > 0 && bottom < img.height() - 1,
        qPrintable(
            QStringLiteral("text rows %1 to %2 of %3").arg(top).arg(bottom).arg(img.height())));
    // Enough red for a line of bold letters, and all of it below the verdict.
    QVERIFY2(redPixels > 20 * QFontMetrics(l->font()).height() && firstRed > lastDark,
             qPrintable(QStringLiteral("%1 red pixels from row %2, dark ones to row %3")
                            .arg(redPixels)
                            .arg(firstRed)
                            .arg(lastDark)));
    // Not shrunk more than needed where there is room: the form's size on large screens.
    if (size.width() >= 1366 && size.height() >= 768)
        QCOMPARE(l->font().pointSize(), 36);
    // Back to the form's size once cleared.
    run(d, {"esc"});
    QCOMPARE(l->text(), kInitial);
    if (size.width() >= 1024)
        QCOMPARE(l->font().pointSize(), 36);
#endif
}

// The warning stands apart from the verdict: in the red of an invalid verdict, in bold,
// on a line of its own after the verdict, which keeps the form's look.
void tst_AutoArbitre::warningStandsOut()
{
#ifndef Q_OS_LINUX
    QSKIP("the file size limit is a POSIX resource limit");
#else
    dlg_autoarbitre d;
    {
        fixtures::FileSizeLimit full(0);
        QVERIFY(full.ok());
        run(d, {"t:aa", "enter", "enter"});
    }
    QCOMPARE(d.lbl_instruct->textFormat(), Qt::RichText);
    QTextDocument doc;
    doc.setHtml(d.lbl_instruct->text());
    QStringList plain, warning;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool red = f.charFormat().foreground().color() == QColor(Qt::red);
            const bool bold = f.charFormat().fontWeight() >= QFont::Bold;
            QCOMPARE(red, bold);
            (red ? warning : plain) << f.text();
        }
    }
    QCOMPARE(warning.join(QString()).replace(QChar::LineSeparator, QLatin1Char('\n')),
             notRecorded(1).mid(1));
#if QT_CONFIG(accessibility)
    // A screen reader reads the words, not the markup.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(d.lbl_instruct);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), valid(5) + notRecorded(1));
#endif
    QCOMPARE(plain.join(QString()).replace(QChar::LineSeparator, QLatin1Char('\n')),
             valid(5) + QLatin1Char('\n'));
    // Cleared, the instruction is plain text again, as the form wrote it.
    run(d, {"enter", "enter"});
    QCOMPARE(d.lbl_instruct->textFormat(), Qt::AutoText);
    QCOMPARE(d.lbl_instruct->text(), kInitial);
    // And a verdict recorded after all has no warning and no markup.
    run(d, {"t:aa", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->textFormat(), Qt::AutoText);
    QCOMPARE(d.lbl_instruct->text(), valid(5));
#endif
}

// The word field's right-click menu, in every colour the field takes.
void tst_AutoArbitre::fieldMenuStaysReadable()
{
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // default
    run(d, {"esc", "t:aa"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // white
    run(d, {"enter"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // yellow
    QCOMPARE(d._judgestate, 1);
    run(d, {"enter"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // lime
    run(d, {"enter", "t:qq", "enter", "enter"});
    QCOMPARE(d.tb_words->styleSheet(), kRed);
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // red
    QCOMPARE(d._judgestate, 2);
}

QTEST_MAIN(tst_AutoArbitre)
#include "tst_autoarbitre.moc"
