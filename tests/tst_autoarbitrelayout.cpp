// The dialog as the table sees it: laid out on every screen, the words fitted to the
// field, the warning read whole and standing out, the field's menu readable.
#include "autoarbitrecase.h"
#include "fixtures.h"
#include "widgetfixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace autoarbitrecase;

class tst_AutoArbitreLayout : public AutoArbitreCase
{
    Q_OBJECT

private slots:
    void fullScreenLayout();
    void wordsFitTheField_data();
    void wordsFitTheField();
    void warningReadWhole_data();
    void warningReadWhole();
    void warningStandsOut();
    void fieldMenuStaysReadable();
};

// Full screen, the banner labels and logos stay in the corners and the word field
// spans the width, whatever the screen.
void tst_AutoArbitreLayout::fullScreenLayout()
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

// Five words at 1024 pixels no longer fit at 36 points: the size goes down just enough,
// and the first word shows. Text that fits keeps the form's 36 points.
void tst_AutoArbitreLayout::wordsFitTheField_data()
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

void tst_AutoArbitreLayout::wordsFitTheField()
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

// The verdict with the warning that it was not recorded, the longest text the dialog
// shows, on screens from 640 x 400 device-independent pixels (the form's least) to 4K:
// read whole, every line inside the label, never under the word field.
void tst_AutoArbitreLayout::warningReadWhole_data()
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

void tst_AutoArbitreLayout::warningReadWhole()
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
    // Cleared, with room again: the idle screen says where the judgements went, once;
    // then back to the form's size.
    run(d, {"esc"});
    QCOMPARE(l->text(), kInitial + delivered(2, logPath()));
    run(d, {"esc"});
    QCOMPARE(l->text(), kInitial);
    if (size.width() >= 1024)
        QCOMPARE(l->font().pointSize(), 36);
#endif
}

// The warning stands apart from the verdict: in the red of an invalid verdict, in bold,
// on a line of its own after the verdict, which keeps the form's look.
void tst_AutoArbitreLayout::warningStandsOut()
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
    // Cleared, the instruction is plain text again, as the form wrote it, with where the
    // judgement that waited went.
    run(d, {"enter", "enter"});
    QCOMPARE(d.lbl_instruct->textFormat(), Qt::AutoText);
    QCOMPARE(d.lbl_instruct->text(), kInitial + delivered(1, logPath()));
    // And a verdict recorded after all has no warning and no markup.
    run(d, {"t:aa", "enter", "enter"});
    QCOMPARE(d.lbl_instruct->textFormat(), Qt::AutoText);
    QCOMPARE(d.lbl_instruct->text(), valid(5));
#endif
}

// The word field's right-click menu, in every colour the field takes.
void tst_AutoArbitreLayout::fieldMenuStaysReadable()
{
    // Text to paste, so that the empty field's menu has an enabled entry to read.
    QApplication::clipboard()->setText(QStringLiteral("aa argh"));
    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // default
    run(d, {"esc", "t:aa"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // white
    run(d, {"enter"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // yellow
    QCOMPARE(judgestate(d), 1);
    run(d, {"enter"});
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // lime
    run(d, {"enter", "t:qq", "enter", "enter"});
    QCOMPARE(d.tb_words->styleSheet(), kRed);
    QVERIFY(fixtures::checkFieldMenu(d.tb_words)); // red
    QCOMPARE(judgestate(d), 2);
}

QTEST_MAIN(tst_AutoArbitreLayout)
#include "tst_autoarbitrelayout.moc"
