#pragma once

// What every test of the judging dialog shares: the texts it shows, a word list of AA,
// ARGH, ZZ and ABC, a fresh working folder for each case (so that "verif" starts out
// absent), the players' steps and the log read back.

#include "fixtures.h"
#include "ui/autoarbitre.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QLabel;
class QTimer;

namespace autoarbitrecase {

extern const QString kInitial;
extern const QString kInvalid;
QString penalty(int points);
QString valid(int points);
extern const QString kLime;
extern const QString kRed;

// The warning under a verdict the log could not take, `waiting` judgements then waiting,
// `kept` on disk in a rescue file, or not.
QString notRecorded(int waiting = 1, bool kept = false);
// The line that says where `judgements` that waited went: `log`, from the working folder.
QString delivered(int judgements, const QString &log);
// The idle screen's line while `waiting` judgements wait.
QString waitingLine(int waiting, bool kept);

// The label's text as read, also when it is marked up (the warning).
QString shownText(const QLabel *label);

// A log line's time stamp, at its start.
extern const QRegularExpression kStamp;

} // namespace autoarbitrecase

// The test classes of the dialog derive from it: the word list is loaded once, and each
// case runs in a folder of its own.
class AutoArbitreCase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    static QString logPath();
    // The one rescue file in the test's account folder, or "".
    static QString rescuePath();
    // Entries of the one log file, each line without its time stamp; every stamp is
    // checked on the way.
    static QStringList logLines();
    // Steps of fixtures::play(), and "keypad enter", "timeout" (the timer fires).
    static void run(dlg_autoarbitre &d, const QStringList &steps);
    static QStringList banners(const dlg_autoarbitre &d);
    // The judging state (0 at rest, 1 announced, 2 judged) and its timer.
    static int judgestate(const dlg_autoarbitre &d) { return d._judgestate; }
    static QTimer *timer(const dlg_autoarbitre &d) { return d._timer; }

    QTemporaryDir m_list;
    fixtures::WorkFolder m_work;
};
