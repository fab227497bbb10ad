#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tree();
    void mainWindowPictures();
    void pictures_data();
    void pictures();
    void icon();

private:
    QTemporaryDir m_dir;
};

void tst_Resources::initTestCase()
{
    // Nothing registers the bundle behind the program's back, before main or when a
    // window is built: the pictures appear only once asked for.
    QVERIFY(!QFile::exists(QStringLiteral(":/icons/brivane.ico")));
    QVERIFY(!QFile::exists(QStringLiteral(":/images/nolu.gif")));
    registerResources();
    QVERIFY(QFile::exists(QStringLiteral(":/icons/brivane.ico")));
    registerResources(); // a second call registers nothing more
    QVERIFY(m_dir.isValid());
    QVERIFY(fixtures::writeFile(m_dir.filePath("kyv8.gli"), fixtures::wordListFile("ABC")));
    KYV = std::make_unique<const Dico>(m_dir.filePath("kyv8.gli"));
}

void tst_Resources::tree()
{
    // Qt's own libraries register resources too (":/qt-project.org", ":/qpdf").
    QStringList root = QDir(QStringLiteral(":/")).entryList();
    root.removeIf([](const QString &e) { return e.startsWith(u'q'); });
    QCOMPARE(root, QStringList({"icons", "images"}));
    QCOMPARE(QDir(QStringLiteral(":/icons")).entryList(), QStringList{"brivane.ico"});
    QStringList images = QDir(QStringLiteral(":/images")).entryList();
    images.sort();
    QCOMPARE(images,
             QStringList({"arto.gif", "nolu.gif", "nolu_logo_seul_rvb.gif", "wup_logo_96x96.gif"}));
}

// The main window's form finds its pictures in the registered bundle: the banner at its
// own size and the icon, on a window built after the registration alone.
void tst_Resources::mainWindowPictures()
{
    mainWindow w;
    QCOMPARE(w.img_nolu->pixmap().size(), QSize(640, 190));
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
}

void tst_Resources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colourTable"); // entries of the GIF's global table, 0 for the icon

    QTest::newRow("icon") << ":/icons/brivane.ico" << QSize(48, 48) << 0;
    QTest::newRow("banner") << ":/images/nolu.gif" << QSize(640, 190) << 256;
    QTest::newRow("logo") << ":/images/nolu_logo_seul_rvb.gif" << QSize(100, 41) << 128;
    QTest::newRow("monogram") << ":/images/wup_logo_96x96.gif" << QSize(96, 96) << 4;
    QTest::newRow("portrait") << ":/images/arto.gif" << QSize(58, 61) << 256;
}

void tst_Resources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, colourTable);

    QResource res(path);
    QVERIFY(res.isValid());
    QCOMPARE(res.compressionAlgorithm(), QResource::NoCompression);

    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 1); // not animated
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // Every pixel painted, ground included.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            QVERIFY(qAlpha(argb.pixel(x, y)) == 255);

    if (colourTable == 0)
        return;
    const QByteArray bytes = res.uncompressedData();
    QVERIFY(bytes.startsWith("GIF87a"));
    const quint8 flags = quint8(bytes.at(10));
    QVERIFY(flags & 0x80); // global colour table present
    QCOMPARE(1 << ((flags & 0x07) + 1), colourTable);
}

// The monogram blends into the about box: its ground and strokes are the box's colours.
// The icon is one 32-bit image.
void tst_Resources::icon()
{
    QResource ico(QStringLiteral(":/icons/brivane.ico"));
    const QByteArray bytes = ico.uncompressedData();
    QVERIFY(bytes.size() > 22);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 2), quint16(1)); // icon
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 4), quint16(1)); // one image
    QCOMPARE(quint8(bytes.at(6)), quint8(48));
    QCOMPARE(quint8(bytes.at(7)), quint8(48));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 12), quint16(32));

    const QImage monogram(QStringLiteral(":/images/wup_logo_96x96.gif"));
    QSet<QRgb> colours;
    for (int y = 0; y < monogram.height(); ++y)
        for (int x = 0; x < monogram.width(); ++x)
            colours.insert(monogram.pixel(x, y) | 0xFF000000);
    QCOMPARE(colours, QSet<QRgb>({qRgb(104, 104, 104), qRgb(0, 255, 0), qRgb(192, 192, 192)}));
    QCOMPARE(monogram.pixel(0, 0) | 0xFF000000, qRgb(104, 104, 104));
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
