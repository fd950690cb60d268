#pragma once

#include <juce_graphics/juce_graphics.h>

class QuillonLookAndFeel;

/** How the cards laid over the editor (About, Quick Start, the save card) are drawn. */
namespace CardPainting
{
/** The card itself: a soft glow, a drop shadow, a dark gradient face, an outline and a lit top edge. */
void paintCard (juce::Graphics&, juce::Rectangle<float> card, const QuillonLookAndFeel&);

/** A thin accent rule, fading out to both ends. */
void paintSeparator (juce::Graphics&, float centreX, float y, float halfWidth, const QuillonLookAndFeel&);
} // namespace CardPainting
