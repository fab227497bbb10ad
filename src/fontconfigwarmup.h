#pragma once

#include <functional>
#include <thread>

// Reads the system's font configuration on another thread while the word list loads.
// Fontconfig's first call parses its configuration files and maps its caches, several
// milliseconds that Qt would otherwise spend, on the main thread, once the window asks
// for its first font; done here, Qt finds the configuration ready. Nothing else
// changes: the fonts Qt picks, and when, are the same. Where Qt finds its fonts
// without fontconfig (Windows, macOS), there is nothing to do and no thread.
//
// The thread only reads the environment: wait() before anything sets a variable
// (the platform fallback does), and before the program ends.
//
// On Linux the thread is kept off the processor that started it until wait(): a new
// thread is often put beside its parent and moved only some milliseconds later, and
// the two would share one processor while the other idles.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    // For tests: runs work on the other thread in place of fontconfig's first call.
    explicit FontConfigWarmUp(std::function<void()> work);
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Returns once the work is done. May be called more than once.
    void wait();

    // Whether this build has anything to warm up.
    static bool available();

private:
    void keepOffThisProcessor();
    void letRunAnywhere();

    std::thread m_thread;
    bool m_kept = false;
};
