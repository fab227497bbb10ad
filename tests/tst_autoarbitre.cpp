// The judging cycle as the players drive it: the states, the timer, the moves the
// dialog takes or refuses.
#include "autoarbitrecase.h"
#include "brivane_rc.h"
#include "init.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace autoarbitrecase;

namespace {

// The texts here are compared whole with the dialog's instruction label, so a change of wording
// there, down to a space or a line break, has to be made here too.
const QString kOneWord = QStringLiteral(
    "Le joueur contesté verifie l'orthographe du mot proposé puis juge le coup en appuyant sur "
    "Entrée.");
QString manyWords(int n)
{
    return QStringLiteral("Le joueur contesté verifie l'orthographe des %1 mots proposés puis "
                          "juge le coup en appuyant sur Entrée.")
        .arg(n);
}
// Yellow marks an announced move that waits for its confirmation. White is what a reset sets: a
// field that was never reset has an empty style sheet instead, and the rows below tell the two
// apart.
const QString kYellow = QStringLiteral("background-color: yellow;");
const QString kWhite = QStringLiteral("background-color: white;");

// Expected when the words do not fit the field, either as pasted or once joined with " - ". Unlike
// tooManyWords() it gives no count.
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

// `count` different words of `length` letters: AAAAA, BAAAA, ...
QStringList madeUpWords(int count, int length)
{
    // Writes i in base 26 with the lowest digit first, using a to z as digits. With length 5, i =
    // 1 gives "baaaa" and i = 27 gives "bbaaa" (27 % 26 = 1, then 27 / 26 = 1, then zeros). The
    // words differ as long as count is at most 26 to the power of length; beyond that they repeat,
    // and the dialog would collapse the repeats.
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString w;
        for (int n = i, k = 0; k < length; ++k, n /= 26)
            w += QChar(u'a' + n % 26);
        words.append(w);
    }
    return words;
}

} // namespace

// Apart from form(), which looks at the bare generated form, each test drives a real
// dlg_autoarbitre through run(), then reads its field, labels, timer and log. States are numbered
// as judgestate() returns them: 0 while words are typed, 1 once a move is announced, 2 while a
// verdict is shown.
class tst_AutoArbitre : public AutoArbitreCase
{
    Q_OBJECT

private slots:
    void form();
    void transitions_data();
    void transitions();
    void realTimeout();
    void verdictTimerStartsAtTheVerdict();
    void longMoves_data();
    void longMoves();
    void pasteCutAtTheFieldsLimit();
};

