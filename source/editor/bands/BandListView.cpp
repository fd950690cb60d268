/*
 * Lays out the band list: a fixed header strip above a vertically scrolling viewport whose content
 * stacks one Row per item at rowHeight. columnsFor splits any rectangle into six side-by-side
 * columns. The header labels here and each row's painting and hit testing all use it, so they line
 * up. With no items, the view paints a hint instead of the header.
 */
#include "editor/bands/BandListView.h"

#include "dsp/QuillonEngine.h"
#include "editor/bands/BandEdits.h"
#include "editor/bands/BandListRow.h"
#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
constexpr int leadWidth = 24;
// Keeps width free for the vertical scrollbar; the content is not made narrower than 100 px.
constexpr int scrollBarRoom = 10, minContentWidth = 100;
constexpr const char* headerLabels[] = { "FREQ", "TYPE", "GAIN", "Q", "SLOPE" };

/** "F R E Q": each character followed by a space, the last one trimmed. */
juce::String spreadOut (const juce::String& text)
{
    juce::String spread;

    for (auto c : text)
        spread << juce::String::charToString (c) << " ";

    // Removes the space that follows the last character.
    return spread.trimEnd();
}
} // namespace

BandListView::BandListView() : BandView (Scrolling::vertical) {}

std::array<juce::Rectangle<int>, 6> BandListView::columnsFor (juce::Rectangle<int> r)
{
    const int w = r.getWidth();
    // The lead column takes up to 24 px. FREQ takes about 24% and TYPE about 20% of the rest. What
    // remains is split in thirds among GAIN, Q and SLOPE, with SLOPE taking the rounding leftover.
    // Example: width 424 gives rest 400, FREQ 96, TYPE 80 and values 224, split as 74, 74 and 76.
    const int lead = std::min (w, leadWidth);
    const int rest = w - lead;
    const int freq = std::min (rest, juce::roundToInt (0.24 * rest));
    const int type = std::min (rest - freq, juce::roundToInt (0.2 * rest));
    const int values = rest - freq - type;
    const int third = std::min (values / 3, values);
    const int second = std::min (values / 3, values - third);
    const int widths[] = { lead, freq, type, third, second, values - third - second };

    std::array<juce::Rectangle<int>, 6> columns;
    int x = r.getX();

    for (size_t i = 0; i < columns.size(); ++i)
    {
        // The columns are laid end to end from the rectangle's left edge, so they cover it without
        // gaps.
        columns[i] = { x, r.getY(), widths[i], r.getHeight() };
        x += widths[i];
    }

    return columns;
}

BandListView::Row* BandListView::getRow (int index) const noexcept
{
    // The cast relies on the items being Rows, as createItem makes them.
    return static_cast<Row*> (getItem (index));
}

std::unique_ptr<BandView::Item> BandListView::createItem()
{
    auto row = std::make_unique<Row> (*this);
    row->setTooltip (juce::String::fromUTF8 ("Drag values vertically to edit \xe2\x80\x94 double-click dB to zero, click TYPE to switch"));
    return row;
}

void BandListView::resized()
{
    // The viewport starts below the header; its height is clamped at zero for very short views.
    viewport.setBounds (0, headerHeight, getWidth(), std::max (0, getHeight() - headerHeight));
    layOutItems();
}

void BandListView::layOutItems()
{
    // The content is given at least 1 px of height even when there are no rows.
    const int width = std::max (minContentWidth, viewport.getWidth() - scrollBarRoom);
    content.setSize (width, std::max (1, rowHeight * static_cast<int> (items.size())));

    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, rowHeight * static_cast<int> (i), width, rowHeight);
}

void BandListView::paint (juce::Graphics& g)
{
    if (lookAndFeel == nullptr)
        return;

    if (items.empty())
    {
        g.setColour (lookAndFeel->textDimColour);
        g.setFont (lookAndFeel->getValueFont (13.0f));
        g.drawText ("Shape a band on the graph and it appears here.", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const int width = content.getWidth();
    // The header uses the content width, so its labels sit over the same columns as the rows.
    const auto columns = columnsFor ({ 0, 0, width, std::min (getHeight(), headerHeight) });
    g.setFont (juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (7.5f));
    g.setColour (lookAndFeel->accentStop1.withAlpha (0.5f));

    for (size_t i = 0; i < 5; ++i)
        g.drawText (spreadOut (headerLabels[i]), columns[i + 1], juce::Justification::centred, false);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // The header underline at y 17 lies just above the first row, which starts at headerHeight 18.
    g.fillRect (4.0f, 17.0f, static_cast<float> (width - 8), 0.8f);
}
