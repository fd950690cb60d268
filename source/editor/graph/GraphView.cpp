/*
 * Paints the equalizer graph and passes the mouse on to a GraphInteraction, also providing the
 * curve lookup and band-change callbacks that interaction's View asks for. Each frame() updates
 * the analyzer and the highlight animation, then lets the FramePacer decide whether the plot
 * repaints. paint() lays out the plot from graphArea and draws its layers in order: a cached
 * background, the spectrum, the smoothed sum curve, bandwidth shading, carry visuals, markers, the
 * dB scale and the readout. The curve is eased towards the ResponseCache's summed response and
 * kept as a cached image that is rebuilt whenever its inputs change. A filter-type menu is added
 * to the parent component on request.
 */
#include "editor/graph/GraphView.h"

#include <numeric>

#include "editor/PaintSupport.h"
#include "editor/graph/FilterIcon.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
// Frequencies of the faint vertical grid lines.
constexpr double gridHz[] = { 20, 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000 };
// The subset of grid frequencies that get a label in the row along the plot's bottom.
constexpr struct
{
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
// While any curve point is further than this from its target, the curve counts as animating and
// frames keep coming.
constexpr float curveSettlePixels = 0.3f;
// Each band's own fill is sampled this many pixels apart along x.
constexpr float bandFillStepPixels = 3.0f;
constexpr float flatFillPixels = 0.01f;   // a band's fill thinner than this covers no pixel
constexpr float curveStrokeMargin = 8.0f; // half the widest stroke, the shifted copy and antialiasing
// Share of the remaining distance a shaped marker's radius covers per paint; from 2 towards 4 it
// goes 2.3, then about 2.56.
constexpr float markerEase = 0.15f;
// An icon's half width is 0.5 * 2.5 * radius, so 8.75 px for the selected marker's radius of 7.
constexpr float iconSizePerRadius = 2.5f;
// Drawn in order from wide and faint to thin and opaque, which gives the icon a soft halo.
constexpr struct
{
    float thickness, alpha;
} iconPasses[] = { { 5.0f, 0.15f }, { 3.0f, 0.3f }, { 1.2f, 1.0f } };

// Bandwidth shading: a band's edges lie 0.7/Q octaves either side of it.
constexpr double bandwidthOctavesTimesQ = 0.7;
// At or below this Q, the shading covers the whole frequency axis.
constexpr double minShadedQ = 0.01;

constexpr int filterMenuSize = 260;
constexpr int hoverRepaintMargin = 24; // the hover's marker, glow and stem around the plot

// The band's fixed centre frequency from the engine's table; the index is not range-checked here.
double bandHz (int band) { return QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency; }
} // namespace

GraphView::GraphView (SorrelQuillonProcessor& p, BandController& b, QuillonLookAndFeel& l) : processor (p), bands (b), lookAndFeel (l) {}

GraphView::~GraphView() = default;

// The plot set here only serves until the first paint, because paintLayers derives the plot from
// graphArea again every time.
void GraphView::setArea (juce::Rectangle<int> area, juce::Rectangle<int> provisionalPlot)
{
    graphArea = area;
    mapping.plot = provisionalPlot.toFloat();
    markCachesStale();
}

void GraphView::setBandwidthShading (Bandwidth shading)
{
    bandwidth = shading;
    repaintGraph();
}

//==============================================================================
void GraphView::frame (double nowMs)
{
    // A frame with no new analyzer data marks the spectrum idle, and paintLayers then skips the
    // spectrum layer.
    const bool spectrumChanged = processor.getAnalyzer().update();
    spectrumIdle = ! spectrumChanged;
    const int dragBand = interaction.getDragBand();
    // Returns whether any highlight is still moving; that keeps the curve image rebuilding and
    // frames requested.
    highlightsMoving = highlights.step (nowMs, dragBand, interaction.getHoverBand(), bands.shownBand());

    FramePacer::Frame frame;
    frame.nowMs = nowMs;
    frame.spectrumChanged = spectrumChanged;
    // The list and strip queries are optional callbacks, so each is tested before it is called.
    frame.bandDragged = dragBand >= 0 || (isListDragging && isListDragging());
    frame.stripDragged = isStripDragging && isStripDragging();
    frame.graphEmpty = mapping.plot.isEmpty();
    frame.animating = highlightsMoving || curveAnimating || carry.showing (nowMs, interaction.getOriginBand(), dragBand);
    frame.lastPaintMs = lastPaintMs;

    // Only the plot's area is repainted, and only when the pacer lets this frame through.
    if (pacer.step (frame))
        repaint (mapping.plot.getSmallestIntegerContainer());
}

