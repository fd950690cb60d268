/*
 * Draws the rack in three parts: a left plate, a right plate and the faceplate between them. Each
 * part is rendered once into an image at the device scale, and the three images plus the dark
 * seams are drawn on every paint. Only the scale is checked here, so a change of size needs
 * markStale.
 */
#include "editor/panels/RackBackground.h"

#include "editor/PaintSupport.h"

using namespace PaintSupport;

namespace
{
const juce::Colour seamColour { 0xFF050608 };
} // namespace

void RackBackground::paint (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // Each side takes up to plateWidth, left first: w = 700 gives 48, 48 and 604; w = 80 gives 48,
    // 32 and 0.
    const int lw = std::min (w, plateWidth), rw = std::min (w - lw, plateWidth), mw = w - lw - rw;
    const juce::Rectangle<int> left (0, 0, lw, h), right (w - rw, 0, rw, h), middle (lw, 0, mw, h);
    const float scale = physicalScaleOf (g);

    // Re-renders when marked stale or when the scale moves by more than 0.001.
    if (! valid || std::abs (scale - platesScale) > 0.001f)
    {
        plates[0] = renderLayer (left, scale, [&] (juce::Graphics& l) { lookAndFeel.paintLuskRackPlate (l, left.toFloat(), false); });
        plates[1] = renderLayer (right, scale, [&] (juce::Graphics& l) { lookAndFeel.paintLuskRackPlate (l, right.toFloat(), true); });
        plates[2] = renderLayer (middle, scale, [&] (juce::Graphics& l) { lookAndFeel.paintFaceplate (l, middle); });
        platesScale = scale;
        valid = true;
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
