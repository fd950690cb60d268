#pragma once

#include "editor/bands/BandEdits.h"
#include "editor/bands/BandListView.h"
#include "editor/model/BandController.h"

/** One listed band. Dragging a number up or down changes it (gain 0.08 dB, Q 2^0.012 and slope
    a step per 14 pixels, frequency a band per 10 pixels); a double click on the gain zeroes it;
    a click on the type opens the type menu. */
class BandListView::Row : public BandView::Item
{
public:
    explicit Row (BandListView& owner);
    ~Row() override;

    /** The field under a point of the row. */
    Field fieldAt (juce::Point<int>) const;
    int getDragDirection() const noexcept { return dragDirection; }

    void refreshFrom (const BandController::Band&, bool selected) override;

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
    float dragStartValue = 0.0f;
    Field dragField = none;
    Field hoverField = none;
    int dragDirection = 0;
    /** The field a drag holds a host gesture on, and its band. */
    std::optional<BandController::Field> gestureField;
    int gestureBand = -1;

    // What the row painted last; the first refresh always differs.
    float paintedGain = 1.0e9f, paintedQ = 1.0e9f, paintedSlope = 1.0e9f;
    int paintedType = -1;
    bool paintedSelected = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Row)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
};
