// Painting: the rack background, the header strip, and the cards laid over the editor.

#include "editor/SorrelQuillonEditor.h"

#include "editor/PaintSupport.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
const juce::Colour seamColour { 0xFF050608 };

constexpr int plateWidth = 48;
constexpr int headerHeight = 53;
constexpr float titleShadowOffset = 1.0f;
} // namespace

//==============================================================================
void SorrelQuillonEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto area = layout.graphArea;
    const auto header = juce::Rectangle<int> (plateWidth + 3, 0, bounds.getWidth() - 2 * plateWidth - 6, std::min (bounds.getHeight(), headerHeight));

    {
        // The graph's frame is opaque inside its rounded corners, so nothing beneath it is drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (opaqueGraphInterior (area));
        g.excludeClipRegion (header); // filled opaquely by the header strip
        paintBackground (g);
    }

    if (g.clipRegionIntersects (header))
        paintHeader (g, header);

    if (g.clipRegionIntersects (area))
        paintEQGraph (g, area);

    if (g.clipRegionIntersects (getLocalBounds().withTop (area.getBottom())))
        paintControlPanel (g);
}

void SorrelQuillonEditor::paintBackground (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int lw = std::min (w, plateWidth), rw = std::min (w - lw, plateWidth), mw = w - lw - rw;
    const juce::Rectangle<int> left (0, 0, lw, h), right (w - rw, 0, rw, h), middle (lw, 0, mw, h);
    const float scale = physicalScaleOf (g);

    if (! platesValid || std::abs (scale - platesScale) > 0.001f)
    {
        plates[0] = renderLayer (left, scale, [&] (juce::Graphics& l) { lookAndFeel.paintLuskRackPlate (l, left.toFloat(), false); });
        plates[1] = renderLayer (right, scale, [&] (juce::Graphics& l) { lookAndFeel.paintLuskRackPlate (l, right.toFloat(), true); });
        plates[2] = renderLayer (middle, scale, [&] (juce::Graphics& l) { lookAndFeel.paintFaceplate (l, middle); });
        platesScale = scale;
        platesValid = true;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f); // images are drawn at the current colour's opacity
    g.drawImage (plates[0], left.toFloat());
    g.drawImage (plates[1], right.toFloat());
    g.drawImage (plates[2], middle.toFloat());

    // Seams between the plates and the faceplate.
    g.setColour (seamColour);
    g.fillRect (lw - 1, 0, 2, h);
    g.fillRect (w - rw - 1, 0, 2, h);
    g.setColour (white.withAlpha (0.07f));
    g.fillRect (lw + 1, 0, 1, h);
    g.fillRect (w - rw - 2, 0, 1, h);
}

void SorrelQuillonEditor::paintHeader (juce::Graphics& g, juce::Rectangle<int> header)
{
    // The tick repaints the header often; it never changes by itself, so it is one opaque
    // image at the physical scale.
    const float physical = physicalScaleOf (g);

    if (headerStrip.isNull() || headerStripArea != header || std::abs (physical - headerStripScale) > 0.001f)
    {
        headerStrip = renderLayer (header, physical, [&] (juce::Graphics& h) { drawHeaderStrip (h, header, physical); }).convertedToFormat (juce::Image::RGB);
        headerStripArea = header;
        headerStripScale = physical;
    }

    g.setOpacity (1.0f);
    g.drawImage (headerStrip, header.toFloat());
}

