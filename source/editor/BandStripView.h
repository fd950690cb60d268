#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class SorrelQuillonProcessor;
class QuillonLookAndFeel;

/** The shaped bands as console channels: one column per band with its type and four knobs
    (GAIN, FREQ, Q, SLOPE). FREQ walks the band's setting along the band grid rather than
    retuning it. Same listing rule, callbacks and refresh as the band list. */
class BandStripView : public juce::Component, private juce::Timer
{
public:
    class Column;

    static constexpr int columnWidth = 116;
    static constexpr int refreshIntervalMs = 33;

    BandStripView();
    ~BandStripView() override;

    SorrelQuillonProcessor* processor = nullptr;
    const QuillonLookAndFeel* lookAndFeel = nullptr;

    std::function<void (int band)> onSelectBand;
    std::function<int()> getSelectedBand;
    std::function<void (int band)> onBandEdited;
    std::function<int (int from, int to)> moveBand;

    void refreshNow();

    const std::vector<int>& getShownBands() const noexcept { return shownBands; }
    Column* getColumn (int index) const noexcept;
    bool isDragging() const noexcept { return dragging; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    friend class Column;

    void timerCallback() override;
    void layOutColumns();

    bool dragging = false;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Column>> columns;
    std::vector<int> shownBands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandStripView)
};
