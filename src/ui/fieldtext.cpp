#include "fieldtext.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Below this the words would no longer be read from a chair at the table; a text that
// needs less is shown from its start and scrolls.
constexpr int kSmallestPointSize = 10;
// QLineEdit keeps this many pixels clear on each side of its text, and one more for
// the cursor.
constexpr int kLineEditSideMargin = 2;
constexpr int kCursorWidth = 1;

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
    int size = specified.pointSize();
    if (!fitsAt(size)) {
        // The largest size that fits, found by halving the range.
        int low = kSmallestPointSize, high = size - 1;
        size = kSmallestPointSize;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (fitsAt(mid)) {
                size = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
    }
    font.setPointSize(size);
    if (field->font() != font)
        field->setFont(font);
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
