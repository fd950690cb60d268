#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/model/BandController.h"

class QuillonLookAndFeel;

/** What the band list and the console strip share: one child per listed band (cut, notch, band
    pass and all pass bands always, the others while their gain is off 0 dB), refreshed from the
    band controller on the editor's tick unless a drag is on, in a viewport that scrolls one way.
    Edits go to the band controller; selection, band moves and graph repaints go through the
    editor's callbacks. */
class BandView : public juce::Component
{
public:
    /** A band's row or column. */
    class Item : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        int getBand() const noexcept { return band; }
        void setBand (int newBand) noexcept { band = newBand; }
        /** Compares what the item shows with the band's values; repaints when anything differs. */
        virtual void refreshFrom (const BandController::Band&, bool selected) = 0;

    protected:
        int band = -1;
    };

    ~BandView() override;

    BandController* bands = nullptr;
    const QuillonLookAndFeel* lookAndFeel = nullptr;
    std::function<void (int band)> onSelectBand;
    std::function<int()> getSelectedBand;
    std::function<void (int band)> onBandEdited;
    std::function<int (int from, int to)> moveBand;

    /** Brings the items up to the bands that shape the sound now, repainting only what changed. */
    void refreshNow();
    /** The editor's tick: a shown view refreshes unless a drag is on. */
    void tick();
    const std::vector<int>& getShownBands() const noexcept { return shownBands; }
    /** A row or column is being dragged: the refresh waits for its end. */
    bool isDragging() const noexcept { return dragging; }
    void setDragging (bool isDragging) noexcept { dragging = isDragging; }

protected:
    enum class Scrolling
    {
        vertical,
        horizontal
    };

    explicit BandView (Scrolling);

    virtual std::unique_ptr<Item> createItem() = 0;
    /** Sizes the content and places the items in it. */
    virtual void layOutItems() = 0;
    Item* getItem (int index) const noexcept;

    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Item>> items;

private:
    std::vector<int> shownBands;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandView)
};
