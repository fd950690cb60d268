#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A card laid over the whole editor (About, Quick Start, the save card's veil). It takes every
    press it covers, so nothing beneath it can be changed while it shows: a press anywhere
    calls `onPress`, which closes or cancels the card. Escape does the same; other keys stop
    here too. Children added above it in the parent (the save card's field and buttons) stay
    usable. */
class OverlayCard : public juce::Component
{
public:
    OverlayCard();

    std::function<void (juce::Graphics&)> paintCard;
    /** A press on the card, at a point of the card; Escape reports a press outside it. */
    std::function<void (juce::Point<float>)> onPress;

    /** Covers the parent, comes to the front and takes the keyboard. */
    void show();

    static constexpr juce::Point<float> escapePoint { -1.0f, -1.0f };

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayCard)
};
