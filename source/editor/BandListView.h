#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class SorrelQuillonProcessor;
class QuillonLookAndFeel;

/** The spreadsheet face of the equalizer: every band that shapes the sound as a row of
    frequency, type, gain, Q and slope, each number changed in place by dragging it vertically.
    Values are read from the display engine and written to the parameters (inside host gestures)
    and the engine; selection, band moves and graph repaints go through the editor's callbacks. */
class BandListView : public juce::Component, private juce::Timer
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
    static constexpr int refreshIntervalMs = 33;

    BandListView();
    ~BandListView() override;

    SorrelQuillonProcessor* processor = nullptr;
    const QuillonLookAndFeel* lookAndFeel = nullptr;

    std::function<void (int band)> onSelectBand;
    std::function<int()> getSelectedBand;
    std::function<void (int band)> onBandEdited;
    std::function<int (int from, int to)> moveBand;

    /** Brings the rows up to the bands that shape the sound now, repainting only what changed. */
    void refreshNow();

    /** The lead, FREQ, TYPE, GAIN, Q and SLOPE columns of a row or the header. */
    static std::array<juce::Rectangle<int>, 6> columnsFor (juce::Rectangle<int>);

    const std::vector<int>& getShownBands() const noexcept { return shownBands; }
    Row* getRow (int index) const noexcept;
    bool isDragging() const noexcept { return dragging; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    friend class Row;

    void timerCallback() override;
    void layOutRows();

    bool dragging = false;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<int> shownBands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandListView)
};
