#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/about.h"
#include "ui/autoarbitre.h"
#include "widgetfixtures.h"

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

// What a screen reader is told while the judging dialog is used: each accessibility
// event with the name its object had at that moment.
struct Heard
{
    QAccessible::Event type;
    QObject *object;
    QString name;
};
QList<Heard> g_heard;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    g_heard.append(
        {event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString()});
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
    void verdictIsAnnounced_data();
    void verdictIsAnnounced();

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
        // The text itself is the name a reader speaks; what the label is for is its
        // description.
        QCOMPARE(readerText(label, QAccessible::Name), banner);
        QCOMPARE(readerText(label, QAccessible::Description), QStringLiteral("Verdict"));
    }
    QCOMPARE(d.tb_words->text(), words);
    QCOMPARE(readerText(d.tb_words, QAccessible::Name), QStringLiteral("Mots contestés"));
    QCOMPARE(readerText(d.tb_words, QAccessible::Value), words);
    QVERIFY(!d.lbl_instruct->text().isEmpty());
    QCOMPARE(readerText(d.lbl_instruct, QAccessible::Name), d.lbl_instruct->text());
    QCOMPARE(readerText(d.lbl_instruct, QAccessible::Description), QStringLiteral("Consigne"));
    d.close();
}

void tst_Accessibility::versionStillReadable()
{
    dlg_about about;
    QCOMPARE(about.lbl_version->text(), QString(myVERSION));
    QCOMPARE(readerText(about.lbl_version, QAccessible::Description), QString(myVERSION));
}

// The focus stays in the word field, so a reader speaks a new instruction or verdict
// only if it is told: a name change carrying the new text, and an alert.
void tst_Accessibility::verdictIsAnnounced_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("spoken");

    using L = QStringList;
    QTest::newRow("announcement") << L{"t:abc zzz", "enter"}
                                  << "Le joueur contesté verifie l'orthographe des 2 mots "
                                     "proposés puis juge le coup en appuyant sur Entrée.";
    QTest::newRow("not valid")
        << L{"t:abc zzz", "enter", "enter"}
        << "Le coup n'est pas valide.\nLe joueur contesté reprend les lettres qu'il vient de "
           "poser sur la grille.\nLe joueur qui a contesté reçoit une pénalité de 5 points.";
    QTest::newRow("valid") << L{"t:maison", "enter", "enter"}
                           << "Le coup est valide.\nLe joueur qui a contesté reçoit une pénalité "
                              "de 5 points.";
}

void tst_Accessibility::verdictIsAnnounced()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, spoken);

    dlg_autoarbitre d;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Events reach the handler only while the platform's accessibility is on, as with a
    // screen reader running: under X with the AT-SPI bus up (tests/e2e/accessibility.sh
    // runs this test so), never on the offscreen platform.
    const bool canBeOn = QGuiApplication::platformName() == u"xcb";
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, canBeOn ? 5000 : 0))
        QSKIP("accessibility is off on this platform; tests/e2e/accessibility.sh runs this test");
    g_heard.clear();
    QAccessible::installUpdateHandler(recordEvent);
    const bool played = fixtures::play(d.tb_words, steps);
    QAccessible::installUpdateHandler(nullptr);
    QVERIFY(played);
    QCOMPARE(d.lbl_instruct->text(), spoken);

    bool nameChanged = false, alerted = false;
    for (const Heard &h : std::as_const(g_heard)) {
        if (h.object != d.lbl_instruct)
            continue;
        // Every event the reader gets from the label names what the label shows then;
        // the last ones name the new text.
        if (h.type == QAccessible::NameChanged)
            nameChanged = h.name == spoken;
        if (h.type == QAccessible::Alert)
            alerted = h.name == spoken;
    }
    QVERIFY2(nameChanged, "no name change carrying the new text");
    QVERIFY2(alerted, "no alert carrying the new text");
    d.close();
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
