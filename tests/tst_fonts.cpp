#include "app/fonts.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/about.h"
#include "ui/autoarbitre.h"
#include "widgetfixtures.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QFontInfo names the foundry too ("URW Bookman [urw]") when two foundries offer the
// family.
QString bareFamily(const QString &family)
{
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

// The stand-ins this platform registers.
QList<FontStandIn> platformStandIns()
{
#ifdef Q_OS_WIN
    return windowsFontStandIns();
#else
    return formFontStandIns();
#endif
}

// Whether Qt may draw the forms' text with a family: on Windows, bitmap fonts are left
// out, as they have no size near the forms' 28 and 36 points.
bool usable(const QString &family)
{
#ifdef Q_OS_WIN
    return QFontDatabase::hasFamily(family) && QFontDatabase::isSmoothlyScalable(family);
#else
    return QFontDatabase::hasFamily(family);
#endif
}

// What a family should be drawn with: itself where usable, else its first usable
// stand-in; empty when there is none.
QString expectedFamily(const QString &family)
{
    if (usable(family))
        return family;
    for (const FontStandIn &s : platformStandIns()) {
        if (s.family != family)
            continue;
        for (const QString &standIn : s.standIns) {
            if (usable(standIn))
                return standIn;
        }
    }
    return {};
}

// Pixels of a point size on this screen.
int pixelsOf(int pointSize)
{
    return qRound(pointSize * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0);
}

} // namespace

class tst_Fonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesResolve_data();
    void namesResolve();
    void formWidgets_data();
    void formWidgets();
    void installedFamilyLeftAlone();
    void keptThroughVerdicts_data();
    void keptThroughVerdicts();

private:
    QTemporaryDir m_dir;
};

void tst_Fonts::initTestCase()
{
    registerResources();
#ifdef Q_OS_WIN
    // Every Windows has "MS Sans Serif" as a bitmap font, the case that matters; a test
    // bed without it proves nothing.
    QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")) &&
                 !QFontDatabase::isSmoothlyScalable(QStringLiteral("MS Sans Serif")),
             "the bitmap font MS Sans Serif (sserife.fon) is not installed");
#endif
    registerFontSubstitutes();
    // The judging dialog writes its log in the working directory.
    QVERIFY(fixtures::useWordList(m_dir, "ABC,MAISON,ZYTHUMS"));
}

void tst_Fonts::namesResolve_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false << 28;
    QTest::newRow("MS Sans Serif bold") << "MS Sans Serif" << true << 36;
    QTest::newRow("Comic Sans MS") << "Comic Sans MS" << false << 12;
    QTest::newRow("Bookman Old Style") << "Bookman Old Style" << false << 18;
}

void tst_Fonts::namesResolve()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(int, pointSize);

    const QString expected = expectedFamily(family);
    if (expected.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no stand-in for %1 is installed "
                                        "(scripts/install-deps.sh installs them)")
                             .arg(family)));
    // Fontconfig aliases some of these by itself; the substitution must not rest on that.
    if (expected != family)
        QVERIFY(QFont::substitutes(family).contains(expected, Qt::CaseInsensitive));
    // As the forms' generated code builds it.
    QFont font;
    font.setFamilies({family});
    font.setPointSize(pointSize);
    font.setBold(bold);
    const QFontInfo info(font);
    QCOMPARE(bareFamily(info.family()), expected);
    QCOMPARE(info.bold(), bold);
    // At the size asked for, not at the nearest size of a bitmap font.
    QVERIFY2(qAbs(info.pixelSize() - pixelsOf(pointSize)) <= 1,
             qPrintable(QStringLiteral("%1 pixels").arg(info.pixelSize())));
}

void tst_Fonts::formWidgets_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("family");

    QTest::newRow("main window field") << "tb_input"
                                       << "MS Sans Serif";
    QTest::newRow("about text") << "lbl_about"
                                << "Comic Sans MS";
    QTest::newRow("about address") << "lbl_about_2"
                                   << "Comic Sans MS";
    QTest::newRow("judging instruction") << "lbl_instruct"
                                         << "MS Sans Serif";
    QTest::newRow("judging words") << "tb_words"
                                   << "MS Sans Serif";
    QTest::newRow("judging banner") << "lbl_brivane1"
                                    << "Bookman Old Style";
    QTest::newRow("judging banner, bottom right") << "lbl_brivane1_4"
                                                  << "Bookman Old Style";
}

