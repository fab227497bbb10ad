#include "fontconfigwarmup.h"

#include <system_error>
#include <utility>

#ifdef BRIVANE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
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
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool FontConfigWarmUp::available()
{
#ifdef BRIVANE_HAVE_FONTCONFIG
    return true;
#else
    return false;
#endif
}
