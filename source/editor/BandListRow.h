#pragma once

#include "editor/BandEdits.h"
#include "editor/BandListView.h"

/** One listed band. Dragging a number up or down changes it (gain 0.08 dB, Q 2^0.012 and slope
    a step per 14 pixels, frequency a band per 10 pixels); a double click on the gain zeroes it;
    a click on the type opens the type menu. */
class BandListView::Row : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Row (BandListView& owner);
    ~Row() override;

    int getBand() const noexcept { return band; }
    void setBand (int newBand) noexcept { band = newBand; }

    /** The field under a point of the row. */
    Field fieldAt (juce::Point<int>) const;
    int getDragDirection() const noexcept { return dragDirection; }

    /** Compares what the row shows with the band's values; repaints when anything differs. */
    void refreshPainted (const BandEdits::BandValues&, bool selected);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void showTypeMenu();
    void typeChosen (int type);
    void endGesture();
    void drawArrows (juce::Graphics&, float x, float midY, Field) const;

    BandListView& owner;
    int band = -1;
    float dragStartValue = 0.0f;
    Field dragField = none;
    Field hoverField = none;
    int dragDirection = 0;
    juce::RangedAudioParameter* gainParameter = nullptr;
    juce::RangedAudioParameter* qParameter = nullptr;
    juce::RangedAudioParameter* slopeParameter = nullptr;
    juce::RangedAudioParameter* gestureParameter = nullptr; // the one a drag holds a host gesture on

    // What the row painted last; the first refresh always differs.
    float paintedGain = 1.0e9f, paintedQ = 1.0e9f, paintedSlope = 1.0e9f;
    int paintedType = -1;
    bool paintedSelected = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Row)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
};
