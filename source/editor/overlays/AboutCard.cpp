/*
 * Draws the About card over a veil that fills the whole component. The card is a fixed 340 by 296
 * rectangle centred in the bounds. It holds the product name as filled glyph outlines, the
 * version, a tagline, a two-line blurb, an accent separator and a closing hint. Every row is an
 * offset from the card's top-left corner, so the layout follows the centre when the editor
 * resizes.
 */
#include "editor/overlays/AboutCard.h"

#include "editor/PaintSupport.h"
#include "editor/overlays/CardPainting.h"

using namespace PaintSupport;

void AboutCard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xE8060608));
    const auto card = juce::Rectangle<float> (340.0f, 296.0f).withCentre (getLocalBounds().toFloat().getCentre());
    CardPainting::paintCard (g, card, lookAndFeel);
    // t and x anchor every row below; since the card is always 340 wide, each text box spans its
    // full width.
    const float t = card.getY(), x = card.getX();

    // The title as glyph outlines: two soft strokes, then an accent gradient with a sheen.
    juce::GlyphArrangement glyphs;
    const auto titleFont = juce::Font (QuillonLookAndFeel::getUiSemiBoldTypeface()).withHeight (22.0f).withExtraKerningFactor (0.12f);
    // Fitted into one line of the 28-pixel box from t + 24 to t + 52, the same vertical span both
    // gradients below run across.
    glyphs.addFittedText (titleFont, JucePlugin_Name, x, t + 24.0f, 340.0f, 28.0f, juce::Justification::centred, 1);
    juce::Path title;
    glyphs.createPath (title);
    g.setColour (lookAndFeel.accentStop4.withAlpha (0.1f));
    // The wide faint stroke goes down first, so the 1.6-pixel line sits on top of the 4-pixel
    // halo.
    g.strokePath (title, juce::PathStrokeType (4.0f));
    g.setColour (lookAndFeel.accentStop4.withAlpha (0.16f));
    g.strokePath (title, juce::PathStrokeType (1.6f));
    juce::ColourGradient fill (lookAndFeel.accentStop0, 0.0f, t + 24.0f, lookAndFeel.accentStop3, 0.0f, t + 52.0f, false);
    fill.addColour (0.35, lookAndFeel.accentStop1);
    fill.addColour (0.7, lookAndFeel.accentStop2);
    g.setGradientFill (fill);
    g.fillPath (title);
    // A second fill over the same path fades from a brightened accent at the top to transparent at
    // the bottom, lighting the upper part of each letter.
    g.setGradientFill (juce::ColourGradient (lookAndFeel.accentStop0.brighter (0.4f).withAlpha (0.4f), 0.0f, t + 24.0f,
                                             lookAndFeel.accentStop0.withAlpha (0.0f), 0.0f, t + 52.0f, false));
    g.fillPath (title);

    g.setFont (regular (10.0f));
    g.setColour (lookAndFeel.textDimColour);
    g.drawText ("v" JucePlugin_VersionString, juce::Rectangle<float> (x, t + 58.0f, 340.0f, 14.0f), juce::Justification::centred, false);
    g.setFont (regular (10.5f));
    g.setColour (lookAndFeel.textDimColour.withAlpha (0.7f));
    g.drawText ("121-Band Musical Equalizer", juce::Rectangle<float> (x, t + 90.0f, 340.0f, 14.0f), juce::Justification::centred, false);
    g.setFont (regular (9.5f));
    g.setColour (lookAndFeel.textFaintColour);
    g.drawFittedText ("Every band is precisely calculated for how\nmusic travels through air.",
                      juce::Rectangle<float> (x, t + 112.0f, 340.0f, 30.0f).reduced (28.0f, 0.0f).toNearestInt(), juce::Justification::centred, 2);
    CardPainting::paintSeparator (g, card.getCentreX(), t + 162.0f, 140.0f, lookAndFeel);
    g.setFont (regular (8.0f));
    g.setColour (lookAndFeel.textFaintColour.withAlpha (0.5f));
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (x, t + 200.0f, 340.0f, 12.0f), juce::Justification::centred, false);
}
