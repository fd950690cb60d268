// Linked into the standalone application only. Without a reachable X display the window
// system cannot start, and the application would crash on its first window; say so and stop
// before anything else runs.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
constexpr const char* noDisplayMessage = "no display: set DISPLAY, or use lusk-eq-render for offline processing\n";

bool displayReachable()
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return false;

    // The X library is loaded the way the window system loads it, so the application needs
    // no link to it of its own.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    void* display = open != nullptr ? open (nullptr) : nullptr;
    const bool reachable = display != nullptr;

    if (display != nullptr && close != nullptr)
        close (display);

    dlclose (x11);
    return reachable;
}

[[maybe_unused]] const bool displayChecked = [] {
    if (! displayReachable())
    {
        std::fputs (noDisplayMessage, stderr);
        std::exit (1);
    }

    return true;
}();
} // namespace
