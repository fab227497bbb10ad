#pragma once

#include "fieldtext.h"
#include "log/judgementlog.h"
#include "ui_autoarbitre.h"

#include <QDialog>
#include <QRegularExpression>
#include <QTimer>

class QRegularExpressionValidator;

// Full-screen challenge judging: announce (state 0 → 1), judge (1 → 2), reset (→ 0).
class dlg_autoarbitre : public QDialog, public Ui_dlg_autoarbitre
{
    Q_OBJECT

public:
    // Creates the judgement log; throws LogError when it cannot.
    explicit dlg_autoarbitre(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_tb_words_returnPressed();
    void _resetUi();

private:
    void _setWordsFilter(bool etat = true);
    // `warning`, when there is one, is shown below `text`, in red and bold.
    void _showInstruction(const QString &text, const QString &warning = QString());
    void _fitWords();
    void _fitInstruction();
    void _announce();
    void _judge();
    // The warning under a verdict the log could not take, with how many judgements wait.
    QString _notRecordedWarning() const;
    // The line under the idle screen's instruction while judgements wait.
    QString _waitingWarning() const;
    // Judgements that waited and have just reached the log: where they went.
    QString _deliveredNote();
    // Back to the form's instruction, with what the players must know below it.
    void _showIdle(const QString &note = QString());
    // One more try at the log: the program is being ended.
    void _lastTry();
    // Closing with judgements the log could not take: true when the table still wants to.
    bool _closeWithJudgementsWaiting();
    QString _tr(const QString &text) const;

    int _judgestate = 0;
    QRegularExpression _splitpat;
    QTimer *_timer = nullptr;
    JudgementLog _log;
    // The contested words' font as the form sets it; long moves get a smaller size of it.
    QFont _wordsFont;
    // The instruction's font as the form sets it; a long text gets a smaller size of it.
    QFont _instructFont;
    // The least size the form gives the dialog as a window.
    QSize _formMinimum;
    HeldKeyGuard _heldKeys;
    // Time stamps (the key events' own, in ms) of the Enter being handled and of the
    // last Enter taken while a challenge or a verdict was shown; 0 when unknown.
    quint64 _enterStamp = 0;
    quint64 _shownStamp = 0;
    // A verdict shown with a warning keeps it through the first Enter, so that the
    // table reads it before moving on.
    bool _holdWarning = false;
    // The log the close box named for the judgements that wait, if it was shown.
    QString _closeBoxNamed;
    QRegularExpressionValidator *_wordsValidator = nullptr;

    friend class AutoArbitreCase;
};
