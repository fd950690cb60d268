#include <gtest/gtest.h>

#include "editor/graph/BandPicking.h"

// Which band the pointer means, from positions alone.

namespace
{
/** Bands every 10 pixels from x = 100. */
BandPicking::Positions evenlySpaced()
{
    BandPicking::Positions x {};

    for (size_t band = 0; band < x.size(); ++band)
        x[band] = 100.0f + 10.0f * static_cast<float> (band);

    return x;
}

TEST (BandPicking, NearestBandWithinFourteenPixelsTiesGoLow)
{
    const auto x = evenlySpaced();
    const struct
    {
        float mouseX;
        int band;
    } cases[] = {
        { 125.0f, 2 }, // half way between bands 2 and 3
        { 124.9f, 2 },
        { 125.1f, 3 },
        { 86.0f, 0 },  // 14 pixels left of the first band
        { 85.0f, -1 }, // 15 pixels left
        { 1314.0f, 120 },
        { 1315.0f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BandPicking::nearestBand (x, c.mouseX), c.band) << c.mouseX;
}

TEST (BandPicking, ACarriedBandHopsOverOccupiedBandsWithHysteresis)
{
    const auto x = evenlySpaced();
    // Band 50 is dragged; 51..53 are shaped and 55 is an anchor, so 54 and 56 are the next free places.
    const auto isFree = [] (int band) { return band != 51 && band != 52 && band != 53 && band != 55; };
    const int drag = 50;
    const float midpoint = 0.5f * (x[50] + x[54]); // 620

    const struct
    {
        float mouseX;
        int destination;
    } cases[] = {
        { x[50], 50 },
        { midpoint + 1.9f, 50 }, // within the 2-pixel hysteresis
        { midpoint + 2.1f, 54 }, // beyond it
        { x[55], 54 },           // over the anchor: the free band before it
        { 0.5f * (x[54] + x[56]) + 2.1f, 56 },
        { 0.5f * (x[49] + x[50]) - 1.9f, 50 },
        { 0.5f * (x[49] + x[50]) - 2.1f, 49 },
        { 0.0f, 0 }, // past the lowest free band
    };

    for (const auto& c : cases)
        EXPECT_EQ (BandPicking::dragDestination (x, isFree, drag, c.mouseX), c.destination) << c.mouseX;

    // Alone among occupied bands, a band stays where it is.
    EXPECT_EQ (BandPicking::dragDestination (
                   x, [] (int) { return false; }, drag, 900.0f),
               drag);
}
} // namespace
