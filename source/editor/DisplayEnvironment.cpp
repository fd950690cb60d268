/*
 * Decides the two rendering switches. The overloads taking a value hold the rules, and the plain
 * ones feed them std::getenv.
 */
#include "editor/DisplayEnvironment.h"

#include <cstdlib>
#include <cstring>

namespace DisplayEnvironment
{
bool wantsOpenGL (const char* softwareRenderingValue) noexcept { return softwareRenderingValue == nullptr; }

// Only the exact string "1" keeps vsync.
bool keepsDriverVsync (const char* vsyncValue) noexcept { return vsyncValue != nullptr && std::strcmp (vsyncValue, "1") == 0; }

bool wantsOpenGL() noexcept { return wantsOpenGL (std::getenv (softwareRenderingVariable)); }

bool keepsDriverVsync() noexcept { return keepsDriverVsync (std::getenv (vsyncVariable)); }
} // namespace DisplayEnvironment
