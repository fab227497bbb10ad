// The set of words: its hash and size on lists a careless or hostile hand can make, the
// work of building it, and probes that are not words.
#include "dawgkyv.h"
#include "dawgkyv/block.h"
#include "dawgkyv/wordset.h"
#include "fixtures.h"

#include <QSet>
#include <QTest>

#include <cstring>

using namespace fixtures;

namespace {

WordSet wordSetOf(const QByteArray &text)
{
    dawgkyv::TextBlock block(std::size_t(text.size()));
    std::memcpy(block.data(), text.constData(), std::size_t(text.size()));
    return WordSet(std::move(block), std::size_t(text.size()));
}

// 2^k entries of 16k bytes with the same value under the loader's fast hash whatever
// its key: (h ^ c) * m and (h ^ c ^ 2^63) * m differ in bit 63 only, then h ^= h >> 31
// spreads that to bit 32, which the next eight bytes cancel.
QList<QByteArray> fastHashCollisions(int k)
{
    QByteArray base(16 * k, 'A');
    for (int i = 0; i < base.size(); ++i)
        base[i] = char('A' + (i * 7 + 3) % 26);
    QList<QByteArray> words;
    for (int mask = 0; mask < (1 << k); ++mask) {
        QByteArray w = base;
        for (int b = 0; b < k; ++b) {
            if (mask >> b & 1) {
                w[16 * b + 7] = char(w[16 * b + 7] ^ 0x80);
                w[16 * b + 15] = char(w[16 * b + 15] ^ 0x80);
                w[16 * b + 12] = char(w[16 * b + 12] ^ 0x01);
            }
        }
        words << w;
    }
    return words;
}

QByteArray joined(const QList<QByteArray> &words)
{
    return words.join(',');
}

} // namespace

class tst_WordSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wordSetBuild_data();
    void wordSetBuild();
    void probesWithCommasAreNeverEntries_data();
    void probesWithCommasAreNeverEntries();
    void commaProbesOnTwoWordLists();
    void everyTextLengthAroundTheReadingSteps();
    void buildWorkStaysLinear_data();
    void buildWorkStaysLinear();
    void collidingWordsStopTheFastHashAtOnce();
    void growingReadsTheTextLittleMoreThanTwice_data();
    void growingReadsTheTextLittleMoreThanTwice();
    void honestListPastSixteenMiB();
    void oneTableAtATime_data();
    void oneTableAtATime();

private:
    ListFolder m_files;
};

void tst_WordSet::init()
{
    QVERIFY(m_files.renew());
}

// The table's hash and size, on lists a careless or hostile hand can make.
void tst_WordSet::wordSetBuild_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("maxCapacity");
    QTest::addColumn<QList<QByteArray>>("found");
    QTest::addColumn<QList<QByteArray>>("missing");

    const QList<QByteArray> colliding = fastHashCollisions(9);
    QList<QByteArray> near; // same length, one byte changed: not in the list
    for (int i = 0; i < 64; ++i) {
        QByteArray w = colliding[i * 7];
        w[i % w.size()] = '#';
        near << w;
    }
    QTest::newRow("512 words colliding under any key of the fast hash")
        << colliding.join(',') << 512 << true << 1024 << colliding << near;

    QList<QByteArray> plain;
    for (int i = 0; i < 512; ++i)
        plain << QByteArray::number(i * 2654435761u, 36).toUpper().leftJustified(144, 'Q');
    QTest::newRow("512 ordinary words of the same length")
        << plain.join(',') << 512 << false << 1024 << plain << QList<QByteArray>{"Q", ""};

    QByteArray repeated = "A";
    for (int i = 0; i < 200000; ++i)
        repeated += ",A";
    // The table used to take one slot per piece: 250,000 slots, 1 MB for one entry.
    QTest::newRow("one word repeated 200,001 times")
        << repeated << 1 << false << int(repeated.size() / 8 + 64) << QList<QByteArray>{"A"}
        << QList<QByteArray>{"", "A,A", "AA"};
    QTest::newRow("400,000 commas") << QByteArray(400000, ',') << 1 << false << 400000 / 8 + 64
                                    << QList<QByteArray>{""} << QList<QByteArray>{",", "A"};

    QList<QByteArray> shortWords; // more distinct words than the first table holds
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c)
                shortWords << (QByteArray(1, a) + b + c);
    QTest::newRow("17,576 words of three letters")
        << shortWords.join(',') << 17576 << false << 17576 * 4 << shortWords
        << QList<QByteArray>{"AAAA", "AA", "", "ZZZ,AAA"};
}

