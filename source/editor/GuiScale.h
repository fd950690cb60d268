#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** The interface scale: how far a display lets the 1280 x 720 design grow, the limits a
    requested scale is held to, and the items of the scale menus. */
namespace GuiScale
{
inline constexpr float minMenuScale = 0.75f;
inline constexpr float minScale = 0.5f;
inline constexpr float maxScale = 2.5f;

/** The largest scale at which the design fits a display's user area (never below 0.75);
    2.5 without a display. */
float maxScaleForDisplay (std::optional<juce::Rectangle<int>> userArea) noexcept;

/** The upper limit of a scale: the display's in the standalone application, 2.5 in a host. */
float limit (bool standalone, float displayMax) noexcept;

/** A requested scale held to 0.5 .. limit. */
float clamp (float requested, float upperLimit) noexcept;

struct MenuItem
{
    int percent;
    bool ticked;
};

/** 75, 100 … 200 %, those not beyond the limit, the current one ticked. */
std::vector<MenuItem> menuItems (float upperLimit, float current);
} // namespace GuiScale
