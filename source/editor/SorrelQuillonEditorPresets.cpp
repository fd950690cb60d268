// The preset bar and its menu, the save-preset overlay, and the A/B switch.

#include "editor/SorrelQuillonEditor.h"

#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

namespace
{
// Connects the preset bar, the save card and the A/B switch to the preset manager and the
// processor's A/B slots. Preset menu item ids are positions in presetMenuEntries plus one; each
// entry holds a preset list index, and the save item comes last. Loading a preset and switching
// slot both cancel any graph drag and refresh the shown parameters. The menu and save paths check
// presets for null and then do nothing.
constexpr int presetMenuItemHeight = 22;
constexpr const char* abTooltip = "A/B \xe2\x80\x94 Two setting slots. Click the other letter to switch (current edits are kept). "
                                  "Right-click: copy current to the other slot";
} // namespace

//==============================================================================
void SorrelQuillonEditor::setUpPresetBar()
{
    presetBar.setPresetManager (presets.get());
    presetBar.onShowMenu = [this] { showPresetMenu(); };
    presetBar.onSave = [this] { showSavePresetDialog(); };
    presetBar.onPresetLoaded = [this] { presetLoaded(); };
    addAndMakeVisible (presetBar);
}

void SorrelQuillonEditor::setUpSaveOverlay()
{
    saveCard.onDismiss = [this] (bool save) { dismissSavePresetOverlay (save); };
    addChildComponent (saveCard);
}

juce::PopupMenu SorrelQuillonEditor::buildPresetMenu()
{
    juce::PopupMenu menu;
    // The entries are rebuilt with every menu, so ids always match the menu being shown.
    presetMenuEntries.clear();

    if (presets == nullptr)
        return menu;

    // The folder is rescanned first, so presets added since the last menu are listed.
    presets->rescan();
    const auto& list = presets->getPresets();
    menu.setLookAndFeel (&lookAndFeel);

    for (const auto& [category, indices] : presets->getMenuSections())
    {
        menu.addSectionHeader (category);

        for (const int index : indices)
        {
            presetMenuEntries.push_back (index);
            const auto& info = list[static_cast<size_t> (index)];
            // The id is the entry count after the push, so the first preset is 1; JUCE reserves 0
            // for a dismissed menu.
            menu.addItem (static_cast<int> (presetMenuEntries.size()), presets->displayName (info), true, presets->isCurrent (info));
        }
    }

    menu.addSeparator();
    // One past the last preset id; showPresetMenu recomputes the same value to recognise it.
    menu.addItem (static_cast<int> (presetMenuEntries.size()) + 1, "Save Preset...");
    return menu;
}

void SorrelQuillonEditor::showPresetMenu()
{
    if (presets == nullptr)
        return;

    auto menu = buildPresetMenu();
    const int saveId = static_cast<int> (presetMenuEntries.size()) + 1;
    const auto options = juce::PopupMenu::Options().withTargetComponent (presetBar).withMinimumWidth (presetBar.getWidth()).withStandardItemHeight (presetMenuItemHeight);
    // A copy of the entries maps the result to the list as it was when shown. The weak reference
    // drops a pick that arrives after the editor is gone.
    menu.showMenuAsync (options, [weak = juce::WeakReference<SorrelQuillonEditor> (this), saveId, entries = presetMenuEntries] (int result) {
        if (weak == nullptr || weak->presets == nullptr || result == 0)
            return;

        if (result == saveId)
        {
            weak->showSavePresetDialog();
            return;
        }

        // Ids outside the preset range are ignored.
        if (result < 1 || result > static_cast<int> (entries.size()))
            return;

        auto& editor = *weak;
        const auto& listed = editor.presets->getPresets();

        // The stored index is rechecked against the current list; presetLoaded runs even when that
        // check fails.
        if (const auto index = static_cast<size_t> (entries[static_cast<size_t> (result - 1)]); index < listed.size())
            editor.presets->loadPreset (listed[index]);

        editor.presetLoaded();
    });
}

void SorrelQuillonEditor::presetLoaded()
{
    // A different sound under the hand: no drag or carry of the last one survives.
    cancelGraphDrag();
    showParameterChanges();
    repaint();
    presetBar.repaint();
}

void SorrelQuillonEditor::showSavePresetDialog()
{
    if (presets == nullptr)
        return;

    closeMenus();
    saveCard.open (presets->getCurrentName());
    repaint();
}

void SorrelQuillonEditor::dismissSavePresetOverlay (bool save)
{
    if (presets == nullptr)
        return;

    if (save)
    {
        const auto name = saveCard.getTypedName();

        // An empty name keeps the card open with focus on its name field.
        if (name.isEmpty())
        {
            saveCard.focusName();
            return;
        }

        // A failed write leaves the previous name, list and files as they were.
        presets->saveUserPreset (name);
    }

    saveCard.close();

    // Focus returns to the editor so keyPressed gets Tab and S again.
    if (isShowing())
        grabKeyboardFocus();

    presetBar.repaint();
    repaint();
}

//==============================================================================
void SorrelQuillonEditor::setUpAbSwitch()
{
    abSwitch.setLookAndFeelPointer (&lookAndFeel);
    abSwitch.setTooltip (juce::String::fromUTF8 (abTooltip));
    abSwitch.onSwitch = [this] (int slot) { switchAbSlot (slot); };
    abSwitch.onCopy = [this] { copyAbSlot(); };
    addAndMakeVisible (abSwitch);
}

void SorrelQuillonEditor::switchAbSlot (int slot)
{
    auto& slots = processor.getAbSlots();
    // The bands are re-read from the parameters before anything else, and the interface state is
    // applied only when switchTo reports a recall.
    const bool recalled = slots.switchTo (slot, processor.getParameterState());
    bands.syncFromParameters (true);
    presets->adoptPresetNamedInState();
    abSwitch.showSlot (slots.getCurrentSlot());

    if (recalled)
        applyInterfaceState();

    cancelGraphDrag();
    showParameterChanges();
    // Cached responses are invalidated so the curve is recomputed for the switched settings.
    responses.invalidate();
    repaint();
    presetBar.repaint();
}

void SorrelQuillonEditor::copyAbSlot() { processor.getAbSlots().copyToOther (processor.getParameterState()); }

void SorrelQuillonEditor::applyInterfaceState()
{
    // A recalled slot brings its own overlay mode, band view style and scale.
    const auto& state = processor.getParameterState().state;
    // Defaults when a property is missing: overlay off, strip style on, scale 1.
    const bool overlay = static_cast<bool> (state.getProperty (StateProperties::luskOverlay, false));
    const bool strip = static_cast<bool> (state.getProperty (StateProperties::bandViewStyle, true));

    if (strip != stripStyle)
    {
        stripStyle = strip;
        viewStyleSwitch.setStripStyle (strip);
    }

    if (overlay != overlayMode)
    {
        overlayButton.setToggleState (overlay, juce::dontSendNotification);
        // The toggle is set silently and overlayClicked is then called directly, so the mode
        // change runs once.
        overlayClicked();
    }

    const auto scale = static_cast<float> (static_cast<double> (state.getProperty (StateProperties::guiScale, 1.0)));

    // Scale differences of 0.01 or less are ignored.
    if (std::abs (scale - currentScale) > 0.01f)
        applyGuiScale (scale, false);

    updateStripVisibility();
    resized();
}
