#include "app/fonts.h"
#include "app/helpviewer.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/autoarbitre.h"
#include "widgetfixtures.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMessageBox>

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kSilver = QStringLiteral("background-color: silver;");
const QString kWhite = QStringLiteral("background-color: white;");
const QString kLime = QStringLiteral("background-color: lime;");
const QString kRed = QStringLiteral("background-color: red;");
const QString kGrey = QStringLiteral("background-color: rgb(240, 240, 240);");

using fixtures::textContrast;

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void states_data();
    void states();
    void keyAfterVerdictIsLetThroughThenCleared();
    void resizeMovesNothing();
    void menuHighlightStaysVisible_data();
    void menuHighlightStaysVisible();
    void longWordsFitTheField_data();
    void longWordsFitTheField();
    void tooLongVerdictShowsFromItsStart();
    void fieldMenuStaysReadable_data();
    void fieldMenuStaysReadable();
    void helpViewer();
    void helpViewerThatCannotStart();
    void helpFileMissing_data();
    void helpFileMissing();
    void autoArbitrageReplacesTheWindow();
    void autoArbitrageWithoutLog();

private:
    QTemporaryDir m_dir;
};

void tst_MainWindow::initTestCase()
{
    registerResources();
    // The field's font as the program sets it up: on Windows, its "MS Sans Serif" is a
    // bitmap font that a long word would fit in without any shrinking.
    registerFontSubstitutes();
    // Stand-in viewers write their arguments in the working directory.
    QVERIFY(fixtures::useWordList(m_dir, "ABC,MAISON,ZYTHUMS"));
    QVERIFY(QDir().mkpath(QStringLiteral("doc")));
    QVERIFY(fixtures::writeFile(QStringLiteral("doc/brivane.chm"), "ITSF"));
}