void GraphView::repaintGraph()
{
    pacer.requestRepaint();
    repaint (mapping.plot.getSmallestIntegerContainer());
}

void GraphView::redrawCurve()
{
    // Puts the cached curve image out of step with the response cache's generation, so
    // paintCurveLayer renders it again.
    curveImageGeneration = -1;
    repaintGraph();
}

void GraphView::invalidateResponses() { responses.invalidate(); }

void GraphView::markCachesStale()
{
    // Both cached layers get rebuilt on the next paint: the background through backgroundValid,
    // the curve through its generation.
    backgroundValid = false;
    curveImageGeneration = -1;
}

void GraphView::releaseImages()
{
    // Drops the cached images' memory as well as marking them stale, so everything is rendered
    // again from scratch.
    background = interiorImage = curveImage = {};
    markCachesStale();
}

void GraphView::snapCurve()
{
    // On the next paintCurveLayer the curve jumps straight to its target, and the image is
    // rebuilt; the flag is cleared when that rebuild happens.
    curveSnap = true;
    repaint();
}

bool GraphView::isInteracting() const
{
    return interaction.getDragBand() >= 0 || (isListDragging && isListDragging()) || (isStripDragging && isStripDragging());
}

int GraphView::moveBand (int from, int to)
{
    // The snap is set before the move so the curve jumps to the new layout instead of easing
    // across; when destination equals from, nothing moved and no repaint is requested.
    curveSnap = true;
    const int destination = interaction.moveBand (from, to);

    if (destination != from)
        repaintGraph();

    return destination;
}

//==============================================================================
void GraphView::mouseDown (const juce::MouseEvent& event)
{
    // A press that hits no band still repaints, because press does not repaint anything itself in
    // that case.
    if (! interaction.press (event.position, event.mods))
        repaint();
}

void GraphView::mouseDrag (const juce::MouseEvent& event) { interaction.drag (event.position); }

void GraphView::mouseUp (const juce::MouseEvent&) { interaction.release(); }

void GraphView::mouseMove (const juce::MouseEvent& event)
{
    const int before = interaction.getHoverBand();
    // The panel's area is passed along so the pointer over the overlay's band panel picks no band.
    interaction.hover (event.position, bandPanelArea.contains (event.position));

    // The highlight animation repaints a new hover; leaving the bands repaints once here.
    if (interaction.getHoverBand() != before && interaction.getHoverBand() < 0)
        repaintHoverArea();
}

void GraphView::mouseExit (const juce::MouseEvent&)
{
    // exit reports whether a hover was cleared, so only then does the area around the plot
    // repaint.
    if (interaction.exit())
        repaintHoverArea();
}

void GraphView::mouseDoubleClick (const juce::MouseEvent& event) { interaction.doubleClick (event.position); }

// The margin takes in the hovered marker's glow and stem where they reach past the plot's edge.
void GraphView::repaintHoverArea() { repaint (mapping.plot.getSmallestIntegerContainer().expanded (hoverRepaintMargin)); }

