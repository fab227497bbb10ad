#pragma once

#include "fieldtext.h"
#include "ui_autoarbitre.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>

class QRegularExpressionValidator;

// The judgement log could not be created; the judging dialog cannot exist without it.
class LogError : public std::runtime_error
{
public:
    explicit LogError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The judgement log of one judging session, LOGDIR/LOGNAME-<time>.txt in the working
// directory. A judgement is either wholly on disk or not there at all: its entries are
// gathered with add() and reach the file together with commit(), which says whether
// they did. When the log's folder or file is deleted or moved while it is open, the
// next judgement goes to its path again, in a new file of the same name.
class JudgementLog
{
public:
    // Creates the folder when needed and a new log named after the current time;
    // throws LogError, in French, when it cannot.
    void create();
    // Opens `path` as the log, emptied; false when it cannot be opened.
    bool open(const QString &path);
    void close() { m_file.close(); }
    QString fileName() const { return m_file.fileName(); }

    // One entry of the judgement being written, after the current date and time.
    void add(const QString &entry);
    // Writes the judgement's entries and puts them on disk. False when any of that
    // failed: nothing of this judgement is then left in the file, nor will be.
    bool commit();

private:
    bool reopen();

    QFile m_file;
    QByteArray m_pending;
};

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
    // Enter that last made the announcement or the verdict appear; 0 when unknown.
    quint64 _enterStamp = 0;
    quint64 _shownStamp = 0;
    QRegularExpressionValidator *_wordsValidator = nullptr;

    friend class tst_AutoArbitre;
};
