// The graph's foreground: band markers with their glow sprites, the dB scale and the shown
// band's readout.

#include "editor/SorrelQuillonEditor.h"

#include "editor/PaintSupport.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
constexpr float markerEase = 0.15f;
constexpr size_t maxGlowSprites = 48;
constexpr float glowSpriteSize = 80.0f;
} // namespace

//==============================================================================
float SorrelQuillonEditor::curveYAt (float x) const
{
    if (displayCurve.empty())
        return -1.0f;

    const auto k = juce::jlimit (0, static_cast<int> (displayCurve.size()) - 1, juce::roundToInt ((x - mapping.plot.getX()) / 2.0f));
    return displayCurve[static_cast<size_t> (k)];
}

bool SorrelQuillonEditor::isBandShaped (int band) const
{
    const auto& display = processor.getDisplayEngine();
    const int type = display.getBandType (band);

    if (type == QuillonEngine::bell || type == QuillonEngine::lowShelf || type == QuillonEngine::highShelf)
        return std::abs (display.getBandGain (band)) > 0.05f;

    bool engaged = false;
    display.readBandResponse (band, [&engaged] (const BandResponseSnapshot& snapshot) { engaged = ! snapshot.neutral; });
    return engaged;
}

const juce::Image& SorrelQuillonEditor::glowSprite (juce::Colour colour, float intensity, float scale)
{
    const auto key = (static_cast<juce::int64> (juce::roundToInt (scale * 100.0f)) << 48) ^ (static_cast<juce::int64> (colour.getARGB()) << 12)
                     ^ static_cast<juce::int64> (juce::roundToInt (intensity * 100.0f));

    if (const auto found = glowSprites.find (key); found != glowSprites.end())
        return found->second;

    if (glowSprites.size() >= maxGlowSprites)
        glowSprites.clear();

    const int size = std::max (1, juce::roundToInt (glowSpriteSize * scale));
    juce::Image sprite (juce::Image::ARGB, size, size, true);
    juce::Graphics g (sprite);
    g.addTransform (juce::AffineTransform::scale (scale));
    const juce::Point<float> centre (40.0f, 40.0f);

    const struct { float radius, alpha; bool bright; } rings[] = { { 40.0f, 0.05f, false }, { 24.0f, 0.1f, false }, { 14.4f, 0.22f, false }, { 7.2f, 0.18f, true } };

    for (const auto& ring : rings)
    {
        const auto tint = ring.bright ? colour.brighter (0.5f) : colour;
        g.setGradientFill (juce::ColourGradient (tint.withAlpha (ring.alpha * intensity), centre, tint.withAlpha (0.0f), centre.translated (ring.radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * ring.radius, 2.0f * ring.radius).withCentre (centre));
    }

    return glowSprites.emplace (key, sprite).first->second;
}

void SorrelQuillonEditor::paintMarkers (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const auto& table = QuillonEngine::getBandTable();
    const int shown = getShownBand();
    const float scale = physicalScaleOf (g);
    const bool isolating = processor.isolateRequested.load();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float x = mapping.freqToX (table[static_cast<size_t> (band)].frequency);
        float y = curveYAt (x);

        if (y < 0.0f)
            y = mapping.dbToY (display.getBandGain (band));

        const bool shaped = isBandShaped (band);
        const bool selected = band == shown, hovered = band == hoverBand;
        juce::Colour colour = lookAndFeel.inactiveBandColour;
        float radius = 2.0f;
        auto& eased = markerRadius[static_cast<size_t> (band)];

        if (selected)
        {
            colour = lookAndFeel.selectedBandColour;
            radius = dragBand >= 0 ? 4.0f : 7.0f;
        }
        else if (hovered)
        {
            colour = lookAndFeel.textColour;
            radius = 5.5f;
        }
        else if (shaped)
        {
            colour = display.getBandGain (band) > 0.0f ? lookAndFeel.boostColour : lookAndFeel.cutColour;
            eased = eased < 0.1f ? 4.0f : eased + (4.0f - eased) * markerEase;
            radius = eased;
        }

        const float opacity = isolating && ! selected ? 0.2f : 1.0f;

        if (selected || hovered)
        {
            const float o = selected ? opacity : 0.6f * opacity;
            g.setColour (colour.withAlpha (0.14f * o));
            g.drawLine (x, mapping.dbToY (0.0), x, y, 2.6f);
            g.setColour (colour.brighter (0.2f).withAlpha (0.42f * o));
            g.drawLine (x, mapping.dbToY (0.0), x, y, 1.0f);
        }

        if (selected || hovered || shaped)
        {
            const float intensity = selected ? (isolating ? 1.2f : 1.0f) : (hovered ? 0.7f : 0.5f);
            const auto& sprite = glowSprite (colour, intensity, scale);
            g.setOpacity (opacity);
            // On whole device pixels, so the sprite is copied rather than resampled.
            const auto snap = [scale] (float v) { return std::round (v * scale) / scale; };
            const float side = static_cast<float> (sprite.getWidth()) / scale;
            g.drawImage (sprite, juce::Rectangle<float> (snap (x - 0.5f * side), snap (y - 0.5f * side), side, side));
            g.setOpacity (1.0f);
        }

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

        if (selected)
        {
            g.setColour (white.withAlpha (0.5f));
            g.fillEllipse (juce::Rectangle<float> (radius / 2.0f, radius / 2.0f).withCentre ({ x, y }));
        }
    }
}

