#include "autoarbitre.h"

#include "app/startup.h"
#include "fieldtext.h"
#include "init.h"
#include "log/rescuefile.h"
#include "platform/termination.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString kSeparator = QStringLiteral(" - ");
constexpr int kPenaltyPerWord = 5;
// The most a move can hold on a board of 15 by 15 squares.
constexpr int kMostWords = 8;
constexpr int kLongestWord = 15;

const char *const kBanners[] = {"Brivane-8", "V V V", "X X X"};
// The red of an invalid verdict ("background-color: red;").
const char *const kWarningColour = "red";

// Two presses of Enter this close together are one player's double tap, not the other
// player confirming or the table moving on: the announcement and the verdict stay at
// least this long for a press to act on them. It is about the least time other judging
// programs keep a verdict on screen.
constexpr quint32 kDoubleTapMs = 500;

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

dlg_autoarbitre::dlg_autoarbitre(QWidget *parent)
    : QDialog(parent), _log({}, startupFolder(), rescueFolder())
{
    setupUi(this);
    _formMinimum = minimumSize();
    // The contested words take their family from the dialog. The second time the field's
    // style sheet changes (the verdict colours), Qt 6.4 forgets an inherited family and
    // falls back to the application's, much wider; a family of its own stays.
    _wordsFont = tb_words->font();
    _wordsFont.setFamilies(font().families());
    tb_words->setFont(_wordsFont);
    // A long move gets smaller letters, never a thinner field: the field keeps the
    // height of its letters at the form's size while the player types.
    tb_words->setMinimumHeight(tb_words->sizeHint().height());
    // The instruction, and the verdict with its warnings, shrink as needed to be read
    // whole above the word field (see _fitInstruction).
    _instructFont = lbl_instruct->font();
    _judgestate = 0;
    _splitpat = QRegularExpression(QStringLiteral("\\s"));
    _log.create();
    // Judgements kept from an earlier run that start-up could not write: the log's
    // folder is there now.
    const QString rescued = rescuedSummary(recoverRescued(startupFolder()), startupFolder());
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &dlg_autoarbitre::_resetUi);
    _wordsValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z ]+")), tb_words);
    _setWordsFilter();
    // Long moves get a smaller size as they are typed, and again when the field's
    // width changes (the dialog is shown full screen after it is made).
    connect(tb_words, &QLineEdit::textChanged, this, &dlg_autoarbitre::_fitWords);
    tb_words->installEventFilter(this);
    // Ended by the system or the desktop session: judgements that wait get one more try.
    if (TerminationWatch *watch = TerminationWatch::instance())
        connect(watch, &TerminationWatch::terminating, this, &dlg_autoarbitre::_lastTry);
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &dlg_autoarbitre::_lastTry);
        connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &dlg_autoarbitre::_lastTry);
    }
    if (!rescued.isEmpty())
        _showIdle(rescued);
}

void dlg_autoarbitre::_lastTry()
{
    // Once closed, the dialog has made its last try, and its log is closed.
    if (isVisible())
        _log.writeWaiting();
}

bool dlg_autoarbitre::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tb_words) {
        // Enter held down would announce, judge and clear in one press, so that the
        // challenged player never checks the words and nobody reads the verdict.
        if (_heldKeys.isRepeat(event) || showFieldMenu(tb_words, event))
            return true;
        if (isEnter(event)) {
            // A second Enter right after the one that showed the announcement would
            // confirm the move on the challenged player's behalf; right after the one
            // that showed the verdict, it would clear it before anyone read it. Events
            // made by programs carry no time stamp and are never taken for a double tap.
            const quint64 stamp = static_cast<QKeyEvent *>(event)->timestamp();
            // The stamps are the platform's milliseconds, 32 bits on X11 and Windows:
            // the difference is taken modulo 2^32 so that it survives their wrapping.
            if (_judgestate != 0 && stamp != 0 && _shownStamp != 0 &&
                quint32(stamp - _shownStamp) < kDoubleTapMs)
                return true;
            _enterStamp = stamp;
        }
        if (event->type() == QEvent::Resize)
            _fitWords();
    }
    return QDialog::eventFilter(watched, event);
}

