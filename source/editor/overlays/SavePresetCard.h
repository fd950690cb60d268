#pragma once

#include <functional>

#include "editor/overlays/OverlayCard.h"
#include "lookandfeel/QuillonLookAndFeel.h"

/** The save-preset card: a veil over the editor and a card with the name field, SAVE and
    CANCEL. Return or SAVE asks to save the typed name; Escape, CANCEL or a press beside the
    card cancels. The veil takes every other press, so nothing beneath changes while it shows. */
class SavePresetCard : public OverlayCard
{
public:
    explicit SavePresetCard (const QuillonLookAndFeel&);

    /** SAVE or Return (true), CANCEL, Escape or a press beside the card (false). */
    std::function<void (bool save)> onDismiss;

    /** Shows the card over the parent with `name` in the field, selected. */
    void open (const juce::String& name);
    void close();
    bool isOpen() const noexcept { return isVisible(); }
    /** Takes the keyboard back into the name field (a blank name keeps the card open). */
    void focusName();

    juce::String getTypedName() const { return nameEditor.getText().trim(); }
    juce::Rectangle<float> getCardBounds() const noexcept { return card; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setChildrenVisible (bool);

    const QuillonLookAndFeel& lookAndFeel;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "SAVE" }, cancelButton { "CANCEL" };
    juce::Rectangle<float> card;
};