void tst_WordSet::wordSetBuild()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(bool, keyed);
    QFETCH(int, maxCapacity);
    QFETCH(QList<QByteArray>, found);
    QFETCH(QList<QByteArray>, missing);

    const WordSet set = wordSetOf(text);
    QCOMPARE(set.size(), std::size_t(size));
    QCOMPARE(set.usesKeyedHash(), keyed);
    QVERIFY2(set.capacity() <= std::size_t(maxCapacity),
             qPrintable(QString::number(set.capacity())));
    QVERIFY(set.capacity() > set.size());
    for (const QByteArray &w : found)
        QVERIFY2(set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
    for (const QByteArray &w : missing)
        QVERIFY2(!set.contains(std::string_view(w.constData(), std::size_t(w.size()))),
                 w.constData());
}

// A probe made of entries and commas matched the first entry's text up to the end of
// the last one: about one such probe in 256 was found.
void tst_WordSet::probesWithCommasAreNeverEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("probes");

    QTest::newRow("the reported pair")
        << QByteArray("W7Y,V1JP") << QStringList{"W7Y,V1JP", "W7Y,", ",V1JP", ","};
    QTest::newRow("empty entries around")
        << QByteArray(",AA,,AB,") << QStringList{",", ",,", ",AA", "AA,", "AA,,AB", ",AA,,AB,"};
    QByteArray text;
    QStringList pairs;
    QByteArray previous;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray w = QByteArray::number(i * 40503u + 17, 36).toUpper();
        text += (i ? "," : "") + w;
        if (i)
            pairs << QString::fromLatin1(previous + ',' + w);
        previous = w;
    }
    QTest::newRow("every pair of neighbours among 4000 words") << text << pairs;
}

void tst_WordSet::probesWithCommasAreNeverEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, probes);
    QVERIFY(writeFile(m_files.path(), wordListFile(text)));
    const Dico dico(m_files.path());
    for (const QByteArray &w : text.split(','))
        QVERIFY(dico.find(QString::fromLatin1(w)));
    for (const QString &probe : probes)
        QVERIFY2(!dico.find(probe), qPrintable(probe));
}

// In a table of three slots every probe meets the first word's slot, and only its eight
// bits of tag then stood between "W7Y,V1JP" and a match: about one list in 1000 here.
void tst_WordSet::commaProbesOnTwoWordLists()
{
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray first = QByteArray::number(i * 7919 + 11, 36).toUpper();
        const QByteArray second = QByteArray::number(i * 104729 + 3, 36).toUpper();
        const QByteArray both = first + ',' + second;
        const WordSet set = wordSetOf(both);
        QCOMPARE(set.size(), std::size_t(2));
        QVERIFY(set.contains(std::string_view(first.constData(), std::size_t(first.size()))));
        if (set.contains(std::string_view(both.constData(), std::size_t(both.size()))))
            ++wrong;
    }
    QCOMPARE(wrong, 0);
}

// The text is searched for commas 64 bytes at a time and words are hashed eight bytes at
// a time: texts of every length up to 300 bytes, words of random lengths placed at
// every offset, commas alone and in runs: each list holds exactly the pieces of its text.
void tst_WordSet::everyTextLengthAroundTheReadingSteps()
{
    QByteArray text;
    quint32 seed = 7;
    for (int length = 0; length <= 300; ++length) {
        if (length > 0) {
            seed = seed * 1103515245u + 12345u;
            text += (seed >> 28) < 3 ? ',' : char('A' + (seed >> 16) % 26);
        }
        QVERIFY(writeFile(m_files.path(), wordListFile(text)));
        const Dico dico(m_files.path());
        QSet<QByteArray> pieces;
        for (const QByteArray &w : text.split(','))
            pieces.insert(w);
        QCOMPARE(dico.size(), std::size_t(pieces.size()));
        for (const QByteArray &w : std::as_const(pieces))
            QVERIFY2(dico.find(QString::fromLatin1(w)), qPrintable(QString::number(length)));
        for (const QByteArray &w : std::as_const(pieces)) {
            if (!w.isEmpty() && !pieces.contains(w.chopped(1)))
                QVERIFY2(!dico.find(QString::fromLatin1(w.chopped(1))), w.constData());
        }
    }
}

