/*
 * Reads what the X server shows, for tests, and sets up a bare Xvfb display to behave like a
 * desktop with a host. prepareBareDisplay installs a non-fatal error handler, which counts into a
 * shared counter that xErrors reads. It also interns the window-manager atoms on a connection that
 * stays open, so it should run before JUCE connects. variation and grab each open their own
 * connection and copy the area with XGetImage. They read each pixel as 8-bit red, green and blue
 * fields, then close the connection.
 */
#include "support/ScreenGrab.h"

#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace ScreenGrab
{
namespace
{
// Never reset, so xErrors counts every error since the handler was installed.
std::atomic<int> errors { 0 };

// A plug-in's host owns the X error handler, and hosts report errors rather than exit; JUCE
// only installs its own in standalone applications. The tests act as that host.
int reportAndContinue (::Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (reported, as a host would): %s, request %d.%d\n", text, static_cast<int> (event->request_code),
                  static_cast<int> (event->minor_code));
    ++errors;
    // The handler returns instead of exiting, so the process carries on after the failed request.
    return 0;
}
} // namespace

void prepareBareDisplay()
{
    XSetErrorHandler (reportAndContinue);

    // Kept open until the process ends: Xvfb resets when its last client leaves, and a reset
    // drops every atom interned here before JUCE connects.
    static auto* const display = XOpenDisplay (nullptr);

    // Without a display the handler stays installed, but no atoms are interned.
    if (display == nullptr)
        return;

    for (const char* name : WindowManagerAtoms::names)
        XInternAtom (display, name, False);

    // Waits until the server has created every atom, so they exist before JUCE looks them up.
    XSync (display, False);
}

int xErrors() { return errors.load(); }

double variation (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1.0;

    auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    double sum = 0.0, sumOfSquares = 0.0;
    int count = 0;

    // Samples every second pixel in each direction, a quarter of the area. A failed XGetImage
    // leaves count at zero, which gives -1.
    for (int y = 0; image != nullptr && y < area.getHeight(); y += 2)
    {
        for (int x = 0; x < area.getWidth(); x += 2)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Brightness is the sum of the three channels, from 0 for black to 765 for white.
            const double level = static_cast<double> ((pixel >> 16) & 0xff) + static_cast<double> ((pixel >> 8) & 0xff) + static_cast<double> (pixel & 0xff);
            sum += level;
            sumOfSquares += level * level;
            ++count;
        }
    }

    if (image != nullptr)
        XDestroyImage (image);

    XCloseDisplay (display);

    if (count == 0)
        return -1.0;

    const double mean = sum / count;
    // Variance is the mean of squares minus the squared mean, clamped at zero against rounding.
    // For example, equal numbers of black and white pixels give a mean of 382.5 and a result of
    // 382.5.
    return std::sqrt (std::max (0.0, sumOfSquares / count - mean * mean));
}

juce::Image grab (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    juce::Image result;

    if (image != nullptr)
    {
        // If XGetImage fails, result stays a default, invalid image.
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                result.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel >> 16) & 0xff), static_cast<juce::uint8> ((pixel >> 8) & 0xff), static_cast<juce::uint8> (pixel & 0xff)));
            }

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return result;
}
} // namespace ScreenGrab
