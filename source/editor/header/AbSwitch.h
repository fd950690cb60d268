#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "lookandfeel/QuillonLookAndFeel.h"

/** The two-letter A/B switch: a click on it asks for the other slot, a right click copies the
    current sound across. Its thumb slides to the slot it shows. */
class AbSwitch : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int animationIntervalMs = 16;
    static constexpr float easing = 0.28f;       // share of the remaining way covered per tick
    static constexpr float snapDistance = 0.01f; // the thumb lands once this close

    AbSwitch();

    std::function<void (int slot)> onSwitch;
    std::function<void()> onCopy;

    void setLookAndFeelPointer (QuillonLookAndFeel* laf) { quillonLookAndFeel = laf; }

    /** Shows `slot`; the thumb slides there unless it already is. */
    void showSlot (int slot);
    int getShownSlot() const noexcept { return shownSlot; }
    float getPosition() const noexcept { return position; }
    bool isAnimating() const { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** One animation step (the timer's). */
    void timerCallback() override;

private:
    QuillonLookAndFeel* quillonLookAndFeel = nullptr;
    int shownSlot = 0;
    float position = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbSwitch)
};
