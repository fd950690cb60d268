/*
 * Draws a two-slot switch with a sliding thumb, and reports clicks through callbacks. A click does
 * not move the thumb itself: it calls onSwitch with the other slot, and the switch moves only when
 * showSlot is called. showSlot starts a timer, and each tick eases position toward the shown slot
 * until it snaps and the timer stops. paint places the thumb by a smoothstep of position and
 * cross-fades the two letters with the same value.
 */
#include "editor/header/AbSwitch.h"

namespace
{
const juce::Colour bodyColour { 0xFF15161A };
const juce::Colour dimLetter { 0xFF8C8D95 }, brightLetter { 0xFFE6E6EA };
constexpr float cornerRadius = 6.0f, thumbCorner = 4.0f, thumbInset = 2.5f;
constexpr float thumbTint = 0.28f; // how far the thumb leans toward the accent
constexpr float outlineAlphaHover = 0.16f, outlineAlpha = 0.09f;
constexpr float letterHeight = 10.5f, letterKerning = 0.08f;
} // namespace

AbSwitch::AbSwitch()
{
    // Mouse entry and exit repaint the switch, so the outline can brighten on hover.
    setRepaintsOnMouseActivity (true);
}

void AbSwitch::showSlot (int slot)
{
    if (slot == shownSlot)
        return;

    shownSlot = slot;
    startTimer (animationIntervalMs);
}

void AbSwitch::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        if (onCopy)
            onCopy();
    }
    else if (onSwitch)
    {
        // Slots are 0 and 1, so 1 - shownSlot names the other one.
        onSwitch (1 - shownSlot);
    }
}

void AbSwitch::timerCallback()
{
    const auto target = static_cast<float> (shownSlot);
    // Going from 0 to 1, the first tick reaches 0.28 and the second about 0.48; each tick covers
    // 28% of what remains.
    position += (target - position) * easing;

    // Once the thumb is within 0.01 it lands exactly on the slot, so the letters end fully dim or
    // fully bright.
    if (std::abs (target - position) < snapDistance)
    {
        position = target;
        stopTimer();
    }

    repaint();
}

void AbSwitch::paint (juce::Graphics& g)
{
    // Until setLookAndFeelPointer has been called, nothing is drawn.
    if (quillonLookAndFeel == nullptr)
        return;

    const auto& laf = *quillonLookAndFeel;
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const juce::Rectangle<float> b (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));

    g.setColour (bodyColour);
    g.fillRoundedRectangle (b, cornerRadius);

    // Smoothstep, so the thumb eases in and out of its slide.
    const float hw = b.getWidth() * 0.5f;
    // Smoothstep: position 0.25 gives 0.156 and 0.5 gives 0.5, so the thumb starts and ends
    // slowly.
    const float m = position * position * (3.0f - 2.0f * position);
    g.setColour (bodyColour.interpolatedWith (laf.accentStop2, thumbTint));
    // The thumb fills half the body and slides from the inset to half the width past it.
    g.fillRoundedRectangle (hw * m + thumbInset, thumbInset, std::max (hw - 4.0f, 0.0f), std::max (b.getHeight() - 4.0f, 0.0f), thumbCorner);

    g.setColour (juce::Colours::white.withAlpha (isMouseOver (true) ? outlineAlphaHover : outlineAlpha));
    g.drawRoundedRectangle (b, cornerRadius, 1.0f);

    g.setFont (juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (letterHeight).withExtraKerningFactor (letterKerning));
    // A is bright at m = 0 and B is bright at m = 1; between them each letter blends by m.
    g.setColour (dimLetter.interpolatedWith (brightLetter, 1.0f - m));
    g.drawText ("A", juce::Rectangle<float> (0.5f, 0.5f, hw, b.getHeight()), juce::Justification::centred, false);
    g.setColour (dimLetter.interpolatedWith (brightLetter, m));
    g.drawText ("B", juce::Rectangle<float> (hw + 0.5f, 0.5f, std::max (b.getWidth() - hw, 0.0f), b.getHeight()), juce::Justification::centred, false);
}
