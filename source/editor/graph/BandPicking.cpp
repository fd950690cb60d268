/*
 * Maps a pointer's x to a band using only the bands' x positions. nearestBand scans every band for
 * the closest one and then applies the hit radius. dragDestination lists, in index order, the
 * bands a drag may land on: the drag band and every free band. It then walks from the drag band
 * toward the pointer and crosses the midpoint between two neighbours only once the pointer passes
 * it by the hysteresis margin.
 */
#include "editor/graph/BandPicking.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BandPicking
{
int nearestBand (const Positions& x, float mouseX) noexcept
{
    int best = -1;
    float bestDistance = 0.0f;

    for (int band = 0; band < numBands; ++band)
    {
        const float distance = std::abs (mouseX - x[static_cast<size_t> (band)]);

        // The strict comparison keeps the lower index on a tie. The distance limit is checked
        // once, after the scan.
        if (best < 0 || distance < bestDistance)
        {
            best = band;
            bestDistance = distance;
        }
    }

    return bestDistance <= hitDistancePixels ? best : -1;
}

int dragDestination (const Positions& x, const std::function<bool (int)>& isFree, int dragBand, float mouseX)
{
    if (dragBand < 0 || dragBand >= numBands)
        return dragBand;

    std::vector<int> candidates;
    candidates.reserve (numBands);

    for (int band = 0; band < numBands; ++band)
        if (band == dragBand || isFree (band))
            candidates.push_back (band);

    // With no free band to go to, the drag band stays where it is.
    if (candidates.size() < 2)
        return dragBand;

    const auto at = [&x] (int band) { return x[static_cast<size_t> (band)]; };
    // The margin is 0.49 of the gap between neighbours, capped at 2 pixels, so the shifted
    // midpoint always stays between the two bands. Example: bands 3 pixels apart get a margin of
    // 1.47 pixels.
    const auto hysteresis = [] (float lower, float upper) { return std::clamp (0.49f * (upper - lower), 0.0f, maxHysteresisPixels); };
    auto r = static_cast<size_t> (std::find (candidates.begin(), candidates.end(), dragBand) - candidates.begin());

    if (mouseX < at (dragBand))
    {
        // Steps down one candidate while the pointer is below the midpoint minus the margin.
        // Example: candidates at 100 and 120, dragging from 120: the midpoint is 110 and the
        // margin is 2, so the pointer must go below 108 to step.
        while (r > 0)
        {
            const int current = candidates[r], lower = candidates[r - 1];

            if (mouseX >= 0.5f * (at (lower) + at (current)) - hysteresis (at (lower), at (current)))
                break;

            --r;
        }
    }
    else
    {
        while (r + 1 < candidates.size())
        {
            const int current = candidates[r], upper = candidates[r + 1];

            if (mouseX <= 0.5f * (at (current) + at (upper)) + hysteresis (at (current), at (upper)))
                break;

            ++r;
        }
    }

    return candidates[r];
}
} // namespace BandPicking
