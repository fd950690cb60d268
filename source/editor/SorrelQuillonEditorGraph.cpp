// The EQ graph in cached layers: frame and grid, spectrum, and the summed curve with the
// per-band fills.

#include "editor/SorrelQuillonEditor.h"

#include <numeric>

#include "editor/PaintSupport.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
// The x positions of the vertical grid lines; gridLabels names only some of them.
constexpr double gridHz[] = { 20, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000 };
constexpr struct
{
    // The frequency the label is centred on, through mapping.freqToX.
    double hz;
    const char* text;
} gridLabels[] = {
    { 20, "20" },
    { 50, "50" },
    { 100, "100" },
    { 200, "200" },
    { 500, "500" },
    { 1000, "1k" },
    { 2000, "2k" },
    { 5000, "5k" },
    { 10000, "10k" },
    { 20000, "20k" },
};
// A level maps to plot height as (dB + 70) / 80, so -70 dB sits on the bottom, +10 dB at the top
// and -30 dB halfway.
constexpr float spectrumFloorDb = -70.0f, spectrumRangeDb = 80.0f;
// Indices into the analyzer's smoothed levels are clamped to this count.
constexpr int spectrumBins = 2048;
// The curve counts as animating while any of its points is farther than this from its target.
constexpr float curveSettlePixels = 0.3f;
// Band fills take one point every 3 px, while the summed curve takes one every 2 px.
constexpr float bandFillStepPixels = 3.0f;
constexpr float flatFillPixels = 0.01f;   // a band's fill thinner than this covers no pixel
constexpr float curveStrokeMargin = 8.0f; // half the widest stroke, the shifted copy and antialiasing
} // namespace

//==============================================================================
void SorrelQuillonEditor::paintEQGraph (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto max0 = [] (int v) { return std::max (0, v); };
    // The frame is inset 12 px across and 6 px down, the inner rectangle 1 px more and the plot 2
    // px more; a 600 × 300 area gives a 570 × 282 plot at offset (15, 9).
    const juce::Rectangle<int> frame (area.getX() + 12, area.getY() + 6, max0 (area.getWidth() - 24), max0 (area.getHeight() - 12));
    const juce::Rectangle<int> inner (area.getX() + 13, area.getY() + 7, frame.getWidth() - 2, frame.getHeight() - 2);
    // mapping.plot is set here before any layer paints, because the grid, the spectrum and the
    // curve all map through it.
    mapping.plot = juce::Rectangle<int> (area.getX() + 15, area.getY() + 9, inner.getWidth() - 4, inner.getHeight() - 4).toFloat();

    paintGraphBackground (g, area);

    // With an empty plot only the frame and background are drawn.
    if (mapping.plot.isEmpty())
        return;

    juce::Graphics::ScopedSaveState clip (g);
    // Clipping to the inner rectangle keeps every layer off the frame's border.
    g.reduceClipRegion (inner);

    // The spectrum is skipped while the analyzer reported no change on the last display frame.
    if (! spectrumIdle)
        paintSpectrum (g);

    // The layers paint in this order, each over the ones before it.
    paintCurveLayer (g);
    paintBandwidthShading (g);
    paintCarryVisuals (g);
    paintMarkers (g);
    paintDbScale (g);
    paintReadout (g);
}

