#pragma once

#include <array>
#include <functional>

/** Which band the pointer means on the graph, from the bands' x positions alone: the nearest
    band for a click, and where a carried band lands when dragged sideways. No component needed. */
namespace BandPicking
{
constexpr int numBands = 121;
constexpr float hitDistancePixels = 14.0f;
constexpr float maxHysteresisPixels = 2.0f;

using Positions = std::array<float, numBands>;

/** The band nearest to x (the lowest index on a tie), or -1 when it is more than 14 pixels away. */
int nearestBand (const Positions& x, float mouseX) noexcept;

/** Where the drag band goes for a pointer at mouseX: the drag band itself or a free band,
    stepping over every band that is not free, and moving past a midpoint between two candidates
    only once the pointer is up to 2 pixels beyond it. */
int dragDestination (const Positions& x, const std::function<bool (int)>& isFree, int dragBand, float mouseX);
} // namespace BandPicking
