/*
 * Builds the French texts the judging dialog is expected to show, and gives the dialog's test
 * classes their set-up, scripted steps and reading of the log. The word list goes once into the
 * global KYV; init() then moves each case into a new folder, which logPath() relies on, as it
 * looks for "verif" by relative path. run() plays the steps, and logLines() and banners() read
 * back what came of them. A malformed log comes back as a single entry in angle brackets, so that
 * a comparison with the expected lines fails and shows the reason.
 */
#include "autoarbitrecase.h"

#include "app/fonts.h"
#include "brivane_rc.h"
#include "fixtures.h"
#include "init.h"
#include "log/rescuefile.h"
#include "widgetfixtures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace autoarbitrecase {

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise stay private to this source.
const QString kInitial = QStringLiteral(
    "Le joueur qui conteste indique le(s) mot(s) contesté(s) séparés par un espace puis valide "
    "en appuyant sur Entrée.");
const QString kInvalid = QStringLiteral(
    "Le coup n'est pas valide.\nLe joueur contesté reprend les lettres qu'il vient de poser sur "
    "la grille.");
// Starts with a line break, so it can be appended as it is to a verdict: valid(5) reads "Le coup
// est valide.", then the penalty of 5 points on a line of its own.
QString penalty(int points)
{
    return QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de %1 points.")
        .arg(points);
}
QString valid(int points)
{
    return QStringLiteral("Le coup est valide.") + penalty(points);
}
const QString kLime = QStringLiteral("background-color: lime;");
const QString kRed = QStringLiteral("background-color: red;");

// `waiting` picks singular or plural, `kept` the promise or the plea to note it by hand.
// notRecorded(3, true) ends with "3 jugements en attente, gardés en lieu sûr, écrits dès que
// possible."
QString notRecorded(int waiting, bool kept)
{
    const QString first =
        QStringLiteral("\nAttention : ce jugement n'a pas pu être enregistré dans le journal.\n");
    if (kept)
        return first + (waiting == 1 ? QStringLiteral("Il est gardé en lieu sûr et sera écrit dans "
                                                      "le journal dès que possible.")
                                     : QStringLiteral("%1 jugements en attente, gardés en lieu "
                                                      "sûr, écrits dès que possible.")
                                           .arg(waiting));
    // arg() applies to the plural text alone: the singular one has no %1, and arg() would print a
    // warning about it.
    return first + (waiting == 1 ? QStringLiteral("Il n'a pas pu être mis de côté non plus : "
                                                  "notez-le à la main, il sera perdu si Brivane-8 "
                                                  "s'arrête.")
                                 : QStringLiteral("%1 jugements en attente, qui n'ont pas pu être "
                                                  "mis de côté non plus : notez-les à la main, "
                                                  "ils seront perdus si Brivane-8 s'arrête.")
                                       .arg(waiting));
}

QString delivered(int judgements, const QString &log)
{
    // The path is expected as the platform writes it: on Windows, verif/a.txt reads verif\a.txt.
    const QString where = QDir::toNativeSeparators(log);
    // In the plural the count goes in first and the path last, so a % sign in the path is never
    // taken for a place marker.
    return judgements == 1
               ? QStringLiteral("\nLe jugement en attente est maintenant dans le journal « %1 ».")
                     .arg(where)
               : QStringLiteral("\nLes %1 jugements en attente sont maintenant dans le journal "
                                "« %2 ».")
                     .arg(judgements)
                     .arg(where);
}

QString waitingLine(int waiting, bool kept)
{
    if (waiting == 1)
        return kept ? QStringLiteral("1 jugement en attente, gardé en lieu sûr.")
                    : QStringLiteral("1 jugement en attente : notez-le à la main.");
    return (kept ? QStringLiteral("%1 jugements en attente, gardés en lieu sûr.")
                 : QStringLiteral("%1 jugements en attente : notez-les à la main."))
        .arg(waiting);
}

// Goes by the format set on the label: rich text is laid out and read back, so that tags vanish
// and entities become characters. Under any other format, Qt::AutoText included, the text is
// returned as it stands.
QString shownText(const QLabel *label)
{
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// Checks the shape of the stamp, not that its numbers make a real date. The match takes in the
// arrow and the space after it, so cutting off its length leaves the bare entry.
const QRegularExpression
    kStamp(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4}) - (\\d\\d):(\\d\\d):(\\d\\d) -> "));

} // namespace autoarbitrecase