void GraphView::showFilterTypeMenu (int band)
{
    // Any open menu is dropped first; when there is no parent, the graph is left with no menu at
    // all.
    filterMenu.reset();
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // The menu starts on the band's current type, with a title such as "160 Hz".
    filterMenu = std::make_unique<RadialFilterMenu> (bands.band (band).type, GraphMapping::roundedFreqString (bandHz (band)) + " Hz", lookAndFeel);

    // A pick writes the type and reports the change as coming from the parameters, so
    // onParametersWritten runs before the repaint.
    filterMenu->onPick = [this, band] (int type) {
        bands.setType (band, type);
        bandsChanged (true);
    };

    // The call comes from inside the menu's own handler, so it is deleted on the next turn.
    filterMenu->onDismiss = [weak = juce::WeakReference<GraphView> (this)] {
        // The weak reference covers a GraphView destroyed before the async call runs, and the
        // isDismissed check keeps alive a menu that was opened again in between.
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr && weak->filterMenu != nullptr && weak->filterMenu->isDismissed())
                weak->filterMenu.reset();
        });
    };

    // Above the editor's other children, not only above the graph.
    const auto centre = juce::Point<int> (juce::roundToInt (mapping.freqToX (bandHz (band))), juce::roundToInt (mapping.dbToY (bands.band (band).gainDb)));
    auto bounds = juce::Rectangle<int> (filterMenuSize, filterMenuSize).withCentre (centre);
    // The 260 px square is moved inside the parent so it never sticks out past an edge.
    bounds = bounds.constrainedWithin (parent->getLocalBounds());
    filterMenu->setAlwaysOnTop (true);
    filterMenu->setBounds (bounds);
    parent->addAndMakeVisible (*filterMenu);

    // Keyboard focus is only taken when the menu is actually on screen.
    if (filterMenu->isShowing())
        filterMenu->grabKeyboardFocus();
}

//==============================================================================
float GraphView::curveYAt (float x) const
{
    // displayCurve holds one y value for every 2 px from the plot's left edge, so a point 100 px
    // in reads entry 50; an empty curve gives -1, meaning nothing has been painted yet.
    if (displayCurve.empty())
        return -1.0f;

    const auto k = juce::jlimit (0, static_cast<int> (displayCurve.size()) - 1, juce::roundToInt ((x - mapping.plot.getX()) / 2.0f));
    return displayCurve[static_cast<size_t> (k)];
}

juce::Point<float> GraphView::markerAt (int band) const
{
    const float x = mapping.freqToX (bandHz (band));
    const float y = curveYAt (x);
    // Before the first paint the marker sits at the band's gain instead of on the curve.
    return { x, y >= 0.0f ? y : mapping.dbToY (bands.band (band).gainDb) };
}

void GraphView::bandCarried (int from, int to)
{
    // Ignores a carry onto the same band or any index outside the engine's band range.
    if (from == to || from < 0 || to < 0 || from >= QuillonEngine::numBands || to >= QuillonEngine::numBands)
        return;

    // The destination inherits the eased radius so its marker keeps growing smoothly; the origin
    // drops back to the resting radius of 2.
    markerRadius[static_cast<size_t> (to)] = markerRadius[static_cast<size_t> (from)];
    markerRadius[static_cast<size_t> (from)] = 2.0f;
    highlights.handOver (from, to);
}

void GraphView::dragEnded (int origin, int destination)
{
    // The drop time starts the carry animation that paintCarryVisuals draws.
    carry.dropped (origin, destination, juce::Time::getMillisecondCounterHiRes());
    repaintGraph();

    if (onDragEnded)
        onDragEnded();
}

void GraphView::shownBandChanged()
{
    if (onShownBandChanged)
        onShownBandChanged();
}

void GraphView::bandsChanged (bool fromParameters)
{
    if (fromParameters && onParametersWritten)
        onParametersWritten();

    repaintGraph();
}

bool GraphView::isBandShaped (int band) const
{
    // For bell and shelf types, shaped means the gain is beyond the flat threshold; other types
    // ask the display engine whether the band's response is not neutral.
    const auto shown = bands.band (band);

    if (shown.type == QuillonEngine::bell || shown.type == QuillonEngine::lowShelf || shown.type == QuillonEngine::highShelf)
        return std::abs (shown.gainDb) > BandController::flatGainDb;

    bool engaged = false;
    // If the callback never runs, the band counts as not shaped.
    processor.getDisplayEngine().readBandResponse (band, [&engaged] (const BandResponseSnapshot& snapshot) { engaged = ! snapshot.neutral; });
    return engaged;
}

