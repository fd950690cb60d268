/*
 * Turns three environment variables and an OpenGL renderer name into plain yes-or-no answers. Each
 * form that takes a value depends only on that value. The forms without arguments pass it the
 * result of std::getenv, which is null when the variable is unset.
 */
#include "editor/display/DisplayEnvironment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace DisplayEnvironment
{
// Only the variable's presence counts: any value, even an empty one, turns OpenGL off.
bool wantsOpenGL (const char* softwareRenderingValue) noexcept { return softwareRenderingValue == nullptr; }

// Only exactly "1" counts; "true", "01" or an empty value do not.
bool keepsDriverVsync (const char* vsyncValue) noexcept { return vsyncValue != nullptr && std::strcmp (vsyncValue, "1") == 0; }

bool forcesOpenGL (const char* forceValue) noexcept { return forceValue != nullptr && std::strcmp (forceValue, "1") == 0; }

bool isSoftwareRasteriser (const char* glRenderer) noexcept
{
    if (glRenderer == nullptr)
        return false;

    std::string name (glRenderer);
    // Matching is done on a lowercased copy, so "Software Rasterizer" and "SOFTPIPE" are both
    // found.
    std::transform (name.begin(), name.end(), name.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });

    // What Mesa reports for its CPU drivers: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer" (swrast).
    for (const char* cpuDriver : { "llvmpipe", "softpipe", "swrast", "software rasterizer" })
        if (name.find (cpuDriver) != std::string::npos)
            return true;

    return false;
}

bool wantsOpenGL() noexcept { return wantsOpenGL (std::getenv (softwareRenderingVariable)); }

bool forcesOpenGL() noexcept { return forcesOpenGL (std::getenv (forceOpenGLVariable)); }

bool keepsDriverVsync() noexcept { return keepsDriverVsync (std::getenv (vsyncVariable)); }
} // namespace DisplayEnvironment
