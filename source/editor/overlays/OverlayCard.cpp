/*
 * Gives an overlay its press and key handling. It swallows clicks and keys, passing presses and
 * Escape to onPress, and show stretches it over its parent.
 */
#include "editor/overlays/OverlayCard.h"

OverlayCard::OverlayCard()
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

void OverlayCard::show()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    setVisible (true);
    toFront (false);

    if (isShowing())
        grabKeyboardFocus();
}

void OverlayCard::paint (juce::Graphics& g)
{
    if (paintCard != nullptr)
        paintCard (g);
}

void OverlayCard::mouseDown (const juce::MouseEvent& event)
{
    if (onPress != nullptr)
        onPress (event.position);
}

bool OverlayCard::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && onPress != nullptr)
        onPress (escapePoint);

    // Returns true for every key, so none reaches the editor beneath.
    return true;
}
