#pragma once

// What proctime and showtime share: two commands given on one command line, each with
// the directory it runs in, and the median of a series of timings.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct Command
{
    std::string dir;
    std::vector<char *> argv; // ends with a null pointer, ready for exec
};

// Reads "RUNS -- DIR_A CMD_A [ARGS...] -- DIR_B CMD_B [ARGS...]"; prints the usage
// and returns false when the line does not have that shape.
inline bool parseCommandPair(int argc, char **argv, const char *tool, int &runs, Command (&cmd)[2])
{
    if (argc < 7 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: %s RUNS -- DIR_A CMD_A... -- DIR_B CMD_B...\n", tool);
        return false;
    }
    runs = std::atoi(argv[1]);
    int which = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            if (++which > 1)
                break;
            continue;
        }
        if (cmd[which].dir.empty())
            cmd[which].dir = argv[i];
        else
            cmd[which].argv.push_back(argv[i]);
    }
    for (Command &c : cmd) {
        if (c.argv.empty()) {
            std::fprintf(stderr, "%s: a command is missing\n", tool);
            return false;
        }
        c.argv.push_back(nullptr);
    }
    return true;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
