/*
 * Keeps one Item per listed band inside the viewport's content, in step with the band controller.
 * refreshNow compares the controller's listed bands with those shown. On a change it trims or
 * grows the item list at its end, hands out bands by index and lays out again. Then every item
 * with a band compares itself with that band's values. tick runs this only while the view is
 * visible and no drag is on.
 */
#include "editor/bands/BandView.h"

namespace
{
constexpr float scrollBarThumbAlpha = 0.15f;
} // namespace

BandView::BandView (Scrolling scrolling)
{
    const bool vertical = scrolling == Scrolling::vertical;
    viewport.setScrollBarsShown (vertical, ! vertical);
    auto& bar = vertical ? viewport.getVerticalScrollBar() : viewport.getHorizontalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (scrollBarThumbAlpha));
    // The content is a member of this view, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
}

BandView::~BandView() { items.clear(); }

BandView::Item* BandView::getItem (int index) const noexcept
{
    // An index outside the items gives nullptr rather than failing.
    return index >= 0 && index < static_cast<int> (items.size()) ? items[static_cast<size_t> (index)].get() : nullptr;
}

void BandView::refreshNow()
{
    // With no controller the list reads as empty, so every item is removed.
    const auto listed = bands != nullptr ? bands->listedBands() : std::vector<int> {};

    if (listed != shownBands)
    {
        shownBands = listed;

        // Items are reused by position: surplus ones come off the end and missing ones are added
        // at the end. A reorder of the same bands therefore only reassigns bands and recreates
        // nothing.
        while (items.size() > shownBands.size())
            items.pop_back();

        while (items.size() < shownBands.size())
        {
            auto item = createItem();
            content.addAndMakeVisible (*item);
            items.push_back (std::move (item));
        }

        for (size_t i = 0; i < items.size(); ++i)
            items[i]->setBand (shownBands[i]);

        layOutItems();
        repaint();
    }

    if (bands == nullptr)
        return;

    // Without the callback the selection is -1, so no item is marked as selected.
    const int selected = getSelectedBand != nullptr ? getSelectedBand() : -1;

    for (auto& item : items)
        if (item->getBand() >= 0)
            item->refreshFrom (bands->band (item->getBand()), selected == item->getBand());
}

void BandView::tick()
{
    if (isVisible() && ! dragging)
        refreshNow();
}