// Words that share one value of the fast hash whatever its key, behind a long common
// prefix, so that each comparison with another is long; first a short word repeated
// many times, which used to bank work for them to spend. The building's work, slots
// visited and bytes compared, must stay within a few times the text's size whatever
// the file, and the set must hold exactly the text's pieces.
void tst_WordSet::buildWorkStaysLinear_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("keyed");

    const QByteArray prefix = randomWords(1, 4096, 99).first();
    QList<QByteArray> colliding;
    for (const QByteArray &w : fastHashCollisions(9))
        colliding << prefix + w;
    const QList<QByteArray> repeats(40000, QByteArray("A"));
    QTest::newRow("colliding words behind a 4 KiB prefix, after 40,000 repeats")
        << joined(repeats + colliding) << true;

    QList<QByteArray> hidden = randomWords(20000, 8, 7);
    for (int i = 0; i < colliding.size(); ++i)
        hidden.insert(i * 30, colliding[i]);
    QTest::newRow("the same words hidden among 20,000 ordinary ones") << joined(hidden) << true;

    QTest::newRow("random words of the same shape, after 40,000 repeats")
        << joined(repeats + randomWords(512, colliding.first().size(), 5)) << false;
    QTest::newRow("one 4 KiB word, 2,000 times")
        << joined(QList<QByteArray>(2000, prefix)) << false;
    QTest::newRow("colliding words without a prefix, 2^12 of them")
        << joined(fastHashCollisions(12)) << true;
}

void tst_WordSet::buildWorkStaysLinear()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, keyed);

    const WordSet set = wordSetOf(text);
    QCOMPARE(set.usesKeyedHash(), keyed);
    // A random list visits about three slots a word; a repeat compares its own length.
    const std::size_t bound = 2 * std::size_t(text.size()) + 65536;
    QVERIFY2(set.buildWork() <= bound,
             qPrintable(
                 QStringLiteral("%1 for %2 bytes of text").arg(set.buildWork()).arg(text.size())));
    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    QCOMPARE(set.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces)) {
        QVERIFY(set.contains(std::string_view(w.constData(), std::size_t(w.size()))));
        QByteArray near = w;
        near[near.size() - 1] = '#';
        QVERIFY(!set.contains(std::string_view(near.constData(), std::size_t(near.size()))));
    }
}

// Colliding words at the end of a long list of ordinary ones, which earned the pass a
// budget of twice the text: the first insertion that compares in vain more often than
// a random list ever does gives the fast hash up there, so that the whole build costs
// about what two builds of a random twin of the list cost, not the budget on top.
void tst_WordSet::collidingWordsStopTheFastHashAtOnce()
{
    const QList<QByteArray> ordinary = randomWords(100000, 8, 11);
    const QList<QByteArray> colliding = fastHashCollisions(9);
    const WordSet hostile = wordSetOf(joined(ordinary + colliding));
    const WordSet twin =
        wordSetOf(joined(ordinary + randomWords(512, colliding.first().size(), 12)));
    QVERIFY(hostile.usesKeyedHash());
    QVERIFY(!twin.usesKeyedHash());
    QCOMPARE(hostile.size(), std::size_t(100512));
    QVERIFY2(
        hostile.buildWork() <= 3 * twin.buildWork(),
        qPrintable(QStringLiteral("%1 against %2").arg(hostile.buildWork()).arg(twin.buildWork())));
    for (const QByteArray &w : colliding)
        QVERIFY(hostile.contains(std::string_view(w.constData(), std::size_t(w.size()))));
}

// Lists whose new words come where a pass that guesses from what it has read is
// fooled: repeats first, then the distinct words, so that each pass fills its table
// near the end. The text is read little more than twice over in all, passes given up
// included, and the set holds exactly its pieces.
void tst_WordSet::growingReadsTheTextLittleMoreThanTwice_data()
{
    QTest::addColumn<QByteArray>("text");

    // Every word of three letters, four bytes each with its comma, in a scrambled
    // order, after `repeats` times "A": the first table has one slot for eight bytes of
    // text, and the words fill it near the end.
    const auto layout = [](int repeats, int distinct) {
        QList<QByteArray> words(repeats, QByteArray("A"));
        for (int i = 0; i < distinct; ++i) {
            QByteArray w(3, 'A');
            for (int k = 0, n = i * 7919 % 17576; k < 3; ++k, n /= 26)
                w[k] = char('A' + n % 26);
            words << w;
        }
        return joined(words);
    };
    QTest::newRow("2,000 repeats, then the words") << layout(2000, 17576);
    QTest::newRow("8,000 repeats, then the words") << layout(8000, 17576);
    QTest::newRow("50,000 repeats, then the words") << layout(50000, 17576);
    QTest::newRow("6,000 words, 30,000 repeats, then all the words")
        << layout(0, 6000) + "," + layout(30000, 17576);
}

