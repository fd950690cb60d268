#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonLookAndFeel;

/** The round pop-up that retypes a band: eight pie segments around the band's frequency, one
    per filter type, clockwise from Bell at the top right to All Pass at the top left. A click on
    a segment picks it; a click elsewhere, Escape or losing the focus closes the menu. */
class RadialFilterMenu : public juce::Component
{
public:
    static constexpr float innerRadius = 32.0f, outerRadius = 78.0f; // the pickable ring
    static constexpr float drawnOuterRadius = 72.0f;
    static constexpr int numSegments = 8;

    RadialFilterMenu (int currentType, juce::String caption, const QuillonLookAndFeel&);

    std::function<void()> onDismiss;
    std::function<void (int)> onPick;

    /** The segment (= filter type) under a point in component coordinates, or -1. */
    int segmentAt (juce::Point<float>) const noexcept;
    int getHoverSegment() const noexcept { return hoverSegment; }
    bool isDismissed() const noexcept { return dismissed; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;

private:
    void dismiss();

    int currentType;
    juce::String caption;
    const QuillonLookAndFeel& lookAndFeel;
    int hoverSegment = -1;
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadialFilterMenu)
};
