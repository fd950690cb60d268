#pragma once

/** The environment switches of the editor's rendering. "ZADUZA_VA_VU", set to anything (even
    empty), keeps the editor on software rendering; "WREN_GL_VSYNC" set to exactly "1" keeps
    the driver's vertical sync, anything else turns it off so a slow swap never stalls. */
namespace DisplayEnvironment
{
constexpr const char* softwareRenderingVariable = "ZADUZA_VA_VU";
constexpr const char* vsyncVariable = "WREN_GL_VSYNC";

/** From the variable's value (null when unset). */
bool wantsOpenGL (const char* softwareRenderingValue) noexcept;
bool keepsDriverVsync (const char* vsyncValue) noexcept;

/** From the process environment. */
bool wantsOpenGL() noexcept;
bool keepsDriverVsync() noexcept;
} // namespace DisplayEnvironment