// The most room the layout can give the instruction: the dialog's whole inside but for
// what the other rows need at least (the space around the word field can shrink to
// nothing). The text gets the form's size where it fits there, else the largest that
// does, and the label is made that high at least, so the layout cannot squeeze it.
void dlg_autoarbitre::_fitInstruction()
{
    // From the dialog's own size: the layout forgets its geometry whenever it is
    // invalidated, as a new minimum height of the label does.
    const QRect inside = contentsRect().marginsRemoved(verticalLayout->contentsMargins());
    int height = inside.height();
    int rows = 0;
    for (int i = 0; i < verticalLayout->count(); ++i) {
        QLayoutItem *item = verticalLayout->itemAt(i);
        if (item->isEmpty())
            continue;
        ++rows;
        if (item->widget() != lbl_instruct)
            height -= item->spacerItem() ? 0 : item->minimumSize().height();
    }
    height -= qMax(0, rows - 1) * qMax(0, verticalLayout->spacing());
    fitLabelText(lbl_instruct, _instructFont, QSize(inside.width(), height));
}

void dlg_autoarbitre::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The layout has already taken the dialog's new size: fit the instruction to it.
    _fitInstruction();
}

// The whole move at the form's size when it fits, else just small enough to fit: the
// challenged player must see every word, the first one above all.
void dlg_autoarbitre::_fitWords()
{
    fitFieldText(tb_words, _wordsFont);
}

