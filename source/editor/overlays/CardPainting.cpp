/*
 * Paints the frame shared by the overlay cards and the thin accent rule drawn under their titles.
 * paintCard layers back to front: glow, shadow, face, top shading, outline and lit edge. The order
 * of the fill calls therefore decides what covers what.
 */
#include "editor/overlays/CardPainting.h"

#include "editor/PaintSupport.h"

using namespace PaintSupport;

namespace CardPainting
{
void paintCard (juce::Graphics& g, juce::Rectangle<float> r, const QuillonLookAndFeel& lookAndFeel)
{
    // s scales the glow and the top shading with height. A 300-pixel card gets 1, while a
    // 142-pixel card gives about 0.47, which is clamped up to 0.5.
    const float s = juce::jlimit (0.5f, 1.0f, r.getHeight() / 300.0f);
    const auto colour = lookAndFeel.textColour;

    // Widest ring first: n = 3 expands by 18·s at alpha 0.01, and n = 1 by 6·s at alpha 0.03, so
    // the glow brightens toward the card's edge.
    for (int n = 3; n >= 1; --n)
    {
        g.setColour (colour.withAlpha (0.03f / static_cast<float> (n)));
        g.fillRoundedRectangle (r.expanded (6.0f * s * static_cast<float> (n)), 10.0f + 6.0f * s * static_cast<float> (n));
    }

    for (int n = 3; n >= 1; --n)
    {
        g.setColour (black.withAlpha (0.16f));
        g.fillRoundedRectangle (r.translated (0.0f, 4.0f).expanded (2.0f * static_cast<float> (n)), 10.0f + 2.0f * static_cast<float> (n));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1A181E), 0.0f, r.getY(), juce::Colour (0xFF0E0D11), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 10.0f);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.085f * s), 0.0f, r.getY(), colour.withAlpha (0.0f), 0.0f, r.getY() + 0.55f * r.getHeight(), false));
    g.fillRoundedRectangle (r, 10.0f);

    juce::ColourGradient outline (colour.withAlpha (0.55f), 0.0f, r.getY(), colour.withAlpha (0.2f), 0.0f, r.getBottom(), false);
    outline.addColour (0.38, colour.withAlpha (0.24f));
    g.setGradientFill (outline);
    g.drawRoundedRectangle (r.reduced (0.5f), 10.0f, 1.0f);

    // Transparent at both ends, 10 pixels in from each corner, and full colour midway, giving a
    // one-pixel highlight along the top edge.
    juce::ColourGradient top (colour.withAlpha (0.0f), r.getX() + 10.0f, 0.0f, colour.withAlpha (0.0f), r.getRight() - 10.0f, 0.0f, false);
    top.addColour (0.5, colour);
    g.setGradientFill (top);
    g.fillRect (r.getX() + 10.0f, r.getY() + 0.5f, r.getWidth() - 20.0f, 1.0f);
}

void paintSeparator (juce::Graphics& g, float centreX, float y, float halfWidth, const QuillonLookAndFeel& lookAndFeel)
{
    juce::ColourGradient bar (lookAndFeel.accentStop0.withAlpha (0.0f), centreX - halfWidth, y, lookAndFeel.accentStop0.withAlpha (0.0f), centreX + halfWidth, y, false);
    bar.addColour (0.5, lookAndFeel.accentStop0.withAlpha (0.3f));
    g.setGradientFill (bar);
    g.fillRect (centreX - halfWidth, y, 2.0f * halfWidth, 0.6f);
}
} // namespace CardPainting
