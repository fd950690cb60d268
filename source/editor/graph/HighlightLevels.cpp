/*
 * Eases each band's highlight level once per frame by an exponential step whose size follows the
 * real time since the previous step, and moves a carried band's level to its new slot. Because
 * `step` keeps the last frame time, the first call acts as if 16 ms had passed.
 */
#include "editor/graph/HighlightLevels.h"

#include <algorithm>

#include <cmath>

namespace
{
constexpr double firstStepMs = 16.0; // as if one 60 Hz frame had passed
constexpr double minStepMs = 1.0;
constexpr double maxStepMs = 100.0; // a stalled display does not jump to its target
constexpr double millisecondsPerUnit = 60.0;
constexpr float snapDistance = 0.004f;
} // namespace

bool HighlightLevels::step (double nowMs, int draggedBand, int hoveredBand, int shownBand) noexcept
{
    // A repeated or backwards clock gives at least 1 ms, so the levels still move; a stall counts
    // as at most 100 ms.
    double elapsed = firstStep ? firstStepMs : nowMs - lastStepMs;

    if (! firstStep && elapsed < minStepMs)
        elapsed = minStepMs;
    else if (elapsed > maxStepMs)
        elapsed = maxStepMs;

    firstStep = false;
    lastStepMs = nowMs;
    // The share of the remaining distance covered this frame: 16 ms gives 1 - exp(-16/60) ≈ 0.234,
    // and the 100 ms cap gives ≈ 0.811.
    const auto share = static_cast<float> (1.0 - std::exp (-elapsed / millisecondsPerUnit));
    bool moving = false;

    for (int band = 0; band < numBands; ++band)
    {
        auto& level = levels[static_cast<size_t> (band)];

        // The dragged band is fully lit at once and never counts as moving.
        if (band == draggedBand)
        {
            level = 1.0f;
            continue;
        }

        const float target = band == hoveredBand || band == shownBand ? 1.0f : 0.0f;
        level += (target - level) * share;

        // An exponential never reaches its target, so a level within 0.004 is snapped onto it;
        // otherwise `step` would keep reporting motion and pacing frames.
        if (std::abs (target - level) < snapDistance)
            level = target;
        else
            moving = true;
    }

    return moving;
}

void HighlightLevels::handOver (int from, int to) noexcept
{
    // A hand-over to itself or to any index outside 0..120 is ignored.
    if (from == to || from < 0 || to < 0 || from >= numBands || to >= numBands)
        return;

    auto& source = levels[static_cast<std::size_t> (from)];
    auto& target = levels[static_cast<std::size_t> (to)];
    target = std::max (source, target);
    source = 0.0f;
}