// The labels carry no accessible name of their own, so a screen reader's name for each
// is its text, and QLabel raises a name change with each new text. The focus stays in
// the word field, so a new instruction or a verdict is also raised as an alert, for the
// reader to speak it as it appears.
void dlg_autoarbitre::_showInstruction(const QString &text, const QString &warning)
{
    if (warning.isEmpty()) {
        lbl_instruct->setTextFormat(Qt::AutoText);
        lbl_instruct->setText(text);
    } else {
        // A warning below the verdict, in the verdict's red and in bold: it says that
        // the judgement must be noted by hand, and must not pass for one more line of
        // the instruction.
        auto html = [](const QString &plain) {
            return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        };
        lbl_instruct->setTextFormat(Qt::RichText);
        lbl_instruct->setText(html(text) + QLatin1String("<br><span style=\"color: ") +
                              QLatin1String(kWarningColour) +
                              QLatin1String("; font-weight: bold;\">") + html(warning) +
                              QLatin1String("</span>"));
    }
    _fitInstruction();
#if QT_CONFIG(accessibility)
    QAccessibleEvent alert(lbl_instruct, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
#endif
}

QString dlg_autoarbitre::_tr(const QString &text) const
{
    return QCoreApplication::translate("dlg_autoarbitre", text.toUtf8().constData());
}

void dlg_autoarbitre::_setWordsFilter(bool etat)
{
    tb_words->setValidator(etat ? _wordsValidator : nullptr);
    tb_words->setReadOnly(!etat);
}

void dlg_autoarbitre::on_tb_words_returnPressed()
{
    const quint64 stamp = std::exchange(_enterStamp, 0);
    switch (_judgestate) {
    case 0:
        _announce();
        break;
    case 1:
        _judge();
        break;
    default:
        // The first Enter after a warned verdict leaves it: the players may not have
        // read yet that the judgement is not in the log.
        if (std::exchange(_holdWarning, false))
            break;
        _resetUi();
        break;
    }
    // From the last Enter taken: the one that kept a warned verdict on screen too.
    if (_judgestate != 0)
        _shownStamp = stamp;
}

void dlg_autoarbitre::_announce()
{
    const QStringList typed = tb_words->text().toUpper().split(_splitpat, Qt::SkipEmptyParts);
    if (typed.isEmpty())
        return;

    QStringList words;
    QSet<QString> seen;
    for (const QString &w : typed) {
        if (!seen.contains(w)) {
            seen.insert(w);
            words.append(w);
        }
    }
    const QString shown = words.join(kSeparator);
    // The field holds maxLength() characters at most. A paste that filled it was cut,
    // perhaps inside a word, and words longer than that once joined would be cut when
    // shown: the words judged would not be the words given, so no such move goes on.
    if (tb_words->text().size() >= tb_words->maxLength() || shown.size() > tb_words->maxLength()) {
        _showInstruction(_tr(QStringLiteral("Trop de mots pour un seul coup : ils ne tiennent pas "
                                            "tous dans le champ.\nAppuyez sur Échap puis "
                                            "indiquez moins de mots.")));
        return;
    }
    // No move on the board has more words or longer ones; and a move within these
    // bounds is always shown whole, however many of its letters are wide.
    if (words.size() > kMostWords) {
        _showInstruction(_tr(QStringLiteral("Trop de mots pour un seul coup : %1 mots, un coup en "
                                            "compte %2 au plus.\nAppuyez sur Échap puis "
                                            "indiquez les mots du coup.")
                                 .arg(words.size())
                                 .arg(kMostWords)));
        return;
    }
    const auto longest =
        std::max_element(words.cbegin(), words.cend(),
                         [](const QString &a, const QString &b) { return a.size() < b.size(); });
    if (longest->size() > kLongestWord) {
        _showInstruction(_tr(QStringLiteral("Mot trop long pour la grille : %1 lettres, un mot en "
                                            "compte %2 au plus.\nAppuyez sur Échap puis "
                                            "corrigez le mot.")
                                 .arg(longest->size())
                                 .arg(kLongestWord)));
        return;
    }
    if (words.size() == 1) {
        _showInstruction(
            _tr(QStringLiteral("Le joueur contesté verifie l'orthographe du mot proposé puis juge "
                               "le coup en appuyant sur Entrée.")));
    } else {
        _showInstruction(_tr(QStringLiteral("Le joueur contesté verifie l'orthographe des %1 "
                                            "mots proposés puis juge le coup en appuyant "
                                            "sur Entrée.")
                                 .arg(words.size())));
    }
    tb_words->setText(shown);
    // The line edit scrolls to its cursor, which setText puts at the end.
    tb_words->setCursorPosition(0);
    tb_words->setStyleSheet(QStringLiteral("background-color: yellow;"));
    _judgestate = 1;
    _setWordsFilter(false);
    _fitWords();
    _timer->start(1000 * TIMER);
}

void dlg_autoarbitre::_judge()
{
    const QString shown = tb_words->text();
    _log.add(QStringLiteral("Jugement de %1\n").arg(shown));
    int penalty = 0;
    bool valid = true;
    for (const QString &w : shown.split(kSeparator)) {
        if (KYV->find(w)) {
            _log.add(QStringLiteral("\t%1 est bon\n").arg(w));
            penalty += kPenaltyPerWord;
        } else {
            valid = false;
            _log.add(QStringLiteral("\t%1 est mauvais\n").arg(w));
        }
    }

    QString text;
    if (!valid) {
        _log.add(QStringLiteral("\t Le coup n'est pas valide\n\n"));
        text = QStringLiteral("Le coup n'est pas valide.\nLe joueur contesté reprend les lettres "
                              "qu'il vient de poser sur la grille.");
        if (penalty > 0)
            text += QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de %1 points.")
                        .arg(penalty);
    } else {
        _log.add(QStringLiteral("\t Le coup est valide\n\n"));
        text = QStringLiteral("Le coup est valide.\nLe joueur qui a contesté reçoit une pénalité "
                              "de %1 points.")
                   .arg(penalty);
    }
    const bool recorded = _log.commit();
    if (const QString delivered = _deliveredNote(); !delivered.isEmpty())
        text += QLatin1Char('\n') + delivered;
    _showInstruction(_tr(text), recorded ? QString() : _notRecordedWarning());
    _holdWarning = !recorded;

    tb_words->setStyleSheet(valid ? QStringLiteral("background-color: lime;")
                                  : QStringLiteral("background-color: red;"));
    const QString banner = QLatin1String(kBanners[valid ? 1 : 2]);
    for (QLabel *l : {lbl_brivane1, lbl_brivane1_2, lbl_brivane1_3, lbl_brivane1_4})
        l->setText(banner);
    _judgestate = 2;
    _fitWords();
    _timer->start(1000 * TIMER);
}

QString dlg_autoarbitre::_notRecordedWarning() const
{
    const int waiting = _log.waiting();
    const QString first =
        _tr(QStringLiteral("Attention : ce jugement n'a pas pu être enregistré dans le journal."));
    if (_log.rescued()) {
        if (waiting == 1)
            return first + QLatin1Char('\n') +
                   _tr(QStringLiteral("Il est gardé en lieu sûr et sera écrit dans le journal dès "
                                      "que possible."));
        return first + QLatin1Char('\n') +
               _tr(QStringLiteral("%1 jugements en attente, gardés en lieu sûr, écrits dès que "
                                  "possible.")
                       .arg(waiting));
    }
    // Kept nowhere but in memory: the table must know that a stop loses them.
    if (waiting == 1)
        return first + QLatin1Char('\n') +
               _tr(QStringLiteral("Il n'a pas pu être mis de côté non plus : notez-le à la main, "
                                  "il sera perdu si Brivane-8 s'arrête."));
    return first + QLatin1Char('\n') +
           _tr(QStringLiteral("%1 jugements en attente, qui n'ont pas pu être mis de côté non "
                              "plus : notez-les à la main, ils seront perdus si Brivane-8 "
                              "s'arrête.")
                   .arg(waiting));
}

QString dlg_autoarbitre::_waitingWarning() const
{
    const int waiting = _log.waiting();
    if (waiting == 0)
        return {};
    // One short line: the instruction above it stays the screen's main text.
    if (_log.rescued())
        return waiting == 1 ? _tr(QStringLiteral("1 jugement en attente, gardé en lieu sûr."))
                            : _tr(QStringLiteral("%1 jugements en attente, gardés en lieu sûr.")
                                      .arg(waiting));
    return waiting == 1
               ? _tr(QStringLiteral("1 jugement en attente : notez-le à la main."))
               : _tr(QStringLiteral("%1 jugements en attente : notez-les à la main.").arg(waiting));
}

QString dlg_autoarbitre::_deliveredNote()
{
    const JudgementLog::Delivered delivered = _log.takeDelivered();
    if (delivered.judgements == 0)
        return {};
    // Named from the working folder: the log may have gone on under the next name.
    const QString where =
        QDir::toNativeSeparators(QDir(startupFolder()).relativeFilePath(delivered.fileName));
    return delivered.judgements == 1
               ? QStringLiteral("Le jugement en attente est maintenant dans le journal « %1 ».")
                     .arg(where)
               : QStringLiteral("Les %1 jugements en attente sont maintenant dans le journal "
                                "« %2 ».")
                     .arg(delivered.judgements)
                     .arg(where);
}

void dlg_autoarbitre::_showIdle(const QString &note)
{
    lbl_instruct->setTextFormat(Qt::AutoText);
    retranslateUi(this);
    const QString waiting = _waitingWarning();
    if (note.isEmpty() && waiting.isEmpty()) {
        _fitInstruction();
        return;
    }
    QString text = lbl_instruct->text();
    if (!note.isEmpty())
        text += QLatin1Char('\n') + _tr(note);
    _showInstruction(text, waiting);
}

void dlg_autoarbitre::_resetUi()
{
    _judgestate = 0;
    _holdWarning = false;
    // Between two challenges: room may have come back since a judgement was refused.
    _log.writeWaiting();
    // setText, not clear(): clear() is an edit that Ctrl+Z undoes, which would bring
    // the judged words back into the editable field.
    tb_words->setText(QString());
    tb_words->setStyleSheet(QStringLiteral("background-color: white;"));
    _setWordsFilter();
    _timer->stop();
    const QString banner = QLatin1String(kBanners[0]);
    for (QLabel *l : {lbl_brivane1, lbl_brivane1_2, lbl_brivane1_3, lbl_brivane1_4})
        l->setText(banner);
    // The form's instruction; below it, how many judgements wait, and where the ones
    // that waited went.
    _showIdle(_deliveredNote());
    _fitWords();
}

void dlg_autoarbitre::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _resetUi();
        return;
    }
    // Not QDialog's: Escape must never reject the dialog, nor Enter press a button.
    QWidget::keyPressEvent(event);
}

