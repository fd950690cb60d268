#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The translucent plate behind the band knobs when they float over the graph (overlay mode);
    it takes the clicks between the knobs so that they do not reach the graph beneath. */
class LuskBandPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto plate = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (juce::Colour (0xFF15161A).withAlpha (0.94f));
        g.fillRoundedRectangle (plate, cornerRadius);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawRoundedRectangle (plate, cornerRadius, 1.0f);
    }

private:
    static constexpr float cornerRadius = 6.0f;
};
