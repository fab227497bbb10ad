#include "fontconfigwarmup.h"

#include <system_error>
#include <utility>

#ifdef BRIVANE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

FontConfigWarmUp::FontConfigWarmUp()
#ifdef BRIVANE_HAVE_FONTCONFIG
    // FcInit() is what Qt's font database calls first; it loads the configuration
    // once per process, and a later call finds it loaded.
    : FontConfigWarmUp([] { FcInit(); })
#endif
{
}

FontConfigWarmUp::FontConfigWarmUp(std::function<void()> work)
{
    try {
        m_thread = std::thread(std::move(work));
    } catch (const std::system_error &) {
        // No thread to be had: Qt reads the configuration itself, as it would anyway.
        return;
    }
    keepOffThisProcessor();
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    // Waiting leaves this thread's processor free: the work may finish there.
    letRunAnywhere();
    if (m_thread.joinable())
        m_thread.join();
}

void FontConfigWarmUp::keepOffThisProcessor()
{
#ifdef __linux__
    cpu_set_t others;
    if (sched_getaffinity(0, sizeof others, &others) != 0)
        return;
    const int here = sched_getcpu();
    if (here < 0 || !CPU_ISSET(here, &others) || CPU_COUNT(&others) < 2)
        return;
    CPU_CLR(here, &others);
    m_kept = pthread_setaffinity_np(m_thread.native_handle(), sizeof others, &others) == 0;
#endif
}

void FontConfigWarmUp::letRunAnywhere()
{
#ifdef __linux__
    if (!m_kept || !m_thread.joinable())
        return;
    m_kept = false;
    // This thread's own set: what the process was given.
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) == 0)
        pthread_setaffinity_np(m_thread.native_handle(), sizeof all, &all);
#endif
}

bool FontConfigWarmUp::available()
{
#ifdef BRIVANE_HAVE_FONTCONFIG
    return true;
#else
    return false;
#endif
}
