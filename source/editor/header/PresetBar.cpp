/*
 * Splits its width into previous and next arrows on the left, a save icon on the right and the
 * preset name between them. resized sets these areas. mouseDown routes each press by area, and
 * paint uses the same areas for the hover plate and the glyph colours. The arrows go through step,
 * which asks stepTarget for a wrapped list index and loads that preset through the manager. A
 * timer repaints the bar twice a second for as long as it exists, so the modified dot follows
 * changes to the parameters.
 */
#include "editor/header/PresetBar.h"

#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
const juce::Colour bodyColour { 0xFF15161A }, hoverPlateColour { 0xFF1C1D22 };
const juce::Colour dimGlyph { 0xFF8C8D95 }, brightGlyph { 0xFFE6E6EA };
const juce::Colour white { 0xFFFFFFFF };
constexpr float cornerRadius = 6.0f, plateCorner = 4.5f;
constexpr float outlineAlphaHover = 0.16f, outlineAlpha = 0.09f, dividerAlpha = 0.09f;
constexpr float dividerInset = 4.0f;
constexpr float arrowHalfLength = 2.8f, arrowHalfBase = 3.6f;
constexpr float floppySize = 9.0f, floppyCorner = 1.5f;
constexpr float floppyLabelX = 2.2f, floppyLabelY = 0.6f, floppyLabelW = 4.6f, floppyLabelH = 2.4f;
} // namespace

PresetBar::PresetBar()
{
    setRepaintsOnMouseActivity (true);
    startTimer (refreshIntervalMs);
}

int PresetBar::stepTarget (int count, int current, int direction)
{
    // Any count of zero or less means there is nothing to step to.
    if (count <= 0)
        return -1;

    // With 5 presets and none current, forward gives 0 and back gives 4.
    if (current < 0 || current >= count)
        return direction > 0 ? 0 : count - 1;

    // Adding count keeps the remainder non-negative: from 0 going back gives (0 - 1 + 5) % 5 = 4,
    // and from 4 going forward gives 0. A direction of 0 counts as back.
    return (current + (direction > 0 ? 1 : -1) + count) % count;
}

juce::Font PresetBar::nameFont()
{
    return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (nameHeight).withExtraKerningFactor (nameKerning);
}

PresetBar::NameLayout PresetBar::nameLayout() const
{
    NameLayout layout;
    // With no manager, or an empty current name, the bar shows "Presets".
    layout.text = manager != nullptr && manager->getCurrentName().isNotEmpty() ? manager->getCurrentDisplayName() : juce::String ("Presets");
    layout.textBox = { nameArea.getX() + namePadding, nameArea.getY(), std::max (nameArea.getWidth() - 2.0f * namePadding, 0.0f), nameArea.getHeight() };
    layout.textWidth = nameFont().getStringWidthFloat (layout.text);

    // Right after the visible text: when it is shortened, right after the text box.
    const float w = layout.textBox.getWidth();
    // The text is centred, so its right edge is at the box centre plus half the visible width. For
    // a box at x = 50 that is 100 wide, a 60-pixel name puts the dot at 50 + 50 + 30 + 5 = 135. A
    // 150-pixel name is clipped to the box, so the dot goes to 155.
    const float x = layout.textBox.getX() + 0.5f * w + 0.5f * std::min (layout.textWidth, w) + dotGap;
    layout.dot = { x, nameArea.getY() + 0.5f * nameArea.getHeight() - 0.5f * dotDiameter, dotDiameter, dotDiameter };
    return layout;
}

void PresetBar::resized()
{
    auto rest = getLocalBounds().toFloat();
    // Each area takes only what is left, so on a narrow bar the save and name areas can end up
    // zero wide.
    prevArea = rest.removeFromLeft (std::min (arrowWidth, rest.getWidth()));
    nextArea = rest.removeFromLeft (std::min (arrowWidth, rest.getWidth()));
    saveArea = rest.removeFromRight (std::min (saveWidth, rest.getWidth()));
    nameArea = rest;
}

juce::Colour PresetBar::hoverColour (juce::Rectangle<float> area) const
{
    // A glyph is bright only while the mouse is over its own area.
    return isMouseOver() && area.contains (getMouseXYRelative().toFloat()) ? brightGlyph : dimGlyph;
}

