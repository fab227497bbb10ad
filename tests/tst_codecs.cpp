// Inflating the stream: a text larger than the room kept for it.
#include "dawgkyv/block.h"
#include "dawgkyv/codecs.h"
#include "fixtures.h"

#include <QFile>
#include <QTest>

#include <cstring>

using namespace fixtures;

class tst_Codecs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstRoomGivenBackBeforeTheRetry();

private:
    ListFolder m_files;
};

void tst_Codecs::init()
{
    QVERIFY(m_files.renew());
}

// A text that outgrows the room kept for it in the stream's block is inflated again
// into a block of its own: the room, which the first try wrote all over, is given back
// before that, so the load never holds both.
void tst_Codecs::firstRoomGivenBackBeforeTheRetry()
{
#ifdef Q_OS_LINUX
    // A word of 1,000 letters 12,000 times: 12 MiB of text from a stream of a few
    // kilobytes, whose file is taken for 2 MiB (room of about 8 MiB).
    const QByteArray word = randomWords(1, 1000, 17).first();
    const QByteArray text = QList<QByteArray>(12000, word).join(',');
    QVERIFY(writeFile(m_files.path(), wordListFile(text)));
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        QSKIP("the peak resident size cannot be reset here");
    clear.close();
    // A figure of this process's status, in bytes; -1 when it cannot be read.
    const auto status = [](const QByteArray &field) {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong() << 10;
        }
        return qint64(-1);
    };
    const qint64 before = status("VmRSS:"); // resident now
    std::size_t size = 0;
    {
        dawgkyv::PackedStream packed =
            dawgkyv::readPackedAssuming(m_files.path(), std::size_t(2) << 20);
        QVERIFY(packed.offset > (std::size_t(6) << 20) && packed.offset < std::size_t(text.size()));
        const dawgkyv::TextBlock block = dawgkyv::inflatePacked(packed, size, m_files.path());
        QCOMPARE(size, std::size_t(text.size()));
        QVERIFY(std::memcmp(block.data(), text.constData(), size) == 0);
    }
    const qint64 grown = status("VmHWM:") - before; // the peak since the reset
    QVERIFY2(before > 0 && grown > 0, qPrintable(QString::number(grown)));
    // The text and a few megabytes, not the text and the room.
    QVERIFY2(grown < text.size() + (qint64(3) << 20),
             qPrintable(QStringLiteral("%1 bytes more at the peak for %2 of text")
                            .arg(grown)
                            .arg(text.size())));
#else
    QSKIP("the peak resident size is read from /proc");
#endif
}

QTEST_GUILESS_MAIN(tst_Codecs)
#include "tst_codecs.moc"
