/*
 * Checks that the French catalogue turns Qt's own menu entries into French while the program's own
 * sentences stay as its sources have them. initTestCase installs the catalogue, then builds the
 * three windows once, and the test slots share them. Each _data slot fills a table, and the slot
 * of the same name runs once per row. The form rows are parsed from the .ui files and looked up
 * again in the live windows; the judging rows replay keystrokes in the one dialog, with Escape
 * before and after each.
 */
#include "app/qttranslation.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "ui/Brivane.h"
#include "ui/about.h"
#include "ui/autoarbitre.h"
#include "widgetfixtures.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

// Qt's own texts in French, from the catalogue compiled into the program; the
// program's own texts, which go through the same translation function, exactly as
// written.
class tst_QtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installedOnce();
    void fieldMenusInFrench_data();
    void fieldMenusInFrench();
    void formTextsAsWritten_data();
    void formTextsAsWritten();
    void judgingTextsAsWritten_data();
    void judgingTextsAsWritten();

private:
    QTemporaryDir m_dir;
    // Pointers, because the test object exists before initTestCase runs: windows held by value
    // would be built before the catalogue is installed.
    std::unique_ptr<mainWindow> m_main;
    std::unique_ptr<dlg_about> m_about;
    std::unique_ptr<dlg_autoarbitre> m_judging;
};

void tst_QtTranslation::initTestCase()
{
    // The main window's form finds its pictures only once this has run, so it comes before the
    // windows are built.
    registerResources();
    // The verdict rows of judgingTextsAsWritten_data depend on this list: AA and ZZ are in it, QQ
    // is not. A check that fails here leaves the slot at once and Qt Test then runs no test slot,
    // so those can use the window pointers without testing them for null.
    QVERIFY(fixtures::useWordList(m_dir, "AA,ARGH,ZZ,ABC"));
    QVERIFY(installQtTranslation());
    // Made after the catalogue, as the program makes its windows.
    m_main = std::make_unique<mainWindow>();
    m_about = std::make_unique<dlg_about>();
    m_judging = std::make_unique<dlg_autoarbitre>();
}

void tst_QtTranslation::cleanupTestCase()
{
    m_judging.reset();
    m_about.reset();
    m_main.reset();
    // m_dir deletes its folder when the test object is destroyed, and Windows refuses to delete a
    // process's current directory, so the process steps out first.
    QDir::setCurrent(QDir::tempPath());
}

void tst_QtTranslation::installedOnce()
{
    // The second call, after the one in initTestCase: it must succeed again, yet leave a single
    // translator among the children of the application object.
    QVERIFY(installQtTranslation());
    const auto installed = qApp->findChildren<QTranslator *>();
    QCOMPARE(installed.size(), 1);
    QVERIFY2(installed.first()->language().startsWith(QLatin1String("fr")),
             qPrintable(installed.first()->language()));
    // From the program's own resources, not from the system's Qt.
    QCOMPARE(installed.first()->filePath(), QStringLiteral(":/translations/qtbase_fr.qm"));
}

// The entries of both fields' right-click menus, as Qt names them in English, and as
// its French catalogue does.
void tst_QtTranslation::fieldMenusInFrench_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");
    QTest::newRow("undo") << QStringLiteral("&Undo") << QStringLiteral("&Annuler");
    QTest::newRow("redo") << QStringLiteral("&Redo") << QStringLiteral("&Rétablir");
    QTest::newRow("cut") << QStringLiteral("Cu&t") << QStringLiteral("Co&uper");
    QTest::newRow("copy") << QStringLiteral("&Copy") << QStringLiteral("Cop&ier");
    QTest::newRow("paste") << QStringLiteral("&Paste") << QStringLiteral("Co&ller");
    QTest::newRow("delete") << QStringLiteral("Delete") << QStringLiteral("Supprimer");
    QTest::newRow("select all") << QStringLiteral("Select All")
                                << QStringLiteral("Tout sélectionner");
}

void tst_QtTranslation::fieldMenusInFrench()
{
    QFETCH(QString, english);
    QFETCH(QString, french);
    for (QLineEdit *field : {m_main->tb_input, m_judging->tb_words}) {
        // The caller owns the menu Qt returns. Entries that an empty field cannot use, such as
        // undo, are disabled but still listed, so no text need be typed first.
        std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QStringList entries;
        for (const QAction *a : menu->actions()) {
            // Separators carry no text to compare. An entry such as "&Annuler\tCtrl+Z" is cut to
            // "&Annuler", and one without a tab is kept whole.
            if (!a->isSeparator())
                entries << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        }
        QVERIFY2(entries.contains(french), qPrintable(entries.join(QLatin1String(" | "))));
        QVERIFY2(!entries.contains(english), qPrintable(entries.join(QLatin1String(" | "))));
    }
}