void PresetBar::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const juce::Rectangle<float> b (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    const bool over = isMouseOver();

    g.setColour (bodyColour);
    g.fillRoundedRectangle (b, cornerRadius);

    if (over)
    {
        const auto mouse = getMouseXYRelative().toFloat();

        // A darker plate is drawn under the area that holds the mouse.
        for (auto area : { prevArea, nextArea, nameArea, saveArea })
            if (area.contains (mouse))
            {
                g.setColour (hoverPlateColour);
                g.fillRoundedRectangle (area.getX() + 1.5f, area.getY() + 1.5f, std::max (area.getWidth() - 3.0f, 0.0f), std::max (area.getHeight() - 3.0f, 0.0f), plateCorner);
            }
    }

    g.setColour (white.withAlpha (over ? outlineAlphaHover : outlineAlpha));
    // The outline is trimmed by one more pixel on the right and bottom than the body.
    g.drawRoundedRectangle (b.withTrimmedRight (1.0f).withTrimmedBottom (1.0f), cornerRadius, 1.0f);

    g.setColour (white.withAlpha (dividerAlpha));
    // The dividers sit after the next arrow and before the save icon.
    g.fillRect (nextArea.getRight(), dividerInset, 1.0f, std::max (h - 2.0f * dividerInset, 0.0f));
    g.fillRect (saveArea.getX(), dividerInset, 1.0f, std::max (h - 2.0f * dividerInset, 0.0f));

    const auto arrow = [&g] (float tipX, float baseX, float cy) {
        juce::Path p;
        // The triangle's tip is at tipX, and its base is a vertical edge at baseX.
        p.addTriangle (tipX, cy, baseX, cy - arrowHalfBase, baseX, cy + arrowHalfBase);
        g.fillPath (p);
    };

    g.setColour (hoverColour (prevArea));
    const float prevX = prevArea.getCentreX() + 1.0f;
    // The tip is left of the base so the arrow points back; each arrow is shifted one pixel toward
    // the name.
    arrow (prevX - arrowHalfLength, prevX + arrowHalfLength, prevArea.getCentreY());
    g.setColour (hoverColour (nextArea));
    const float nextX = nextArea.getCentreX() - 1.0f;
    arrow (nextX + arrowHalfLength, nextX - arrowHalfLength, nextArea.getCentreY());

    const auto name = nameLayout();
    const auto nameColour = hoverColour (nameArea);
    g.setColour (nameColour);
    g.setFont (nameFont());
    // A name that does not fit in the box is shortened with an ellipsis, which is why nameLayout
    // clips the dot's position to the box.
    g.drawText (name.text, name.textBox, juce::Justification::centred, true);

    if (manager != nullptr && manager->isModified())
        g.fillEllipse (name.dot);

    g.setColour (hoverColour (saveArea));
    const auto square = juce::Rectangle<float> (floppySize, floppySize).withCentre (saveArea.getCentre());
    g.drawRoundedRectangle (square, floppyCorner, 1.0f);
    g.fillRect (square.getX() + floppyLabelX, square.getY() + floppyLabelY, floppyLabelW, floppyLabelH);
}

void PresetBar::mouseDown (const juce::MouseEvent& event)
{
    // Without a manager the arrows, the save icon and the name all do nothing.
    if (manager == nullptr)
        return;

    const auto at = event.position;

    if (prevArea.contains (at))
        step (-1);
    else if (nextArea.contains (at))
        step (1);
    else if (saveArea.contains (at))
    {
        if (onSave)
            onSave();
    }
    else if (nameArea.contains (at) && onShowMenu)
    {
        onShowMenu();
    }
}

void PresetBar::step (int direction)
{
    const auto& list = manager->getPresets();
    const auto* current = manager->getCurrentPreset();
    // The current preset's index is its offset into the list's storage; when no preset is current,
    // -1 lets stepTarget pick the first or last.
    const int target = stepTarget (static_cast<int> (list.size()), current != nullptr ? static_cast<int> (current - list.data()) : -1, direction);

    if (target < 0)
        return;

    // The preset is loaded first, then onPresetLoaded runs, then the bar repaints to show the new
    // name.
    manager->loadPreset (list[static_cast<size_t> (target)]);

    if (onPresetLoaded)
        onPresetLoaded();

    repaint();
}
