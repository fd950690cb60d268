// Display driving: the OpenGL context, the vertical-blank frame steps, the watchdog that takes
// over when vertical blanks stop, and the repaints after the editor lands in a window.

#include "editor/SorrelQuillonEditor.h"

#include "editor/display/DisplayEnvironment.h"
#include "editor/display/GlDriver.h"
#include "editor/display/RepaintWatchdog.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
constexpr int firstLateRepaintMs = 40, secondLateRepaintMs = 120;
} // namespace

void SorrelQuillonEditor::setUpOpenGL()
{
    if (! DisplayEnvironment::wantsOpenGL())
        return;

    openGL = std::make_unique<juce::OpenGLContext>();
    openGL->setContinuousRepainting (false);
    openGL->attachTo (*this);
}

void SorrelQuillonEditor::checkOpenGLStarted()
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

void SorrelQuillonEditor::fallBackToSoftware()
{
    openGL->detach();
    openGL.reset();
    openGLShownSinceMs = -1.0;
    markGraphCachesStale();
    repaint();
}

void SorrelQuillonEditor::configureOpenGLOnce()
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

void SorrelQuillonEditor::driveDisplayFrame()
{
    configureOpenGLOnce();

    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool spectrumChanged = processor.getAnalyzer().update();
    spectrumIdle = ! spectrumChanged;
    highlightsMoving = highlights.step (now, dragBand, hoverBand, getShownBand());

    FramePacer::Frame frame;
    frame.nowMs = now;
    frame.spectrumChanged = spectrumChanged;
    frame.bandDragged = dragBand >= 0 || bandList.isDragging();
    frame.stripDragged = bandStrip.isDragging();
    frame.graphEmpty = mapping.plot.isEmpty();
    frame.animating = highlightsMoving || curveAnimating || carryVisualsShowing (now);

    if (pacer.step (frame))
        repaint (mapping.plot.getSmallestIntegerContainer());
}

void SorrelQuillonEditor::schedulePostAttachRepaints (int generation)
{
    // Some windows come up blank for their first frames after being shown or re-parented.
    const auto repaintIfStillThere = [weak = juce::WeakReference<SorrelQuillonEditor> (this), generation] {
        if (weak != nullptr && weak->attachGeneration == generation && weak->getPeer() != nullptr)
            weak->repaint();
    };

    juce::MessageManager::callAsync (repaintIfStillThere);
    juce::Timer::callAfterDelay (firstLateRepaintMs, repaintIfStillThere);
    juce::Timer::callAfterDelay (secondLateRepaintMs, repaintIfStillThere);
}
