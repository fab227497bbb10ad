// Where start-up time goes: the program's start-up steps, in main's order, timed one by
// one in fresh processes, next to a bare Qt program (a main window holding one line
// edit) timed the same way. Each run is a new process started by this one, so every
// run pays the first-time costs (libraries, plugins, fonts) that a real start pays.
//
// Usage: startphases RUNS DIR    (DIR holds the kyv8.gli to load; needs a display)
// Runs "bare" and "brivane" alternately and prints, for each, the median wall and
// processor time of each phase and of the whole, from the launch of the process to the
// first paint of its window, and the median of the per-pair ratios of the wall totals.
// With STARTPHASES_SPLIT set, the window phase of brivane is cut in pieces: the icon,
// the banner, the field's font (the first font, so with the font list) and the menu's.
//
// The "brivane" child repeats brivane.cpp's main step by step; keep the two alike.
#include "app/appstyle.h"
#include "app/fonts.h"
#include "brivane_rc.h"
#include "init.h"
#include "ui/Brivane.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "commandpair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double nowMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

// Marks the end of each phase; the child prints "name wall-ms cpu-ms" lines, one per
// phase. The processor time (all of the process's threads, not its children) varies
// less than the wall time when other work shares the machine.
class Phases
{
public:
    explicit Phases(double launch) : m_last(launch) {}
    void done(const char *name)
    {
        const double t = nowMs();
        const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        std::printf("%s %.3f %.3f\n", name, t - m_last, cpu - m_lastCpu);
        m_last = t;
        m_lastCpu = cpu;
    }

private:
    double m_last;
    double m_lastCpu = 0;
};

// Ends the run once the window's first exposure has been painted and flushed: the
// backing store is flushed while the expose event is handled, so the next posted event
// comes after it.
class FirstPaint : public QObject
{
public:
    FirstPaint(Phases &phases) : m_phases(phases) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                m_phases.done("paint");
                qApp->exit(0);
            });
        }
        return false;
    }

private:
    Phases &m_phases;
    bool m_seen = false;
};

int runShown(QWidget &w, Phases &phases)
{
    w.show();
    phases.done("show");
    FirstPaint first(phases);
    w.windowHandle()->installEventFilter(&first);
    return QApplication::exec();
}

int childBare(int &argc, char **argv, Phases &phases)
{
    QApplication app(argc, argv);
    phases.done("app");
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("vide"));
    w.setCentralWidget(new QLineEdit);
    w.resize(640, 480);
    phases.done("window");
    return runShown(w, phases);
}

int childBrivane(int &argc, char **argv, Phases &phases)
{
    registerResources();
    phases.done("resources");
    initSettings();
    phases.done("list");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    phases.done("app");
    registerFontSubstitutes();
    installAppStyle();
    phases.done("fonts");
    if (qEnvironmentVariableIsSet("STARTPHASES_SPLIT")) {
        // What the window's form does first, one piece at a time; the form then finds
        // the plugins loaded and the banner and the font cached.
        QIcon icon;
        icon.addFile(QStringLiteral(":/icons/brivane.ico"));
        phases.done("icon");
        const QPixmap banner(QStringLiteral(":/images/nolu.gif"));
        phases.done("banner");
        QFont field(QStringLiteral("MS Sans Serif"), 36, QFont::Bold);
        QFontMetrics(field).horizontalAdvance(QStringLiteral("MAISON"));
        phases.done("fieldfont");
        QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Mode"));
        phases.done("appfont");
    }
    mainWindow w;
    phases.done("window");
    return runShown(w, phases);
}

// Phase times of one kind of run: wall and processor milliseconds, by phase, in the
// order the phases came.
struct Table
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> wall, cpu;

    void add(const std::string &name, double wallMs, double cpuMs)
    {
        if (wall.find(name) == wall.end())
            order.push_back(name);
        wall[name].push_back(wallMs);
        cpu[name].push_back(cpuMs);
    }
};

// Runs one child and adds its phase times to the table of its kind.
bool runChild(const char *self, const char *dir, const char *kind, Table &table)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    char launch[64];
    std::snprintf(launch, sizeof launch, "%.6f", nowMs());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(dir) != 0)
            _exit(127);
        setenv("STARTPHASES_LAUNCH", launch, 1);
        execl(self, self, "--child", kind, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startphases: the %s run failed\n", kind);
        return false;
    }
    double wallTotal = 0, cpuTotal = 0;
    char name[64];
    double wallMs = 0, cpuMs = 0;
    const char *p = text.c_str();
    int used = 0;
    while (std::sscanf(p, "%63s %lf %lf%n", name, &wallMs, &cpuMs, &used) == 3) {
        p += used;
        table.add(name, wallMs, cpuMs);
        wallTotal += wallMs;
        cpuTotal += cpuMs;
    }
    table.add("total", wallTotal, cpuTotal);
    return true;
}

void print(const char *kind, const char *what, const Table &table,
           const std::map<std::string, std::vector<double>> &times)
{
    std::printf("%s %s:", kind, what);
    for (const std::string &name : table.order)
        std::printf(" %s=%.2f", name.c_str(), median(times.at(name)));
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        const char *launch = std::getenv("STARTPHASES_LAUNCH");
        Phases phases(launch ? std::atof(launch) : nowMs());
        // Process start: exec, dynamic linking, static initialisers.
        phases.done("exec");
        std::fflush(stdout);
        int qtArgc = 1;
        const bool bare = std::strcmp(argv[2], "bare") == 0;
        const int status =
            bare ? childBare(qtArgc, argv, phases) : childBrivane(qtArgc, argv, phases);
        std::fflush(stdout);
        return status;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: startphases RUNS DIR\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char *dir = argv[2];
    const char *kinds[2] = {"bare", "brivane"};
    Table table[2];
    std::vector<double> ratios;
    for (int round = -1; round < runs; ++round) {
        Table warmUp[2];
        const int first = round % 2 == 0 ? 0 : 1;
        for (int k = 0; k < 2; ++k) {
            const int i = (first + k) % 2;
            if (!runChild("/proc/self/exe", dir, kinds[i], round < 0 ? warmUp[i] : table[i]))
                return 1;
        }
        if (round >= 0)
            ratios.push_back(table[1].wall["total"].back() / table[0].wall["total"].back());
    }
    for (int i = 0; i < 2; ++i) {
        print(kinds[i], "wall ms", table[i], table[i].wall);
        print(kinds[i], "cpu ms", table[i], table[i].cpu);
    }
    std::printf("ratio=%.3f runs=%d\n", median(ratios), runs);
    return 0;
}
