#include "fixtures.h"

#include "init.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <zlib.h>

namespace fixtures {

QByteArray zlibStream(const QByteArray &text)
{
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()),
                             Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        qFatal("compress2 failed: %d", rc);
    out.resize(qsizetype(size));
    return out;
}

QByteArray base64(const QByteArray &bytes, int lineLength, const QByteArray &lineEnd)
{
    const QByteArray b64 = bytes.toBase64();
    if (lineLength <= 0)
        return b64;
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += lineLength)
        out += b64.mid(i, lineLength) + lineEnd;
    return out;
}

QByteArray wordListFile(const QByteArray &text)
{
    return base64(zlibStream(text));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

bool useWordList(const QTemporaryDir &dir, const QByteArray &words)
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return false;
    const QString path = dir.filePath(QStringLiteral("kyv8.gli"));
    if (!writeFile(path, wordListFile(words)))
        return false;
    KYV = std::make_unique<const Dico>(path);
    return true;
}

void typeText(QWidget *w, const QString &text)
{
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
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            release.setTimestamp(1000);
            QApplication::sendEvent(field, &release);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            press.setTimestamp(repeat ? 1000 : 1090);
            QApplication::sendEvent(field, &press);
        } else if (step == u"repeat enter" || step == u"repeat esc") {
            // What the keyboard sends by itself while the key is held down.
            const bool enter = step == u"repeat enter";
            QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_Escape,
                            Qt::NoModifier, enter ? QStringLiteral("\r") : QStringLiteral("\x1b"),
                            true);
            QApplication::sendEvent(field, &press);
        } else {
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
        for (int y = h / 4; y < h * 3 / 4; ++y) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    if (first < 0)
        return {};
    return {first, w - 1 - last};
}

} // namespace fixtures