void dlg_autoarbitre::changeEvent(QEvent *event)
{
    // Full screen, the dialog is the screen's size even where that is below the form's
    // least window size (800 x 600 at 200 % leaves 400 x 300): more would put its
    // bottom, the field and the verdict, off the screen.
    if (event->type() == QEvent::WindowStateChange) {
        const QScreen *s = screen();
        setMinimumSize(isFullScreen() && s ? _formMinimum.boundedTo(s->size()) : _formMinimum);
    }
    QDialog::changeEvent(event);
}

void dlg_autoarbitre::closeEvent(QCloseEvent *event)
{
    if (!_log.writeWaiting() && !_closeWithJudgementsWaiting()) {
        event->ignore();
        return;
    }
    // The close box named a log, and the judgements went on under the next name.
    const JudgementLog::Delivered delivered = _log.takeDelivered();
    if (delivered.judgements > 0 && !_closeBoxNamed.isEmpty() &&
        delivered.fileName != _closeBoxNamed) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        _tr(QStringLiteral("Les jugements en attente ont été écrits dans le "
                                           "journal « %1 », qui suit « %2 » : son nom était "
                                           "pris quand ils ont pu être écrits.")
                                .arg(QDir::toNativeSeparators(delivered.fileName),
                                     QDir::toNativeSeparators(_closeBoxNamed))),
                        QMessageBox::Ok, this);
        box.exec();
    }
    _log.close();
    event->accept();
}