//==============================================================================
void GraphView::paint (juce::Graphics& g)
{
    const auto area = graphArea;

    if (! g.clipRegionIntersects (area))
        return;

    // The measured paint time is handed to the pacer on the next frame.
    const double startedMs = juce::Time::getMillisecondCounterHiRes();
    paintLayers (g, area);
    lastPaintMs = juce::Time::getMillisecondCounterHiRes() - startedMs;
}

void GraphView::paintLayers (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Insets from graphArea: the frame by 12/6, the inner area 1 px further in, the plot 2 px
    // more; a 400 x 200 area gives a 370 x 182 plot at offset (15, 9).
    const auto max0 = [] (int v) { return std::max (0, v); };
    const juce::Rectangle<int> frame (area.getX() + 12, area.getY() + 6, max0 (area.getWidth() - 24), max0 (area.getHeight() - 12));
    const juce::Rectangle<int> inner (area.getX() + 13, area.getY() + 7, frame.getWidth() - 2, frame.getHeight() - 2);
    mapping.plot = juce::Rectangle<int> (area.getX() + 15, area.getY() + 9, inner.getWidth() - 4, inner.getHeight() - 4).toFloat();

    // The background is drawn even when the plot is empty, so the frame always shows.
    paintBackground (g);

    if (mapping.plot.isEmpty())
        return;

    juce::Graphics::ScopedSaveState clip (g);
    // Every later layer is clipped to the inner rectangle, inside the frame's rim.
    g.reduceClipRegion (inner);

    if (! spectrumIdle)
        spectrum.paint (g, processor.getAnalyzer(), mapping.plot, pacer.getSpectrumFrame());

    // Later layers draw over earlier ones, so markers, scale and readout sit above the curve and
    // shading.
    paintCurveLayer (g);
    paintBandwidthShading (g);
    paintCarryVisuals (g);
    paintMarkers (g);
    paintDbScale (g);
    paintReadout (g);
}

void GraphView::paintBackground (juce::Graphics& g)
{
    const auto area = graphArea;
    const float scale = physicalScaleOf (g);

    // Re-rendered when marked stale, when the area moves or resizes, or when the device scale
    // changes.
    if (! backgroundValid || backgroundArea != area || std::abs (scale - backgroundScale) > 0.001f)
    {
        const auto plot = mapping.plot;
        background = renderLayer (area, scale, [&] (juce::Graphics& b) {
            const auto a = area.toFloat();
            const auto frame = juce::Rectangle<float> (a.getX() + 12.0f, a.getY() + 6.0f, std::max (0.0f, a.getWidth() - 24.0f), std::max (0.0f, a.getHeight() - 12.0f));
            b.setColour (lookAndFeel.graphFrameColour);
            b.fillRoundedRectangle (frame, 6.0f);
            b.setColour (lookAndFeel.graphBackgroundColour);
            b.fillRoundedRectangle (frame.reduced (1.0f), 5.0f);
            b.setColour (white.withAlpha (0.09f));
            b.drawRoundedRectangle (frame.reduced (0.5f), 6.0f, 1.0f);

            // With an empty plot, only the frame is drawn, with no grid or labels.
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

                // Labels near the edges are shifted inward and aligned away from the edge; 20 Hz
                // sits at the plot's left, so its box starts at plot x + 1 and is left-aligned.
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
        // Rounding inward (ceil for left and top, floor for right and bottom) keeps only device
        // pixels wholly inside the interior; at scale 2, an offset of 10.3 becomes pixel 21.
        const auto device = juce::Rectangle<int>::leftTopRightBottom (
                                static_cast<int> (std::ceil ((interior.getX() - static_cast<float> (area.getX())) * scale)),
                                static_cast<int> (std::ceil ((interior.getY() - static_cast<float> (area.getY())) * scale)),
                                static_cast<int> (std::floor ((interior.getRight() - static_cast<float> (area.getX())) * scale)),
                                static_cast<int> (std::floor ((interior.getBottom() - static_cast<float> (area.getY())) * scale)))
                                .getIntersection (background.getBounds());

        interiorImage = {};

        if (! device.isEmpty())
        {
            // interiorBounds maps the pixel rectangle back to logical coordinates so that drawing
            // it maps one pixel to one pixel.
            interiorImage = background.getClippedImage (device).convertedToFormat (juce::Image::RGB);
            interiorBounds = (device.toFloat() / scale).translated (static_cast<float> (area.getX()), static_cast<float> (area.getY()));
        }

        backgroundArea = area;
        backgroundScale = scale;
        backgroundValid = true;
    }

    g.setOpacity (1.0f);

    // Without an interior copy, the whole background is blended as one image.
    if (interiorImage.isNull())
    {
        g.drawImage (background, area.toFloat());
        return;
    }

    g.drawImage (interiorImage, interiorBounds);

    // The rim around it, blended over the plates; its inner edge may overlap the copy, where
    // both hold the same opaque pixels.
    juce::Graphics::ScopedSaveState state (g);
    // The excluded rectangle is rounded inward as well, so it lies within the copy just drawn and
    // no gap is left.
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (interiorBounds.getX())),
                                                                   static_cast<int> (std::ceil (interiorBounds.getY())),
                                                                   static_cast<int> (std::floor (interiorBounds.getRight())),
                                                                   static_cast<int> (std::floor (interiorBounds.getBottom()))));
    g.drawImage (background, area.toFloat());
}

