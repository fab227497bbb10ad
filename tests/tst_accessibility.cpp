#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/about.h"
#include "ui/autoarbitre.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a screen reader is given for the widget.
QString readerText(QWidget *w, QAccessible::Text kind)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(kind) : QStringLiteral("<no accessible interface>");
}

const QStringList kBanners = {QStringLiteral("lbl_brivane1"), QStringLiteral("lbl_brivane1_2"),
                              QStringLiteral("lbl_brivane1_3"), QStringLiteral("lbl_brivane1_4")};

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void verdictStillReadable_data();
    void verdictStillReadable();
    void versionStillReadable();

private:
    QTemporaryDir m_dir;
};

void tst_Accessibility::initTestCase()
{
    registerResources();
    // The judging dialog writes its log in the working directory.
    QVERIFY(fixtures::useWordList(m_dir, "ABC,MAISON,ZYTHUMS"));
}

void tst_Accessibility::names_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");

    QTest::newRow("word to check") << "tb_input"
                                   << "Mot à vérifier";
    QTest::newRow("contested words") << "tb_words"
                                     << "Mots contestés";
    QTest::newRow("instruction") << "lbl_instruct"
                                 << "Consigne";
    for (const QString &banner : kBanners)
        QTest::newRow(qPrintable(banner)) << banner << "Verdict";
    QTest::newRow("version") << "lbl_version"
                             << "Version";
}

void tst_Accessibility::names()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);

    mainWindow main;
    dlg_about about;
    dlg_autoarbitre judging;
    QWidget *w = nullptr;
    for (QWidget *top : std::initializer_list<QWidget *>{&main, &about, &judging}) {
        if (!w)
            w = top->findChild<QWidget *>(widget);
    }
    QVERIFY(w);
    QCOMPARE(w->accessibleName(), name);
    QCOMPARE(readerText(w, QAccessible::Name), name);
    judging.close();
}

// Keys typed into the judging dialog, then what the banners and the contested words say
// to the eye and to a screen reader. Steps: "t:<text>" types, "enter", "esc".
void tst_Accessibility::verdictStillReadable_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("words");

    using L = QStringList;
    QTest::newRow("at rest") << L{} << "Brivane-8"
                             << "";
    QTest::newRow("announced") << L{"t:abc zzz", "enter"} << "Brivane-8"
                               << "ABC - ZZZ";
    QTest::newRow("valid") << L{"t:abc maison", "enter", "enter"} << "V V V"
                           << "ABC - MAISON";
    QTest::newRow("not valid") << L{"t:abc zzz", "enter", "enter"} << "X X X"
                               << "ABC - ZZZ";
    QTest::newRow("cleared by Escape") << L{"t:abc zzz", "enter", "enter", "esc"} << "Brivane-8"
                                       << "";
    QTest::newRow("cleared by Enter") << L{"t:abc", "enter", "enter", "enter"} << "Brivane-8"
                                      << "";
}

void tst_Accessibility::verdictStillReadable()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, banner);
    QFETCH(QString, words);

    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(fixtures::play(d.tb_words, steps));

    for (const QString &name : kBanners) {
        auto *label = d.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), banner);
        QCOMPARE(readerText(label, QAccessible::Name), QStringLiteral("Verdict"));
        QCOMPARE(readerText(label, QAccessible::Description), banner);
    }
    QCOMPARE(d.tb_words->text(), words);
    QCOMPARE(readerText(d.tb_words, QAccessible::Name), QStringLiteral("Mots contestés"));
    QCOMPARE(readerText(d.tb_words, QAccessible::Value), words);
    QVERIFY(!d.lbl_instruct->text().isEmpty());
    QCOMPARE(readerText(d.lbl_instruct, QAccessible::Name), QStringLiteral("Consigne"));
    QCOMPARE(readerText(d.lbl_instruct, QAccessible::Description), d.lbl_instruct->text());
    d.close();
}

void tst_Accessibility::versionStillReadable()
{
    dlg_about about;
    QCOMPARE(about.lbl_version->text(), QString(myVERSION));
    QCOMPARE(readerText(about.lbl_version, QAccessible::Description), QString(myVERSION));
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