// A script of user actions, then the window as the user sees it. Steps: "t:<text>"
// types, "enter", "esc", "bs" (Backspace).
void tst_MainWindow::states_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("windowSheet");
    QTest::addColumn<QString>("fieldSheet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("verdict");

    using L = QStringList;
    QTest::newRow("start") << L{} << ""
                           << ""
                           << "" << false;
    QTest::newRow("enter on empty field at start") << L{"enter"} << ""
                                                   << ""
                                                   << "" << false;
    QTest::newRow("typing") << L{"t:abc"} << kSilver << kWhite << "abc" << false;
    QTest::newRow("found") << L{"t:maIson", "enter"} << kLime << kWhite << "MAISON > V" << true;
    QTest::newRow("found after typing")
        << L{"t:x", "bs", "t:abc", "enter"} << kLime << kWhite << "ABC > V" << true;
    QTest::newRow("not found") << L{"t:xyz", "enter"} << kRed << kWhite << "XYZ > X" << true;
    QTest::newRow("prefix of a word not found")
        << L{"t:mais", "enter"} << kRed << kWhite << "MAIS > X" << true;
    QTest::newRow("refused at start") << L{"t:1", "t: ", "t:é", "t:-"} << ""
                                      << ""
                                      << "" << false;
    QTest::newRow("refused while typing")
        << L{"t:ab", "t:7", "t: ", "t:ç", "t:.", "t:c"} << kSilver << kWhite << "abc" << false;
    QTest::newRow("enter while verdict shown")
        << L{"t:abc", "enter", "enter", "enter"} << kLime << kWhite << "ABC > V" << true;
    QTest::newRow("letter after verdict clears")
        << L{"t:abc", "enter", "t:d"} << kSilver << kWhite << "" << false;
    QTest::newRow("digit after verdict clears too")
        << L{"t:xyz", "enter", "t:5"} << kSilver << kWhite << "" << false;
    QTest::newRow("backspace after verdict clears")
        << L{"t:abc", "enter", "bs"} << kSilver << kWhite << "" << false;
    QTest::newRow("next word after verdict")
        << L{"t:abc", "enter", "t:d", "t:xyz", "enter"} << kRed << kWhite << "XYZ > X" << true;
    QTest::newRow("enter on field emptied after verdict")
        << L{"t:abc", "enter", "t:d", "enter"} << kSilver << kWhite << "" << false;
    QTest::newRow("escape at start") << L{"esc"} << kGrey << kWhite << "" << false;
    QTest::newRow("escape while typing") << L{"t:abc", "esc"} << kGrey << kWhite << "" << false;
    QTest::newRow("escape on verdict")
        << L{"t:abc", "enter", "esc"} << kGrey << kWhite << "" << false;
    QTest::newRow("enter after escape") << L{"esc", "enter"} << kGrey << kWhite << "" << false;
    QTest::newRow("typing after escape") << L{"esc", "t:z"} << kSilver << kWhite << "z" << false;
    QTest::newRow("ctrl+z after a verdict was cleared")
        << L{"t:abc", "enter", "t:d", "undo"} << kSilver << kWhite << "" << false;
    QTest::newRow("ctrl+z twice after a verdict was cleared")
        << L{"t:abc", "enter", "t:d", "undo", "undo", "enter"} << kSilver << kWhite << "" << false;
    QTest::newRow("ctrl+z after escape on a verdict")
        << L{"t:abc", "enter", "esc", "undo", "enter"} << kGrey << kWhite << "" << false;
    QTest::newRow("ctrl+z after escape while typing")
        << L{"t:abc", "esc", "undo"} << kGrey << kWhite << "" << false;
    QTest::newRow("held enter gives no verdict")
        << L{"t:abc", "repeat enter"} << kSilver << kWhite << "abc" << false;
    QTest::newRow("held enter under X11 gives no verdict")
        << L{"t:abc", "x11 repeat enter"} << kSilver << kWhite << "abc" << false;
    QTest::newRow("a real press after a held one")
        << L{"t:abc", "repeat enter", "enter"} << kLime << kWhite << "ABC > V" << true;
    QTest::newRow("held escape leaves the verdict")
        << L{"t:abc", "enter", "repeat esc"} << kLime << kWhite << "ABC > V" << true;
    QTest::newRow("paste of letters")
        << L{"p:maiSON", "enter"} << kLime << kWhite << "MAISON > V" << true;
    QTest::newRow("paste with a digit refused at start") << L{"p:ab1"} << ""
                                                         << ""
                                                         << "" << false;
    QTest::newRow("pastes refused while typing")
        << L{"t:ab", "p:c d", "p:é", "p:x-y", "p:7"} << kSilver << kWhite << "ab" << false;
    QTest::newRow("paste after a verdict only clears it")
        << L{"t:abc", "enter", "p:xyz"} << kSilver << kWhite << "" << false;
}

void tst_MainWindow::states()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, windowSheet);
    QFETCH(QString, fieldSheet);
    QFETCH(QString, text);
    QFETCH(bool, verdict);

    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.tb_input);
    QVERIFY(fixtures::play(w.tb_input, steps));
    QCOMPARE(w.styleSheet(), windowSheet);
    QCOMPARE(w.tb_input->styleSheet(), fieldSheet);
    QCOMPARE(w.tb_input->text(), text);
    QCOMPARE(w.binit, verdict);
    QVERIFY(w.isVisible());
}

// The line edit does not validate the text the program set, so the first key after a
// verdict goes in and is reported as an edit; the window then empties the field. A
// later Qt that refused that key would leave the verdict on screen: this catches it.
void tst_MainWindow::keyAfterVerdictIsLetThroughThenCleared()
{
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(w.tb_input, QStringLiteral("abc"));
    QTest::keyClick(w.tb_input, Qt::Key_Return);
    QCOMPARE(w.tb_input->text(), QStringLiteral("ABC > V"));

    QSignalSpy edited(w.tb_input, &QLineEdit::textEdited);
    QTest::keyClick(w.tb_input, Qt::Key_D);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("ABC > Vd"));
    QCOMPARE(w.tb_input->text(), QString());
}

