#pragma once

#include <array>

#include "editor/bands/BandView.h"

/** The spreadsheet face of the equalizer: every band that shapes the sound as a row of
    frequency, type, gain, Q and slope, each number changed in place by dragging it vertically. */
class BandListView : public BandView
{
public:
    class Row;

    /** The fields of a row, in the order their codes were given. */
    enum Field
    {
        none = 0,
        gain,
        q,
        slope,
        frequency,
        type
    };

    static constexpr int headerHeight = 18, rowHeight = 30;

    BandListView();

    /** The lead, FREQ, TYPE, GAIN, Q and SLOPE columns of a row or the header. */
    static std::array<juce::Rectangle<int>, 6> columnsFor (juce::Rectangle<int>);

    Row* getRow (int index) const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<Item> createItem() override;
    void layOutItems() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandListView)
};
