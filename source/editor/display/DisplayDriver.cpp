#include "editor/display/DisplayDriver.h"

#include "editor/display/DisplayEnvironment.h"
#include "editor/display/GlDriver.h"

namespace
{
constexpr int firstLateRepaintMs = 40, secondLateRepaintMs = 120;
} // namespace

DisplayDriver::DisplayDriver (juce::Component& e) : editor (e) {}

DisplayDriver::~DisplayDriver() { stop(); }

void DisplayDriver::start()
{
    if (DisplayEnvironment::wantsOpenGL())
    {
        openGL = std::make_unique<juce::OpenGLContext>();
        openGL->setContinuousRepainting (false);
        openGL->attachTo (editor);
    }

    startTimer (tickIntervalMs);
    vblank = std::make_unique<juce::VBlankAttachment> (&editor, [this] {
        ++vblankCount;
        frame();
    });
}

void DisplayDriver::stop()
{
    if (openGL != nullptr)
        openGL->detach();

    vblank.reset();
    stopTimer();
}

void DisplayDriver::frame()
{
    configureOpenGLOnce();

    if (onFrame)
        onFrame();
}

void DisplayDriver::timerCallback()
{
    // Frames keep coming at the tick's rate when the platform delivers no vertical blanks.
    if (vblankCount == vblankCountAtLastTick && editor.isShowing())
        frame();

    vblankCountAtLastTick = vblankCount;
    checkOpenGLStarted();

    if (onTick)
        onTick();
}

void DisplayDriver::windowChanged (bool onWindow)
{
    ++attachGeneration;

    if (! onWindow)
    {
        openGLShownSinceMs = -1.0;
        return;
    }

    if (openGL != nullptr && openGL->getRawContext() == nullptr)
        openGLShownSinceMs = juce::Time::getMillisecondCounterHiRes();

    scheduleLateRepaints();
}

void DisplayDriver::scheduleLateRepaints()
{
    // Some windows come up blank for their first frames after being shown or re-parented.
    const auto repaintIfStillThere = [weak = juce::WeakReference<DisplayDriver> (this), generation = attachGeneration] {
        if (weak != nullptr && weak->attachGeneration == generation && weak->editor.getPeer() != nullptr)
            weak->editor.repaint();
    };

    juce::MessageManager::callAsync (repaintIfStillThere);
    juce::Timer::callAfterDelay (firstLateRepaintMs, repaintIfStillThere);
    juce::Timer::callAfterDelay (secondLateRepaintMs, repaintIfStillThere);
}

//==============================================================================
void DisplayDriver::checkOpenGLStarted()
{
    if (openGL == nullptr)
        return;

    // On a CPU rasteriser (llvmpipe in virtual machines and on virtual displays) OpenGL costs
    // several times what JUCE's software renderer does, for the same pixels.
    if (openGLRenderer->load() == GlRenderer::cpu && ! DisplayEnvironment::forcesOpenGL())
    {
        fallBackToSoftware();
        return;
    }

    if (openGLShownSinceMs < 0.0)
        return;

    if (openGL->getRawContext() != nullptr)
    {
        openGLShownSinceMs = -1.0; // running: nothing more to watch
        return;
    }

    // No context came up (no GL driver, or one that refuses): an attached context that never
    // renders would leave the window blank, so the editor paints in software instead.
    if (juce::Time::getMillisecondCounterHiRes() - openGLShownSinceMs >= openGLStartTimeoutMs)
        fallBackToSoftware();
}

void DisplayDriver::fallBackToSoftware()
{
    openGL->detach();
    openGL.reset();
    openGLShownSinceMs = -1.0;

    if (onSoftwareFallback)
        onSoftwareFallback();
}

void DisplayDriver::configureOpenGLOnce()
{
    if (openGLConfigured || openGL == nullptr || openGL->getRawContext() == nullptr)
        return;

    openGLConfigured = true;

    // On the GL thread, where the context is current. Vertical sync goes off so that a slow
    // swap never stalls the message thread, unless the user keeps the driver's.
    openGL->executeOnGLThread ([renderer = openGLRenderer, keepVsync = DisplayEnvironment::keepsDriverVsync()] (juce::OpenGLContext&) {
        const auto name = GlDriver::rendererName();
        renderer->store (DisplayEnvironment::isSoftwareRasteriser (name.c_str()) ? GlRenderer::cpu : GlRenderer::hardware);

        if (! keepVsync)
            GlDriver::switchVsyncOff();
    },
                               false);

    openGL->triggerRepaint();
}
