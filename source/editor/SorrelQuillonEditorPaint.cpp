// Painting: the rack background and header, and the EQ graph in cached layers (frame and grid,
// spectrum, summed curve with band fills, markers, dB scale, readout), plus the About card.

#include "editor/SorrelQuillonEditor.h"

#include <numeric>

#include "processor/SorrelQuillonProcessor.h"

namespace
{
const juce::Colour white { 0xFFFFFFFF };
const juce::Colour black { 0xFF000000 };
const juce::Colour labelGrey { 0xFFAEB2BD };
const juce::Colour seamColour { 0xFF050608 };

constexpr int plateWidth = 48;
constexpr int headerHeight = 53;
constexpr float minPhysicalScale = 0.5f;
constexpr double gridHz[] = { 20, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000 };
constexpr struct { double hz; const char* text; } gridLabels[] = {
    { 20, "20" }, { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" },
};
constexpr double gridDb[] = { 12, 6, 0, -6, -12 };
constexpr float spectrumFloorDb = -70.0f, spectrumRangeDb = 80.0f;
constexpr int spectrumBins = 2048;
constexpr float curveSettlePixels = 0.3f;
constexpr float markerEase = 0.15f;
constexpr size_t maxGlowSprites = 48;
constexpr float glowSpriteSize = 80.0f;

float physicalScaleOf (juce::Graphics& g) { return std::max (minPhysicalScale, g.getInternalContext().getPhysicalPixelScaleFactor()); }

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

juce::Font regular (float height) { return juce::Font (QuillonLookAndFeel::getUiRegularTypeface()).withHeight (height); }
} // namespace

//==============================================================================
void SorrelQuillonEditor::paint (juce::Graphics& g)
{
    paintBackground (g);

    const auto bounds = getLocalBounds();
    const auto header = juce::Rectangle<int> (plateWidth + 3, 0, bounds.getWidth() - 2 * plateWidth - 6, std::min (bounds.getHeight(), headerHeight));

    if (g.clipRegionIntersects (header))
        paintHeader (g, header);

    const int graphHeight = std::min (overlayMode ? bounds.getHeight() - 97 : 445, bounds.getHeight() - headerHeight);
    const auto area = juce::Rectangle<int> (plateWidth, headerHeight, std::max (0, bounds.getWidth() - 2 * plateWidth), std::max (0, graphHeight));

    if (g.clipRegionIntersects (area))
        paintEQGraph (g, area);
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
    g.setColour (lookAndFeel.faceplateDeepColour);
    g.fillRect (header);
    g.setColour (white.withAlpha (0.05f));
    g.fillRect (header.withHeight (1));

    // The printed product name, cached at twice the physical scale.
    const float scale = 2.0f * physicalScaleOf (g);

    if (headerTitle.isNull() || headerTitleArea != header || std::abs (scale - headerTitleScale) > 0.001f)
    {
        headerTitle = renderLayer (header, scale, [&] (juce::Graphics& t)
        {
            juce::GlyphArrangement glyphs;
            const auto font = juce::Font (QuillonLookAndFeel::getUiSemiBoldTypeface()).withHeight (26.0f).withExtraKerningFactor (0.12f);
            glyphs.addFittedText (font, "LUSK EQ", static_cast<float> (header.getX() + 10), static_cast<float> (header.getY()),
                                  static_cast<float> (header.getWidth() - 20), static_cast<float> (header.getHeight()), juce::Justification::centredLeft, 1);
            juce::Path outline;
            glyphs.createPath (outline);
            lookAndFeel.paintSilkscreen (t, outline, 1.0f);
        });
        headerTitleArea = header;
        headerTitleScale = scale;
    }

    g.setOpacity (1.0f);
    g.drawImage (headerTitle, header.toFloat());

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
void SorrelQuillonEditor::paintEQGraph (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto max0 = [] (int v) { return std::max (0, v); };
    const juce::Rectangle<int> frame (area.getX() + 12, area.getY() + 6, max0 (area.getWidth() - 24), max0 (area.getHeight() - 12));
    const juce::Rectangle<int> inner (area.getX() + 13, area.getY() + 7, frame.getWidth() - 2, frame.getHeight() - 2);
    mapping.plot = juce::Rectangle<int> (area.getX() + 15, area.getY() + 9, inner.getWidth() - 4, inner.getHeight() - 4).toFloat();

    paintGraphBackground (g, area);

    if (mapping.plot.isEmpty())
        return;

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (inner);

    if (! spectrumIdle)
        paintSpectrum (g);

    paintCurveLayer (g);
    paintMarkers (g);
    paintDbScale (g);
    paintReadout (g);
}

void SorrelQuillonEditor::paintGraphBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    const float scale = physicalScaleOf (g);

    if (! graphBackgroundValid || graphBackgroundArea != area || std::abs (scale - graphBackgroundScale) > 0.001f)
    {
        const auto plot = mapping.plot;
        graphBackground = renderLayer (area, scale, [&] (juce::Graphics& b)
        {
            const auto a = area.toFloat();
            const auto frame = juce::Rectangle<float> (a.getX() + 12.0f, a.getY() + 6.0f, std::max (0.0f, a.getWidth() - 24.0f), std::max (0.0f, a.getHeight() - 12.0f));
            b.setColour (lookAndFeel.graphFrameColour);
            b.fillRoundedRectangle (frame, 6.0f);
            b.setColour (lookAndFeel.graphBackgroundColour);
            b.fillRoundedRectangle (frame.reduced (1.0f), 5.0f);
            b.setColour (white.withAlpha (0.09f));
            b.drawRoundedRectangle (frame.reduced (0.5f), 6.0f, 1.0f);

            if (plot.isEmpty())
                return;

            b.setColour (white.withAlpha (0.03f));

            for (double hz : gridHz)
                b.fillRect (mapping.freqToX (hz), plot.getY(), 1.0f, plot.getHeight() - 15.0f);

            for (double db : gridDb)
                b.fillRect (plot.getX() + 22.0f, mapping.dbToY (db), plot.getWidth() - 22.0f, 1.0f);

            b.setColour (labelGrey.withAlpha (0.62f));
            b.setFont (regular (9.0f));
            const float top = plot.getBottom() - 13.0f;

            for (const auto& label : gridLabels)
            {
                const float x = mapping.freqToX (label.hz);
                auto box = juce::Rectangle<float> (x - 17.0f, top, 34.0f, 11.0f);
                auto justification = juce::Justification::centred;

                if (box.getX() < plot.getX() + 1.0f)
                {
                    box.setX (std::max (plot.getX() + 1.0f, x - 2.0f));
                    justification = juce::Justification::centredLeft;
                }
                else if (box.getX() > plot.getRight() - 35.0f)
                {
                    box.setX (std::min (plot.getRight() - 35.0f, x - 32.0f));
                    justification = juce::Justification::centredRight;
                }

                b.drawText (label.text, box, justification, false);
            }
        });

        graphBackgroundArea = area;
        graphBackgroundScale = scale;
        graphBackgroundValid = true;
    }

    g.setOpacity (1.0f);
    g.drawImage (graphBackground, area.toFloat());
}

void SorrelQuillonEditor::paintSpectrum (juce::Graphics& g)
{
    const auto& analyzer = processor.getAnalyzer();
    const auto& db = analyzer.getSmoothedDb();
    const double rate = analyzer.getSampleRate();
    const auto plot = mapping.plot;
    const int count = static_cast<int> (0.5f * plot.getWidth());

    if (count < 2 || rate <= 0.0)
        return;

    juce::Path line;

    for (int i = 0; i < count; ++i)
    {
        const double hz = GraphMapping::frequencyAt (2.0 * i / plot.getWidth());
        const double position = SpectrumAnalyzer::fftSize * hz / rate;
        const int k = static_cast<int> (position);
        float level;

        if (k < 0)
            level = db[0];
        else if (k >= spectrumBins - 1)
            level = db[spectrumBins - 1];
        else
        {
            // A mean over a window that widens with frequency, interpolated between bins.
            const int half = juce::jlimit (3, 20, static_cast<int> (0.04 * position));
            const auto mean = [&db] (int from, int to)
            {
                float total = 0.0f;
                for (int b = from; b <= to; ++b)
                    total += db[static_cast<size_t> (b)];
                return total / static_cast<float> (to - from + 1);
            };
            const float a = mean (std::max (0, k - half), std::min (spectrumBins - 1, k + half));
            const float b = mean (std::max (0, k - half + 1), std::min (spectrumBins - 1, k + half + 1));
            level = a + (b - a) * static_cast<float> (position - k);
        }

        const float n = (level - spectrumFloorDb) / spectrumRangeDb;
        const float y = n <= 0.0005f ? plot.getBottom() + 3.0f : plot.getBottom() - std::min (n, 1.0f) * plot.getHeight();
        const float x = plot.getX() + 2.0f * static_cast<float> (i);

        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }

    juce::Path fill (line);
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();

    g.setColour (juce::Colour (0x0DCCCCCC));
    g.fillPath (fill);
    g.setColour (juce::Colour (0x40BBBBBB));
    g.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
void SorrelQuillonEditor::paintCurveLayer (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    responses.refresh (plot.getWidth(), processor.getDisplayEngine());
    const auto targets = responses.thinnedSum();

    // Smoothing towards the new curve, by the time since the last paint.
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastCurvePaintMs < 0.0 ? -1.0 : now - lastCurvePaintMs;
    const double exponent = dt < 0.0 ? -0.66 : (dt < 1.0 ? -0.02 : (dt > 200.0 ? -4.0 : -dt / 50.0));
    const auto share = static_cast<float> (1.0 - std::exp (exponent));
    lastCurvePaintMs = now;

    if (displayCurve.size() != targets.size())
        displayCurve.assign (targets.size(), mapping.dbToY (0.0));

    curveAnimating = false;

    for (size_t k = 0; k < targets.size(); ++k)
    {
        const float target = juce::jlimit (plot.getY(), plot.getBottom(), mapping.dbToY (targets[k]));
        displayCurve[k] += (target - displayCurve[k]) * share;

        if (std::abs (target - displayCurve[k]) > curveSettlePixels)
            curveAnimating = true;
    }

    const int shown = getShownBand();
    const float scale = physicalScaleOf (g);
    const auto area = plot.getSmallestIntegerContainer();

    if (curveImage.isNull() || curveAnimating || highlightsMoving || curveImageGeneration != responses.getGeneration()
        || curveImageShownBand != shown || std::abs (curveImageScale - scale) > 0.001f)
    {
        curveImage = renderLayer (area, scale, [this] (juce::Graphics& c) { drawCurve (c); });
        curveImageGeneration = responses.getGeneration();
        curveImageShownBand = shown;
        curveImageScale = scale;
    }

    g.setOpacity (1.0f);
    g.drawImage (curveImage, area.toFloat());
}

void SorrelQuillonEditor::drawCurve (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    const float zeroY = mapping.dbToY (0.0);
    const auto colour = lookAndFeel.textColour;

    juce::Path line;

    for (size_t k = 0; k < displayCurve.size(); ++k)
    {
        const float x = plot.getX() + 2.0f * static_cast<float> (k);

        if (k == 0)
            line.startNewSubPath (x, displayCurve[k]);
        else
            line.lineTo (x, displayCurve[k]);
    }

    if (line.isEmpty())
        return;

    const auto closedToZero = [zeroY] (juce::Path path, float firstX, float lastX)
    {
        path.lineTo (lastX, zeroY);
        path.lineTo (firstX, zeroY);
        path.closeSubPath();
        return path;
    };

    const float lastX = plot.getX() + 2.0f * static_cast<float> (displayCurve.size() - 1);
    juce::ColourGradient sumFill (colour.withAlpha (0.42f), 0.0f, plot.getY(), colour.withAlpha (0.05f), 0.0f, zeroY, false);
    sumFill.addColour (0.5, colour.withAlpha (0.18f));
    g.setGradientFill (sumFill);
    g.fillPath (closedToZero (line, plot.getX(), lastX));

    // Each band's own response, when there is more than one, the most highlighted on top.
    if (responses.getNumIncluded() > 1)
    {
        std::array<int, QuillonEngine::numBands> order {};
        std::iota (order.begin(), order.end(), 0);
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b) { return highlights.getLevel (a) < highlights.getLevel (b); });

        for (int band : order)
        {
            if (! responses.isIncluded (band))
                continue;

            const auto& values = responses.getBandDb (band);
            juce::Path bandLine;

            for (float offset = 0.0f; offset <= plot.getWidth(); offset += 3.0f)
            {
                const auto index = static_cast<size_t> (juce::jlimit (0, static_cast<int> (values.size()) - 1, juce::roundToInt (offset / 0.5f)));
                const float y = juce::jlimit (plot.getY(), plot.getBottom(), mapping.dbToY (values[index]));

                if (bandLine.isEmpty())
                    bandLine.startNewSubPath (plot.getX() + offset, y);
                else
                    bandLine.lineTo (plot.getX() + offset, y);
            }

            const float level = highlights.getLevel (band);
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.14f + 0.26f * level), 0.0f, plot.getY(),
                                                     colour.brighter (0.35f * level).withAlpha (0.02f + 0.04f * level), 0.0f, zeroY, false));
            g.fillPath (closedToZero (bandLine, plot.getX(), plot.getX() + 3.0f * std::floor (plot.getWidth() / 3.0f)));
        }
    }

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const auto rounded = juce::PathStrokeType::rounded;
    g.setColour (colour.withAlpha (0.06f));
    g.strokePath (line, juce::PathStrokeType (10.0f, curved, rounded));
    g.setColour (colour.withAlpha (0.1f));
    g.strokePath (line, juce::PathStrokeType (5.0f, curved, rounded));
    g.setColour (colour.withAlpha (0.25f));
    g.strokePath (line, juce::PathStrokeType (2.5f, curved, rounded));
    g.setColour (colour.brighter (0.6f).withAlpha (0.9f));
    g.strokePath (line, juce::PathStrokeType (1.0f, curved, rounded));
    g.setColour (white.withAlpha (0.18f));
    g.strokePath (line, juce::PathStrokeType (0.7f, curved, rounded), juce::AffineTransform::translation (0.0f, 1.8f));
}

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
            g.drawImage (sprite, juce::Rectangle<float> (glowSpriteSize, glowSpriteSize).withCentre ({ x, y }));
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

//==============================================================================
void SorrelQuillonEditor::paintOverChildren (juce::Graphics& g)
{
    if (showAbout)
        paintAboutCard (g);
}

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
