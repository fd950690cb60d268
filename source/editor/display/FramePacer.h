#pragma once

/** Decides, once per display frame, whether the graph repaints: at most every 15 ms while
    something moves, every 24 ms while only the spectrum changes, never while all is still, and
    at once on the first frame after a drag ends. Whatever the interval, repaints leave the
    message thread idle at least as long as the last paint took: where painting is slow (a large
    scale on a slow machine), a host that runs the plug-in's events from its own loop still gets
    its turn. The clock is handed in, so the pacing can be tested without a display. */
class FramePacer
{
public:
    static constexpr double movingIntervalMs = 15.0;
    static constexpr double spectrumIntervalMs = 24.0;

    /** What the editor saw in this frame. */
    struct Frame
    {
        double nowMs = 0.0;
        bool spectrumChanged = false; // a new analysis frame, or bins still decaying
        bool bandDragged = false;     // on the graph or in the band list
        bool stripDragged = false;    // a knob of the band strip
        bool graphEmpty = false;      // no plot area to repaint
        bool animating = false;       // highlights, curve smoothing, carry visuals
        double lastPaintMs = 0.0;     // how long the last paint of the graph took
    };

    /** Returns whether the graph repaints in this frame. */
    bool step (const Frame& frame) noexcept;

    /** Something changed that the graph must show (a band moved, the pointer left a band). */
    void requestRepaint() noexcept { repaintRequested = true; }

    /** Counts the frames in which the spectrum changed; it keys the graph's cached spectrum paths. */
    int getSpectrumFrame() const noexcept { return spectrumFrame; }

private:
    static constexpr double never = -1.0e300;

    /** The interval for a frame without a drag, or a negative value when nothing needs showing. */
    double idleInterval (const Frame& frame) noexcept;

    bool interaction = false; // a drag was seen by an earlier frame
    bool repaintRequested = false;
    double lastRepaintMs = never;
    int spectrumFrame = 0;
};
