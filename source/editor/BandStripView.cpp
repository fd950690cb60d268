/*
 * Shows each listed band as a fixed-width column in a horizontally scrolling strip, polled by a 33
 * ms timer. refreshNow compares the listed bands with those shown, and when they differ it trims
 * or appends columns, reassigns bands by position and lays them out. It then pushes each band's
 * current values and its selection state into its column.
 */
#include "editor/BandStripView.h"

#include "dsp/QuillonEngine.h"
#include "editor/BandEdits.h"
#include "editor/BandStripColumn.h"
#include "lookandfeel/QuillonLookAndFeel.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
constexpr int scrollBarRoom = 9, minContentHeight = 60;
} // namespace

BandStripView::BandStripView()
{
    viewport.setScrollBarsShown (false, true);
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.15f));
    // The false flag means the viewport does not delete content, which is a member of this view.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    startTimer (refreshIntervalMs);
}

BandStripView::~BandStripView()
{
    // The timer is stopped first so no refresh runs while the columns, which hold a reference to
    // this view, are destroyed.
    stopTimer();
    columns.clear();
}

BandStripView::Column* BandStripView::getColumn (int index) const noexcept
{
    return index >= 0 && index < static_cast<int> (columns.size()) ? columns[static_cast<size_t> (index)].get() : nullptr;
}

void BandStripView::refreshNow()
{
    const auto listed = BandEdits::listedBands (processor);

    if (listed != shownBands)
    {
        shownBands = listed;

        // Columns are dropped from the end and new ones appended. The loop below then gives every
        // column the band at its index, so when a middle band disappears, the later bands each
        // shift one column left.
        while (columns.size() > shownBands.size())
            columns.pop_back();

        while (columns.size() < shownBands.size())
        {
            auto column = std::make_unique<Column> (*this);
            column->setTooltip (juce::String::fromUTF8 ("Console channel \xe2\x80\x94 GAIN, FREQ, Q and SLOPE knobs; FREQ walks the band along the spectrum"));
            content.addAndMakeVisible (*column);
            columns.push_back (std::move (column));
        }

        for (size_t i = 0; i < columns.size(); ++i)
            columns[i]->setBand (shownBands[i]);

        layOutColumns();
        repaint();
    }

    // With no processor the listing above is empty, so every column has already been removed.
    if (processor == nullptr)
        return;

    const int selected = getSelectedBand != nullptr ? getSelectedBand() : -1;

    for (auto& column : columns)
        if (column->getBand() >= 0)
            column->refreshFrom (BandEdits::readBand (*processor, column->getBand()), selected == column->getBand());
}

void BandStripView::timerCallback()
{
    // No refresh while hidden or while dragging is set, so columns are never reassigned or removed
    // during a drag.
    if (isVisible() && ! dragging)
        refreshNow();
}

void BandStripView::resized()
{
    viewport.setBounds (getLocalBounds());
    layOutColumns();
}

void BandStripView::layOutColumns()
{
    // The content is at least 60 pixels tall and leaves 9 for the horizontal scroll bar. Its width
    // is one column per band, kept at 1 when there are none; three bands give 348.
    const int height = std::max (minContentHeight, viewport.getHeight() - scrollBarRoom);
    content.setSize (std::max (1, columnWidth * static_cast<int> (columns.size())), height);

    for (size_t i = 0; i < columns.size(); ++i)
        columns[i]->setBounds (columnWidth * static_cast<int> (i), 0, columnWidth, height);
}

void BandStripView::paint (juce::Graphics& g)
{
    // The hint is drawn only when no band is shown.
    if (lookAndFeel == nullptr || ! columns.empty())
        return;

    g.setColour (lookAndFeel->textDimColour);
    g.setFont (lookAndFeel->getValueFont (13.0f));
    g.drawText ("Shape a band on the graph and its channel appears here.", getLocalBounds(), juce::Justification::centred, false);
}
