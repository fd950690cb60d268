#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** What a carried band leaves on the graph: a ghost where its setting came from and a waving
    rope with glints to where it is now, while the drag lasts and fading out for 200 ms after
    the drop. */
class CarryVisuals
{
public:
    /** The drag that carried `origin` to `destination` ended (equal bands: it carried nothing). */
    void dropped (int origin, int destination, double nowMs);
    /** Whether anything is drawn (a carry in progress, or fading after its drop); advances the fade. */
    bool showing (double nowMs, int dragOrigin, int dragBand);
    /** `markerAt` gives a band's marker position. */
    void paint (juce::Graphics&, juce::Colour, int dragOrigin, int dragBand, const std::function<juce::Point<float> (int)>& markerAt);

private:
    static bool carrying (int dragOrigin, int dragBand) noexcept { return dragBand >= 0 && dragOrigin >= 0 && dragOrigin != dragBand; }

    float wavePhase = 0.0f, fade = 0.0f;
    double fadeStartMs = 0.0;
    int fadeOrigin = -1, fadeDestination = -1;
};