// Closing ends the program, and with it the judgements the log could not take: the
// table is told which, to note them by hand, and may keep judging open to free some
// room, put the key back, and close again.
bool dlg_autoarbitre::_closeWithJudgementsWaiting()
{
    const int waiting = _log.waiting();
    _closeBoxNamed = _log.fileName();
    const QString where = QDir::toNativeSeparators(_log.fileName());
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    waiting == 1
                        ? _tr(QStringLiteral("Un jugement n'a pas pu être enregistré dans le "
                                             "journal « %1 ».")
                                  .arg(where))
                        : _tr(QStringLiteral("%1 jugements n'ont pas pu être enregistrés dans le "
                                             "journal « %2 ».")
                                  .arg(waiting)
                                  .arg(where)),
                    QMessageBox::NoButton, this);
    if (_log.rescued()) {
        box.setInformativeText(
            _tr(QStringLiteral("Ils sont gardés en lieu sûr, dans « %1 » : fermé maintenant, "
                               "Brivane-8 les écrira dans le journal à son prochain lancement "
                               "dans ce dossier de travail.\nOu libérez de la place sur le "
                               "disque, remettez la clé USB ou le dossier, puis fermez à "
                               "nouveau : ils seront écrits tout de suite.")
                    .arg(QDir::toNativeSeparators(_log.rescueFileName()))));
    } else {
        box.setInformativeText(
            _tr(QStringLiteral("Fermé maintenant, l'arbitrage les perd : notez-les d'abord à la "
                               "main sur la feuille de partie (bouton « Montrer les détails »)."
                               "\nOu libérez de la place sur le disque, remettez la clé USB ou "
                               "le dossier, puis fermez à nouveau : ils seront écrits.")));
    }
    box.setDetailedText(_log.waitingText());
    QPushButton *stay =
        box.addButton(_tr(QStringLiteral("Ne pas fermer")), QMessageBox::RejectRole);
    QPushButton *leave =
        box.addButton(_log.rescued() ? _tr(QStringLiteral("Fermer quand même"))
                                     : _tr(QStringLiteral("Fermer sans les enregistrer")),
                      QMessageBox::AcceptRole);
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    return box.clickedButton() == leave;
}