void GraphView::paintCurveLayer (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    // Bands that a drag has just carried away are left out of the sum being refreshed.
    responses.refresh (plot.getWidth(), processor.getDisplayEngine(), [this] (int band) { return interaction.isCarriedAway (band); });
    const auto targets = responses.thinnedSum();
    const bool interacting = isInteracting();

    // Smoothing towards the new curve, by the time since the last paint; snappier while the
    // user drags, instant right after a band's settings moved.
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastCurvePaintMs < 0.0 ? -1.0 : now - lastCurvePaintMs;
    // Share of the gap closed this paint: about 0.48 on the very first paint, 0.02 under 1 ms,
    // 0.28 after a 16.7 ms frame, and 0.98 once more than 200 ms have passed.
    const double exponent = dt < 0.0 ? -0.66 : (dt < 1.0 ? -0.02 : (dt > 200.0 ? -4.0 : -dt / 50.0));
    double share = 1.0 - std::exp (exponent);

    if (interacting)
        share = 1.0 - std::pow (1.0 - share, 5.0);

    if (curveSnap)
        share = 1.0;

    lastCurvePaintMs = now;

    // A change in the number of points restarts the curve flat on the 0 dB line.
    if (displayCurve.size() != targets.size())
        displayCurve.assign (targets.size(), mapping.dbToY (0.0));

    curveAnimating = false;

    for (size_t k = 0; k < targets.size(); ++k)
    {
        // Targets are clamped to the plot so the curve never draws beyond its top or bottom edge.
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
        // Leaves the cached image out of date so the next paint without interaction renders it
        // afresh.
        curveImageGeneration = -1;
        return;
    }

    const int shown = bands.shownBand();
    const int dragBand = interaction.getDragBand();
    const float physical = physicalScaleOf (g);
    float scale = physical;

    if (interacting)
    {
        // Re-rendered on every drag step: keep it cheap on scaled interfaces.
        const float reduced = std::max (1.0f, physical / std::max (interfaceScale, 0.5f));

        if (reduced < physical)
            scale = reduced;
    }

    // While the curve or any highlight is still moving, this rebuilds on every paint; otherwise it
    // rebuilds only when the image's inputs change.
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
        // The snap is cleared only here, once an image has been built from the snapped curve.
        curveSnap = false;
    }

    // The image's scale can differ from the device's while dragging, so it may be resampled.
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (curveImage, curveImageArea.toFloat());
}