void SorrelQuillonEditor::drawHeaderStrip (juce::Graphics& g, juce::Rectangle<int> header, float physicalScale) const
{
    g.setColour (lookAndFeel.faceplateDeepColour);
    g.fillRect (header);
    g.setColour (white.withAlpha (0.05f));
    g.fillRect (header.withHeight (1));

    // The printed product name, rendered at twice the physical scale and brought down.
    juce::GlyphArrangement glyphs;
    const auto font = juce::Font (QuillonLookAndFeel::getUiSemiBoldTypeface()).withHeight (26.0f).withExtraKerningFactor (0.12f);
    glyphs.addFittedText (font, "LUSK EQ", static_cast<float> (header.getX() + 10), static_cast<float> (header.getY()),
                          static_cast<float> (header.getWidth() - 20), static_cast<float> (header.getHeight()), juce::Justification::centredLeft, 1);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto titleBounds = outline.getBounds().expanded (titleShadowOffset + 1.0f).getSmallestIntegerContainer().getIntersection (header);

    if (! titleBounds.isEmpty())
    {
        const auto title = renderLayer (titleBounds, 2.0f * physicalScale, [&] (juce::Graphics& t) { lookAndFeel.paintSilkscreen (t, outline, titleShadowOffset); });
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (title, titleBounds.toFloat());
    }

    g.setColour (lookAndFeel.textDimColour);
    g.setFont (regular (10.0f));
    g.drawText ("121-BAND MUSICAL EQUALIZER", header.withTrimmedRight (15), juce::Justification::centredRight, false);

    // A hairline along the bottom, fading in at both ends.
    const float y = static_cast<float> (header.getBottom() - 1);
    const float x0 = static_cast<float> (header.getX()), x1 = static_cast<float> (header.getRight());
    juce::ColourGradient line (white.withAlpha (0.09f * 0.35f), x0, y, white.withAlpha (0.09f * 0.35f), x1, y, false);
    line.addColour (1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    line.addColour (1.0 - 1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    g.setGradientFill (line);
    g.fillRect (x0, y, x1 - x0, 1.0f);
}

//==============================================================================
void SorrelQuillonEditor::paintOverlayCard (juce::Graphics& g, juce::Rectangle<float> r) const
{
    const float s = juce::jlimit (0.5f, 1.0f, r.getHeight() / 300.0f);
    const auto colour = lookAndFeel.textColour;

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

    juce::ColourGradient top (colour.withAlpha (0.0f), r.getX() + 10.0f, 0.0f, colour.withAlpha (0.0f), r.getRight() - 10.0f, 0.0f, false);
    top.addColour (0.5, colour);
    g.setGradientFill (top);
    g.fillRect (r.getX() + 10.0f, r.getY() + 0.5f, r.getWidth() - 20.0f, 1.0f);
}

void SorrelQuillonEditor::paintOverlaySeparator (juce::Graphics& g, float centreX, float y, float halfWidth) const
{
    juce::ColourGradient bar (lookAndFeel.accentStop0.withAlpha (0.0f), centreX - halfWidth, y, lookAndFeel.accentStop0.withAlpha (0.0f), centreX + halfWidth, y, false);
    bar.addColour (0.5, lookAndFeel.accentStop0.withAlpha (0.3f));
    g.setGradientFill (bar);
    g.fillRect (centreX - halfWidth, y, 2.0f * halfWidth, 0.6f);
}

void SorrelQuillonEditor::paintAboutCard (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xE8060608));
    const auto card = juce::Rectangle<float> (340.0f, 296.0f).withCentre (getLocalBounds().toFloat().getCentre());
    paintOverlayCard (g, card);
    const float t = card.getY(), x = card.getX();

    // The title as glyph outlines: two soft strokes, then an accent gradient with a sheen.
    juce::GlyphArrangement glyphs;
    const auto titleFont = juce::Font (QuillonLookAndFeel::getUiSemiBoldTypeface()).withHeight (22.0f).withExtraKerningFactor (0.12f);
    glyphs.addFittedText (titleFont, JucePlugin_Name, x, t + 24.0f, 340.0f, 28.0f, juce::Justification::centred, 1);
    juce::Path title;
    glyphs.createPath (title);
    g.setColour (lookAndFeel.accentStop4.withAlpha (0.1f));
    g.strokePath (title, juce::PathStrokeType (4.0f));
    g.setColour (lookAndFeel.accentStop4.withAlpha (0.16f));
    g.strokePath (title, juce::PathStrokeType (1.6f));
    juce::ColourGradient fill (lookAndFeel.accentStop0, 0.0f, t + 24.0f, lookAndFeel.accentStop3, 0.0f, t + 52.0f, false);
    fill.addColour (0.35, lookAndFeel.accentStop1);
    fill.addColour (0.7, lookAndFeel.accentStop2);
    g.setGradientFill (fill);
    g.fillPath (title);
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
    paintOverlaySeparator (g, card.getCentreX(), t + 162.0f, 140.0f);
    g.setFont (regular (8.0f));
    g.setColour (lookAndFeel.textFaintColour.withAlpha (0.5f));
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (x, t + 200.0f, 340.0f, 12.0f), juce::Justification::centred, false);
}