void tst_WordSet::growingReadsTheTextLittleMoreThanTwice()
{
    QFETCH(QByteArray, text);

    // Each set draws its own key: three of them.
    for (int key = 0; key < 3; ++key) {
        const WordSet set = wordSetOf(text);
        QVERIFY2(set.textRead() <= std::size_t(text.size()) * 21 / 10,
                 qPrintable(QStringLiteral("%1 bytes read for %2, %3 passes")
                                .arg(set.textRead())
                                .arg(text.size())
                                .arg(set.passes())));
    }
    const WordSet set = wordSetOf(text);
    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    QCOMPARE(set.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces))
        QVERIFY(set.contains(std::string_view(w.constData(), std::size_t(w.size()))));
}

// Past 16 MiB of text the offsets take more than 24 bits of a slot, and fewer bits of
// the hash are left beside them: an ordinary list of words of ordinary lengths must
// still be built in one pass of the fast hash, the watch never taking it for an attack.
void tst_WordSet::honestListPastSixteenMiB()
{
    QByteArray text;
    text.reserve(18 << 20);
    quint32 seed = 5;
    while (text.size() < (17 << 20)) {
        if (!text.isEmpty())
            text += ',';
        seed = seed * 1103515245u + 12345u;
        const int length = 6 + int(seed >> 29); // 6 to 13 letters, as in a real list
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += char('A' + (seed >> 16) % 26);
        }
    }
    const WordSet set = wordSetOf(text);
    QVERIFY(!set.usesKeyedHash());
    QCOMPARE(set.passes(), std::size_t(1));
    QVERIFY(set.size() > 1500000);
    // A random list visits about three slots a word and compares almost never.
    QVERIFY2(set.buildWork() <= 4 * set.size(), qPrintable(QString::number(set.buildWork())));
    const QByteArray last = text.mid(text.lastIndexOf(',') + 1);
    QVERIFY(set.contains(std::string_view(last.constData(), std::size_t(last.size()))));
    QVERIFY(set.contains(std::string_view(text.constData(), std::size_t(text.indexOf(',')))));
    QVERIFY(!set.contains("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
}

// Lists whose table must grow, or does not fit behind the text: loaded, whole, with
// the memory share set to the text, one table at its final size and 64 KiB: the table
// before is given back before the next is made, and the text is never copied.
void tst_WordSet::oneTableAtATime_data()
{
    QTest::addColumn<QByteArray>("text");

    QList<QByteArray> three;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c)
                three << (QByteArray(1, a) + b + c);
    QTest::newRow("17,576 words of three letters") << joined(three);
    QList<QByteArray> shuffled = three;
    for (int i = 0; i < shuffled.size(); ++i)
        shuffled.swapItemsAt(i, int((quint32(i) * 2654435761u) % quint32(shuffled.size())));
    QTest::newRow("the same, shuffled, with repeats") << joined(shuffled + three.mid(0, 5000));
    QTest::newRow("200,000 words of up to eight letters") << joined(randomWords(200000, 5, 3));
}

void tst_WordSet::oneTableAtATime()
{
    QFETCH(QByteArray, text);

    QSet<QByteArray> pieces;
    for (const QByteArray &w : text.split(','))
        pieces.insert(w);
    // The table a set of these words ends with, at most: 80 % full after a pass that
    // may have guessed twice the words.
    const std::size_t table = (std::size_t(pieces.size()) * 5 / 2 + 64) * 4;
    dawgkyv::assumePhysicalMemory(8 * (std::size_t(text.size()) + table + 65536));
    QVERIFY(writeFile(m_files.path(), wordListFile(text)));
    const Dico dico(m_files.path());
    QCOMPARE(dico.size(), std::size_t(pieces.size()));
    for (const QByteArray &w : std::as_const(pieces))
        QVERIFY(dico.find(QString::fromLatin1(w)));

    const WordSet set = wordSetOf(text);
    QVERIFY(set.capacity() * 4 <= table);
    QVERIFY2(set.passes() <= 3, qPrintable(QString::number(set.passes())));
}

QTEST_GUILESS_MAIN(tst_WordSet)
#include "tst_wordset.moc"
