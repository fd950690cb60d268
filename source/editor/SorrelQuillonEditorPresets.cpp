// The preset bar and its menu, the save-preset overlay, and the A/B switch.

#include "editor/SorrelQuillonEditor.h"

#include "editor/PaintSupport.h"
#include "editor/overlays/CardPainting.h"
#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

using namespace PaintSupport;

namespace
{
constexpr float saveCardWidth = 340.0f, saveCardHeight = 142.0f;
constexpr float saveCardCentreY = 0.38f; // of the editor's height
const juce::Rectangle<int> nameFieldBox { 18, 48, 304, 26 }, saveButtonBox { 236, 100, 86, 24 }, cancelButtonBox { 140, 100, 86, 24 };
const juce::Colour fieldBackground { 0xFF0A0A0D }, fieldText { 0xFFE0E0E0 }, overlayButtonColour { 0xFF1A1A1E };
constexpr float veilAlpha = 0.62f;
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
    const auto text = lookAndFeel.textColour;
    presetNameEditor.setFont (lookAndFeel.getCustomLabelFont (13.0f));
    presetNameEditor.setJustification (juce::Justification::centredLeft);
    presetNameEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    presetNameEditor.setColour (juce::TextEditor::textColourId, fieldText);
    presetNameEditor.setColour (juce::TextEditor::outlineColourId, text.withAlpha (0.35f));
    presetNameEditor.setColour (juce::TextEditor::focusedOutlineColourId, text.withAlpha (0.7f));
    presetNameEditor.setColour (juce::CaretComponent::caretColourId, text);
    presetNameEditor.onReturnKey = [this] { dismissSavePresetOverlay (true); };
    presetNameEditor.onEscapeKey = [this] { dismissSavePresetOverlay (false); };

    savePresetButton.setColour (juce::TextButton::buttonColourId, overlayButtonColour);
    savePresetButton.setColour (juce::TextButton::textColourOffId, text);
    savePresetButton.setColour (juce::TextButton::textColourOnId, text);
    savePresetButton.onClick = [this] { dismissSavePresetOverlay (true); };

    cancelPresetButton.setColour (juce::TextButton::buttonColourId, overlayButtonColour);
    cancelPresetButton.setColour (juce::TextButton::textColourOffId, lookAndFeel.textDimColour);
    cancelPresetButton.setColour (juce::TextButton::textColourOnId, lookAndFeel.textDimColour);
    cancelPresetButton.onClick = [this] { dismissSavePresetOverlay (false); };

    // The veil takes every press: one outside the card cancels, and none changes anything beneath.
    saveVeil.paintCard = [this] (juce::Graphics& g) { paintSaveOverlay (g); };
    saveVeil.onPress = [this] (juce::Point<float> at) {
        if (! saveCardBounds.contains (at))
            dismissSavePresetOverlay (false);
        else if (presetNameEditor.isShowing())
            presetNameEditor.grabKeyboardFocus();
    };
    addChildComponent (saveVeil);
    addChildComponent (presetNameEditor);
    addChildComponent (savePresetButton);
    addChildComponent (cancelPresetButton);
}

juce::PopupMenu SorrelQuillonEditor::buildPresetMenu()
{
    juce::PopupMenu menu;
    presetMenuEntries.clear();

    if (presets == nullptr)
        return menu;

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
            menu.addItem (static_cast<int> (presetMenuEntries.size()), presets->displayName (info), true, presets->isCurrent (info));
        }
    }

    menu.addSeparator();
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
    menu.showMenuAsync (options, [weak = juce::WeakReference<SorrelQuillonEditor> (this), saveId, entries = presetMenuEntries] (int result) {
        if (weak == nullptr || weak->presets == nullptr || result == 0)
            return;

        if (result == saveId)
        {
            weak->showSavePresetDialog();
            return;
        }

        if (result < 1 || result > static_cast<int> (entries.size()))
            return;

        auto& editor = *weak;
        const auto& listed = editor.presets->getPresets();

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

    presetNameEditor.setText (presets->getCurrentName(), false);
    placeSaveOverlay();
    saveOverlayOpen = true;
    openCard (saveVeil);

    for (juce::Component* c : { static_cast<juce::Component*> (&presetNameEditor), static_cast<juce::Component*> (&savePresetButton),
                                static_cast<juce::Component*> (&cancelPresetButton) })
    {
        c->setVisible (true);
        c->toFront (false);
    }

    if (presetNameEditor.isShowing())
        presetNameEditor.grabKeyboardFocus();

    presetNameEditor.selectAll();
    repaint();
}

void SorrelQuillonEditor::placeSaveOverlay()
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    saveCardBounds = { w / 2.0f - saveCardWidth / 2.0f, saveCardCentreY * h - saveCardHeight / 2.0f, saveCardWidth, saveCardHeight };
    const auto corner = saveCardBounds.getPosition();
    const auto at = [corner] (juce::Rectangle<int> box) { return box.toFloat().translated (corner.x, corner.y).toNearestInt(); };
    presetNameEditor.setBounds (at (nameFieldBox));
    savePresetButton.setBounds (at (saveButtonBox));
    cancelPresetButton.setBounds (at (cancelButtonBox));
}

void SorrelQuillonEditor::dismissSavePresetOverlay (bool save)
{
    if (presets == nullptr)
        return;

    if (save)
    {
        const auto name = presetNameEditor.getText().trim();

        if (name.isEmpty())
        {
            if (presetNameEditor.isShowing())
                presetNameEditor.grabKeyboardFocus();
            return;
        }

        // A failed write leaves the previous name, list and files as they were.
        presets->saveUserPreset (name);
    }

    saveOverlayOpen = false;
    saveVeil.setVisible (false);
    presetNameEditor.setVisible (false);
    savePresetButton.setVisible (false);
    cancelPresetButton.setVisible (false);

    if (isShowing())
        grabKeyboardFocus();

    presetBar.repaint();
    repaint();
}

void SorrelQuillonEditor::paintSaveOverlay (juce::Graphics& g)
{
    g.fillAll (black.withAlpha (veilAlpha));
    CardPainting::paintCard (g, saveCardBounds, lookAndFeel);

    const auto title = juce::Rectangle<float> (saveCardBounds.getX() + 18.0f, saveCardBounds.getY() + 18.0f, saveCardWidth - 36.0f, 16.0f);
    g.setFont (lookAndFeel.getCustomLabelFont (11.0f));
    g.setColour (black.withAlpha (0.4f));
    g.drawText ("SAVE PRESET", title.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);
    g.setColour (lookAndFeel.textColour.withAlpha (0.92f));
    g.drawText ("SAVE PRESET", title, juce::Justification::centredLeft, false);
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
    const bool recalled = slots.switchTo (slot, processor.getParameterState());
    bands.syncFromParameters (true);
    presets->adoptPresetNamedInState();
    abSwitch.showSlot (slots.getCurrentSlot());

    if (recalled)
        applyInterfaceState();

    cancelGraphDrag();
    showParameterChanges();
    responses.invalidate();
    repaint();
    presetBar.repaint();
}

void SorrelQuillonEditor::copyAbSlot() { processor.getAbSlots().copyToOther (processor.getParameterState()); }

void SorrelQuillonEditor::applyInterfaceState()
{
    // A recalled slot brings its own overlay mode, band view style and scale.
    const auto& state = processor.getParameterState().state;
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
        overlayClicked();
    }

    const auto scale = static_cast<float> (static_cast<double> (state.getProperty (StateProperties::guiScale, 1.0)));

    if (std::abs (scale - currentScale) > 0.01f)
        applyGuiScale (scale, false);

    updateStripVisibility();
    resized();
}
