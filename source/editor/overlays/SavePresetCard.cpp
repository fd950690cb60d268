/*
 * A card for naming a preset. The veil and card are painted here, with a name field and Save and
 * Cancel buttons as children placed over it. Every way out (Return, Escape, either button, a press
 * beside the card) reports through onDismiss: true to save, false to cancel. open fills and
 * selects the name, and close hides the card and its children. The card rectangle used for
 * painting and for the press test is set in resized.
 */
#include "editor/overlays/SavePresetCard.h"

#include "editor/PaintSupport.h"
#include "editor/overlays/CardPainting.h"

using namespace PaintSupport;

namespace
{
constexpr float cardWidth = 340.0f, cardHeight = 142.0f;
constexpr float cardCentreY = 0.38f; // of the editor's height
// Child boxes are in card coordinates, relative to its top-left corner; resized shifts them by the
// card's position.
const juce::Rectangle<int> nameFieldBox { 18, 48, 304, 26 }, saveButtonBox { 236, 100, 86, 24 }, cancelButtonBox { 140, 100, 86, 24 };
const juce::Colour fieldBackground { 0xFF0A0A0D }, fieldText { 0xFFE0E0E0 }, buttonColour { 0xFF1A1A1E };
constexpr float veilAlpha = 0.62f;
} // namespace

SavePresetCard::SavePresetCard (const QuillonLookAndFeel& laf) : lookAndFeel (laf)
{
    const auto text = lookAndFeel.textColour;
    nameEditor.setFont (lookAndFeel.getCustomLabelFont (13.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameEditor.setColour (juce::TextEditor::textColourId, fieldText);
    nameEditor.setColour (juce::TextEditor::outlineColourId, text.withAlpha (0.35f));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, text.withAlpha (0.7f));
    nameEditor.setColour (juce::CaretComponent::caretColourId, text);

    saveButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    saveButton.setColour (juce::TextButton::textColourOffId, text);
    saveButton.setColour (juce::TextButton::textColourOnId, text);

    cancelButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    cancelButton.setColour (juce::TextButton::textColourOffId, lookAndFeel.textDimColour);
    cancelButton.setColour (juce::TextButton::textColourOnId, lookAndFeel.textDimColour);

    // Shared by all four exits, so each one checks onDismiss for null in a single place.
    const auto dismiss = [this] (bool save) {
        if (onDismiss != nullptr)
            onDismiss (save);
    };
    nameEditor.onReturnKey = [dismiss] { dismiss (true); };
    nameEditor.onEscapeKey = [dismiss] { dismiss (false); };
    saveButton.onClick = [dismiss] { dismiss (true); };
    cancelButton.onClick = [dismiss] { dismiss (false); };

    // A press beside the card cancels; one on the card goes back to the name.
    onPress = [this, dismiss] (juce::Point<float> at) {
        if (! card.contains (at))
            dismiss (false);
        else
            focusName();
    };

    // Added hidden; open shows them through setChildrenVisible.
    addChildComponent (nameEditor);
    addChildComponent (saveButton);
    addChildComponent (cancelButton);
}

void SavePresetCard::open (const juce::String& name)
{
    nameEditor.setText (name, false);
    // Children are shown before show, so the field is already showing when focusName asks for
    // focus; selectAll then lets typing replace the suggested name.
    setChildrenVisible (true);
    show();
    focusName();
    nameEditor.selectAll();
}

void SavePresetCard::close()
{
    setVisible (false);
    setChildrenVisible (false);
}

void SavePresetCard::setChildrenVisible (bool visible)
{
    // Hidden with the card, so nothing reads a closed card's field as shown.
    for (auto* child : getChildren())
        child->setVisible (visible);
}

void SavePresetCard::focusName()
{
    // Focus is asked for only while the field is on screen, so a hidden card never takes it.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
}

void SavePresetCard::resized()
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // For an 800 by 500 editor the card lands at x = 400 − 170 = 230, y = 0.38·500 − 71 = 119,
    // putting the name field at (248, 167).
    card = { w / 2.0f - cardWidth / 2.0f, cardCentreY * h - cardHeight / 2.0f, cardWidth, cardHeight };
    const auto corner = card.getPosition();
    const auto at = [corner] (juce::Rectangle<int> box) { return box.toFloat().translated (corner.x, corner.y).toNearestInt(); };
    nameEditor.setBounds (at (nameFieldBox));
    saveButton.setBounds (at (saveButtonBox));
    cancelButton.setBounds (at (cancelButtonBox));
}

void SavePresetCard::paint (juce::Graphics& g)
{
    g.fillAll (black.withAlpha (veilAlpha));
    CardPainting::paintCard (g, card, lookAndFeel);

    const auto title = juce::Rectangle<float> (card.getX() + 18.0f, card.getY() + 18.0f, cardWidth - 36.0f, 16.0f);
    g.setFont (lookAndFeel.getCustomLabelFont (11.0f));
    g.setColour (black.withAlpha (0.4f));
    // A dark copy one pixel lower is drawn first, as a shadow under the light title.
    g.drawText ("SAVE PRESET", title.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);
    g.setColour (lookAndFeel.textColour.withAlpha (0.92f));
    g.drawText ("SAVE PRESET", title, juce::Justification::centredLeft, false);
}
