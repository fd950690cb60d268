#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/display/DisplayEnvironment.h"
#include "editor/display/FramePacer.h"
#include "editor/graph/HighlightLevels.h"

// Frame pacing with a clock handed in: when the graph repaints, and how highlights ease.

namespace
{
/** Runs frames every `periodMs` until `untilMs` and returns the times at which the graph repainted. */
std::vector<double> repaintTimes (FramePacer& pacer, FramePacer::Frame frame, double fromMs, double untilMs, double periodMs)
{
    std::vector<double> times;

    for (double t = fromMs; t < untilMs; t += periodMs)
    {
        frame.nowMs = t;

        if (pacer.step (frame))
            times.push_back (t);
    }

    return times;
}

double smallestGap (const std::vector<double>& times)
{
    double gap = 1.0e9;
    for (size_t i = 1; i < times.size(); ++i)
        gap = std::min (gap, times[i] - times[i - 1]);
    return gap;
}

TEST (FramePacer, IntervalsFollowWhatMoves)
{
    // Frames every 4 ms (a 250 Hz display); what moves sets the spacing of repaints.
    FramePacer::Frame spectrumOnly;
    spectrumOnly.spectrumChanged = true;
    FramePacer pacer;
    const auto spectrum = repaintTimes (pacer, spectrumOnly, 0.0, 1000.0, 4.0);
    EXPECT_GE (smallestGap (spectrum), FramePacer::spectrumIntervalMs);
    EXPECT_NEAR (static_cast<double> (spectrum.size()), 1000.0 / 24.0, 3.0); // about 41 a second
    EXPECT_EQ (pacer.getSpectrumFrame(), 250);

    FramePacer::Frame dragging;
    dragging.bandDragged = true;
    const auto drag = repaintTimes (pacer, dragging, 1000.0, 2000.0, 4.0);
    EXPECT_GE (smallestGap (drag), FramePacer::movingIntervalMs);
    EXPECT_NEAR (static_cast<double> (drag.size()), 1000.0 / 16.0, 3.0); // about 66 a second
}

TEST (FramePacer, ASlowPaintIsFollowedByAsMuchIdleTime)
{
    // Where a paint takes longer than the interval, the next waits as long again, so the
    // message thread is idle half the time at least, dragging or not.
    constexpr double paintMs = 30.0;

    for (const bool dragging : { false, true })
    {
        FramePacer pacer;
        FramePacer::Frame frame;
        frame.spectrumChanged = true;
        frame.bandDragged = dragging;
        frame.lastPaintMs = paintMs;
        const auto times = repaintTimes (pacer, frame, 0.0, 1000.0, 4.0);
        EXPECT_GE (smallestGap (times), 2.0 * paintMs) << dragging;
        EXPECT_GE (times.size(), 14u) << dragging; // still about 16 a second
    }
}

TEST (FramePacer, AnIdleEditorStopsRepaintingAndADragsEndShowsAtOnce)
{
    FramePacer pacer;
    FramePacer::Frame frame;

    // The spectrum decays, then stops changing: no more repaints.
    frame.spectrumChanged = true;
    repaintTimes (pacer, frame, 0.0, 200.0, 16.0);
    frame.spectrumChanged = false;
    EXPECT_TRUE (repaintTimes (pacer, frame, 200.0, 2000.0, 16.0).empty());

    // A request brings one repaint.
    pacer.requestRepaint();
    EXPECT_EQ (repaintTimes (pacer, frame, 2000.0, 3000.0, 16.0).size(), 1u);

    // Dragging, then released 1 ms after the last drag repaint: the next frame repaints anyway.
    frame.bandDragged = true;
    frame.nowMs = 3000.0;
    EXPECT_TRUE (pacer.step (frame));
    frame.bandDragged = false;
    frame.nowMs = 3001.0;
    EXPECT_TRUE (pacer.step (frame));
    frame.nowMs = 3002.0;
    EXPECT_FALSE (pacer.step (frame));

    // Without a plot area nothing repaints, whatever moves.
    frame.graphEmpty = true;
    frame.spectrumChanged = true;
    EXPECT_TRUE (repaintTimes (pacer, frame, 4000.0, 4500.0, 16.0).empty());
}

TEST (HighlightLevels, DraggedAtOnceOthersEaseAndSnap)
{
    HighlightLevels levels;
    EXPECT_TRUE (levels.step (0.0, 10, 20, -1));
    EXPECT_EQ (levels.getLevel (10), 1.0f);
    // The first frame counts as 16 ms: 1 - exp(-16/60) of the way.
    EXPECT_NEAR (levels.getLevel (20), 1.0 - std::exp (-16.0 / 60.0), 1e-6);

    // A stalled display eases by at most 100 ms worth.
    levels.step (5000.0, -1, 20, -1);
    const float after = levels.getLevel (20);
    EXPECT_LT (after, 1.0f);
    EXPECT_GT (after, 0.8f);

    // Settles exactly on its targets and then stops moving.
    bool moving = true;
    for (double t = 5016.0; t < 8000.0 && moving; t += 16.0)
        moving = levels.step (t, -1, 20, -1);

    EXPECT_FALSE (moving);
    EXPECT_EQ (levels.getLevel (20), 1.0f);
    EXPECT_EQ (levels.getLevel (10), 0.0f);
}

TEST (DisplayEnvironment, SwitchesReadAsDocumented)
{
    EXPECT_TRUE (DisplayEnvironment::wantsOpenGL (nullptr));
    EXPECT_FALSE (DisplayEnvironment::wantsOpenGL (""));
    EXPECT_FALSE (DisplayEnvironment::wantsOpenGL ("0"));

    const struct
    {
        const char* value;
        bool keeps;
    } vsync[] = {
        { nullptr, false },
        { "1", true },
        { "0", false },
        { "true", false },
        { "yes", false },
        { "01", false },
        { "", false },
        { "1 ", false },
    };

    for (const auto& c : vsync)
    {
        EXPECT_EQ (DisplayEnvironment::keepsDriverVsync (c.value), c.keeps) << (c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ (DisplayEnvironment::forcesOpenGL (c.value), c.keeps) << (c.value != nullptr ? c.value : "(unset)");
    }

    // What Mesa and real drivers report as GL_RENDERER: only the CPU rasterisers count.
    const struct
    {
        const char* renderer;
        bool cpu;
    } renderers[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "Mesa DRI swrast", true },
        { "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
        { "", false },
        { nullptr, false },
    };

    for (const auto& c : renderers)
        EXPECT_EQ (DisplayEnvironment::isSoftwareRasteriser (c.renderer), c.cpu) << (c.renderer != nullptr ? c.renderer : "(none)");
}
} // namespace
