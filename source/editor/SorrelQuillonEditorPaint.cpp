// Painting: the rack background, the header strip, and the cards laid over the editor.

#include "editor/SorrelQuillonEditor.h"

#include "editor/PaintSupport.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
// Paints the editor from back to front. The background is clipped away from the graph's opaque
// interior and the header, so it is drawn only where it shows; the header, the graph and the
// control panel are each painted only when the clip region reaches them. The two side rack plates
// and the faceplate between them are rendered into cached images at the device's physical scale
// and redrawn from those images. The header strip is cached the same way, also keyed on its
// rectangle.
const juce::Colour seamColour { 0xFF050608 };

// Width of each side rack plate; the header sits 3 px in from each plate.
constexpr int plateWidth = 48;
constexpr int headerHeight = 53;
constexpr float titleShadowOffset = 1.0f;
} // namespace

//==============================================================================
void SorrelQuillonEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto area = layout.graphArea;
    // For an 800 px wide editor the header starts at x 51 and is 698 px wide, with a height of
    // min(height, 53).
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

    // The control panel is everything below the graph area.
    if (g.clipRegionIntersects (getLocalBounds().withTop (area.getBottom())))
        paintControlPanel (g);
}

void SorrelQuillonEditor::paintBackground (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // On an editor narrower than 96 px the plates shrink. For example, at width 60 the left plate
    // is 48 px, the right 12 px and the middle 0 px.
    const int lw = std::min (w, plateWidth), rw = std::min (w - lw, plateWidth), mw = w - lw - rw;
    const juce::Rectangle<int> left (0, 0, lw, h), right (w - rw, 0, rw, h), middle (lw, 0, mw, h);
    const float scale = physicalScaleOf (g);

    // The plates are re-rendered only when invalidated or when the physical scale moves by more
    // than 0.001.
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
    // A 2 px dark seam is centred on each plate edge, and a 1 px faint light line runs just inside
    // the faceplate.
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

    // The strip is rebuilt when it is missing, when the header rectangle changes, or when the
    // physical scale moves by more than 0.001.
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
    // The outline's bounds, grown by the shadow offset plus a pixel, rounded out and clipped to
    // the header. They are empty when the title falls outside it.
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
    // Both ends are at 35 % of the 0.09 alpha, reaching full alpha 1.5 px in from each end. For a
    // 698 px line the stops fall near 0.00215 and 0.99785, and max(1, ...) keeps a zero-width
    // header from dividing by zero.
    juce::ColourGradient line (white.withAlpha (0.09f * 0.35f), x0, y, white.withAlpha (0.09f * 0.35f), x1, y, false);
    line.addColour (1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    line.addColour (1.0 - 1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    g.setGradientFill (line);
    g.fillRect (x0, y, x1 - x0, 1.0f);
}