// Every text of the three forms that goes through the translation function, read from
// the forms' own files: the catalogue leaves it alone, and the window made under the
// catalogue shows it byte for byte.
void tst_QtTranslation::formTextsAsWritten_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");

    // Counted so that a parser that finds nothing, or a text added to a form, fails on the total
    // instead of quietly changing what is tested.
    int rows = 0;
    for (const char *form : {"Brivane.ui", "about.ui", "autoarbitre.ui"}) {
        QFile file(QStringLiteral(BRIVANE_UI_DIR "/") + QLatin1String(form));
        QVERIFY2(file.open(QIODevice::ReadOnly), form);
        QXmlStreamReader xml(&file);
        QString context, object, property;
        QStringList owners; // the widgets and actions around the current element
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                if (name == u"widget" || name == u"action") {
                    owners << xml.attributes().value(QLatin1String("name")).toString();
                    // The first widget met is the form's own window; its name serves
                    // formTextsAsWritten both as translation context and to choose the window.
                    if (context.isEmpty())
                        context = owners.last();
                } else if (name == u"property") {
                    // A string element lies inside its property element, so the last name seen
                    // here is the one the string belongs to.
                    property = xml.attributes().value(QLatin1String("name")).toString();
                } else if (name == u"string" && !owners.isEmpty() &&
                           xml.attributes().value(QLatin1String("notr")) != u"true") {
                    const QString text = xml.readElementText();
                    if (text.isEmpty())
                        continue;
                    object = owners.last();
                    QTest::addRow("%s %s.%s", form, qPrintable(object), qPrintable(property))
                        << context << object << property << text;
                    ++rows;
                }
            } else if (xml.isEndElement() && (xml.name() == u"widget" || xml.name() == u"action")) {
                owners.removeLast();
            }
        }
        // Malformed XML also ends the loop, since atEnd() turns true on an error; only this check
        // tells it from a complete read.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }
    // Brivane.ui 6, about.ui 5, autoarbitre.ui 12 (texts, names and descriptions).
    QCOMPARE(rows, 23);
}

void tst_QtTranslation::formTextsAsWritten()
{
    QFETCH(QString, context);
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, text);
    // translate() hands back its source text when no translator has an entry for it, so a
    // difference means the catalogue holds one.
    QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), text.toUtf8().constData()),
             text);

    QWidget *window = context == u"w_main"   ? static_cast<QWidget *>(m_main.get())
                      : context == u"Dialog" ? static_cast<QWidget *>(m_about.get())
                                             : static_cast<QWidget *>(m_judging.get());
    QCOMPARE(window->objectName(), context);
    // findChild() looks only at descendants, so a text of the window itself, such as a title,
    // needs the window as its target.
    QObject *target = object == context ? window : window->findChild<QObject *>(object);
    QVERIFY2(target, qPrintable(object));
    // An unknown property name gives an invalid QVariant, which would otherwise read as an empty
    // text.
    const QVariant shown = target->property(property.toLatin1().constData());
    QVERIFY2(shown.isValid(), qPrintable(property));
    QCOMPARE(shown.toString().toUtf8(), text.toUtf8());
}

// The judging dialog's instructions and verdicts, which it passes through the
// translation function itself.
void tst_QtTranslation::judgingTextsAsWritten_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");

    // In the rows below the penalty is 5 points for each contested word that is in the list: "aa
    // zz" costs 10, "aa qq" costs 5, and "qq" alone adds no penalty line.
    const QString penalty =
        QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de %1 points.");
    QTest::newRow("initial") << QStringList{"esc"}
                             << QStringLiteral("Le joueur qui conteste indique le(s) mot(s) "
                                               "contesté(s) séparés par un espace puis valide en "
                                               "appuyant sur Entrée.");
    QTest::newRow("one word") << QStringList{"t:aa", "enter"}
                              << QStringLiteral("Le joueur contesté verifie l'orthographe du mot "
                                                "proposé puis juge le coup en appuyant sur "
                                                "Entrée.");
    QTest::newRow("several words")
        << QStringList{"t:aa zz", "enter"}
        << QStringLiteral("Le joueur contesté verifie l'orthographe des 2 mots proposés puis "
                          "juge le coup en appuyant sur Entrée.");
    // The first Enter only announces the move, as in the rows above; the second gives the verdict.
    QTest::newRow("valid") << QStringList{"t:aa zz", "enter", "enter"}
                           << QStringLiteral("Le coup est valide.") + penalty.arg(10);
    const QString invalid = QStringLiteral("Le coup n'est pas valide.\nLe joueur contesté "
                                           "reprend les lettres qu'il vient de poser sur la "
                                           "grille.");
    QTest::newRow("invalid") << QStringList{"t:qq", "enter", "enter"} << invalid;
    QTest::newRow("invalid with a penalty")
        << QStringList{"t:aa qq", "enter", "enter"} << invalid + penalty.arg(5);
    QTest::newRow("too many words")
        << QStringList{"t:a b c d e f g h i", "enter"}
        << QStringLiteral("Trop de mots pour un seul coup : 9 mots, un coup en compte 8 au "
                          "plus.\nAppuyez sur Échap puis indiquez les mots du coup.");
    // The letters a to p make 16, one past the limit, and the refusal comes at the first Enter.
    QTest::newRow("word too long")
        << QStringList{"t:abcdefghijklmnop", "enter"}
        << QStringLiteral("Mot trop long pour la grille : 16 lettres, un mot en compte 15 au "
                          "plus.\nAppuyez sur Échap puis corrigez le mot.");
}

void tst_QtTranslation::judgingTextsAsWritten()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    dlg_autoarbitre &d = *m_judging;
    // The dialog is shared by the rows, and a comparison that fails returns before the closing
    // Escape, so each row also starts with one.
    QVERIFY(fixtures::play(d.tb_words, {QStringLiteral("esc")}));
    QVERIFY(fixtures::play(d.tb_words, steps));
    QCOMPARE(d.lbl_instruct->text().toUtf8(), shown.toUtf8());
    QVERIFY(fixtures::play(d.tb_words, {QStringLiteral("esc")}));
}

QTEST_MAIN(tst_QtTranslation)
#include "tst_qttranslation.moc"