void tst_MainWindow::resizeMovesNothing()
{
    mainWindow w;
    QCOMPARE(w.size(), QSize(717, 351));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect banner = w.img_nolu->geometry();
    const QRect field = w.tb_input->geometry();
    QCOMPARE(banner, QRect(30, 30, 651, 191));
    QCOMPARE(field, QRect(30, 240, 641, 61));
    w.resize(1000, 700);
    QTRY_COMPARE(w.size(), QSize(1000, 700));
    QCOMPARE(w.img_nolu->geometry(), banner);
    QCOMPARE(w.tb_input->geometry(), field);
}

// The window's colour reaches the "Mode" popup; its current entry must still stand
// out, in every state of the window, as it does at start-up.
void tst_MainWindow::menuHighlightStaysVisible_data()
{
    QTest::addColumn<QStringList>("steps");
    using L = QStringList;
    QTest::newRow("start") << L{};
    QTest::newRow("typing, silver") << L{"t:abc"};
    QTest::newRow("found, lime") << L{"t:abc", "enter"};
    QTest::newRow("not found, red") << L{"t:xyz", "enter"};
    QTest::newRow("after escape, grey") << L{"esc"};
}

void tst_MainWindow::menuHighlightStaysVisible()
{
    QFETCH(QStringList, steps);
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(fixtures::play(w.tb_input, steps));
    w.menu_Mode->popup(w.mapToGlobal(QPoint(0, w.Ui_w_main::menuBar->height())));
    QVERIFY(QTest::qWaitForWindowExposed(w.menu_Mode));
    for (QAction *a : {w.actionAuto_Arbitre, w.actionAide, w.action_apropos}) {
        w.menu_Mode->setActiveAction(a);
        const QImage entry = w.menu_Mode->grab(w.menu_Mode->actionGeometry(a)).toImage();
        const double contrast = textContrast(entry);
        // 3:1 is the least for text this size to be read (WCAG, large text).
        QVERIFY2(contrast >= 3.0,
                 qPrintable(QStringLiteral("%1: %2:1").arg(a->text()).arg(contrast, 0, 'f', 2)));
    }
    w.menu_Mode->hide();
    // The window keeps its colours.
    QVERIFY(w.menu_Mode->styleSheet().contains(QStringLiteral("QMenu::item:selected")));
    QCOMPARE(w.tb_input->text().isEmpty(), steps.isEmpty() || steps.contains(u"esc"));
}

// A long word and its verdict: the whole text shows, at 36 points when it fits, else at
// a size just small enough.
void tst_MainWindow::longWordsFitTheField_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("smaller");
    using L = QStringList;
    QTest::newRow("short word") << L{"t:maison", "enter"} << false;
    // Too long for 36 points in any font: under Wine, with Windows' fonts, Liberation
    // Sans is hinted narrower and "anticonstitutionnellement" alone just fits.
    QTest::newRow("long word typed") << L{"t:hippopotomonstrosesquippedaliophobie"} << true;
    QTest::newRow("long word judged") << L{"t:anticonstitutionnellement", "enter"} << true;
}

void tst_MainWindow::longWordsFitTheField()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, smaller);
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QFont form = w.tb_input->font();
    QCOMPARE(form.pointSize(), 36);
    QVERIFY(fixtures::play(w.tb_input, steps));
    const QFont now = w.tb_input->font();
    QCOMPARE(now.pointSize() < 36, smaller);
    QCOMPARE(now.family(), form.family());
    QCOMPARE(now.bold(), form.bold());
    const auto [left, right] = fixtures::textGaps(w.tb_input);
    const QString gaps = QStringLiteral("%1 / %2").arg(left).arg(right);
    QVERIFY2(left > 4 && right > 4, qPrintable(gaps));
    QVERIFY2(qAbs(left - right) <= 6, qPrintable(gaps));
    if (smaller) {
        QFont bigger = now;
        bigger.setPointSize(now.pointSize() + 1);
        // QLineEdit counts a line's width and its font's overhanging bearings.
        const QFontMetrics whole(bigger, w.tb_input);
        const qreal wider =
            QFontMetricsF(bigger, w.tb_input).horizontalAdvance(w.tb_input->text()) +
            qMax(0, -whole.minLeftBearing()) + qMax(0, -whole.minRightBearing());
        QVERIFY2(wider > w.tb_input->contentsRect().width() - 12,
                 qPrintable(QString::number(wider)));
    }
    QVERIFY(fixtures::play(w.tb_input, {"esc"}));
    QCOMPARE(w.tb_input->font().pointSize(), 36);
}

