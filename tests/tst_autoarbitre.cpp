#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/autoarbitre.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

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

const QRegularExpression
    kStamp(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4}) - (\\d\\d):(\\d\\d):(\\d\\d) -> "));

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
    void fullScreenLayout();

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

// A full disk: the verdict still shows, and the players learn it was not recorded.
void tst_AutoArbitre::failedWriteIsShown()
{
#ifndef Q_OS_LINUX
    QSKIP("needs /dev/full");
#endif
    dlg_autoarbitre d;
    d._log.close();
    d._log.setFileName(QStringLiteral("/dev/full"));
    QVERIFY(d._log.open(QIODevice::WriteOnly | QIODevice::Text));
    run(d, {"t:aa", "enter", "enter"});
    QCOMPARE(d.tb_words->styleSheet(), kLime);
    QCOMPARE(banners(d), QStringList(4, QStringLiteral("V V V")));
    QVERIFY(d.lbl_instruct->text().startsWith(valid(5)));
    QVERIFY(d.lbl_instruct->text().contains(QStringLiteral("n'a pas pu être enregistré")));

    // A later judgement that can be written says nothing of the sort.
    d._log.close();
    d._log.setFileName(QStringLiteral("verif/again.txt"));
    QVERIFY(d._log.open(QIODevice::WriteOnly | QIODevice::Text));
    run(d, {"enter", "t:zz", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->text(), valid(5));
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

QTEST_MAIN(tst_AutoArbitre)
#include "tst_autoarbitre.moc"
