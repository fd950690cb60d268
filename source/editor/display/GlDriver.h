#pragma once

#include <string>

/** Questions for the OpenGL driver behind the context current on the calling thread (the
    context's own thread). */
namespace GlDriver
{
/** What the driver calls its renderer (GL_RENDERER), or empty without a current context. */
std::string rendererName();

/** Asks for buffer swaps that never wait for the vertical blank, through GLX_EXT_swap_control
    or GLX_MESA_swap_control (GLX_SGI_swap_control, which JUCE uses, refuses an interval of 0
    on Mesa). Returns false when the driver offers neither. */
bool switchVsyncOff();
} // namespace GlDriver
