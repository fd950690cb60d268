/*
 * Decides on each display frame whether the graph repaints now. The interaction flag remembers
 * whether a drag is going on, so the first frame after a drag can repaint at once. Drags and idle
 * frames each pick an interval, and a repaint happens only once that interval, and twice the last
 * paint's length, have passed since the previous repaint.
 */
#include "editor/display/FramePacer.h"

#include <algorithm>

double FramePacer::idleInterval (const Frame& frame) noexcept
{
    // A requested repaint or an animation asks for the moving interval; a spectrum change alone
    // asks for the spectrum interval; otherwise -1 means nothing is due.
    const bool wanted = repaintRequested || frame.animating;

    if (frame.spectrumChanged)
    {
        ++spectrumFrame;
        return wanted ? movingIntervalMs : spectrumIntervalMs;
    }

    return wanted ? movingIntervalMs : -1.0;
}

bool FramePacer::step (const Frame& frame) noexcept
{
    bool repaintNow = false;
    double interval = -1.0;

    const auto whileDragging = [this, &frame] {
        if (frame.spectrumChanged)
            ++spectrumFrame;

        return movingIntervalMs;
    };

    if (frame.bandDragged)
    {
        interaction = true;
        interval = whileDragging();
    }
    else if (frame.graphEmpty)
    {
        interaction = frame.stripDragged;
        // An empty graph never repaints; it only remembers whether the strip is being dragged.
        return false;
    }
    else if (interaction && frame.stripDragged)
    {
        interval = whileDragging();
    }
    else if (interaction)
    {
        // The first frame after a drag shows its end at once.
        repaintNow = true;
        interaction = false;
        interval = idleInterval (frame);
    }
    else
    {
        interaction = frame.stripDragged;
        interval = frame.stripDragged ? whileDragging() : idleInterval (frame);
    }

    // A paint of length p is followed by at least p of idle time.
    if (interval >= 0.0 && frame.nowMs - lastRepaintMs >= std::max (interval, 2.0 * frame.lastPaintMs))
    {
        lastRepaintMs = frame.nowMs;
        repaintRequested = false;
        return true;
    }

    // When a drag has just ended this is true even if the interval has not passed, and then
    // lastRepaintMs and repaintRequested are left as they were.
    return repaintNow;
}
