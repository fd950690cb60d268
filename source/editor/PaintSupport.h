#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

#include "lookandfeel/QuillonLookAndFeel.h"

/** Colours, scale and image helpers shared by the editor's painting code. */
namespace PaintSupport
{
inline const juce::Colour white { 0xFFFFFFFF };
inline const juce::Colour black { 0xFF000000 };
inline const juce::Colour labelGrey { 0xFFAEB2BD };

constexpr float minPhysicalScale = 0.5f;
constexpr double gridDb[] = { 12, 6, 0, -6, -12 };

/** Device pixels per logical pixel of the context, never below half a pixel. */
inline float physicalScaleOf (juce::Graphics& g)
{
    return std::max (minPhysicalScale, g.getInternalContext().getPhysicalPixelScaleFactor());
}

/** An image of `area` at `scale` device pixels per logical pixel, painted by `paint` in the area's coordinates. */
template <typename Paint>
juce::Image renderLayer (juce::Rectangle<int> area, float scale, Paint&& paint)
{
    const auto size = area.toFloat() * scale;
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt (size.getWidth())), std::max (1, juce::roundToInt (size.getHeight())), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (static_cast<float> (-area.getX()), static_cast<float> (-area.getY())).scaled (scale));
    paint (g);
    return image;
}

/** The part of the graph area that its frame covers opaquely: the frame sits 12 pixels in
    from the sides and 6 from the top and bottom, with corners of radius 6, so 3 pixels further
    in even its corners are covered. That is the whole plot, which the graph's frames repaint. */
inline juce::Rectangle<int> opaqueGraphInterior (juce::Rectangle<int> graphArea) { return graphArea.reduced (12 + 3, 6 + 3); }

inline juce::Font regular (float height) { return juce::Font (QuillonLookAndFeel::getUiRegularTypeface()).withHeight (height); }

/** A card title, centred on its cap height rather than on the font's full height. */
inline void paintOverlayTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height)
{
    const auto font = juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height);
    juce::GlyphArrangement capital, line;
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    line.addLineOfText (font, text, 0.0f, 0.0f);
    const auto cap = capital.getBoundingBox (0, -1, true);
    const auto box = line.getBoundingBox (0, -1, true);

    const float x = std::round (area.getCentreX() - 0.5f * box.getWidth()) - box.getX();
    const float y = std::floor (area.getCentreY() - 0.5f * cap.getHeight()) + 0.5f - cap.getY();
    g.setColour (juce::Colour (0xFFF2F2F5));
    line.moveRangeOfGlyphs (0, -1, x, y);
    line.draw (g);
}
} // namespace PaintSupport
