#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

#include "editor/display/FramePacer.h"
#include "editor/graph/CarryVisuals.h"
#include "editor/graph/GlowSprites.h"
#include "editor/graph/GraphInteraction.h"
#include "editor/graph/GraphMapping.h"
#include "editor/graph/HighlightLevels.h"
#include "editor/graph/MarkerDots.h"
#include "editor/graph/RadialFilterMenu.h"
#include "editor/graph/ResponseCache.h"
#include "editor/graph/SpectrumLayer.h"
#include "editor/model/BandController.h"
#include "lookandfeel/QuillonLookAndFeel.h"

class SorrelQuillonProcessor;

/** The live EQ graph: frame and grid, spectrum, the summed curve with each band's fill, the
    markers, the carry visuals, the dB scale and the shown band's readout, in cached layers;
    and the mouse on it, handed to its `GraphInteraction`.

    It lies over the whole editor, below every other child, so the graph's coordinates are the
    editor's (the band panel, the menus and the tutorial point at them); it takes the mouse only
    inside the graph's frame. Its frame step (`frame`) eases the highlights and paces repaints. */
class GraphView : public juce::Component, private GraphInteraction::View
{
public:
    GraphView (SorrelQuillonProcessor&, BandController&, QuillonLookAndFeel&);
    ~GraphView() override;

    /** Where the graph goes (with its frame), and the plot inside it until the first paint. */
    void setArea (juce::Rectangle<int> graphArea, juce::Rectangle<int> provisionalPlot);
    /** The overlay's band panel lies over the plot there: no band is hovered under it. */
    void setBandPanelArea (juce::Rectangle<int> area) { bandPanelArea = area.toFloat(); }
    /** The drag image's resolution follows the user's interface scale. */
    void setInterfaceScale (float scale) noexcept { interfaceScale = scale; }
    /** Under OpenGL a drag draws the curve onto the frame instead of into an image. */
    void setOpenGLContext (const juce::OpenGLContext* context) noexcept { openGL = context; }

    /** How the shown band's bandwidth is shaded: not at all, while Q turns, or while isolated. */
    enum class Bandwidth
    {
        hidden,
        turning,
        isolated
    };
    void setBandwidthShading (Bandwidth);

    /** The band list's and the strip's drags, which pace frames like a drag on the graph. */
    std::function<bool()> isListDragging, isStripDragging;
    /** The band the knobs and readouts show changed, or a drag ended (the knobs follow). */
    std::function<void()> onShownBandChanged, onDragEnded;
    /** The bands changed from the graph: the display engine takes what the parameters say. */
    std::function<void()> onParametersWritten;

    //==============================================================================
    /** One display frame: the analysis, the highlights' easing and the repaint decision. */
    void frame (double nowMs);
    /** Something changed that the graph must show. */
    void repaintGraph();
    /** A band's settings changed in a band view: the curve layer is redrawn. */
    void redrawCurve();
    /** The display engine was re-prepared or re-loaded: every band's response is recomputed. */
    void invalidateResponses();
    /** The next paint redraws every cached layer (size, scale or renderer changed). */
    void markCachesStale();
    /** Off the window: no image is kept. */
    void releaseImages();

    /** Carries a band's setting (SELECT, the band list and strip); returns where it landed. */
    int moveBand (int from, int to);
    void resetAnchors() { interaction.resetAnchors(); }
    /** Ends the drag and forgets the hover. */
    void cancelDrag() { interaction.cancel(); }
    void showFilterTypeMenu (int band) override;
    void closeFilterTypeMenu() { filterMenu.reset(); }

    //==============================================================================
    bool isInteracting() const;
    /** The drawn curve is still easing towards the bands' response. */
    bool isCurveAnimating() const noexcept { return curveAnimating; }
    /** The next frame draws the curve at the bands' response instead of easing the rest of the way. */
    void snapCurve();
    /** The plot rectangle the graph was last painted into (provisional before the first paint). */
    juce::Rectangle<float> getPlotBounds() const noexcept { return mapping.plot; }
    const GraphMapping& getMapping() const noexcept { return mapping; }
    const GraphInteraction& getInteraction() const noexcept { return interaction; }
    RadialFilterMenu* getFilterTypeMenu() const noexcept { return filterMenu.get(); }

    //==============================================================================
    bool hitTest (int x, int y) override { return graphArea.contains (x, y); }
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    // GraphInteraction::View
    float curveYAt (float x) const override;
    void bandCarried (int from, int to) override;
    void dragEnded (int origin, int destination) override;
    void shownBandChanged() override;
    void bandsChanged (bool fromParameters) override;

    void paintLayers (juce::Graphics&, juce::Rectangle<int> area);
    void paintBackground (juce::Graphics&);
    void paintCurveLayer (juce::Graphics&);

    /** The curve layer's paths, and the rectangle they cover. */
    struct CurvePaths
    {
        struct BandFill
        {
            int band;
            juce::Path path;
        };

        juce::Path line, sumFill;
        std::vector<BandFill> bandFills;
        juce::Rectangle<int> bounds;
        bool interacting = false;
    };

    CurvePaths buildCurvePaths (bool interacting) const;
    void drawCurve (juce::Graphics&, const CurvePaths&) const;
    void paintMarkers (juce::Graphics&);
    void paintBandwidthShading (juce::Graphics&);
    void paintCarryVisuals (juce::Graphics&);
    void paintDbScale (juce::Graphics&);
    void paintReadout (juce::Graphics&);
    juce::Colour anchorShade (int anchor) const;
    bool isBandShaped (int band) const;
    /** The marker's point: on the drawn curve, or at the band's gain before the first paint. */
    juce::Point<float> markerAt (int band) const;
    void repaintHoverArea();

    SorrelQuillonProcessor& processor;
    BandController& bands;
    QuillonLookAndFeel& lookAndFeel;

    GraphMapping mapping;
    ResponseCache responses;
    GraphInteraction interaction { bands, mapping, responses, *this };
    juce::Rectangle<int> graphArea;
    juce::Rectangle<float> bandPanelArea;
    float interfaceScale = 1.0f;
    const juce::OpenGLContext* openGL = nullptr;
    Bandwidth bandwidth = Bandwidth::hidden;
    std::unique_ptr<RadialFilterMenu> filterMenu;

    // Frame driving.
    FramePacer pacer;
    HighlightLevels highlights;
    bool highlightsMoving = false;
    bool spectrumIdle = true;
    double lastPaintMs = 0.0; // how long the last paint took, for the pacing

    // Layers.
    juce::Image background, interiorImage;
    juce::Rectangle<float> interiorBounds;
    juce::Rectangle<int> backgroundArea;
    float backgroundScale = 0.0f;
    bool backgroundValid = false;

    std::vector<float> displayCurve;
    double lastCurvePaintMs = -1.0;
    bool curveAnimating = false;
    bool curveSnap = false; // set when a band's settings moved: the curve jumps instead of easing
    juce::Image curveImage;
    juce::Rectangle<int> curveImageArea;
    int curveImageGeneration = -1, curveImageShownBand = -1, curveImageDragBand = -1;
    bool curveImageInteracting = false;
    juce::Colour curveImageColour;
    float curveImageScale = 0.0f;

    SpectrumLayer spectrum;
    CarryVisuals carry;
    GlowSprites glows;
    MarkerDots dots;
    std::array<float, QuillonEngine::numBands> markerRadius {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphView)
};
