#pragma once

#include <QObject>

class QSocketNotifier;

// The system asks the program to end (SIGTERM: a shutdown, `kill`; SIGHUP: the terminal
// or the session it was started from has gone). Before it ends, whatever keeps data
// that is not yet on disk gets one more try: it connects to terminating(). The program
// then ends by that same signal, as it would have without this.
//
// The signal handler only writes the signal's number to a pipe; the rest runs in the
// event loop, where Qt may be called. Windows has neither signal: its session end comes
// through QGuiApplication::commitDataRequest.
class TerminationWatch : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; the one watch of the process, while it lives.
    explicit TerminationWatch(QObject *parent = nullptr);
    ~TerminationWatch() override;
    // The watch installed, or none.
    static TerminationWatch *instance();

signals:
    void terminating();

private:
    void handle();

    QSocketNotifier *m_notifier = nullptr;
};

// A file grown past the size limit set on the process (ulimit -f) must fail the write
// (EFBIG), as a full disk does, and not end the program in the middle of a judgement.
void ignoreFileSizeSignal();
