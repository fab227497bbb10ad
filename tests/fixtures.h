#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

class QImage;
class QLineEdit;
class QTemporaryDir;
class QWidget;

namespace fixtures {

// zlib stream of `text`, made with zlib itself.
QByteArray zlibStream(const QByteArray &text);

// Base64 text of `bytes`; broken into lines of `lineLength` characters ending with
// `lineEnd` when lineLength > 0.
QByteArray base64(const QByteArray &bytes, int lineLength = 0, const QByteArray &lineEnd = "\n");

// A whole word-list file for `text` (comma-separated words), on one line.
QByteArray wordListFile(const QByteArray &text);

// Writes `content` to `path`; fails the current test when it cannot.
bool writeFile(const QString &path, const QByteArray &content);

// Makes `dir` the working directory (windows write their logs there) and loads a word
// list of `words` as the program's KYV.
bool useWordList(const QTemporaryDir &dir, const QByteArray &words);

// keyClicks() takes ASCII only; other characters arrive as key events carrying text.
void typeText(QWidget *w, const QString &text);

// Plays a script of user actions on a line edit: "t:<text>" types, "enter", "esc",
// "bs" (Backspace), "undo" (Ctrl+Z), "p:<text>" pastes (clipboard, Ctrl+V),
// "repeat enter" / "repeat esc" (one auto-repeated press of a key held down),
// "x11 repeat enter" (a held Enter's repeat as X11 sends it: release and press with one
// time stamp), "x11 second enter" (a player's own release and press, 90 ms apart),
// "enter@<ms>" (a press and release of Enter whose events carry that time stamp, as the
// platform's are). Returns false, with a test failure, on an unknown step.
bool play(QLineEdit *field, const QStringList &steps);

// Columns of `field`, as drawn, that hold black (text) pixels, counted from each side
// to the first one, along the middle rows: how much room the text leaves on either
// side. Both are -1 when nothing black is drawn.
struct Gaps
{
    int left = -1;
    int right = -1;
};
Gaps textGaps(QWidget *field);

// Contrast ratio between the most common colour of `img` (the background) and the
// colour farthest from it (the text): 1 for nothing to see, 21 for black on white.
double textContrast(const QImage &img);

// Opens `field`'s right-click menu as a right click would, and checks that every entry,
// highlighted in turn, reads at 3:1 contrast at least; closes it again.
bool checkFieldMenu(QLineEdit *field);

#ifdef Q_OS_LINUX
// Lowers the largest file this process may write, as a full disk would stop it: a
// write is cut at the limit, then refused (EFBIG). Put back on leaving.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
#endif

} // namespace fixtures
