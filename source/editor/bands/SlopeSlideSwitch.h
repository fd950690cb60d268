#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonLookAndFeel;

/** A ten-position slide switch for a band's slope in dB per octave: a press beside the thumb
    steps once, then again after 330 ms and every 110 ms while held; the thumb can be dragged. */
class SlopeSlideSwitch : public juce::Component, private juce::Timer
{
public:
    static constexpr int numPositions = 10;
    static constexpr float trackStart = 46.0f, trackEndInset = 13.0f;
    static constexpr float grabRadius = 12.0f;
    static constexpr int stepIntervalMs = 110, holdBeforeRepeatMs = 329;

    std::function<void()> onChange;
    const QuillonLookAndFeel* lookAndFeel = nullptr;

    /** "6", "12", ... "96": the steepness of a position (clamped to 0..9). */
    static juce::String slopeName (int position);

    /** Sets the position without calling back (the band changed). */
    void setPosition (int position);
    int getPosition() const noexcept { return position; }
    float thumbX() const noexcept;
    bool isRepeating() const noexcept { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** One tick of the press-and-hold stepping; `buttonDown` says whether the press lasts. */
    void holdTick (bool buttonDown);

private:
    void timerCallback() override;
    void step (int direction);

    int position = 0;
    int stepDirection = 1;
    int holdMs = 0;
    bool dragging = false;
};