// The instruction and the contested words take their family from the dialog, so this
// also checks that an inherited family is substituted.
void tst_Fonts::formWidgets()
{
    QFETCH(QString, widget);
    QFETCH(QString, family);

    mainWindow main;
    dlg_about about;
    dlg_autoarbitre judging;
    QWidget *w = nullptr;
    for (QWidget *top : std::initializer_list<QWidget *>{&main, &about, &judging}) {
        if (!w)
            w = top->findChild<QWidget *>(widget);
    }
    QVERIFY(w);
    QCOMPARE(w->font().families().value(0), family);
    const QFontInfo info(w->font());
    QCOMPARE(bareFamily(info.family()), expectedFamily(family));
    QVERIFY2(qAbs(info.pixelSize() - pixelsOf(w->font().pointSize())) <= 1,
             qPrintable(QStringLiteral("%1 pixels").arg(info.pixelSize())));
    judging.close();
}

// A substitute is registered whether the family is installed or not (finding out would
// cost start-up the whole font list); an installed family must still be drawn as itself.
void tst_Fonts::installedFamilyLeftAlone()
{
    const QString standIn = expectedFamily(QStringLiteral("MS Sans Serif"));
    QVERIFY(!standIn.isEmpty() && standIn != QLatin1String("MS Sans Serif"));
    QString present;
    for (const QString &family : QFontDatabase::families()) {
        if (family.compare(standIn, Qt::CaseInsensitive) != 0 &&
            !QFontDatabase::isPrivateFamily(family) && usable(family) &&
            bareFamily(QFontInfo(QFont(family)).family()) == family) {
            present = family;
            break;
        }
    }
    QVERIFY(!present.isEmpty());
    const QString missing = QStringLiteral("Brivane Missing Family");
    QVERIFY(!QFontDatabase::hasFamily(missing));

    registerFontSubstitutes({{present, {standIn}}, {missing, {standIn}}});
    // Qt keeps substitutes in lower case.
    QCOMPARE(QFont::substitutes(missing), QStringList{standIn.toLower()});
    QFont installedFont;
    installedFont.setFamilies({present});
    QCOMPARE(bareFamily(QFontInfo(installedFont).family()), present);
    QFont missingFont;
    missingFont.setFamilies({missing});
    QCOMPARE(bareFamily(QFontInfo(missingFont).family()), standIn);
    QFont::removeSubstitutions(present);
    QFont::removeSubstitutions(missing);
}

// The fields change colour through style sheets, which makes Qt resolve their fonts
// again: the family must survive every change. Steps: "t:<text>" types, "enter", "esc".
void tst_Fonts::keptThroughVerdicts_data()
{
    QTest::addColumn<bool>("judging");
    QTest::addColumn<QStringList>("steps");

    using L = QStringList;
    QTest::newRow("quick check, valid then invalid")
        << false << L{"t:abc", "enter", "t:x", "t:xyz", "enter"};
    QTest::newRow("quick check, verdict then Escape") << false << L{"t:abc", "enter", "esc"};
    QTest::newRow("judging, announced") << true << L{"t:abc zzz", "enter"};
    QTest::newRow("judging, invalid") << true << L{"t:abc zzz", "enter", "enter"};
    QTest::newRow("judging, valid") << true << L{"t:abc maison", "enter", "enter"};
    QTest::newRow("judging, two verdicts and a reset")
        << true << L{"t:abc", "enter", "enter", "esc", "t:zzz", "enter", "enter", "enter"};
}

void tst_Fonts::keptThroughVerdicts()
{
    QFETCH(bool, judging);
    QFETCH(QStringList, steps);

    mainWindow main;
    dlg_autoarbitre dialog;
    QWidget *window = judging ? static_cast<QWidget *>(&dialog) : &main;
    QLineEdit *field = judging ? dialog.tb_words : main.tb_input;
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(fixtures::play(field, steps));
    QVERIFY(!field->styleSheet().isEmpty());
    QCOMPARE(field->font().families().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(bareFamily(QFontInfo(field->font()).family()),
             expectedFamily(QStringLiteral("MS Sans Serif")));
    QCOMPARE(field->font().pointSize(), 36);
    dialog.close();
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"