GraphView::CurvePaths GraphView::buildCurvePaths (bool interacting) const
{
    const auto plot = mapping.plot;
    const float zeroY = mapping.dbToY (0.0);
    CurvePaths paths;
    paths.interacting = interacting;

    for (size_t k = 0; k < displayCurve.size(); ++k)
    {
        // Point k lies 2k px from the plot's left, matching the spacing curveYAt reads.
        const float x = plot.getX() + 2.0f * static_cast<float> (k);

        if (k == 0)
            paths.line.startNewSubPath (x, displayCurve[k]);
        else
            paths.line.lineTo (x, displayCurve[k]);
    }

    // Takes the path by value, so each call closes a copy of the line down to the 0 dB line and
    // leaves the line itself open.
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
        // Sorted by highlight level, lowest first, so the most highlighted band is drawn last and
        // ends on top; the stable sort keeps band order among equal levels.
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
                // Band values hold two entries per pixel, so step i = 10 (30 px) reads entry 60;
                // the index is clamped to the array.
                const auto index = static_cast<size_t> (juce::jlimit (0, static_cast<int> (values.size()) - 1, juce::roundToInt (offset / 0.5f)));
                const float y = juce::jlimit (plot.getY(), plot.getBottom(), mapping.dbToY (values[index]));
                bandYs[static_cast<size_t> (i)] = y;

                if (std::abs (y - zeroY) > flatFillPixels)
                {
                    first = first < 0 ? i : first;
                    last = i;
                }
            }

            // A band flat across the whole width gets no fill.
            if (first < 0)
                continue;

            // One extra step either side lets the fill rise from, and fall back to, the 0 dB line.
            first = std::max (0, first - 1);
            last = std::min (steps - 1, last + 1);
            juce::Path fill;
            fill.preallocateSpace (3 * (last - first + 4));
            fill.startNewSubPath (plot.getX() + bandFillStepPixels * static_cast<float> (first), bandYs[static_cast<size_t> (first)]);

            for (int i = first + 1; i <= last; ++i)
                fill.lineTo (plot.getX() + bandFillStepPixels * static_cast<float> (i), bandYs[static_cast<size_t> (i)]);

            // Drops the path to the 0 dB line at both ends, so the fill spans the area between the
            // band's curve and 0 dB.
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

    // The layer is clipped to the plot; if that leaves nothing, a one-pixel-high strip keeps the
    // rendered area non-empty.
    paths.bounds = bounds.getSmallestIntegerContainer().getIntersection (plot.getSmallestIntegerContainer());

    if (paths.bounds.isEmpty())
        paths.bounds = plot.getSmallestIntegerContainer().withHeight (1);

    return paths;
}

void GraphView::drawCurve (juce::Graphics& g, const CurvePaths& paths) const
{
    const auto plot = mapping.plot;
    const float zeroY = mapping.dbToY (0.0);
    const auto colour = lookAndFeel.textColour;
    const auto& line = paths.line;

    if (line.isEmpty())
        return;

    // The gradient runs from the plot's top down to the 0 dB line, so the fill is brightest for
    // strong boosts.
    juce::ColourGradient sumFill (colour.withAlpha (0.42f), 0.0f, plot.getY(), colour.withAlpha (0.05f), 0.0f, zeroY, false);
    sumFill.addColour (0.5, colour.withAlpha (0.18f));
    g.setGradientFill (sumFill);
    g.fillPath (paths.sumFill);

    for (const auto& fill : paths.bandFills)
    {
        // Brightness follows the highlight level: the top alpha is 0.14 at level 0 and 0.40 at
        // level 1.
        const float level = highlights.getLevel (fill.band);
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.14f + 0.26f * level), 0.0f, plot.getY(),
                                                 colour.brighter (0.35f * level).withAlpha (0.02f + 0.04f * level), 0.0f, zeroY, false));
        g.fillPath (fill.path);
    }

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const auto rounded = juce::PathStrokeType::rounded;

    // The wide glow strokes and the shifted highlight are skipped while interacting, which makes
    // each drag step cheaper to draw.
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
        // A faint copy 1.8 px lower, giving the line a lit lower edge.
        g.strokePath (line, juce::PathStrokeType (0.7f, curved, rounded), juce::AffineTransform::translation (0.0f, 1.8f));
    }
}

