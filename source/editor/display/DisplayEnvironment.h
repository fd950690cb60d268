#pragma once

/** The environment switches of the editor's rendering. "ZADUZA_VA_VU", set to anything (even
    empty), keeps the editor on software rendering; "WREN_GL_VSYNC" set to exactly "1" keeps
    the driver's vertical sync, anything else turns it off so a slow swap never stalls;
    "WREN_GL_FORCE" set to exactly "1" keeps OpenGL even on a software rasteriser. */
namespace DisplayEnvironment
{
constexpr const char* softwareRenderingVariable = "ZADUZA_VA_VU";
constexpr const char* vsyncVariable = "WREN_GL_VSYNC";
constexpr const char* forceOpenGLVariable = "WREN_GL_FORCE";

/** From the variable's value (null when unset). */
bool wantsOpenGL (const char* softwareRenderingValue) noexcept;
bool keepsDriverVsync (const char* vsyncValue) noexcept;
bool forcesOpenGL (const char* forceValue) noexcept;

/** From the process environment. */
bool wantsOpenGL() noexcept;
bool keepsDriverVsync() noexcept;
bool forcesOpenGL() noexcept;

/** Whether an OpenGL context's GL_RENDERER names a rasteriser that runs on the CPU (Mesa's
    llvmpipe, softpipe and swrast, as in virtual machines and virtual displays). There OpenGL
    only adds a copy of every frame to what JUCE's own software renderer costs. */
bool isSoftwareRasteriser (const char* glRenderer) noexcept;
} // namespace DisplayEnvironment