void SorrelQuillonEditor::paintGraphBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    const float scale = physicalScaleOf (g);

    // The cached layer is rebuilt when it is marked invalid, when the area moves or resizes, or
    // when the device scale changes by more than 0.001.
    if (! graphBackgroundValid || graphBackgroundArea != area || std::abs (scale - graphBackgroundScale) > 0.001f)
    {
        const auto plot = mapping.plot;
        graphBackground = renderLayer (area, scale, [&] (juce::Graphics& b) {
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

                // A label whose centred box would cross an edge of the plot is moved inside and
                // justified towards that edge; if 20 Hz maps to the plot's left edge X, its box
                // starts at X + 1 and is left-justified.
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

        // The opaque interior as an RGB copy on whole device pixels: drawn each frame, it is a
        // plain copy instead of a blend.
        const auto interior = opaqueGraphInterior (area).toFloat();
        // The interior is converted into the layer's pixel coordinates and rounded inwards
        // (ceiling on left and top, floor on right and bottom), so only whole pixels inside it are
        // kept; at scale 2 an offset of 13.3 px becomes pixel 27.
        const auto device = juce::Rectangle<int>::leftTopRightBottom (
                                static_cast<int> (std::ceil ((interior.getX() - static_cast<float> (area.getX())) * scale)),
                                static_cast<int> (std::ceil ((interior.getY() - static_cast<float> (area.getY())) * scale)),
                                static_cast<int> (std::floor ((interior.getRight() - static_cast<float> (area.getX())) * scale)),
                                static_cast<int> (std::floor ((interior.getBottom() - static_cast<float> (area.getY())) * scale)))
                                .getIntersection (graphBackground.getBounds());

        // Cleared first, so an empty interior falls back to drawing the whole layer with blending.
        graphInterior = {};

        if (! device.isEmpty())
        {
            // Converting to RGB drops the alpha channel; the bounds are turned back into logical
            // coordinates for drawing.
            graphInterior = graphBackground.getClippedImage (device).convertedToFormat (juce::Image::RGB);
            graphInteriorBounds = (device.toFloat() / scale).translated (static_cast<float> (area.getX()), static_cast<float> (area.getY()));
        }

        graphBackgroundArea = area;
        graphBackgroundScale = scale;
        graphBackgroundValid = true;
    }

    g.setOpacity (1.0f);

    if (graphInterior.isNull())
    {
        g.drawImage (graphBackground, area.toFloat());
        return;
    }

    g.drawImage (graphInterior, graphInteriorBounds);

    // The rim around it, blended over the plates; its inner edge may overlap the copy, where
    // both hold the same opaque pixels.
    juce::Graphics::ScopedSaveState state (g);
    // With the interior's whole pixels excluded from the clip, the full layer blends only over the
    // rim.
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (graphInteriorBounds.getX())),
                                                                   static_cast<int> (std::ceil (graphInteriorBounds.getY())),
                                                                   static_cast<int> (std::floor (graphInteriorBounds.getRight())),
                                                                   static_cast<int> (std::floor (graphInteriorBounds.getBottom()))));
    g.drawImage (graphBackground, area.toFloat());
}

