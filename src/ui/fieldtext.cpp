#include "fieldtext.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTextFrame>
#include <QtMath>

namespace {

// Below this letters are no longer told apart; a text that needs less is shown from its
// start and scrolls. A move of eight words of fifteen letters, the most a board holds,
// needs about 7 points across a screen 1024 pixels wide when its letters are wide ones.
constexpr int kSmallestPointSize = 6;
// QLineEdit keeps this many pixels clear on each side of its text, and one more for
// the cursor.
constexpr int kLineEditSideMargin = 2;
constexpr int kCursorWidth = 1;

// `largest` when the text fits at that size, else the largest whole size down to the
// floor at which it does (the floor when none does), found by halving the range.
template <typename Fits> int largestFitting(int largest, Fits fitsAt)
{
    if (fitsAt(largest))
        return largest;
    int low = kSmallestPointSize, high = largest - 1, size = kSmallestPointSize;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (fitsAt(mid)) {
            size = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return size;
}

} // namespace

int fieldTextRoom(const QLineEdit *field)
{
    QStyleOptionFrame opt;
    opt.initFrom(field);
    opt.rect = field->contentsRect();
    opt.lineWidth = field->hasFrame()
                        ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field)
                        : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditSideMargin -
           kCursorWidth;
}

void fitFieldText(QLineEdit *field, const QFont &specified)
{
    const QString text = field->text();
    const int room = fieldTextRoom(field);
    QFont font = specified;
    // QLineEdit's own test for a text that fits, and so is aligned instead of scrolled:
    // its width, one pixel, and the font's most overhanging glyph bearings (whole
    // pixels, as QLineEdit takes them), within the room.
    auto fitsAt = [&](int points) {
        font.setPointSize(points);
        const QFontMetrics whole(font, field);
        const int overhang = qMax(0, -whole.minLeftBearing()) + qMax(0, -whole.minRightBearing());
        return qRound(QFontMetricsF(font, field).horizontalAdvance(text)) + 1 + overhang <= room;
    };
    font.setPointSize(largestFitting(specified.pointSize(), fitsAt));
    if (field->font() != font)
        field->setFont(font);
}

void fitLabelText(QLabel *label, const QFont &specified, const QSize &room)
{
    const QString text = label->text();
    QFont font = specified;
    int needed = 0;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // As QLabel lays out a rich text: a document without margins, wrapped at the width.
    auto richSize = [&]() {
        QTextDocument doc;
        doc.setDefaultFont(font);
        QTextOption option(label->alignment());
        option.setWrapMode(QTextOption::WordWrap);
        doc.setDefaultTextOption(option);
        doc.setHtml(text);
        QTextFrameFormat frame = doc.rootFrame()->frameFormat();
        frame.setMargin(0);
        doc.rootFrame()->setFrameFormat(frame);
        doc.setTextWidth(room.width());
        return QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    };
    // As QLabel measures a word-wrapped plain text for its height.
    auto fitsAt = [&](int points) {
        font.setPointSize(points);
        const QRect r = rich ? QRect(QPoint(0, 0), richSize())
                             : QFontMetrics(font, label)
                                   .boundingRect(QRect(QPoint(0, 0), QSize(room.width(), 1 << 20)),
                                                 int(label->alignment()) | Qt::TextWordWrap, text);
        // A descender such as the j of "journal" may reach the last row of the line
        // box: a little room below keeps it off the label's edge.
        needed = r.height() + QFontMetrics(font, label).descent() / 4 + 1;
        return r.width() <= room.width() && needed <= room.height();
    };
    font.setPointSize(largestFitting(specified.pointSize(), fitsAt));
    fitsAt(font.pointSize());
    if (label->font() != font)
        label->setFont(font);
    label->setMinimumHeight(qMin(needed, qMax(0, room.height())));
}

bool showFieldMenu(QLineEdit *field, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    QMenu *menu = field->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background-color: palette(window); color: palette(window-text); }"
                       "QMenu::item:selected { background-color: palette(highlight); "
                       "color: palette(highlighted-text); }"
                       // A sheet's colour is the same in every state: entries that do
                       // nothing now must still look so.
                       "QMenu::item:disabled { color: gray; }"));
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
}

bool HeldKeyGuard::isRepeat(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        m_releasedKey = key->key();
        m_releasedAt = key->timestamp();
        return false;
    }
    // Events made by programs (tests, tools) carry no time stamp at all.
    return key->isAutoRepeat() || (key->timestamp() != 0 && key->key() == m_releasedKey &&
                                   key->timestamp() == m_releasedAt);
}
