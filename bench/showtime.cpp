// Start-up time of two X programs side by side: from the launch of each to the moment
// its first top-level window is mapped on the X server named by DISPLAY, alternating
// the two. The program is then asked to end (SIGTERM).
//
// Usage: showtime RUNS -- DIR_A CMD_A [ARGS...] -- DIR_B CMD_B [ARGS...]
// Prints the median time of each and the median of the per-pair ratios B / A; the same
// for the processor time the program had used by then (all its threads, from
// /proc/PID/task/*/schedstat), which varies less when other work shares the machine.
//
// With SHOWTIME_TITLE set (an ECMAScript regular expression), only a window whose title
// (WM_NAME) it matches counts: Wine maps windows of its own before the program's.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commandpair.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Processor time used so far by every thread of a process, in milliseconds.
double cpuMs(pid_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream in(dir + '/' + e->d_name + "/schedstat");
            double runNs = 0;
            if (in >> runNs)
                ns += runNs;
        }
        closedir(d);
    }
    return ns / 1e6;
}

// The title of a window, or empty.
std::string windowTitle(xcb_connection_t *x, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::string title;
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(x, cookie, nullptr)) {
        title.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
        free(reply);
    }
    return title;
}

struct Timing
{
    double ms = -1; // -1 on failure
    double cpuMs = 0;
};

// Time until the first MapNotify of a child of the root window (whose title matches, if
// a title is given), and the processor time the program had used by then.
Timing timeToWindow(const Command &c, const std::optional<std::regex> &title)
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "showtime: cannot reach the X server\n");
        return {};
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    // The selection must be in place before the child can map anything.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(c.dir.c_str()) != 0)
            _exit(127);
        execv(c.argv[0], c.argv.data());
        _exit(127);
    }
    double ms = -1;
    double cpu = 0;
    pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
    const auto deadline = start + std::chrono::seconds(30);
    while (ms < 0 && Clock::now() < deadline) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && ms < 0) {
                const double at =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const double cpuAt = cpuMs(pid);
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(e);
                if (!title || std::regex_search(windowTitle(x, map->window), *title)) {
                    ms = at;
                    cpu = cpuAt;
                }
            }
            free(e);
        }
        if (ms >= 0)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "showtime: %s ended without a window\n", c.argv[0]);
            xcb_disconnect(x);
            return {};
        }
        poll(&p, 1, 50);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    if (ms < 0)
        std::fprintf(stderr, "showtime: no window from %s\n", c.argv[0]);
    return {ms, cpu};
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 0;
    Command cmd[2];
    if (!parseCommandPair(argc, argv, "showtime", runs, cmd))
        return 2;
    std::optional<std::regex> title;
    if (const char *t = std::getenv("SHOWTIME_TITLE"))
        title.emplace(t);
    std::vector<double> ms[2], cpu[2], ratios, cpuRatios;
    for (int round = -1; round < runs; ++round) {
        Timing t[2];
        const int first = round % 2 == 0 ? 0 : 1;
        for (int k = 0; k < 2; ++k) {
            const int i = (first + k) % 2;
            t[i] = timeToWindow(cmd[i], title);
            if (t[i].ms < 0)
                return 1;
        }
        if (round < 0)
            continue; // files and libraries now cached
        for (int i = 0; i < 2; ++i) {
            ms[i].push_back(t[i].ms);
            cpu[i].push_back(t[i].cpuMs);
        }
        ratios.push_back(t[1].ms / t[0].ms);
        cpuRatios.push_back(t[1].cpuMs / t[0].cpuMs);
    }
    std::printf("a_ms=%.2f b_ms=%.2f ratio=%.3f a_cpu_ms=%.2f b_cpu_ms=%.2f cpu_ratio=%.3f "
                "runs=%d\n",
                median(ms[0]), median(ms[1]), median(ratios), median(cpu[0]), median(cpu[1]),
                median(cpuRatios), runs);
    return 0;
}
