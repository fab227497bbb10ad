#include "fixtures.h"

#include <QFile>
#include <QTest>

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

} // namespace fixtures
