#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

/** The graph's band-marker dots. A dot is a few gradient-filled ellipses and a frame draws 121
    of them, so each look is rendered once per quarter-pixel offset and then copied onto whole
    device pixels: every dot lands within an eighth of a pixel of its place. */
class MarkerDots
{
public:
    /** How a dot looks: its shadow, gradient disc, highlight and, when selected, centre. */
    struct Look
    {
        juce::Colour colour;
        float radius = 2.0f, opacity = 1.0f;
        bool selected = false;
    };

    static constexpr int phases = 4; // sub-pixel offsets per axis a dot is rendered at
    static constexpr size_t maxSprites = 512;

    /** Paints the dot centred on (x, y), straight onto `g`. */
    static void paint (juce::Graphics& g, const Look& look, float x, float y);

    /** Draws the dot centred on (x, y) from its cached picture; `scale` is the context's
        device pixels per logical pixel. */
    void draw (juce::Graphics& g, const Look& look, float x, float y, float scale);

private:
    static constexpr int margin = 2; // device pixels around a dot for its antialiased edge

    std::map<std::tuple<juce::uint32, float, float, bool, float, int, int>, juce::Image> sprites;
};
