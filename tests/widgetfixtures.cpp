/*
 * Plays user input into widgets and judges the outcome from the pixels they draw, so it needs a
 * running QApplication. play() turns each scripted step into key events sent straight to the
 * field, leaving plain typing to typeText(). textGaps() and textContrast() work on rendered
 * images, and checkFieldMenu() opens a menu and passes a picture of each enabled entry to
 * textContrast(). The functions keep no state between calls, but a paste step leaves its text on
 * the application's clipboard.
 */
#include "widgetfixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace fixtures {

void typeText(QWidget *w, const QString &text)
{
    // Goes by UTF-16 units, so a character outside the basic plane arrives as two events, one per
    // surrogate.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool play(QLineEdit *field, const QStringList &steps)
{
    for (const QString &step : steps) {
        // Only the prefix is cut off: "t:enter" types the word, and "t:" alone types nothing.
        if (step.startsWith(u"t:"))
            typeText(field, step.mid(2));
        else if (step == u"enter")
            QTest::keyClick(field, Qt::Key_Return);
        else if (step == u"esc")
            QTest::keyClick(field, Qt::Key_Escape);
        else if (step == u"bs")
            QTest::keyClick(field, Qt::Key_Backspace);
        else if (step == u"undo")
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        else if (step.startsWith(u"p:")) {
            QApplication::clipboard()->setText(step.mid(2));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (step == u"x11 repeat enter" || step == u"x11 second enter") {
            // As X11 sends a held key: a release and a press with the same time stamp,
            // neither flagged as repeated; a player's second press comes later.
            const bool repeat = step == u"x11 repeat enter";
            // Built by hand because the time stamp has to be chosen; sendEvent() delivers before
            // it returns, so events on the stack are enough.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            release.setTimestamp(1000);
            QApplication::sendEvent(field, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            press.setTimestamp(repeat ? 1000 : 1090);
            QApplication::sendEvent(field, &press);
        } else if (step.startsWith(u"enter@")) {
            // "enter@2000" presses at 2000 and releases at 2040.
            const quint64 stamp = step.mid(6).toULongLong();
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                key.setTimestamp(type == QEvent::KeyPress ? stamp : stamp + 40);
                QApplication::sendEvent(field, &key);
            }
        } else if (step == u"repeat enter" || step == u"repeat esc") {
            // What the keyboard sends by itself while the key is held down.
            const bool enter = step == u"repeat enter";
            // The last argument marks the press as auto-repeated. No release follows, as the key
            // is still held.
            QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_Escape,
                            Qt::NoModifier, enter ? QStringLiteral("\r") : QStringLiteral("\x1b"),
                            true);
            QApplication::sendEvent(field, &press);
        } else {
            // The steps before this one have already acted on the field; those after it are not
            // played.
            qWarning("unknown step %s", qPrintable(step));
            return false;
        }
    }
    return true;
}

Gaps textGaps(QWidget *field)
{
    const QImage img = field->grab().toImage();
    const int w = img.width(), h = img.height();
    int first = -1, last = -1;
    // The frame and the field's rounded corners stay out: 3 pixels on every side.
    for (int x = 3; x < w - 3; ++x) {
        // Only the middle half of the height is scanned: with 24 rows, rows 6 to 17.
        for (int y = h / 4; y < h * 3 / 4; ++y) {
            const QRgb c = img.pixel(x, y);
            // All three channels must be dark, so coloured text and pale antialiased edges don't
            // count.
            if (qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles the column.
                break;
            }
        }
    }
    if (first < 0)
        return {};
    // With 100 columns and the last dark one at 89, the right gap is 10.
    return {first, w - 1 - last};
}

namespace {

// Relative luminance of an sRGB colour, as contrast ratios are defined on it.
double luminance(QRgb c)
{
    // Undoes the sRGB gamma so that the channels can be added as amounts of light; black gives 0
    // and white 1.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

} // namespace

double textContrast(const QImage &img)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the colour met first stays, and QHash promises no order.
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const double lb = luminance(background);
    // The background against itself gives 1, so an image of a single colour, or an empty one, ends
    // at 1.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        // The lighter of the two goes on top, so dark-on-light and light-on-dark rate alike:
        // luminance 0.3 on white gives 1.05 / 0.35 = 3.
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

bool checkFieldMenu(QLineEdit *field)
{
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    QMenu *menu = nullptr;
    // The menu may show only after further events, so this runs the event loop until it does or
    // the default timeout passes. A popup of another kind casts to null and keeps the wait going.
    if (!QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        })) {
        qWarning("no menu opened");
        return false;
    }
    bool ok = true;
    int entries = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isEnabled())
            continue;
        ++entries;
        // Highlighting comes before the grab, so that the contrast measured is that of the
        // highlighted colours.
        menu->setActiveAction(a);
        const QImage entry = menu->grab(menu->actionGeometry(a)).toImage();
        const double contrast = textContrast(entry);
        // 3:1 is the least for text this size to be read (WCAG, large text).
        if (contrast < 3.0) {
            qWarning("%s: %.2f:1", qPrintable(a->text()), contrast);
            // The loop goes on, so one run reports every entry that is too faint.
            ok = false;
        }
    }
    // Closed only once all entries are read: a menu set to delete itself on closing would leave
    // the pointer dangling.
    menu->close();
    // Without this, a menu with nothing enabled would pass though nothing was measured.
    if (entries == 0) {
        qWarning("no enabled entry in the menu");
        return false;
    }
    return ok;
}

} // namespace fixtures
