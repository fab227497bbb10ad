// Measures, for each candidate family, how wide the texts drawn in the forms' "MS Sans
// Serif" come out, against Liberation Sans: it has Arial's advance widths, and "MS Sans
// Serif" sets text about as wide as Arial. Run it offscreen:
//   QT_QPA_PLATFORM=offscreen build/tools/fontwidths [FAMILY...]
// Prints one row per text and a total per family; a family that is not installed is
// reported and skipped, since measuring a fallback would say nothing about it.
#include "ui_Brivane.h"
#include "ui_autoarbitre.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMainWindow>

#include <cstdio>

namespace {

struct Sample
{
    QString where;
    QFont font;
    QString text;
};

void out(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // The forms themselves give the fonts (family, size, weight) and the fixed texts;
    // the windows' classes are left out, the judging dialog would open a log.
    QMainWindow mainForm;
    Ui_w_main mainUi;
    mainUi.setupUi(&mainForm);
    QDialog judgeForm;
    Ui_dlg_autoarbitre judgeUi;
    judgeUi.setupUi(&judgeForm);

    const QFont input = mainUi.tb_input->font();
    const QFont instruct = judgeUi.lbl_instruct->font();
    const QFont words = judgeUi.tb_words->font();
    const QList<Sample> samples = {
        {QStringLiteral("tb_input"), input, QStringLiteral("MAISON > V")},
        {QStringLiteral("tb_input"), input, QStringLiteral("KYRIELLE > X")},
        {QStringLiteral("tb_input"), input, QStringLiteral("WAGONNETS > V")},
        {QStringLiteral("tb_input"), input, QStringLiteral("ENCHEVETREMENTS > V")},
        {QStringLiteral("tb_words"), words, QStringLiteral("MAISON - ZYTHUMS")},
        {QStringLiteral("tb_words"), words, QStringLiteral("QUIZ - WAGONNETS - KYRIELLE")},
        {QStringLiteral("lbl_instruct"), instruct, judgeUi.lbl_instruct->text()},
        {QStringLiteral("lbl_instruct"), instruct,
         QStringLiteral("Le joueur contesté vérifie l'orthographe des 2 mots proposés puis juge "
                        "le coup en appuyant sur Entrée.")},
        {QStringLiteral("lbl_instruct"), instruct, QStringLiteral("Le coup n'est pas valide.")},
        {QStringLiteral("lbl_instruct"), instruct,
         QStringLiteral("Le joueur contesté reprend les lettres qu'il vient de poser sur la "
                        "grille.")},
        {QStringLiteral("lbl_instruct"), instruct,
         QStringLiteral("Le joueur qui a contesté reçoit une pénalité de 10 points.")},
    };

    QStringList families = app.arguments().mid(1);
    if (families.isEmpty()) {
        families = {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("FreeSans"), QStringLiteral("DejaVu Sans")};
    }
    const QString reference = QStringLiteral("Liberation Sans");
    if (!families.contains(reference))
        families.prepend(reference);

    auto widthIn = [](const Sample &s, const QString &family) {
        QFont f = s.font;
        f.setFamilies({family});
        return QFontMetrics(f).horizontalAdvance(s.text);
    };

    for (const QString &family : families) {
        if (!QFontDatabase::hasFamily(family)) {
            out(QStringLiteral("%1 : absente, non mesurée").arg(family));
            continue;
        }
        out(QStringLiteral("== %1").arg(family));
        qint64 total = 0;
        qint64 referenceTotal = 0;
        for (const Sample &s : samples) {
            const int width = widthIn(s, family);
            const int refWidth = widthIn(s, reference);
            total += width;
            referenceTotal += refWidth;
            out(QStringLiteral("  %1 %2 pt%3  %4 px  (%5 %)  %6")
                    .arg(s.where, -12)
                    .arg(s.font.pointSize())
                    .arg(s.font.bold() ? QStringLiteral(" gras") : QString())
                    .arg(width, 5)
                    .arg(100.0 * width / refWidth, 6, 'f', 1)
                    .arg(s.text.left(40)));
        }
        out(QStringLiteral("  total %1 px, %2 % de %3 (police obtenue : %4)")
                .arg(total)
                .arg(100.0 * total / referenceTotal, 0, 'f', 1)
                .arg(reference, QFontInfo(QFont(family)).family()));
    }
    return 0;
}
