/*
 * Turns a display's user area into a scale ceiling, holds requested scales between 0.5 and that
 * ceiling, and lists the percentages of the scale menu.
 */
#include "editor/GuiScale.h"

namespace GuiScale
{
namespace
{
constexpr float designWidth = 1280.0f, designHeight = 720.0f;
constexpr float displayMarginX = 40.0f;  // window borders
constexpr float displayMarginY = 110.0f; // title bar, panels
constexpr int firstPercent = 75, lastPercent = 200, percentStep = 25;
constexpr float menuTolerance = 0.001f;
} // namespace

float maxScaleForDisplay (std::optional<juce::Rectangle<int>> userArea) noexcept
{
    if (! userArea.has_value())
        return maxScale;

    // A 1920 x 1080 area gives (1080 - 110) / 720 ≈ 1.35 by height and (1920 - 40) / 1280 ≈ 1.47
    // by width, so the result is 1.35.
    const float byHeight = (static_cast<float> (userArea->getHeight()) - displayMarginY) / designHeight;
    const float byWidth = (static_cast<float> (userArea->getWidth()) - displayMarginX) / designWidth;
    return std::max (minMenuScale, std::min (byHeight, byWidth));
}

float limit (bool standalone, float displayMax) noexcept { return standalone ? std::min (maxScale, displayMax) : maxScale; }

// The upper bound is raised to minScale when it is lower, which keeps jlimit's range valid.
float clamp (float requested, float upperLimit) noexcept { return juce::jlimit (minScale, std::max (minScale, upperLimit), requested); }

std::vector<MenuItem> menuItems (float upperLimit, float current)
{
    std::vector<MenuItem> items;

    for (int percent = firstPercent; percent <= lastPercent; percent += percentStep)
        if (static_cast<float> (percent) / 100.0f <= upperLimit + menuTolerance)
            items.push_back ({ percent, std::abs (100.0f * current - static_cast<float> (percent)) < 1.0f });

    return items;
}
} // namespace GuiScale
