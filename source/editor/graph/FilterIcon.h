#pragma once

#include <juce_graphics/juce_graphics.h>

/** Strokes the small curve that stands for a filter type (Bell .. All Pass, codes 0..7) centred
    at (x, y), `halfWidth` wide on each side; any other code draws nothing. */
void paintFilterIcon (juce::Graphics&, float x, float y, int type, float halfWidth, juce::Colour, float thickness);
