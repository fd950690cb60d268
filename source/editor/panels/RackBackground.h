#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

class QuillonLookAndFeel;

/** The rack behind every panel: a plate down each side and the faceplate between them, with
    the seams where they meet. The plates are rendered once per scale and copied each paint. */
class RackBackground
{
public:
    static constexpr int plateWidth = 48;

    explicit RackBackground (const QuillonLookAndFeel& l) : lookAndFeel (l) {}

    void paint (juce::Graphics&, juce::Rectangle<int> bounds);
    /** The next paint renders the plates again (size, scale or renderer changed). */
    void markStale() noexcept { valid = false; }
    /** Off the window: no image is kept. */
    void release() { plates = {}; }

private:
    const QuillonLookAndFeel& lookAndFeel;
    std::array<juce::Image, 3> plates; // left, right, middle
    float platesScale = 0.0f;
    bool valid = false;
};
