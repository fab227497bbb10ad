// Times two commands side by side, alternating them so that whatever else the machine
// does weighs on both alike, and reports the median wall time and peak resident
// memory of each and the median of the per-pair time ratios B / A.
//
// Usage: proctime RUNS -- DIR_A CMD_A [ARGS...] -- DIR_B CMD_B [ARGS...]
// Each command runs in its own directory with its standard output thrown away. A run
// that fails stops the measurement: a broken program must not look fast.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commandpair.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Sample
{
    double ms = 0;
    long maxRssKb = 0;
};

bool runOnce(const Command &c, Sample &out)
{
    const auto start = std::chrono::steady_clock::now();
    // glibc 2.36's posix_spawn cannot change directory; fork can.
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(c.dir.c_str()) != 0)
            _exit(127);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDOUT_FILENO);
        execv(c.argv[0], c.argv.data());
        _exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto end = std::chrono::steady_clock::now();
    out.ms = std::chrono::duration<double, std::milli>(end - start).count();
    out.maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "proctime: %s failed (status %d)\n", c.argv[0], status);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 0;
    Command cmd[2];
    if (!parseCommandPair(argc, argv, "proctime", runs, cmd))
        return 2;

    std::vector<double> ms[2], rss[2], ratios;
    // One run of each first, not counted: the files and libraries are then cached.
    for (int round = -1; round < runs; ++round) {
        Sample s[2];
        // Alternate which goes first, so neither always follows the other.
        const int first = round % 2 == 0 ? 0 : 1;
        for (int k = 0; k < 2; ++k) {
            const int i = (first + k) % 2;
            if (!runOnce(cmd[i], s[i]))
                return 1;
        }
        if (round < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            ms[i].push_back(s[i].ms);
            rss[i].push_back(double(s[i].maxRssKb));
        }
        ratios.push_back(s[1].ms / s[0].ms);
    }
    std::printf("a_ms=%.2f b_ms=%.2f ratio=%.3f a_rss_kb=%.0f b_rss_kb=%.0f runs=%d\n",
                median(ms[0]), median(ms[1]), median(ratios), median(rss[0]), median(rss[1]), runs);
    return 0;
}