void SorrelQuillonEditor::paintSpectrum (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    const int frame = pacer.getSpectrumFrame();

    // The paths are rebuilt only when the pacer reports a new spectrum frame or the plot changes.
    if (spectrumPathFrame != frame || spectrumPathPlot != plot)
    {
        buildSpectrumPaths();
        spectrumPathFrame = frame;
        spectrumPathPlot = plot;
    }

    // Drawn at full resolution: the spectrum changes on nearly every frame it is drawn, and
    // an image of it would have to be re-rendered and resampled each time, which costs more.
    g.setColour (juce::Colour (0x0DCCCCCC));
    g.fillPath (spectrumFill);
    g.setColour (juce::Colour (0x40BBBBBB));
    g.strokePath (spectrumLine, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SorrelQuillonEditor::buildSpectrumPaths()
{
    const auto& analyzer = processor.getAnalyzer();
    const auto& db = analyzer.getSmoothedDb();
    const double rate = analyzer.getSampleRate();
    const auto plot = mapping.plot;
    // One point every 2 px, so a 570 px plot gives 285 points.
    const int count = static_cast<int> (0.5f * plot.getWidth());
    spectrumLine.clear();
    spectrumFill.clear();

    // With fewer than 2 points or no sample rate the paths stay empty and nothing is drawn.
    if (count < 2 || rate <= 0.0)
        return;

    // One frequency every two pixels, kept while the plot's width stays.
    if (static_cast<int> (spectrumHz.size()) != count || std::abs (spectrumHzWidth - plot.getWidth()) > 0.5f)
    {
        spectrumHz.resize (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
            spectrumHz[static_cast<size_t> (i)] = GraphMapping::frequencyAt (2.0 * i / plot.getWidth());

        spectrumHzWidth = plot.getWidth();
    }

    for (int i = 0; i < count; ++i)
    {
        // The frequency as a fractional bin index: a position of 100.25 gives bin 100 and an
        // interpolation weight of 0.25.
        const double position = SpectrumAnalyzer::fftSize * spectrumHz[static_cast<size_t> (i)] / rate;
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
            const auto mean = [&db] (int from, int to) {
                float total = 0.0f;
                for (int b = from; b <= to; ++b)
                    total += db[static_cast<size_t> (b)];
                return total / static_cast<float> (to - from + 1);
            };
            // The two means are centred on k and on k + 1, each clipped to the valid bins, and the
            // fraction of the position blends between them.
            const float a = mean (std::max (0, k - half), std::min (spectrumBins - 1, k + half));
            const float b = mean (std::max (0, k - half + 1), std::min (spectrumBins - 1, k + half + 1));
            level = a + (b - a) * static_cast<float> (position - k);
        }

        const float n = (level - spectrumFloorDb) / spectrumRangeDb;
        // A level at the floor or below goes 3 px under the plot bottom, past the inner clip that
        // ends 2 px under the plot, so the line disappears there instead of lying on the edge;
        // levels above the range are held at the top.
        const float y = n <= 0.0005f ? plot.getBottom() + 3.0f : plot.getBottom() - std::min (n, 1.0f) * plot.getHeight();
        const float x = plot.getX() + 2.0f * static_cast<float> (i);

        if (i == 0)
            spectrumLine.startNewSubPath (x, y);
        else
            spectrumLine.lineTo (x, y);
    }

    // The fill is the line closed along the plot's bottom edge.
    spectrumFill = spectrumLine;
    spectrumFill.lineTo (plot.getRight(), plot.getBottom());
    spectrumFill.lineTo (plot.getX(), plot.getBottom());
    spectrumFill.closeSubPath();
}

//==============================================================================
void SorrelQuillonEditor::paintCurveLayer (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    // The per-band responses are refreshed for the current width, with isCarriedAway passed as a
    // per-band test; targets holds the summed dB at each curve point.
    responses.refresh (plot.getWidth(), processor.getDisplayEngine(), [this] (int band) { return isCarriedAway (band); });
    const auto targets = responses.thinnedSum();
    const bool interacting = isInteracting();

    // Smoothing towards the new curve, by the time since the last paint; snappier while the
    // user drags, instant right after a band's settings moved.
    const double now = juce::Time::getMillisecondCounterHiRes();
    // On the first paint dt is -1, which picks a fixed step below.
    const double dt = lastCurvePaintMs < 0.0 ? -1.0 : now - lastCurvePaintMs;
    // share = 1 - e^exponent: about 0.48 on the first paint, 0.02 for dt under 1 ms, 0.28 at 16.7
    // ms and 0.98 above 200 ms.
    const double exponent = dt < 0.0 ? -0.66 : (dt < 1.0 ? -0.02 : (dt > 200.0 ? -4.0 : -dt / 50.0));
    double share = 1.0 - std::exp (exponent);

    if (interacting)
        share = 1.0 - std::pow (1.0 - share, 5.0);

    if (curveSnap)
        share = 1.0;

    lastCurvePaintMs = now;

    // When the number of points changes, the displayed curve starts again flat at 0 dB.
    if (displayCurve.size() != targets.size())
        displayCurve.assign (targets.size(), mapping.dbToY (0.0));

    curveAnimating = false;

    for (size_t k = 0; k < targets.size(); ++k)
    {
        // The target is clamped to the plot's height, so a large boost or cut stops at its edge.
        const float target = juce::jlimit (plot.getY(), plot.getBottom(), mapping.dbToY (targets[k]));
        displayCurve[k] += (target - displayCurve[k]) * static_cast<float> (share);

        if (std::abs (target - displayCurve[k]) > curveSettlePixels)
            curveAnimating = true;
    }

    // Under OpenGL, drawing the curve straight onto the frame is cheaper than re-rendering
    // the image on every drag step.
    if (interacting && openGL != nullptr && openGL->isAttached())
    {
        drawCurve (g, buildCurvePaths (true));
        curveImageGeneration = -1;
        return;
    }

    const int shown = getShownBand();
    const float physical = physicalScaleOf (g);
    float scale = physical;

    if (interacting)
    {
        // Re-rendered on every drag step: keep it cheap on scaled interfaces.
        const float reduced = std::max (1.0f, physical / std::max (currentScale, 0.5f));

        if (reduced < physical)
            scale = reduced;
    }

    // Any change in the inputs the image depends on, or a curve still moving, renders it again;
    // otherwise the cached image is drawn as it is.
    if (curveImage.isNull() || curveAnimating || curveSnap || highlightsMoving || curveImageGeneration != responses.getGeneration()
        || curveImageShownBand != shown || curveImageDragBand != dragBand || curveImageInteracting != interacting
        || curveImageColour != lookAndFeel.textColour || std::abs (curveImageScale - scale) > 0.001f)
    {
        const auto paths = buildCurvePaths (interacting);
        curveImageArea = paths.bounds;
        curveImage = renderLayer (curveImageArea, scale, [&] (juce::Graphics& c) { drawCurve (c, paths); });
        curveImageGeneration = responses.getGeneration();
        curveImageShownBand = shown;
        curveImageDragBand = dragBand;
        curveImageInteracting = interacting;
        curveImageColour = lookAndFeel.textColour;
        curveImageScale = scale;
        curveSnap = false;
    }

    // Medium resampling smooths the image when it was rendered below the device scale.
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (curveImage, curveImageArea.toFloat());
}

SorrelQuillonEditor::CurvePaths SorrelQuillonEditor::buildCurvePaths (bool interacting) const
{
    const auto plot = mapping.plot;
    const float zeroY = mapping.dbToY (0.0);
    CurvePaths paths;
    paths.interacting = interacting;

    for (size_t k = 0; k < displayCurve.size(); ++k)
    {
        // The line's points are 2 px apart, one for each displayCurve entry, matching the spacing
        // of the spectrum points.
        const float x = plot.getX() + 2.0f * static_cast<float> (k);

        if (k == 0)
            paths.line.startNewSubPath (x, displayCurve[k]);
        else
            paths.line.lineTo (x, displayCurve[k]);
    }

    // The path is taken by value, so closing it leaves paths.line open.
    const auto closedToZero = [zeroY] (juce::Path path, float firstX, float lastX) {
        path.lineTo (lastX, zeroY);
        path.lineTo (firstX, zeroY);
        path.closeSubPath();
        return path;
    };

    if (! paths.line.isEmpty())
        paths.sumFill = closedToZero (paths.line, plot.getX(), plot.getX() + 2.0f * static_cast<float> (displayCurve.size() - 1));

    // Each band's own response, when there is more than one, the most highlighted on top.
    if (responses.getNumIncluded() > 1)
    {
        std::array<int, QuillonEngine::numBands> order {};
        std::iota (order.begin(), order.end(), 0);
        // Bands are sorted by rising highlight level; the stable sort keeps band order among equal
        // levels, and the fills are drawn in that order, so the brightest lands on top.
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b) { return highlights.getLevel (a) < highlights.getLevel (b); });
        std::vector<float> bandYs;

        for (int band : order)
        {
            if (! responses.isIncluded (band))
                continue;

            // The band's curve every 3 pixels, kept only where it leaves the 0 dB line (plus
            // one point either side): elsewhere its fill has no height and draws nothing.
            const auto& values = responses.getBandDb (band);
            const int steps = static_cast<int> (std::floor (plot.getWidth() / bandFillStepPixels)) + 1;
            bandYs.resize (static_cast<size_t> (steps));
            int first = -1, last = -1;

            for (int i = 0; i < steps; ++i)
            {
                const float offset = bandFillStepPixels * static_cast<float> (i);
                // The index treats the band's values as spaced half a pixel apart: step i reads
                // index 6i, clamped to the last value.
                const auto index = static_cast<size_t> (juce::jlimit (0, static_cast<int> (values.size()) - 1, juce::roundToInt (offset / 0.5f)));
                const float y = juce::jlimit (plot.getY(), plot.getBottom(), mapping.dbToY (values[index]));
                bandYs[static_cast<size_t> (i)] = y;

                if (std::abs (y - zeroY) > flatFillPixels)
                {
                    first = first < 0 ? i : first;
                    last = i;
                }
            }

            if (first < 0)
                continue;

            // One extra step on each side lets the fill start and end on the 0 dB line.
            first = std::max (0, first - 1);
            last = std::min (steps - 1, last + 1);
            juce::Path fill;
            fill.preallocateSpace (3 * (last - first + 4));
            fill.startNewSubPath (plot.getX() + bandFillStepPixels * static_cast<float> (first), bandYs[static_cast<size_t> (first)]);

            for (int i = first + 1; i <= last; ++i)
                fill.lineTo (plot.getX() + bandFillStepPixels * static_cast<float> (i), bandYs[static_cast<size_t> (i)]);

            // The fill closes down to the 0 dB line beneath its last and first points.
            fill.lineTo (plot.getX() + bandFillStepPixels * static_cast<float> (last), zeroY);
            fill.lineTo (plot.getX() + bandFillStepPixels * static_cast<float> (first), zeroY);
            fill.closeSubPath();
            paths.bandFills.push_back ({ band, std::move (fill) });
        }
    }

    // Everything drawn lies within the fills and the widest stroke around the line (and its
    // shifted copy), so the layer only covers that.
    auto bounds = paths.sumFill.getBounds().getUnion (paths.line.getBounds().expanded (curveStrokeMargin));

    for (const auto& fill : paths.bandFills)
        bounds = bounds.getUnion (fill.path.getBounds());

    // The layer's bounds are clipped to the plot; if nothing is left, a strip one pixel high and
    // the plot's width keeps the layer from having zero area.
    paths.bounds = bounds.getSmallestIntegerContainer().getIntersection (plot.getSmallestIntegerContainer());

    if (paths.bounds.isEmpty())
        paths.bounds = plot.getSmallestIntegerContainer().withHeight (1);

    return paths;
}

