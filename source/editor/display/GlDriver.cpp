// JUCE's lock on its X connection is declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/display/GlDriver.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <cstring>

namespace
{
// Matches a whole entry in the space-separated list, so a name that only begins a longer extension
// name is not taken as listed. A null list counts as listing nothing.
bool hasExtension (const char* extensions, const char* name)
{
    if (extensions == nullptr)
        return false;

    const auto length = std::strlen (name);

    // Each hit needs the list's start or a space before it, and a space or the end after it;
    // otherwise the search goes on past it. Example: "GLX_EXT_swap_control" in
    // "GLX_EXT_swap_control_tear GLX_EXT_swap_control" skips the first hit, which is followed by
    // '_', and accepts the second.
    for (const char* at = std::strstr (extensions, name); at != nullptr; at = std::strstr (at + length, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;

    return false;
}

template <typename Function>
Function lookUp (const char* name)
{
    return reinterpret_cast<Function> (glXGetProcAddress (reinterpret_cast<const GLubyte*> (name)));
}
} // namespace

namespace GlDriver
{
// The driver is asked nothing unless this thread has a current context. A null GL_RENDERER string
// also gives an empty name.
std::string rendererName()
{
    if (glXGetCurrentContext() == nullptr)
        return {};

    const auto* name = glGetString (GL_RENDERER);
    return name != nullptr ? std::string (reinterpret_cast<const char*> (name)) : std::string();
}

bool switchVsyncOff()
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();

    if (display == nullptr || drawable == 0)
        return false;

    // JUCE's X lock is held for both the extension query and the swap-interval call, so these
    // requests do not interleave with JUCE's own use of the display connection.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const char* extensions = glXQueryExtensionsString (display, DefaultScreen (display));

    // A function is only called when the driver lists its extension: glXGetProcAddress
    // answers for any name.
    if (hasExtension (extensions, "GLX_EXT_swap_control"))
        if (auto swapInterval = lookUp<PFNGLXSWAPINTERVALEXTPROC> ("glXSwapIntervalEXT"))
        {
            // The EXT entry returns nothing, so finding it counts as success.
            swapInterval (display, drawable, 0);
            return true;
        }

    // The MESA entry reports its own result, and only 0 counts as accepted.
    if (hasExtension (extensions, "GLX_MESA_swap_control"))
        if (auto swapInterval = lookUp<PFNGLXSWAPINTERVALMESAPROC> ("glXSwapIntervalMESA"))
            return swapInterval (0) == 0;

    return false;
}
} // namespace GlDriver
