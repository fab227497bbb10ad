/*
 * Carries a termination signal from the handler, through a pipe, to the event loop. The handler
 * writes the signal's number, the notifier wakes handle(), and handle() emits terminating() before
 * raising the same signal with its default action. The pipe and the current watch are globals,
 * since a signal handler receives no object.
 */
#include "platform/termination.h"

#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

TerminationWatch *g_watch = nullptr;

#ifdef Q_OS_UNIX
int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int sig)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    // Non-blocking: a second signal before the first is handled is the same request.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGHUP};
#endif

} // namespace

TerminationWatch::TerminationWatch(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    // A second watch, or one whose pipe fails, installs nothing and leaves g_watch as it was.
    if (g_watch || ::pipe(g_pipe) != 0)
        return;
    // Programs started later do not inherit the descriptors, and a full pipe cannot block the
    // handler.
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatch::handle);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    g_watch = this;
#endif
}

TerminationWatch::~TerminationWatch()
{
#ifdef Q_OS_UNIX
    if (g_watch != this)
        return;
    // Default actions return before the pipe closes, so the handler cannot write to a closed
    // descriptor.
    for (int sig : kSignals)
        ::signal(sig, SIG_DFL);
    g_watch = nullptr;
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

TerminationWatch *TerminationWatch::instance()
{
    return g_watch;
}

void TerminationWatch::handle()
{
#ifdef Q_OS_UNIX
    unsigned char number = 0;
    if (::read(g_pipe[0], &number, 1) != 1)
        return;
    // Directly connected slots finish before the signal is raised below.
    emit terminating();
    // Ended as the signal would have ended it: the status says so to whoever sent it.
    ::signal(number, SIG_DFL);
    ::raise(number);
#endif
}

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}
