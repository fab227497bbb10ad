// The Base64 decoder, fed the text in pieces of any length.
#include "dawgkyv.h"
#include "dawgkyv/base64.h"
#include "fixtures.h"

#include <QTest>

using namespace fixtures;

// Checks a streaming Base64 decoder against rows holding a text, the bytes expected and, for a bad
// text, part of the error's cause. Each row is decoded again with a new decoder for every piece
// length in a fixed list, the pieces first and finish() last. An empty cause marks a row that must
// decode; where a cause is given, the bytes are not compared.
class tst_Base64 : public QObject
{
    Q_OBJECT

private slots:
    void base64InPieces_data();
    void base64InPieces();
};

// Decoding piece by piece, whatever the pieces' length, gives the bytes and the errors
// of decoding the whole text at once.
void tst_Base64::base64InPieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");

    QTest::newRow("no padding") << QByteArray("QUJD") << QByteArray("ABC") << QString();
    QTest::newRow("one padding character")
        << QByteArray("QUJDRA==") << QByteArray("ABCD") << QString();
    QTest::newRow("two padding characters")
        << QByteArray("QUJDREU=") << QByteArray("ABCDE") << QString();
    QTest::newRow("line breaks and other characters inside groups")
        << QByteArray("QU\r\nJD*RE\n\nU =") << QByteArray("ABCDE") << QString();
    QTest::newRow("padding split from its group")
        << QByteArray("QUJDRA=\r\n=") << QByteArray("ABCD") << QString();
    QTest::newRow("runs of NUL bytes inside and between groups")
        << (QByteArray("QU") + QByteArray(21, '\0') + "JD" + QByteArray(9, '\0') +
            "RA==" + QByteArray(64, '\0'))
        << QByteArray("ABCD") << QString();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
    QTest::newRow("missing padding") << QByteArray("QUJDREU") << QByteArray() << "sans remplissage";
    QTest::newRow("lone last character")
        << QByteArray("QUJDR") << QByteArray() << "caractère isolé";
    QTest::newRow("padding in the middle of a group")
        << QByteArray("QU=JD") << QByteArray() << "mal placé";
    QTest::newRow("character after the padding")
        << QByteArray("QUJDRA=A") << QByteArray() << "mal placé";
    QByteArray bytes;
    // The i / 7 term shifts the pattern, which i * 37 alone would repeat every 256 bytes.
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 37 + i / 7);
    // 77 is one more than a multiple of four, so the breaks fall at a different place in the group
    // from one line to the next.
    QTest::newRow("three thousand bytes in lines of 77")
        << base64(bytes, 77, "\r\n") << bytes << QString();

    // Runs of every length up to 40 of bytes outside the alphabet, those next to its
    // ranges among them, before each character of a text that holds every character of
    // the alphabet: skipped runs pass sixteen bytes at a time, and must stop at the
    // character behind them whatever its kind.
    static const char outsideBytes[] = "\0 \t\r\n*,-.:;<>?@[\\]^_`{|}~\x7F\x80\xC3\xE1\xFF";
    // The size is passed because the list starts with a NUL, where a measured length would stop;
    // the 1 drops the terminator. '=' is left out, being padding and not a skipped byte.
    const QByteArray outside(outsideBytes, sizeof outsideBytes - 1);
    const QByteArray plain("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const QByteArray alphabetBytes = QByteArray::fromBase64(plain);
    QByteArray spaced;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // 41 is prime, so i from 0 to 40 gives each length up to 40 once: 0, 13, 26, 39, 11 and so
        // on.
        const int run = int(i * 13 % 41);
        for (int k = 0; k < run; ++k)
            spaced += outside[(i + k) % outside.size()];
        spaced += plain[i];
    }
    QTest::newRow("runs of skipped bytes of every length before each character")
        << spaced + QByteArray(37, ' ') << alphabetBytes << QString();
    QTest::newRow("long runs of spaces and line ends between groups")
        << (QByteArray("QUJD") + QByteArray(1000, ' ') + "RE" + QByteArray(333, '\n') + "U" +
            QByteArray("\r\n").repeated(100) + "=")
        << QByteArray("ABCDE") << QString();
    QTest::newRow("padding behind a long run")
        << (QByteArray("QUJDRA") + QByteArray(50, '\t') + "=" + QByteArray(20, ' ') + "=" +
            QByteArray(40, '\n'))
        << QByteArray("ABCD") << QString();
    // The '=' stands third in its group, where padding is allowed; only the J behind the spaces
    // makes it wrong, so the padding must be remembered across the run.
    QTest::newRow("misplaced padding behind a long run")
        << (QByteArray("QU") + QByteArray(50, '\r') + "=" + QByteArray(20, ' ') + "JD" +
            QByteArray(40, ' '))
        << QByteArray() << "mal placé";
}

void tst_Base64::base64InPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);

    for (const qsizetype piece : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 31, 64, 1000}) {
        const QByteArray context = "pieces of " + QByteArray::number(piece);
        dawgkyv::Base64Decoder decoder(QStringLiteral("t"));
        QByteArray out(text.size() + 3, '\0');
        std::size_t written = 0;
        try {
            for (qsizetype i = 0; i < text.size(); i += piece) {
                const qsizetype n = std::min<qsizetype>(piece, text.size() - i);
                const std::size_t got =
                    decoder.feed(text.constData() + i, std::size_t(n), out.data() + written);
                // Characters held from earlier pieces can complete a group: a piece of 1 may yield
                // 3 bytes, and the bound allows (1 + 3) / 4 * 3 + 3 = 6.
                QVERIFY2(got <= std::size_t(n + 3) / 4 * 3 + 3, context.constData());
                written += got;
            }
            // Missing padding or a lone character can only be told here: until then, another piece
            // might bring the rest.
            decoder.finish();
            QVERIFY2(cause.isEmpty(), context.constData());
            QCOMPARE(out.left(qsizetype(written)), bytes);
        } catch (const DicoError &e) {
            // Every string contains the empty one, so without the first test an error in a row
            // that should decode would pass.
            QVERIFY2(!cause.isEmpty() && e.cause().contains(cause),
                     qPrintable(context + ": " + e.cause()));
        }
    }
}

QTEST_GUILESS_MAIN(tst_Base64)
#include "tst_base64.moc"
