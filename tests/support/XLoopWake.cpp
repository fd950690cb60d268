#include "support/XLoopWake.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace XLoopWake
{
void wake (unsigned long window)
{
    // One connection for the process: opening one per call would make the server reset-prone.
    static auto* const display = XOpenDisplay (nullptr);

    if (display == nullptr || window == 0)
        return;

    static const Atom atom = XInternAtom (display, "_LUSK_TEST_WAKE", False);
    const unsigned char value = 1;
    XChangeProperty (display, static_cast<Window> (window), atom, XA_CARDINAL, 8, PropModeReplace, &value, 1);
    XFlush (display);
}
} // namespace XLoopWake