//==============================================================================
void GraphView::paintMarkers (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const auto& table = QuillonEngine::getBandTable();
    const int shown = bands.shownBand();
    const float scale = physicalScaleOf (g);
    // While isolation is requested, every marker but the selected one is drawn at 0.2 opacity.
    const bool isolating = processor.isolateRequested.load();
    const int hoverBand = interaction.getHoverBand(), dragBand = interaction.getDragBand();
    const auto& anchors = interaction.getAnchorBands();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float x = mapping.freqToX (table[static_cast<size_t> (band)].frequency);
        float y = curveYAt (x);

        // Falls back to the band's gain before any curve has been painted.
        if (y < 0.0f)
            y = mapping.dbToY (display.getBandGain (band));

        const bool shaped = isBandShaped (band);
        const bool selected = band == shown, hovered = band == hoverBand;
        juce::Colour colour = lookAndFeel.inactiveBandColour;
        float radius = 2.0f;
        auto& eased = markerRadius[static_cast<size_t> (band)];

        // Precedence is selected, then hovered, then shaped; the selected marker shrinks to 4
        // while a drag is in progress.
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

            // An anchor band's shade replaces the boost or cut colour.
            for (size_t anchor = 0; anchor < anchors.size(); ++anchor)
                if (anchors[anchor] == band)
                    colour = anchorShade (static_cast<int> (anchor));

            // A radius still near zero (never set) jumps straight to 4; otherwise it eases there
            // by 15% per paint. Only shaped markers that are neither selected nor hovered use the
            // eased radius.
            eased = eased < 0.1f ? 4.0f : eased + (4.0f - eased) * markerEase;
            radius = eased;
        }

        const float opacity = isolating && ! selected ? 0.2f : 1.0f;

        // Selected and hovered bands get a stem from the 0 dB line up or down to the marker.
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
            // Glow strength: 1 for the selected marker (1.2 while isolating), 0.7 for hover, 0.5
            // for a shaped band.
            const float intensity = selected ? (isolating ? 1.2f : 1.0f) : (hovered ? 0.7f : 0.5f);
            const auto& sprite = glows.get (colour, intensity, scale);
            g.setOpacity (opacity);
            // On whole device pixels, so the sprite is copied rather than resampled.
            const auto snap = [scale] (float v) { return std::round (v * scale) / scale; };
            const float side = static_cast<float> (sprite.getWidth()) / scale;
            g.drawImage (sprite, juce::Rectangle<float> (snap (x - 0.5f * side), snap (y - 0.5f * side), side, side));
            g.setOpacity (1.0f);
        }

        dots.draw (g, { colour, radius, opacity, selected }, x, y, scale);

        // Bell bands draw no icon; every other type gets its icon drawn over the dot in the three
        // passes.
        if (const int type = display.getBandType (band); type != QuillonEngine::bell)
        {
            const float iconOpacity = (hovered && ! selected ? 0.4f : 0.55f) * opacity;
            const float halfWidth = 0.5f * iconSizePerRadius * radius;

            for (const auto& pass : iconPasses)
                paintFilterIcon (g, x, y, type, halfWidth, colour.withMultipliedAlpha (pass.alpha * iconOpacity), pass.thickness);
        }
    }
}

juce::Colour GraphView::anchorShade (int anchor) const
{
    const auto base = lookAndFeel.textColour;
    // Anchors 0 to 2 are darker copies of the text colour, anchors 4 and 5 are mixed towards
    // white, and any other index keeps the colour as it is.
    const auto scaled = [base] (float factor) {
        return juce::Colour::fromFloatRGBA (base.getFloatRed() * factor, base.getFloatGreen() * factor, base.getFloatBlue() * factor, base.getFloatAlpha());
    };

    switch (anchor)
    {
        case 0: return scaled (5.0f / 9.0f);
        case 1: return scaled (2.0f / 3.0f);
        case 2: return scaled (5.0f / 6.0f);
        case 4: return base.interpolatedWith (white, 2.0f / 7.0f);
        case 5: return base.interpolatedWith (white, 4.0f / 9.0f);
        default: return base;
    }
}

