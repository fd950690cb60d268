/*
 * A button that toggles the band view's style. Each click flips stripStyle, updates the tooltip
 * and icon, and then reports the new style through onToggle; setStripStyle makes the same change
 * without the callback. The icon shows the other view: a list glyph while the strip is shown,
 * three faders while the list is. Both glyphs are drawn in a 9 by 8.5 box centred in the button.
 */
#include "editor/bands/ViewStyleSwitch.h"

#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
constexpr float glyphWidth = 9.0f, glyphHeight = 8.5f;
} // namespace

ViewStyleSwitch::ViewStyleSwitch() : juce::Button ("viewStyle")
{
    setComponentID ("viewStyle");
    // The normal and the on colour are both transparent, so the background is drawn with no fill
    // colour of its own.
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    updateTooltip();
}

void ViewStyleSwitch::setStripStyle (bool strip)
{
    stripStyle = strip;
    updateTooltip();
    repaint();
}

void ViewStyleSwitch::updateTooltip()
{
    // The tooltip names the view a click would lead to.
    setTooltip (stripStyle ? "Switch to the band list" : "Switch to the console strip");
}

void ViewStyleSwitch::clicked()
{
    // The state flips before the callback, so onToggle receives the style now in force.
    setStripStyle (! stripStyle);

    if (onToggle != nullptr)
        onToggle (stripStyle);
}

void ViewStyleSwitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    // Under another look and feel the glyph falls back to white and grey.
    const auto* laf = dynamic_cast<QuillonLookAndFeel*> (&getLookAndFeel());
    const auto bright = laf != nullptr ? laf->textColour : juce::Colours::white;
    const auto dim = laf != nullptr ? laf->textDimColour.brighter (0.25f) : juce::Colours::grey;
    const auto glyph = highlighted || down ? bright : dim;
    // A 20-pixel-wide button puts the glyph box at ox = 5.5.
    const float ox = 0.5f * (static_cast<float> (getWidth()) - glyphWidth);
    const float oy = 0.5f * (static_cast<float> (getHeight()) - glyphHeight);

    if (stripStyle)
    {
        // A list: three rows of a dot and a bar.
        const float lengths[] = { 7.0f, 5.2f, 6.2f };

        for (int row = 0; row < 3; ++row)
        {
            // The rows sit at oy + 1, oy + 4.1 and oy + 7.2, all inside the 8.5-high box.
            const float y = oy + 1.0f + 3.1f * static_cast<float> (row);
            g.setColour (glyph);
            g.fillEllipse (juce::Rectangle<float> (1.8f, 1.8f).withCentre ({ ox + 0.9f, y }));
            g.setColour (glyph.withMultipliedAlpha (0.75f));
            g.fillRoundedRectangle (ox + 3.2f, y - 0.6f, lengths[row], 1.2f, 0.6f);
        }

        return;
    }

    // Three faders.
    const float knobAt[] = { 0.25f, 0.62f, 0.42f };

    for (int slot = 0; slot < 3; ++slot)
    {
        // The fader slots sit 3.6 apart, at ox + 1, ox + 4.6 and ox + 8.2; each knob is drawn at
        // its knobAt fraction of the height.
        const float x = ox + 1.0f + 3.6f * static_cast<float> (slot);
        g.setColour (glyph.withMultipliedAlpha (0.55f));
        g.fillRoundedRectangle (x, oy, 1.1f, glyphHeight, 0.55f);
        g.setColour (glyph);
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre ({ x + 0.55f, oy + knobAt[slot] * glyphHeight }));
    }
}
