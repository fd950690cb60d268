// Display driving: the OpenGL context, the vertical-blank frame steps, the watchdog that takes
// over when vertical blanks stop, and the repaints after the editor lands in a window.

#include "editor/SorrelQuillonEditor.h"

#include "editor/DisplayEnvironment.h"
#include "editor/RepaintWatchdog.h"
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
    if (openGL == nullptr || openGLShownSinceMs < 0.0)
        return;

    if (openGL->getRawContext() != nullptr)
    {
        openGLShownSinceMs = -1.0; // running: nothing more to watch
        return;
    }

    if (juce::Time::getMillisecondCounterHiRes() - openGLShownSinceMs < openGLStartTimeoutMs)
        return;

    // No context came up (no GL driver, or one that refuses): an attached context that never
    // renders would leave the window blank, so the editor paints in software instead.
    openGL->detach();
    openGL.reset();
    openGLShownSinceMs = -1.0;
    markGraphCachesStale();
    repaint();
}

void SorrelQuillonEditor::configureVsyncOnce()
{
    if (vsyncConfigured || openGL == nullptr || openGL->getRawContext() == nullptr)
        return;

    vsyncConfigured = true;

    if (DisplayEnvironment::keepsDriverVsync())
        return;

    // On the GL thread: a slow swap must not stall the message thread, so vsync goes off.
    // JUCE's context sets the interval through glXSwapIntervalEXT, under its X lock, when the
    // driver offers the extension.
    openGL->executeOnGLThread ([] (juce::OpenGLContext& context)
    {
        if (context.getSwapInterval() != 0)
            context.setSwapInterval (0);
    }, false);

    openGL->triggerRepaint();
}

void SorrelQuillonEditor::driveDisplayFrame()
{
    configureVsyncOnce();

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
    const auto repaintIfStillThere = [weak = juce::WeakReference<SorrelQuillonEditor> (this), generation]
    {
        if (weak != nullptr && weak->attachGeneration == generation && weak->getPeer() != nullptr)
            weak->repaint();
    };

    juce::MessageManager::callAsync (repaintIfStillThere);
    juce::Timer::callAfterDelay (firstLateRepaintMs, repaintIfStillThere);
    juce::Timer::callAfterDelay (secondLateRepaintMs, repaintIfStillThere);
}