void SorrelQuillonEditor::paintDbScale (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    const auto font = regular (8.5f);
    g.setFont (font);

    for (double db : gridDb)
    {
        const auto text = (db > 0.0 ? "+" : (db < 0.0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String())) + juce::String (juce::roundToInt (std::abs (db)));
        const float width = font.getStringWidthFloat (text);
        const float y = juce::jlimit (plot.getY() + 1.0f, plot.getBottom() - 26.0f, mapping.dbToY (db) - 6.0f);
        const auto box = juce::Rectangle<float> (plot.getX() + 3.0f, y, width, 12.0f);

        const float halfWidth = (width + 10.0f) / 2.0f;
        const auto pill = juce::Rectangle<float> (2.0f * halfWidth, 1.8f * halfWidth).withCentre (box.getCentre());
        juce::ColourGradient halo (lookAndFeel.graphBackgroundColour.withAlpha (0.9f), box.getCentre(), lookAndFeel.graphBackgroundColour.withAlpha (0.0f),
                                   box.getCentre().translated (halfWidth, 0.0f), true);
        halo.addColour (0.55, lookAndFeel.graphBackgroundColour.withAlpha (0.85f));
        g.setGradientFill (halo);
        g.fillEllipse (pill);

        g.setColour (labelGrey.withAlpha (db == 0.0 ? 0.75f : 0.5f));
        g.drawText (text, box, juce::Justification::centredLeft, false);
    }
}

void SorrelQuillonEditor::paintReadout (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const int band = getShownBand();
    const double hz = QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency;
    const int type = display.getBandType (band);

    auto text = roundedFreqString (hz) + " Hz";

    if (type != QuillonEngine::bell)
        text << " " << QuillonEngine::getFilterTypeName (type);

    text << "  " << juce::String (display.getBandGain (band), 1) << " dB";

    const auto plot = mapping.plot;
    const float x = mapping.freqToX (hz);
    float markerY = curveYAt (x);

    if (markerY < 0.0f)
        markerY = mapping.dbToY (display.getBandGain (band));

    const auto font = regular (10.0f);
    const float width = font.getStringWidthFloat (text) + 8.0f;
    const float top = markerY - plot.getY() < 20.0f ? markerY + 10.0f : markerY - 16.0f - 12.0f;
    auto box = juce::Rectangle<float> (width, 12.0f).withCentre ({ x, top + 6.0f });
    box = box.withX (juce::jlimit (plot.getX(), std::max (plot.getX(), plot.getRight() - width), box.getX()));

    g.setFont (font);
    g.setColour (lookAndFeel.textColour.withAlpha (0.85f));
    g.drawText (text, box, juce::Justification::centred, false);
}
