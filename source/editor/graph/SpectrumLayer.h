#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "analysis/SpectrumAnalyzer.h"

/** The measured spectrum behind the curve: a line and a faint fill, one point every two pixels
    of the plot, each a mean over a window that widens with frequency. The paths are rebuilt only
    for a new analysis frame or a new plot. */
class SpectrumLayer
{
public:
    /** `frame` counts the analysis frames; the paths are kept while it stays. */
    void paint (juce::Graphics&, const SpectrumAnalyzer&, juce::Rectangle<float> plot, int frame);

private:
    void build (const SpectrumAnalyzer&, juce::Rectangle<float> plot);

    juce::Path line, fill;
    std::vector<double> hz;
    float hzWidth = 0.0f;
    int pathFrame = -1;
    juce::Rectangle<float> pathPlot;
};