//==============================================================================
void GraphView::paintBandwidthShading (juce::Graphics& g)
{
    if (bandwidth == Bandwidth::hidden)
        return;

    const bool isolated = bandwidth == Bandwidth::isolated;

    const auto plot = mapping.plot;
    const int band = bands.shownBand();
    const double q = processor.getDisplayEngine().getBandQ (band);
    const double hz = QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency;
    double low = GraphMapping::minHz, high = GraphMapping::maxHz;

    // The edges lie 0.7/Q octaves either side of the centre: at Q 1 and 1 kHz, that is about 616
    // Hz to 1625 Hz.
    if (q > minShadedQ)
    {
        low = hz * std::pow (2.0, -bandwidthOctavesTimesQ / q);
        high = hz * std::pow (2.0, bandwidthOctavesTimesQ / q);
    }

    // Edges are clamped to the axis range and then to the plot, so a wide band fills to the plot's
    // sides.
    const float left = juce::jlimit (plot.getX(), plot.getRight(), mapping.freqToX (juce::jlimit (GraphMapping::minHz, GraphMapping::maxHz, low)));
    const float right = juce::jlimit (plot.getX(), plot.getRight(), mapping.freqToX (juce::jlimit (GraphMapping::minHz, GraphMapping::maxHz, high)));
    const auto colour = lookAndFeel.textColour;

    g.setColour (colour.withAlpha (isolated ? 0.18f : 0.1f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, plot.getY(), right, plot.getBottom()));
    g.setColour (colour.withAlpha (isolated ? 0.4f : 0.2f));
    // A 0.75 px line marks each edge, drawn just inside the shaded span.
    g.fillRect (left, plot.getY(), 0.75f, plot.getHeight());
    g.fillRect (right - 0.75f, plot.getY(), 0.75f, plot.getHeight());
}

//==============================================================================
void GraphView::paintCarryVisuals (juce::Graphics& g)
{
    carry.paint (g, lookAndFeel.textColour, interaction.getOriginBand(), interaction.getDragBand(), [this] (int band) { return markerAt (band); });
}

void GraphView::paintDbScale (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    const auto font = regular (8.5f);
    g.setFont (font);

    for (double db : gridDb)
    {
        // Positive levels get a plus sign, negative ones a minus prefix, and 0 dB none.
        const auto text = (db > 0.0 ? "+" : (db < 0.0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String())) + juce::String (juce::roundToInt (std::abs (db)));
        const float width = font.getStringWidthFloat (text);
        // The 12 px box is centred on the level's line, but kept at least 26 px above the bottom
        // so it clears the frequency labels.
        const float y = juce::jlimit (plot.getY() + 1.0f, plot.getBottom() - 26.0f, mapping.dbToY (db) - 6.0f);
        const auto box = juce::Rectangle<float> (plot.getX() + 3.0f, y, width, 12.0f);

        const float halfWidth = (width + 10.0f) / 2.0f;
        // An ellipse filled with a radial gradient that fades out at halfWidth, so the label stays
        // readable over the curve.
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

void GraphView::paintReadout (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const int band = bands.shownBand();
    const double hz = QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency;
    const int type = display.getBandType (band);

    // A 1.2 kHz bell band at -3 dB reads "1.2k Hz  -3.0 dB"; other types add their name after the
    // frequency.
    auto text = GraphMapping::roundedFreqString (hz) + " Hz";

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
    // Placed below the marker when the marker is within 20 px of the plot's top, otherwise 28 px
    // above it.
    const float top = markerY - plot.getY() < 20.0f ? markerY + 10.0f : markerY - 16.0f - 12.0f;
    auto box = juce::Rectangle<float> (width, 12.0f).withCentre ({ x, top + 6.0f });
    // Kept inside the plot horizontally; the max covers a plot narrower than the text.
    box = box.withX (juce::jlimit (plot.getX(), std::max (plot.getX(), plot.getRight() - width), box.getX()));

    g.setFont (font);
    g.setColour (lookAndFeel.textColour.withAlpha (0.85f));
    g.drawText (text, box, juce::Justification::centred, false);
}