void SorrelQuillonEditor::drawCurve (juce::Graphics& g, const CurvePaths& paths) const
{
    const auto plot = mapping.plot;
    const float zeroY = mapping.dbToY (0.0);
    const auto colour = lookAndFeel.textColour;
    const auto& line = paths.line;

    if (line.isEmpty())
        return;

    // The summed fill fades from 0.42 alpha at the plot top to 0.05 at the 0 dB line, passing 0.18
    // halfway.
    juce::ColourGradient sumFill (colour.withAlpha (0.42f), 0.0f, plot.getY(), colour.withAlpha (0.05f), 0.0f, zeroY, false);
    sumFill.addColour (0.5, colour.withAlpha (0.18f));
    g.setGradientFill (sumFill);
    g.fillPath (paths.sumFill);

    for (const auto& fill : paths.bandFills)
    {
        const float level = highlights.getLevel (fill.band);
        // A band's fill at highlight level 0 starts at 0.14 alpha and at level 1 at 0.40, its
        // lower end also growing brighter with the level.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.14f + 0.26f * level), 0.0f, plot.getY(),
                                                 colour.brighter (0.35f * level).withAlpha (0.02f + 0.04f * level), 0.0f, zeroY, false));
        g.fillPath (fill.path);
    }

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const auto rounded = juce::PathStrokeType::rounded;

    // The 10 px and 5 px glow strokes and the shifted highlight are drawn only when not
    // interacting; the 2.5 px and 1 px core strokes are always drawn.
    if (! paths.interacting)
    {
        g.setColour (colour.withAlpha (0.06f));
        g.strokePath (line, juce::PathStrokeType (10.0f, curved, rounded));
        g.setColour (colour.withAlpha (0.1f));
        g.strokePath (line, juce::PathStrokeType (5.0f, curved, rounded));
    }

    g.setColour (colour.withAlpha (0.25f));
    g.strokePath (line, juce::PathStrokeType (2.5f, curved, rounded));
    g.setColour (colour.brighter (0.6f).withAlpha (0.9f));
    g.strokePath (line, juce::PathStrokeType (1.0f, curved, rounded));

    if (! paths.interacting)
    {
        g.setColour (white.withAlpha (0.18f));
        g.strokePath (line, juce::PathStrokeType (0.7f, curved, rounded), juce::AffineTransform::translation (0.0f, 1.8f));
    }
}
