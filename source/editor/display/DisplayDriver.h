#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>

/** Drives an editor's display: its OpenGL context (when the environment wants one; given up for
    software painting when it never starts, or renders on the CPU), one frame per vertical blank
    (from the tick when the platform sends none), the 30 Hz tick the panels share, and the
    repaints just after the editor lands on a window. */
class DisplayDriver : private juce::Timer
{
public:
    static constexpr int tickIntervalMs = 33; // about 30 Hz

    explicit DisplayDriver (juce::Component& editor);
    ~DisplayDriver() override;

    /** Attaches the context (when wanted) and starts the frames and the tick. */
    void start();
    void stop();

    /** One display frame. */
    std::function<void()> onFrame;
    /** The shared tick. */
    std::function<void()> onTick;
    /** The editor now paints in software: what was drawn for the context is drawn again. */
    std::function<void()> onSoftwareFallback;

    /** Runs a frame now (the first frame after the context came up configures it). */
    void frame();
    /** The editor went onto a window (or off it). */
    void windowChanged (bool onWindow);

    const juce::OpenGLContext* getOpenGLContext() const noexcept { return openGL.get(); }
    bool hasOpenGLContext() const noexcept { return openGL != nullptr; }

private:
    void timerCallback() override;
    /** Falls back to software painting when the context has not come up in time, or came up on
        a software rasteriser. */
    void checkOpenGLStarted();
    /** Once the context runs: asks its driver what renders, and switches vertical sync off. */
    void configureOpenGLOnce();
    void fallBackToSoftware();
    void scheduleLateRepaints();

    juce::Component& editor;
    std::unique_ptr<juce::OpenGLContext> openGL;
    static constexpr double openGLStartTimeoutMs = 2000.0;
    double openGLShownSinceMs = -1.0; // when the editor went on a window with a context still to start
    bool openGLConfigured = false;

    /** Set on the context's thread once its renderer is known: a CPU rasteriser or not. */
    enum class GlRenderer
    {
        unknown,
        hardware,
        cpu
    };
    std::shared_ptr<std::atomic<GlRenderer>> openGLRenderer = std::make_shared<std::atomic<GlRenderer>> (GlRenderer::unknown);

    std::unique_ptr<juce::VBlankAttachment> vblank;
    int vblankCount = 0, vblankCountAtLastTick = -1;
    int attachGeneration = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DisplayDriver)
    JUCE_DECLARE_NON_COPYABLE (DisplayDriver)
};
