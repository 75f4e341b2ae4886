#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

namespace {

// Joined at the latest when the program ends: a thread still running then
// would end it.
struct Loader {
    std::thread thread;
    ~Loader()
    {
        if (thread.joinable())
            thread.join();
    }
};

Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

bool g_started = false;

} // namespace

void StartLoadingSystemFonts()
{
    if (g_started)
        return;
    g_started = true;
    try {
        // fontconfig makes its current configuration once, whichever thread
        // asks first; Qt's later call finds it made.
        TheLoader().thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration when it needs it.
    }
}

void WaitForSystemFonts()
{
    Loader& loader = TheLoader();
    if (loader.thread.joinable())
        loader.thread.join();
}
