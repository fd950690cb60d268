/*
 * Draws band-marker dots, either painted straight onto a context or copied from cached sprites.
 * `draw` splits each coordinate into a whole device pixel and one of four quarter-pixel phases,
 * renders a sprite once per look, scale and phase pair, and then blits it so that its pixels line
 * up with device pixels. The cache is a map keyed on every input that changes the pixels, and it
 * is emptied whenever it reaches 512 entries.
 */
#include "editor/graph/MarkerDots.h"

#include <cmath>
#include <utility>

#include "editor/PaintSupport.h"

using PaintSupport::black;
using PaintSupport::white;

namespace
{
/** A logical coordinate as a whole device pixel and a quarter-pixel offset from it. */
std::pair<int, int> placeOnDevice (float logical, float scale)
{
    // For example, logical 10.3 at scale 2 gives device 20.6, so whole 20 and phase round(0.6 × 4)
    // = 2.
    const float device = logical * scale;
    int whole = static_cast<int> (std::floor (device));
    int phase = juce::roundToInt ((device - static_cast<float> (whole)) * static_cast<float> (MarkerDots::phases));

    // A fraction of 0.875 or more rounds to phase 4, which is the next pixel at phase 0.
    if (phase == MarkerDots::phases)
    {
        ++whole;
        phase = 0;
    }

    return { whole, phase };
}
} // namespace

void MarkerDots::paint (juce::Graphics& g, const Look& look, float x, float y)
{
    const float radius = look.radius, opacity = look.opacity;
    const auto colour = look.colour;

    // Small dots get only the gradient disc: the shadow starts above radius 2.5, the highlight
    // above radius 3.
    if (radius > 2.5f)
    {
        g.setColour (black.withAlpha (0.19f * opacity));
        g.fillEllipse (juce::Rectangle<float> (1.6f * radius, 1.6f * radius).withCentre ({ x, y + 0.2f * radius }));
    }

    const auto dot = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ x, y });
    g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (white, 2.0f / 7.0f).withMultipliedAlpha (opacity), x, y - 0.3f * radius,
                                             colour.withMultipliedBrightness (10.0f / 13.0f).withMultipliedAlpha (0.7f * opacity), x, dot.getBottom(), false));
    g.fillEllipse (dot);

    if (radius > 3.0f)
    {
        g.setColour (white.withAlpha (0.45f * opacity));
        g.fillEllipse (juce::Rectangle<float> (0.7f * radius, 0.49f * radius).withCentre ({ x, y - 0.45f * radius }));
    }

    // The selected centre uses a fixed alpha and ignores the look's opacity.
    if (look.selected)
    {
        g.setColour (white.withAlpha (0.5f));
        g.fillEllipse (juce::Rectangle<float> (radius / 2.0f, radius / 2.0f).withCentre ({ x, y }));
    }
}

void MarkerDots::draw (juce::Graphics& g, const Look& look, float x, float y, float scale)
{
    const auto [wholeX, phaseX] = placeOnDevice (x, scale);
    const auto [wholeY, phaseY] = placeOnDevice (y, scale);
    // The sprite is a square of 2 × half + 1 device pixels with the dot's origin on the middle
    // pixel; radius 4 at scale 2 gives half = 10, a 21 × 21 image.
    const int half = static_cast<int> (std::ceil (look.radius * scale)) + margin;
    // The colour is keyed as its ARGB value, and scale and both phases are keyed too, since each
    // of them changes the rendered pixels.
    const auto key = std::make_tuple (look.colour.getARGB(), look.radius, look.opacity, look.selected, scale, phaseX, phaseY);
    auto found = sprites.find (key);

    if (found == sprites.end())
    {
        // Emptying the whole map keeps it from growing without bound as radius, opacity or scale
        // vary from frame to frame.
        if (sprites.size() >= maxSprites)
            sprites.clear();

        juce::Image sprite (juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true);
        juce::Graphics s (sprite);
        // The scale comes first, so the translation is in device pixels: half to the centre pixel,
        // plus the phase in quarters of a pixel.
        s.addTransform (juce::AffineTransform::scale (scale).translated (static_cast<float> (half) + static_cast<float> (phaseX) / phases,
                                                                         static_cast<float> (half) + static_cast<float> (phaseY) / phases));
        paint (s, look, 0.0f, 0.0f);
        found = sprites.emplace (key, sprite).first;
    }

    const auto& sprite = found->second;
    // The look's opacity is already baked into the sprite, so any opacity left on the context is
    // reset to 1.
    g.setOpacity (1.0f);
    // The destination is given in logical units, the device position divided by scale, so each
    // sprite pixel falls on exactly one device pixel.
    g.drawImage (sprite, juce::Rectangle<float> (static_cast<float> (wholeX - half) / scale, static_cast<float> (wholeY - half) / scale,
                                                 static_cast<float> (sprite.getWidth()) / scale, static_cast<float> (sprite.getHeight()) / scale));
}
