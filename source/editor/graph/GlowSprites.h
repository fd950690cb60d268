#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

/** The soft glow drawn under a band's marker, rendered once per colour, intensity and scale and
    kept (up to 48 sprites) so a frame only copies it. */
class GlowSprites
{
public:
    /** An 80-pixel sprite (at `scale` device pixels per pixel) centred on its middle. */
    const juce::Image& get (juce::Colour, float intensity, float scale);

private:
    std::map<juce::int64, juce::Image> sprites;
};
