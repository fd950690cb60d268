/*
 * Lays out the console strip. Each listed band gets a Column of the fixed columnWidth, placed left
 * to right in the horizontally scrolling content. BandView's refresh creates the columns through
 * createItem and places them through layOutItems, and resized reaches the same layout whenever the
 * viewport changes size. An empty strip paints a hint instead.
 */
#include "editor/bands/BandStripView.h"

#include "dsp/QuillonEngine.h"
#include "editor/bands/BandEdits.h"
#include "editor/bands/BandStripColumn.h"
#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
constexpr int scrollBarRoom = 9, minContentHeight = 60;
} // namespace

BandStripView::BandStripView() : BandView (Scrolling::horizontal) {}

BandStripView::Column* BandStripView::getColumn (int index) const noexcept
{
    return static_cast<Column*> (getItem (index));
}

std::unique_ptr<BandView::Item> BandStripView::createItem()
{
    auto column = std::make_unique<Column> (*this);
    column->setTooltip (juce::String::fromUTF8 ("Console channel \xe2\x80\x94 GAIN, FREQ, Q and SLOPE knobs; FREQ walks the band along the spectrum"));
    return column;
}

void BandStripView::resized()
{
    viewport.setBounds (getLocalBounds());
    layOutItems();
}

void BandStripView::layOutItems()
{
    // The content leaves scrollBarRoom below for the horizontal bar but never drops under
    // minContentHeight: a 150-pixel viewport gives 141, a 50-pixel one gives 60.
    const int height = std::max (minContentHeight, viewport.getHeight() - scrollBarRoom);
    // Three columns make the content 348 wide; with none it stays 1 wide rather than 0.
    content.setSize (std::max (1, columnWidth * static_cast<int> (items.size())), height);

    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (columnWidth * static_cast<int> (i), 0, columnWidth, height);
}

void BandStripView::paint (juce::Graphics& g)
{
    // The hint shows only when there are no columns and a look and feel has been set.
    if (lookAndFeel == nullptr || ! items.empty())
        return;

    g.setColour (lookAndFeel->textDimColour);
    g.setFont (lookAndFeel->getValueFont (13.0f));
    g.drawText ("Shape a band on the graph and its channel appears here.", getLocalBounds(), juce::Justification::centred, false);
}
