#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "editor/graph/GraphMapping.h"
#include "editor/graph/ResponseCache.h"
#include "editor/model/BandController.h"

/** What the mouse does on the graph: picking a band, shaping it (gain, or Q for the cut types),
    carrying it sideways onto a free band, the instant cuts at the graph's ends, hover, double
    click and the type menu's request. It owns the drag; the graph it drives draws the result.

    A plain class: the component hands it positions in the plot's coordinates, and it tells the
    graph what to show through `View`. */
class GraphInteraction
{
public:
    /** What the interaction needs from the graph it drives. */
    struct View
    {
        virtual ~View() = default;
        /** The curve's y as last drawn at x, or a negative value before the first paint. */
        virtual float curveYAt (float x) const = 0;
        /** A carry moved the dragged band: its marker and glow go along. */
        virtual void bandCarried (int from, int to) = 0;
        /** A drag ended; when it carried the band, origin and destination differ. */
        virtual void dragEnded (int origin, int destination) = 0;
        virtual void showFilterTypeMenu (int band) = 0;
        /** The band the knobs and the readout show changed (a drag began, or carried). */
        virtual void shownBandChanged() = 0;
        /** The bands changed: the graph repaints, taking what the parameters say when `fromParameters`. */
        virtual void bandsChanged (bool fromParameters) = 0;
    };

    GraphInteraction (BandController&, const GraphMapping&, const ResponseCache&, View&);

    //==============================================================================
    /** A press on the graph; returns false when it hit no band. */
    bool press (juce::Point<float> position, const juce::ModifierKeys&);
    void drag (juce::Point<float> position);
    void release();
    void doubleClick (juce::Point<float> position);
    /** The pointer moved; `overPanel` when it is over the overlay's band panel (no band there). */
    void hover (juce::Point<float> position, bool overPanel);
    /** Returns whether a hover was cleared. */
    bool exit();
    /** Ends every open gesture and forgets the drag, the carry and the hover. */
    void cancel();

    //==============================================================================
    /** The band under a point of the plot (nearest within 14 pixels), or -1. */
    int bandAt (juce::Point<float>) const;
    /** A band no setting lives on: flat Bell in the display engine, and not an anchor. */
    bool isFreeBand (int band) const;
    bool isAnchorBand (int band) const;
    /** The band a carried band would land on with the pointer at x. */
    int findDragDestinationBand (float mouseX) const;
    /** Carries a band's whole setting to the first free band from `to` onwards (SELECT, the
        band list and strip); returns where it ended, or `from` when nothing moved. */
    int moveBand (int from, int to);
    /** The console strip's six anchor bands go back to their places. */
    void resetAnchors();

    int getDragBand() const noexcept { return dragBand; }
    int getOriginBand() const noexcept { return originBand; }
    int getHoverBand() const noexcept { return hoverBand; }
    /** A band whose setting the drag has just carried off: left out of the drawn sum. */
    bool isCarriedAway (int band) const noexcept { return dragBand >= 0 && band != dragBand && carryMarks[static_cast<size_t> (band)]; }
    const std::array<int, 6>& getAnchorBands() const noexcept { return anchors; }

private:
    void startDrag (int band, float mouseY);
    void shapeGain (juce::Point<float> position);
    void shapeQ (juce::Point<float> position, float dy);
    bool tryInstantCut (float dy);
    void carryTo (int destination, float mouseY);
    float qForDrag (float mouseY) const;
    void clearNearZeroGains();
    void forgetAnchor (int from, int to);

    BandController& bands;
    const GraphMapping& mapping;
    const ResponseCache& responses;
    View& view;

    int dragBand = -1, originBand = -1, hoverBand = -1;
    bool qDrag = false;
    float dragStartY = 0.0f, startGain = 0.0f, startQ = 0.0f, dragGain = 0.0f, startCurveY = 0.0f;
    float gainScale = 1.0f; // how much of a band's gain shows at its own centre
    int responseGenerationAtCarry = -1, responseGenerationAtGainWrite = -1;
    std::array<bool, QuillonEngine::numBands> carryMarks {};
    std::array<int, 6> anchors {};
};
