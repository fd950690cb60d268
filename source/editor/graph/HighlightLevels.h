#pragma once

#include <array>
#include <cstddef>

/** How brightly each band is drawn, 0..1: the dragged band at once, the hovered and the shown
    band easing towards 1, every other band easing back to 0, at a rate that follows the time
    between frames (about 1/60 of the way per millisecond, as an exponential). */
class HighlightLevels
{
public:
    static constexpr int numBands = 121;

    /** One frame; a band of -1 means none. Returns whether any level is still moving. */
    bool step (double nowMs, int draggedBand, int hoveredBand, int shownBand) noexcept;

    /** A carried band takes its glow along: `to` keeps the brighter of the two, `from` goes dark. */
    void handOver (int from, int to) noexcept;

    float getLevel (int band) const noexcept { return band >= 0 && band < numBands ? levels[static_cast<std::size_t> (band)] : 0.0f; }

private:
    std::array<float, numBands> levels {};
    double lastStepMs = 0.0;
    bool firstStep = true;
};
