#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where every child of the editor goes, for any editor size (designed at 1280 x 720), in the
    normal layout and in overlay mode. Integer arithmetic; no component needed. */
struct EditorLayout
{
    using Rect = juce::Rectangle<int>;

    /** A band knob with its title above and its value below. */
    struct KnobSlot
    {
        Rect title, knob, value;
    };

    static constexpr int numBandKnobs = 4; // SELECT, GAIN, SLOPE, Q

    Rect graphArea;   // the graph with its frame
    Rect graph;       // provisional: the graph painter stores the plot rectangle it draws
    Rect header;      // the strip the tick repaints and the header menu listens to
    Rect headerStrip; // the printed strip inside it, between the rack plates' seams
    Rect presetBar;
    Rect active, iso, reset, list;
    Rect help, scale, overlayButton, viewStyle;
    Rect mixTitle, mixKnob, mixValue, abSwitch;
    std::array<KnobSlot, numBandKnobs> knobs;
    Rect bandViews; // the band list and the band strip share it
    Rect bandPanel;
    std::array<Rect, 3> panelSections; // program (MIX, A/B), band knobs, master (ACTIVE .. LIST)
    Rect tutorial;

    bool knobsVisible = true;     // the band knobs, hidden while the list or strip is shown
    bool bandViewVisible = false; // the list or the strip, by the band-view style
    bool viewStyleVisible = false;
    bool bandPanelVisible = false;

    static EditorLayout compute (Rect bounds, bool overlay, bool listShown);
};
