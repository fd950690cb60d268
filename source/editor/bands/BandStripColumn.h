#pragma once

#include "editor/bands/BandEdits.h"
#include "editor/bands/BandStripView.h"
#include "editor/model/BandController.h"

/** One console channel: the band's type selector over GAIN and FREQ, then Q and SLOPE. The
    refresh never moves a knob the user holds; each turn of a knob reaches the host inside a
    gesture that lasts as long as the drag. */
class BandStripView::Column : public BandView::Item
{
public:
    enum Knob
    {
        gain,
        q,
        frequency,
        slope
    };

    struct Layout
    {
        juce::Rectangle<int> typeSelector;
        juce::Rectangle<int> gainValue, qValue, slopeValue, frequencyValue;
        juce::Rectangle<int> gainCaption, frequencyCaption, qCaption, slopeCaption;
        juce::Rectangle<int> gainKnob, frequencyKnob, qKnob, slopeKnob;
    };

    /** Where everything of a column of the given size goes. */
    static Layout layoutFor (int width, int height);

    explicit Column (BandStripView& owner);
    ~Column() override;

    juce::Slider& getKnob (Knob k) noexcept { return knobs[static_cast<size_t> (k)]; }

    /** Brings the knobs to the band's values (except a knob under the user's hand). */
    void refreshFrom (const BandController::Band&, bool selected) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void showTypeMenu();
    void knobChanged (Knob);
    void beginDrag (Knob);
    void endDrag();
    void endGesture();

    BandStripView& owner;
    std::array<juce::Slider, 4> knobs;
    Layout layout;
    bool typeHovered = false;
    bool updating = false;
    /** The field a knob drag holds a host gesture on, and its band. */
    std::optional<BandController::Field> gestureField;
    int gestureBand = -1;

    float paintedGain = 1.0e9f, paintedQ = 1.0e9f, paintedSlope = 1.0e9f;
    int paintedType = -1, paintedBand = -1;
    bool paintedSelected = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Column)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Column)
};
