#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the X server shows, for tests that check a real window rather than a component's own
    rendering. */
namespace ScreenGrab
{
/** Prepares a bare X server (Xvfb without a window manager) for windows, as a desktop and a
    host would: the window-manager atoms exist, and X errors are reported, not fatal. */
void prepareBareDisplay();

/** X errors reported since prepareBareDisplay(). */
int xErrors();

/** The standard deviation of the brightness of a screen area's pixels; -1 without a display.
    A drawn graph varies; a blank or single-colour area does not. */
double variation (juce::Rectangle<int> screenArea);

/** What the screen shows in an area, or an invalid image without a display. */
juce::Image grab (juce::Rectangle<int> screenArea);
} // namespace ScreenGrab