void AutoArbitreCase::initTestCase()
{
    registerResources();
    // The dialog's fonts as the program sets them up: on Windows, its "MS Sans Serif" is
    // a bitmap font that long words would fit in without any shrinking.
    registerFontSubstitutes();
    QVERIFY(m_list.isValid());
    QVERIFY(
        fixtures::writeFile(m_list.filePath("kyv8.gli"), fixtures::wordListFile("AA,ARGH,ZZ,ABC")));
    // Neither init() nor cleanup() touches KYV, so the cases of a class share this one list.
    KYV = std::make_unique<const Dico>(m_list.filePath("kyv8.gli"));
}

void AutoArbitreCase::init()
{
    // Must come first: filePath() below uses the folder that enter() makes.
    QVERIFY(m_work.enter());
    // The account's own folder is never the test's to write in.
    setRescueFolder(m_work.filePath(QStringLiteral("compte")));
}

// Gives "" for two files or more as well as for none, so a test that expects one file never reads
// an arbitrary one.
QString AutoArbitreCase::rescuePath()
{
    const QDir dir(rescueFolder());
    const QStringList files = dir.entryList({QStringLiteral("jugements-*.txt")}, QDir::Files);
    return files.size() == 1 ? dir.filePath(files.first()) : QString();
}

// Qt Test calls this after a failed case too, so the next case does not inherit the folder.
void AutoArbitreCase::cleanup()
{
    m_work.leave();
}

// The path is relative, so it holds only while the case's folder is the working directory. It is
// "" when "verif" is absent, empty or holds several files.
QString AutoArbitreCase::logPath()
{
    const QStringList files = QDir(QStringLiteral("verif")).entryList(QDir::Files);
    return files.size() == 1 ? QStringLiteral("verif/") + files.first() : QString();
}

// An empty list means a log that exists with nothing in it. Without a log, logPath() gives "",
// which open() refuses, and the list holds "<no log file>".
QStringList AutoArbitreCase::logLines()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no log file>")};
    // Opened without QIODevice::Text, so these are the line ends on disk. On Windows, "a\r\nb\n"
    // counts one CR LF against two LF and is refused.
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return {};
#ifdef Q_OS_WIN
    // The log is a text file: Windows' line end, CR LF, on every line.
    if (bytes.count("\r\n") != bytes.count('\n'))
        return {QStringLiteral("<line end not CR LF>")};
    bytes.replace("\r\n", "\n");
#endif
    if (!bytes.endsWith('\n'))
        return {QStringLiteral("<last line unterminated>")};
    // Since the text ends with a line end, "a\nb\n" splits into "a", "b" and "", and removeLast()
    // drops just that empty tail, never an entry. Decoding as Latin-1 makes one character of each
    // byte, so an é stored as UTF-8 would show up as two.
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    lines.removeLast();
    for (QString &line : lines) {
        // A blank line needs no stamp and stays in the result as an empty entry.
        if (line.isEmpty())
            continue;
        const auto m = autoarbitrecase::kStamp.match(line);
        if (!m.hasMatch())
            return {QStringLiteral("<bad stamp> ") + line};
        line = line.mid(m.capturedLength());
    }
    return lines;
}

// A failed QVERIFY leaves run() at that step but not the calling test, which goes on, already
// marked as failed.
void AutoArbitreCase::run(dlg_autoarbitre &d, const QStringList &steps)
{
    for (const QString &step : steps) {
        // The keypad's key is Qt::Key_Enter, the main one Qt::Key_Return, hence a step of its own.
        // "timeout" invokes the timer's signal by name, with no wait and whether or not the timer
        // is running.
        if (step == u"keypad enter")
            QTest::keyClick(d.tb_words, Qt::Key_Enter, Qt::KeypadModifier);
        else if (step == u"timeout")
            QVERIFY(QMetaObject::invokeMethod(d._timer, "timeout"));
        else
            QVERIFY(fixtures::play(d.tb_words, {step}));
    }
}

QStringList AutoArbitreCase::banners(const dlg_autoarbitre &d)
{
    return {d.lbl_brivane1->text(), d.lbl_brivane1_2->text(), d.lbl_brivane1_3->text(),
            d.lbl_brivane1_4->text()};
}
