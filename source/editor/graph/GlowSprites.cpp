/*
 * Renders glow images and caches them, keyed by scale, colour and intensity, with scale and
 * intensity rounded to hundredths. A hit returns the cached image. A miss with 48 entries already
 * stored empties the whole cache before drawing, so a reference returned by get lasts only until a
 * later get clears the map.
 */
#include "editor/graph/GlowSprites.h"

namespace
{
constexpr size_t maxGlowSprites = 48;
constexpr float glowSpriteSize = 80.0f;
} // namespace

const juce::Image& GlowSprites::get (juce::Colour colour, float intensity, float scale)
{
    // The parts are packed into one key with shifts and XOR: scale times 100 goes in the top bits
    // and the ARGB value from bit 12.
    const auto key = (static_cast<juce::int64> (juce::roundToInt (scale * 100.0f)) << 48) ^ (static_cast<juce::int64> (colour.getARGB()) << 12)
                     ^ static_cast<juce::int64> (juce::roundToInt (intensity * 100.0f));

    if (const auto found = sprites.find (key); found != sprites.end())
        return found->second;

    if (sprites.size() >= maxGlowSprites)
        sprites.clear();

    // The sprite is at least one pixel; scale 2 gives a 160-pixel sprite.
    const int size = std::max (1, juce::roundToInt (glowSpriteSize * scale));
    juce::Image sprite (juce::Image::ARGB, size, size, true);
    juce::Graphics g (sprite);
    // Rings are laid out in 80-pixel units and scaled to device pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    const juce::Point<float> centre (0.5f * glowSpriteSize, 0.5f * glowSpriteSize);

    const struct
    {
        float radius, alpha;
        bool bright;
    } rings[] = { { 40.0f, 0.05f, false }, { 24.0f, 0.1f, false }, { 14.4f, 0.22f, false }, { 7.2f, 0.18f, true } };

    for (const auto& ring : rings)
    {
        const auto tint = ring.bright ? colour.brighter (0.5f) : colour;
        // Each ring is a radial gradient: the tint at ring alpha times intensity at the centre,
        // fading to transparent at its radius. Only the innermost ring uses a brighter tint.
        g.setGradientFill (juce::ColourGradient (tint.withAlpha (ring.alpha * intensity), centre, tint.withAlpha (0.0f), centre.translated (ring.radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * ring.radius, 2.0f * ring.radius).withCentre (centre));
    }

    return sprites.emplace (key, sprite).first->second;
}
