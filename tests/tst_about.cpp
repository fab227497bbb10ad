/*
 * Tests the about box, both alone and as the main window's menu opens it: its texts and pictures,
 * its closing at a mouse press, and its hold on the main window's input. The cases on the box
 * alone build a dlg_about on the stack; the others trigger the menu action and find the box in the
 * window's dlg_apropos. initTestCase() loads a list holding just ABC into KYV, and the last case
 * counts on that word being judged valid.
 */
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/about.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void content();
    void formAloneHasNoVersion();
    // Qt Test pairs this with anyButtonCloses() by the _data suffix and runs that test once for
    // each row added here.
    void anyButtonCloses_data();
    void anyButtonCloses();
    void textsFitTheirLabels();
    void reopenedFromTheMenu();
    void blocksTheMainWindow();

private:
    // Lasts as long as the test object, so the word list's folder is there through all the cases.
    QTemporaryDir m_dir;
};

void tst_About::initTestCase()
{
    registerResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(fixtures::writeFile(m_dir.filePath("kyv8.gli"), fixtures::wordListFile("ABC")));
    KYV = std::make_unique<const Dico>(m_dir.filePath("kyv8.gli"));
}

void tst_About::content()
{
    dlg_about box;
    QCOMPARE(box.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(box.lbl_version->text(), QStringLiteral("8.00"));
    QCOMPARE(box.size(), QSize(389, 189));
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    // A picture missing from the resources would leave a null pixmap, 0 by 0, so these sizes also
    // show that the pictures were found.
    QCOMPARE(box.label->pixmap().size(), QSize(96, 96));
    QCOMPARE(box.label_2->pixmap().size(), QSize(100, 41));
    QCOMPARE(box.label_4->pixmap().size(), QSize(58, 61));
    QVERIFY(!box.windowIcon().isNull());
    // The addresses are in capitals.
    for (QLabel *l : {box.lbl_about_2, box.label_3})
        QCOMPARE(l->text(), l->text().toUpper());
}

// The bare form leaves the version label empty, which shows that the "8.00" seen in content() is
// put there by dlg_about.
void tst_About::formAloneHasNoVersion()
{
    registerResources();
    QDialog plain;
    Ui_Dialog ui;
    ui.setupUi(&plain);
    QCOMPARE(ui.lbl_version->text(), QString());
    QCOMPARE(plain.windowTitle(), QStringLiteral("Dialog"));
}

void tst_About::anyButtonCloses_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("over"); // object name of the child pressed, or the box

    // Three buttons over five places make 15 rows, named like "left over label".
    for (const auto &[name, button] : {std::pair{"left", Qt::LeftButton},
                                       {"right", Qt::RightButton},
                                       {"middle", Qt::MiddleButton}}) {
        for (const char *over : {"lbl_about", "label", "label_4", "lbl_version", "Dialog"})
            QTest::addRow("%s over %s", name, over) << button << QString::fromLatin1(over);
    }
}

void tst_About::anyButtonCloses()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, over);

    dlg_about box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // findChild() searches the descendants and not the box itself, so the box is recognised first,
    // by its own object name.
    QWidget *target = over == box.objectName() ? &box : box.findChild<QWidget *>(over);
    QVERIFY(target);
    // Below the credit line, between the pictures, when the box itself is pressed.
    const QPoint pos = target == &box ? QPoint(130, 85) : target->rect().center();
    // A press with no release: the press alone must close the box.
    QTest::mousePress(target, button, {}, pos);
    // Runs the event loop while it waits, so a close that comes a little later counts too.
    QTRY_VERIFY(!box.isVisible());
}

// The credit line wraps within its label; each address stands on one line.
void tst_About::textsFitTheirLabels()
{
    dlg_about box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QFontMetrics credit(box.lbl_about->font());
    // Lays the text out at the label's width, wrapping between words, to learn the height it
    // takes: three lines of 13 pixels, for instance, would need 39 and fail in a label 30 high.
    const QRect needed =
        credit.boundingRect(QRect(0, 0, box.lbl_about->width(), 1000),
                            Qt::TextWordWrap | Qt::AlignCenter, box.lbl_about->text());
    QVERIFY2(needed.height() <= box.lbl_about->height(),
             qPrintable(QString::number(needed.height())));
    for (QLabel *l : {box.lbl_about_2, box.label_3}) {
        // Measured as a single line, with no wrapping, so an address wider than its label fails
        // even if the label is tall enough for two lines.
        const QFontMetrics fm(l->font());
        QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
    }
}

void tst_About::reopenedFromTheMenu()
{
    mainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.action_apropos->trigger();
    // A QPointer turns null when its object is destroyed, which is how the test later sees the
    // first box go while dlg_apropos already holds another.
    QPointer<dlg_about> first = w.dlg_apropos.get();
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // With a parent, the box would also be deleted by Qt's object tree, and not just through
    // dlg_apropos.
    QVERIFY(first->parent() == nullptr);
    QTest::mousePress(first->lbl_about, Qt::LeftButton);
    QTRY_VERIFY(!first->isVisible());

    w.action_apropos->trigger();
    QTRY_VERIFY(!first); // the earlier box is gone
    QVERIFY(w.dlg_apropos);
    QVERIFY(w.dlg_apropos->isVisible());
    QCOMPARE(w.dlg_apropos->lbl_version->text(), QStringLiteral("8.00"));
}

// While the box is open, input to the main window is blocked; afterwards it works.
void tst_About::blocksTheMainWindow()
{
    mainWindow w;
    w.show();
    // Waits for the window to be active, not merely exposed, as the keys typed at the end must
    // reach its focused field.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.action_apropos->trigger();
    dlg_about *box = w.dlg_apropos.get();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(QApplication::activeModalWidget(), box);

    // Events sent to the window, as the window system would, not straight to a widget.
    QTest::keyClick(w.windowHandle(), Qt::Key_A);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QCOMPARE(w.tb_input->text(), QString());
    // The verdict's colour is set through style sheets, so an empty one here shows that Return
    // started no check.
    QVERIFY(w.styleSheet().isEmpty());

    box->close();
    // The keys below would still be blocked if they were sent before the box stops being the modal
    // widget.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::keyClick(w.windowHandle(), Qt::Key_A);
    QTest::keyClick(w.windowHandle(), Qt::Key_B);
    QTest::keyClick(w.windowHandle(), Qt::Key_C);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    // Exactly ABC: an A held back while the box was open and delivered afterwards would make it
    // AABC.
    QCOMPARE(w.tb_input->text(), QStringLiteral("ABC > V"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include follows because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