// Longer than the field can show even at its smallest size: the verdict shows from the
// word's start, as it was typed, and scrolls; never from its end.
void tst_MainWindow::tooLongVerdictShowsFromItsStart()
{
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString word = QString(300, u'z');
    QVERIFY(fixtures::play(w.tb_input, {"t:" + word, "enter"}));
    QCOMPARE(w.tb_input->text(), word.toUpper() + QStringLiteral(" > X"));
    QCOMPARE(w.tb_input->cursorPosition(), 0);
    // Drawn from the field's left edge: the start of the word is what shows.
    const auto [left, right] = fixtures::textGaps(w.tb_input);
    QVERIFY2(left >= 0 && left <= 12, qPrintable(QString::number(left)));
    // The next key still only clears it, Backspace too.
    QVERIFY(fixtures::play(w.tb_input, {"bs"}));
    QCOMPARE(w.tb_input->text(), QString());
    QVERIFY(!w.binit);
}

// The field's right-click menu, over every colour the window takes: its highlighted
// entry, and the others, stay readable.
void tst_MainWindow::fieldMenuStaysReadable_data()
{
    menuHighlightStaysVisible_data();
}

void tst_MainWindow::fieldMenuStaysReadable()
{
    QFETCH(QStringList, steps);
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(fixtures::play(w.tb_input, steps));
    const QString before = w.tb_input->text();
    QVERIFY(fixtures::checkFieldMenu(w.tb_input));
    QCOMPARE(w.tb_input->text(), before);
}

void tst_MainWindow::helpViewer()
{
    // The viewer inherits the working directory and gets the help file's path alone.
    setHelpViewerProgram(QStringLiteral(FAKEVIEWER_EXE));

    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.actionAide->trigger();
    QPointer<QProcess> first = w.paide;
    QVERIFY(first);
    w.actionAide->trigger();
    QPointer<QProcess> second = w.paide;
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);

    for (QProcess *p : {first.data(), second.data()}) {
        const QString args = m_dir.filePath(QStringLiteral("viewer-%1.args").arg(p->processId()));
        QTRY_VERIFY(QFile::exists(args) && QFileInfo(args).size() > 0);
        QFile f(args);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral(".") + QDir::separator() +
                                                     QStringLiteral("doc") + QDir::separator() +
                                                     QStringLiteral("brivane.chm"));
    }

    QVERIFY(w.close());
    // The second viewer ends and its handle goes away; the first goes on.
    QTRY_VERIFY(!second);
    QVERIFY(!w.paide);
    QVERIFY(first);
    QCOMPARE(first->state(), QProcess::Running);

    first->kill();
    QTRY_VERIFY(!first);
}

void tst_MainWindow::helpViewerThatCannotStart()
{
    setHelpViewerProgram(QStringLiteral(FAKEVIEWER_EXE));
    mainWindow w;
    w.actionAide->trigger();
    QPointer<QProcess> running = w.paide;
    QVERIFY(running);

    // The window says which viewer is missing, and how to install it.
    const QString missing = m_dir.filePath(QStringLiteral("no-such-viewer"));
    setHelpViewerProgram(missing);
    w.actionAide->trigger();
    QCOMPARE(w.paide.data(), running.data());
    QCOMPARE(running->state(), QProcess::Running);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = w.findChild<QMessageBox *>()) && box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Brivane-8 : aide"));
    QVERIFY2(box->text().contains(QStringLiteral("« %1 »").arg(QDir::toNativeSeparators(missing))),
             qPrintable(box->text()));
    QVERIFY2(box->text().contains(QStringLiteral("Installez-le")) ||
                 box->text().contains(QStringLiteral("fait partie de Windows")),
             qPrintable(box->text()));
    box->close();
    running->kill();
    QTRY_VERIFY(!running);
}

