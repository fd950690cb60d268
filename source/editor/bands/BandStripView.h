#pragma once

#include "editor/bands/BandView.h"

/** The shaped bands as console channels: one column per band with its type and four knobs
    (GAIN, FREQ, Q, SLOPE). FREQ walks the band's setting along the band grid rather than
    retuning it. */
class BandStripView : public BandView
{
public:
    class Column;

    static constexpr int columnWidth = 116;

    BandStripView();

    Column* getColumn (int index) const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<Item> createItem() override;
    void layOutItems() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandStripView)
};
