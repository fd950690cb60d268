#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <vector>

#include "dsp/QuillonEngine.h"

/** The bands' published responses on a grid of one point per half pixel of the plot, in dB,
    and their sum: what the graph's curve is drawn from. A band's curve is recomputed only when
    its snapshot version changes; the sum only when a band changed. */
class ResponseCache
{
public:
    static constexpr int numBands = QuillonEngine::numBands;
    static constexpr int pixelsPerDisplayPoint = 2;
    static constexpr int displayGroup = 4; // grid points per display point: one per half pixel

    /** Bands being carried on the graph are left out, as are bands switched off in the engine. */
    using IsCarried = std::function<bool (int band)>;

    /** Brings the cache up to date for a plot of `plotWidth` pixels; returns the point count. */
    int refresh (float plotWidth, const QuillonEngine& display, const IsCarried& isCarried = {});

    /** Forces a rebuild at the next refresh (the display engine was re-prepared). */
    void invalidate() noexcept { valid = false; }

    static int pointCount (float plotWidth) noexcept;

    const std::vector<double>& getGrid() const noexcept { return grid; }
    const std::vector<double>& getSum() const noexcept { return sum; }
    const std::vector<double>& getBandDb (int band) const noexcept { return bandDb[static_cast<size_t> (band)]; }
    bool isIncluded (int band) const noexcept { return included.test (static_cast<size_t> (band)); }
    int getNumIncluded() const noexcept { return static_cast<int> (included.count()); }
    int getGeneration() const noexcept { return generation; }

    /** One value per display point: of each group of four grid points, the one with the largest
        magnitude (sign kept), so narrow notches and peaks survive. */
    std::vector<double> thinnedSum() const;

private:
    std::vector<double> grid, sum;
    std::array<std::vector<double>, numBands> bandDb;
    std::array<int, numBands> versions {};
    std::bitset<numBands> included, excluded;
    int generation = 0;
    float builtWidth = -1.0f;
    bool valid = false;
};
