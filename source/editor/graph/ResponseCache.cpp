/*
 * Keeps every band's response in dB on a frequency grid that is sized from the plot width, plus
 * the sum of the bands that count toward the curve. refresh first rebuilds the grid when the cache
 * is invalid or the width has changed. It then reads each band's snapshot from the display engine
 * and evaluates the band again only if the band is new to the grid, was excluded before, or has a
 * new version. Bypassed or carried bands drop out of the included set. The sum is rebuilt only
 * when something changed, and generation counts those rebuilds. thinnedSum then reduces the sum to
 * one value per display point.
 */
#include "editor/graph/ResponseCache.h"

#include "editor/graph/GraphMapping.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float widthTolerance = 0.5f;
// A zero magnitude becomes about -6153 dB rather than -infinity.
constexpr double minMagnitude = std::numeric_limits<double>::min(); // keeps log10 finite
} // namespace

int ResponseCache::pointCount (float plotWidth) noexcept
{
    // For example, a width of 300 gives 150 display points and 600 grid points. Any width under 3
    // still gives 2 display points, so 8 grid points.
    return displayGroup * std::max (2, juce::roundToInt (plotWidth / static_cast<float> (pixelsPerDisplayPoint)));
}

int ResponseCache::refresh (float plotWidth, const QuillonEngine& display, const IsCarried& isCarried)
{
    const int n = pointCount (plotWidth);
    bool rebuilt = false;

    // Width changes of half a pixel or less keep the grid, so sub-pixel layout jitter does not
    // rebuild everything.
    if (! valid || n != static_cast<int> (grid.size()) || std::abs (plotWidth - builtWidth) > widthTolerance)
    {
        grid.resize (static_cast<size_t> (n));

        // The position 0.5*j/plotWidth runs from 0 to just under 1 when n is about twice the
        // width; with 300 pixels, j = 599 gives 0.998.
        for (int j = 0; j < n; ++j)
            grid[static_cast<size_t> (j)] = GraphMapping::frequencyAt (0.5 * j / plotWidth);

        for (auto& values : bandDb)
            values.assign (static_cast<size_t> (n), 0.0);

        // With rebuilt set, every band that is on and not neutral is evaluated again below, so old
        // versions and flags must not survive.
        versions.fill (0);
        included.reset();
        excluded.reset();
        sum.assign (static_cast<size_t> (n), 0.0);
        builtWidth = plotWidth;
        valid = true;
        rebuilt = true;
    }

    bool changed = rebuilt;

    for (int band = 0; band < numBands; ++band)
    {
        const auto b = static_cast<size_t> (band);
        // An empty isCarried counts as nothing carried.
        const bool off = display.isBandBypassed (band) || (isCarried && isCarried (band));
        bool neutral = true;
        int version = 0;

        display.readBandResponse (band, [&] (const BandResponseSnapshot& snapshot) {
            version = snapshot.version;
            neutral = snapshot.neutral;

            // A band that was off was not evaluated while excluded, so its stored dB can be stale
            // even when its version is unchanged. Neutral bands are never evaluated and are never
            // summed either.
            if (! off && ! snapshot.neutral && (rebuilt || excluded.test (b) || version != versions[b]))
            {
                auto& values = bandDb[b];

                for (size_t j = 0; j < grid.size(); ++j)
                    values[j] = 20.0 * std::log10 (std::max (snapshot.getMagnitudeAtFrequency (grid[j]), minMagnitude));
            }
        });

        // The version is recorded here, but the excluded flag still forces an evaluation when the
        // band comes back on. The sum changes only if the band had counted toward it.
        if (off)
        {
            excluded.set (b);
            versions[b] = version;
            changed = changed || included.test (b);
            included.reset (b);
            continue;
        }

        const bool wasExcluded = excluded.test (b);
        excluded.reset (b);

        // An unchanged band that is still on leaves both its curve and its place in the sum as
        // they are.
        if (! wasExcluded && ! rebuilt && version == versions[b])
            continue;

        versions[b] = version;
        // A neutral band that was already left out does not mark the sum as changed.
        changed = changed || included.test (b) || ! neutral;
        included.set (b, ! neutral);
    }

    if (changed)
    {
        // The sum is rebuilt from scratch over the included bands, not updated by difference.
        std::fill (sum.begin(), sum.end(), 0.0);

        for (int band = 0; band < numBands; ++band)
            if (included.test (static_cast<size_t> (band)))
                for (size_t j = 0; j < sum.size(); ++j)
                    sum[j] += bandDb[static_cast<size_t> (band)][j];

        // Readers compare generation to learn whether the sum moved since they last drew it.
        ++generation;
    }

    return n;
}

std::vector<double> ResponseCache::thinnedSum() const
{
    // For example, 600 grid points give 150 values; a trailing partial group is dropped.
    const size_t points = sum.size() / displayGroup;
    std::vector<double> thinned (points, 0.0);

    for (size_t k = 0; k < points; ++k)
    {
        double extreme = 0.0;

        // For the group {1, -3, 2, 0} the result is -3. On a tie the earlier point wins, and an
        // all-zero group gives 0.
        for (size_t i = displayGroup * k; i < displayGroup * (k + 1) && i < sum.size(); ++i)
            if (std::abs (sum[i]) > std::abs (extreme))
                extreme = sum[i];

        thinned[k] = extreme;
    }

    return thinned;
}