// Without its help file, or with a link to a help file no longer there, no viewer is
// started: the program's own box names the file and the folder it should be in.
void tst_MainWindow::helpFileMissing_data()
{
    QTest::addColumn<QString>("make"); // what doc/brivane.chm is in the working folder
    QTest::newRow("no doc folder") << QString();
    QTest::newRow("a link to a help file removed") << QStringLiteral("link");
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
}

void tst_MainWindow::helpFileMissing()
{
    QFETCH(QString, make);
    QTemporaryDir work;
    QVERIFY(QDir::setCurrent(work.path()));
    if (make == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(QStringLiteral("doc")));
#ifdef Q_OS_WIN
        QSKIP("a symbolic link needs rights a test does not have");
#else
        QVERIFY(QFile::link(work.filePath(QStringLiteral("gone.chm")),
                            QStringLiteral("doc/brivane.chm")));
#endif
    } else if (make == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(QStringLiteral("doc/brivane.chm")));
    }
    setHelpViewerProgram(QStringLiteral(FAKEVIEWER_EXE));
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.actionAide->trigger();
    QVERIFY(!w.paide);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = w.findChild<QMessageBox *>()) && box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Brivane-8 : aide"));
    const QString file = QDir::toNativeSeparators(QStringLiteral("doc/brivane.chm"));
    QVERIFY2(box->text().contains(QStringLiteral("« %1 » manque").arg(file)),
             qPrintable(box->text()));
    QVERIFY2(box->text().contains(
                 QStringLiteral("« %1 »").arg(QDir::toNativeSeparators(QDir::currentPath()))),
             qPrintable(box->text()));
    box->close();
    // No viewer wrote its arguments here.
    QVERIFY(QDir(work.path()).entryList({QStringLiteral("viewer-*")}).isEmpty());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_MainWindow::autoArbitrageReplacesTheWindow()
{
    QTemporaryDir work;
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("doc")));
    QVERIFY(fixtures::writeFile(QStringLiteral("doc/brivane.chm"), "ITSF"));
    setHelpViewerProgram(QStringLiteral(FAKEVIEWER_EXE));
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.actionAide->trigger();
    QPointer<QProcess> viewer = w.paide;
    QVERIFY(viewer);

    w.actionAuto_Arbitre->trigger();
    QVERIFY(w.dlg_aa);
    QVERIFY(w.dlg_aa->parent() == nullptr);
    QVERIFY(w.dlg_aa->isVisible());
    QVERIFY(w.dlg_aa->isFullScreen());
    QVERIFY(!w.isVisible());
    QVERIFY(QFileInfo(QStringLiteral("verif")).isDir());
    QTRY_VERIFY(!viewer); // closing the main window ended the help viewer
    QVERIFY(QTest::qWaitForWindowActive(w.dlg_aa.get()));
    QCOMPARE(QApplication::focusWidget(), w.dlg_aa->tb_words);
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

// A plain file named "verif" keeps the log from being created: no dialog, the main
// window as it was, and a message that says why.
void tst_MainWindow::autoArbitrageWithoutLog()
{
    QTemporaryDir work;
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(fixtures::writeFile(QStringLiteral("verif"), "x"));
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClicks(w.tb_input, QStringLiteral("abc"));
    w.actionAuto_Arbitre->trigger();
    QVERIFY(!w.dlg_aa);
    QVERIFY(w.isVisible());
    QCOMPARE(w.tb_input->text(), QStringLiteral("abc"));
    auto *box = w.findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(box->text().contains(QStringLiteral("verif")), qPrintable(box->text()));
    QVERIFY(box->text().contains(QStringLiteral("Impossible de créer")));
    box->accept();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