// Sets up the generated form on a plain QDialog, without the dialog class, so what is checked is
// what the form alone provides. It has no validator: the one that transitions() finds in state 0
// is put there by dlg_autoarbitre.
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
    // Each text is first changed to something else, so that finding the original again proves
    // retranslateUi() wrote it. The field's text, colour and read-only flag belong to a move in
    // progress and must come through untouched.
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
    // Besides the steps listed above, rows use "p:<text>" to paste, "undo" for Ctrl+Z, "repeat
    // ..." and "x11 repeat ..." for a key held down, "x11 second enter" for a new press, and
    // "enter@<ms>" for a press with a given time stamp. The other columns give what the dialog
    // must show after the last step, and the complete log.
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
    // Typed characters are refused one at a time, so the letters around them stay. A paste holding
    // a refused character is rejected whole, as the paste rows further down show. The field keeps
    // the case typed; capitals come with the announcement.
    QTest::newRow("refused characters") << L{"t:a1é-.,b"} << "ab"
                                        << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("one word announced")
        << L{"t:aa", "enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("keypad enter announces too")
        << L{"t:aa", "keypad enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    QTest::newRow("repeats in any case collapse")
        << L{"t:aa AA Aa", "enter"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    // The announcement rewrites the field: words in capitals, in order of first appearance,
    // without repeats and joined by " - ". The count in the instruction is taken after repeats are
    // dropped.
    QTest::newRow("extra spaces, first occurrences kept")
        << L{"t:  zz  aa   zz ", "enter"} << "ZZ - AA" << kYellow << manyWords(2) << b8 << 1 << true
        << L{};
    QTest::newRow("field read-only while verified")
        << L{"t:aa", "enter", "t:b"} << "AA" << kYellow << kOneWord << b8 << 1 << true << L{};
    // A good move is worth 5 points a word in these rows: 15 for three, 10 for two, 5 for one. The
    // log gets a title, a line for each word, the conclusion and a last empty entry.
    QTest::newRow("valid move of three words")
        << L{"t:aa argh zz", "enter", "enter"} << "AA - ARGH - ZZ" << kLime << valid(15) << vvv << 2
        << true
        << L{"Jugement de AA - ARGH - ZZ",
             "\tAA est bon",
             "\tARGH est bon",
             "\tZZ est bon",
             "\t Le coup est valide",
             ""};
    // In these rows the penalty is 5 for each word besides the bad one: 5 for a move of two words,
    // 10 for a move of three, and none when the bad word stands alone.
    QTest::newRow("invalid move, first word good")
        << L{"t:aa inpleno", "enter", "enter"} << "AA - INPLENO" << kRed << kInvalid + penalty(5)
        << xxx << 2 << true
        << L{"Jugement de AA - INPLENO", "\tAA est bon", "\tINPLENO est mauvais",
             "\t Le coup n'est pas valide", ""};
    // The bad word is in the middle, and ZZ after it must still have its line in the log: judging
    // may not stop at the first failure.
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

    // The steps and log of one good move, shared by the rows that start from a verdict. Leaving
    // the verdict adds nothing to the log, so those rows expect judgedLog unchanged unless they
    // judge again.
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
    // A reset has to clear the field's undo history along with its text, or Ctrl+Z would bring the
    // previous move's words back for the next players. The rows cover each way to a reset: Enter,
    // Escape and the timer.
    QTest::newRow("ctrl+z after a verdict's reset")
        << judged + L{"enter", "undo"} << "" << kWhite << kInitial << b8 << 0 << false << judgedLog;
    QTest::newRow("ctrl+z after an announcement's reset")
        << L{"t:aa zz", "enter", "esc", "undo"} << "" << kWhite << kInitial << b8 << 0 << false
        << L{};
    QTest::newRow("ctrl+z after escape while typing")
        << L{"t:aa zz", "esc", "undo"} << "" << kWhite << kInitial << b8 << 0 << false << L{};
    // The Enter after the undo is a second check: had any word come back, it would be announced
    // and the state would be 1 instead of 0.
    QTest::newRow("ctrl+z after a timeout") << judged + L{"timeout", "undo", "enter"} << ""
                                            << kWhite << kInitial << b8 << 0 << false << judgedLog;
    // A key held down sends repeated presses. None of them may count as a new one, or a single
    // long press would announce, judge and clear a move before anybody had read it.
    QTest::newRow("held enter does not announce") << L{"t:aa", "repeat enter"} << "aa"
                                                  << "" << kInitial << b8 << 0 << false << L{};
    QTest::newRow("held enter does not judge")
        << L{"t:aa", "enter", "repeat enter", "repeat enter"} << "AA" << kYellow << kOneWord << b8
        << 1 << true << L{};
    QTest::newRow("held enter keeps the verdict")
        << judged + L{"repeat enter", "repeat enter"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    // The first Escape clears one verdict and a second move is judged, so the log holds both. A
    // repeat of Escape arriving then must not wipe the new verdict.
    QTest::newRow("held escape keeps the verdict")
        << judged + L{"esc", "t:argh", "enter", "enter", "repeat esc"} << "ARGH" << kLime
        << valid(5) << vvv << 2 << true << judgedLog + judgedLog;
    // This row and the next fix both sides of the rule under X11: a held key leaves the move
    // announced (state 1), while a new press judges it (state 2).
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
    // The limit itself already counts as later: 1500 - 1000 = 500 ms acts, where the 100 ms of the
    // row above is ignored.
    QTest::newRow("a press half a second later judges")
        << L{"t:argh", "enter@1000", "enter@1500"} << "ARGH" << kLime << valid(5) << vvv << 2
        << true << judgedLog;
    // The delay runs from the press that showed the verdict, not from the announcement: 3060 -
    // 3000 = 60 ms is ignored here, and 3600 - 3000 = 600 ms clears the verdict in the next row.
    QTest::newRow("double tap keeps the verdict")
        << L{"t:argh", "enter@1000", "enter@3000", "enter@3060"} << "ARGH" << kLime << valid(5)
        << vvv << 2 << true << judgedLog;
    QTest::newRow("a press half a second later clears the verdict")
        << L{"t:argh", "enter@1000", "enter@3000", "enter@3600"} << "" << kWhite << kInitial << b8
        << 0 << false << judgedLog;
    // The time stamps are 32-bit and start again from 0 after 4294967295. From 4294967200 to 100
    // is 96 + 100 = 196 ms, still a double tap; a difference taken in a wider or signed type
    // without wrapping would come out hugely negative.
    QTest::newRow("double tap as the platform's clock wraps")
        << L{"t:aa", "enter@4294967200", "enter@100"} << "AA" << kYellow << kOneWord << b8 << 1
        << true << L{};
    // Only 200 ms separate the two presses, but Escape has brought the dialog back to state 0. The
    // half-second rule protects an announcement or a verdict on show, and there is none here.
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
    // The dropped challenge on QQ leaves no trace: only moves that reach a verdict are logged.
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

// Plays one row's steps on a new dialog and compares everything the players can see, plus the
// timer and the log. The log is compared whole, so it has to be empty when a row starts.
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
    // No widget has the focus until the window is active, so the focus check, and keys sent to the
    // focused widget, depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.tb_words);
    run(d, steps);

    QCOMPARE(d.tb_words->text(), field);
    QCOMPARE(d.tb_words->styleSheet(), fieldSheet);
    QCOMPARE(d.lbl_instruct->text(), instruction);
    // The four banner labels face different sides of the form and must always change together.
    QCOMPARE(banners(d), QStringList(4, banner));
    QCOMPARE(judgestate(d), state);
    QCOMPARE(timer(d)->isActive(), timerRunning);
    if (timerRunning)
        QCOMPARE(timer(d)->interval(), 1000 * TIMER);
    // Editable with the words filter in state 0 only.
    QCOMPARE(d.tb_words->isReadOnly(), state != 0);
    // An announced move contains " - ", and the hyphen is a character the words filter refuses;
    // the filter is therefore there only while words are being typed.
    QCOMPARE(d.tb_words->validator() != nullptr, state == 0);
    QCOMPARE(d.windowTitle(), QStringLiteral("Auto-Arbitre"));
    // By default Escape closes a QDialog. Here it only resets the move, so the dialog must still
    // be open after any row.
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
    QCOMPARE(judgestate(d), 1);
    // A repeating timer would go on firing every TIMER seconds, so the reset has to stop it; the
    // check after the wait makes sure that it does.
    QVERIFY(!timer(d)->isSingleShot());
    // Polls until the state falls back to 0, with 5 seconds of margin over the timer's own delay
    // for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(judgestate(d), 0, 1000 * TIMER + 5000);
    QVERIFY(!timer(d)->isActive());
    QCOMPARE(d.tb_words->text(), QString());
    QVERIFY(!d.tb_words->isReadOnly());
    QCOMPARE(logLines(), QStringList());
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
    QCOMPARE(judgestate(d), 2);
    QVERIFY(timer(d)->isActive());
    // A timer left running since the announcement would have at most 1000 * TIMER - 2000 ms left
    // after the wait above. One restarted at the verdict has nearly all of its time, so a
    // threshold 1000 ms below the full delay separates the two and leaves a second of slack.
    QVERIFY2(timer(d)->remainingTime() > 1000 * TIMER - 1000,
             qPrintable(QString::number(timer(d)->remainingTime())));
}

// Many words at once, pasted: the words announced, shown, judged and logged are the
// same, or the move is refused; never a word cut by the field's length limit. A board
// takes 8 words of 15 letters at most, and no move beyond that is announced.
void tst_AutoArbitre::longMoves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal"); // empty: announced

    // The largest move accepted, at both limits at once. Joined, it takes 8 * 15 + 7 * 3 = 141
    // characters, and the next two rows each go one over a single limit.
    QTest::newRow("8 words of 15 letters") << 8 << 15 << QString();
    QTest::newRow("9 words") << 9 << 2 << tooManyWords(9);
    QTest::newRow("a word of 16 letters") << 1 << 16 << tooLong(16);
    QTest::newRow("3000 words") << 3000 << 5 << tooManyWords(3000);
    // The length of the text decides which refusal appears. With single spaces 5000 words take
    // 25000 + 4999 = 29999 characters, but 25000 + 3 * 4999 = 39997 once joined by " - ". The 3000
    // words above need only 23997 joined, so they fit and are refused by their count.
    QTest::newRow("5000 words fit typed, not joined") << 5000 << 5 << kTooMany;
    QTest::newRow("10000 words cut by the paste") << 10000 << 5 << kTooMany;
}

// Pastes the words and presses Enter, then follows one of two paths: a refused move must leave
// state 0, an editable field, a stopped timer and an empty log; an announced one is judged and its
// log read line by line.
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
        QCOMPARE(judgestate(d), 0);
        QCOMPARE(d.lbl_instruct->text(), refusal);
        QVERIFY(!timer(d)->isActive());
        QVERIFY(!d.tb_words->isReadOnly());
        // Escape clears it for a shorter move.
        run(d, {"esc", "t:zz", "enter"});
        QCOMPARE(judgestate(d), 1);
        QCOMPARE(d.lbl_instruct->text(), kOneWord);
        QVERIFY(d.close());
        QCOMPARE(logLines(), QStringList());
        return;
    }
    // Built from the words themselves, not read back from the field, so a word cut or lost on the
    // way shows up as a difference in the field or in the log.
    const QString shown = words.join(QStringLiteral(" - ")).toUpper();
    QCOMPARE(d.lbl_instruct->text(), count == 1 ? kOneWord : manyWords(count));
    QCOMPARE(d.tb_words->text(), shown);
    run(d, {"enter"});
    QVERIFY(d.close());
    const QStringList lines = logLines();
    // One line for each word plus the title, the conclusion and the last empty entry: 8 words give
    // 11.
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
    // The text is 2 + (limit - 4) + 4 = limit + 2 characters long, so exactly the last two
    // letters, "gh", are lost. What is left would join to "AA - AR", 7 characters, which no check
    // on the joined length or the number of words would refuse.
    const QString paste = QStringLiteral("aa") + QString(limit - 4, u' ') + QStringLiteral("argh");
    run(d, {QStringLiteral("p:") + paste});
    QCOMPARE(d.tb_words->text().size(), limit);
    QVERIFY(d.tb_words->text().endsWith(QStringLiteral(" ar")));
    run(d, {"enter"});
    QCOMPARE(judgestate(d), 0);
    QCOMPARE(d.lbl_instruct->text(), kTooMany);
    QVERIFY(!timer(d)->isActive());
    QVERIFY(d.close());
    QCOMPARE(logLines(), QStringList());
}

QTEST_MAIN(tst_AutoArbitre)
#include "tst_autoarbitre.moc"
