// Sizes that cannot wrap, and bytes read in one order whatever the machine's.
#include "dawgkyv/checked.h"

#include <QTest>

#include <limits>
#include <stdexcept>

// Checks size arithmetic at the edge of std::size_t, where a result that does not fit must throw
// std::length_error, and the loading and swapping of bytes against fixed values. The arithmetic
// rows choose sum or product with a flag and say whether the result fits.
class tst_Checked : public QObject
{
    Q_OBJECT

private slots:
    void checkedArithmetic_data();
    void checkedArithmetic();
    void bytesReadInOneOrder();
};

void tst_Checked::checkedArithmetic_data()
{
    constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
    QTest::addColumn<bool>("add");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<bool>("fits");
    QTest::newRow("sum fits") << true << quint64(max - 2) << quint64(2) << true;
    QTest::newRow("sum wraps") << true << quint64(max - 1) << quint64(2) << false;
    // Growing by half: the second number is half the first. The sum is max + 3, which would wrap
    // to 2.
    QTest::newRow("half again wraps")
        << true << quint64(max / 3 * 2 + 2) << quint64(max / 3 + 1) << false;
    QTest::newRow("product fits") << false << quint64(max / 2) << quint64(2) << true;
    // max / 2 + 1 is the top bit alone; doubled, it would wrap to 0.
    QTest::newRow("doubling wraps") << false << quint64(max / 2 + 1) << quint64(2) << false;
    QTest::newRow("zero times anything") << false << quint64(0) << quint64(max) << true;
}

void tst_Checked::checkedArithmetic()
{
    QFETCH(bool, add);
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QFETCH(bool, fits);
    bool threw = false;
    std::size_t result = 0;
    try {
        result = add ? dawgkyv::checkedAdd(std::size_t(a), std::size_t(b))
                     : dawgkyv::checkedMul(std::size_t(a), std::size_t(b));
    } catch (const std::length_error &) {
        threw = true;
    }
    QCOMPARE(threw, !fits);
    // After a throw the result is still its initial 0, so there is nothing to compare.
    if (fits)
        QCOMPARE(quint64(result), add ? a + b : a * b);
}

void tst_Checked::bytesReadInOneOrder()
{
    const char bytes[] = "\x01\x02\x03\x04\x05\x06\x07\x08";
    QCOMPARE(dawgkyv::loadLittle64(bytes, 8), Q_UINT64_C(0x0807060504030201));
    // The bytes behind the third are not zero, so reading too many would show in the upper part.
    QCOMPARE(dawgkyv::loadLittle64(bytes, 3), Q_UINT64_C(0x030201));
    QCOMPARE(dawgkyv::loadLittle64(bytes, 0), Q_UINT64_C(0));
    QCOMPARE(dawgkyv::byteSwap64(Q_UINT64_C(0x0807060504030201)), Q_UINT64_C(0x0102030405060708));
}

QTEST_GUILESS_MAIN(tst_Checked)
#include "tst_checked.moc"
