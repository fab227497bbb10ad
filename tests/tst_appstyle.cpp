/*
 * Checks that a program running on the style set by installAppStyle() still draws the platform
 * style's own standard icons, and that showing the main window loads no JPEG reader. The set-up
 * slot writes a small word list, loads it into the global KYV and notes the platform style's name
 * before the switch. The icon tests then build a fresh style from that name and compare its pixels
 * with what the application draws.
 */
#include "app/appstyle.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"

#include <QFile>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The application's style defers the menu bar's extension icon: a window made and
// shown loads no image reader it does not need, and the icon, once drawn, is the
// platform style's own.
class tst_AppStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownWindowLoadsOnlyItsOwnImageReaders();
    void extensionIconIsTheStylesOwn();
    void otherIconsAreTheStylesOwn();

private:
    QString m_platformStyle;
    QTemporaryDir m_dir;
};

void tst_AppStyle::initTestCase()
{
    registerResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(fixtures::writeFile(m_dir.filePath("kyv8.gli"), fixtures::wordListFile("ABC")));
    KYV = std::make_unique<const Dico>(m_dir.filePath("kyv8.gli"));
    // Read before installAppStyle() changes the application's style: the later tests hand this
    // name to QStyleFactory to get the plain platform style they compare with.
    m_platformStyle = QApplication::style()->name();
    QVERIFY(!m_platformStyle.isEmpty());
    installAppStyle();
}

void tst_AppStyle::shownWindowLoadsOnlyItsOwnImageReaders()
{
    mainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
#if defined(Q_OS_LINUX) && !defined(QT_STATIC)
    // A loaded plugin is mapped into the process, so its file path stands in /proc/self/maps. A
    // reader loaded by an earlier slot could still be mapped; Qt Test runs slots in declaration
    // order, so this one comes before those that draw icons.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The form's pictures need the GIF and ICO readers, and nothing else.
    QVERIFY(mapped.contains("imageformats/libqgif"));
    QVERIFY(!mapped.contains("imageformats/libqjpeg"));
#else
    QSKIP("image readers are part of the program, or the platform lists no mappings");
#endif
}

void tst_AppStyle::extensionIconIsTheStylesOwn()
{
    mainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto *menuBar = window.findChild<QMenuBar *>();
    QVERIFY(menuBar);
    const auto *button = menuBar->findChild<QToolButton *>();
    QVERIFY(button);
    const QIcon icon = button->icon();
    QVERIFY(!icon.isNull());
    const std::unique_ptr<QStyle> style(QStyleFactory::create(m_platformStyle));
    QVERIFY(style);
    const QIcon own = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!own.isNull());
    for (const int side : {8, 16, 24}) {
        // Two null images compare equal, so the drawn one must first be shown to hold a picture.
        const QImage drawn = icon.pixmap(side).toImage();
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, own.pixmap(side).toImage());
    }
    QCOMPARE(icon.availableSizes(), own.availableSizes());
}

void tst_AppStyle::otherIconsAreTheStylesOwn()
{
    const std::unique_ptr<QStyle> own(QStyleFactory::create(m_platformStyle));
    QVERIFY(own);
    for (const auto which : {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                             QStyle::SP_ToolBarVerticalExtensionButton}) {
        QCOMPARE(QApplication::style()->standardIcon(which).pixmap(32).toImage(),
                 own->standardIcon(which).pixmap(32).toImage());
    }
}

QTEST_MAIN(tst_AppStyle)
#include "tst_appstyle.moc"
