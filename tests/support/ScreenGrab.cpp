#include "support/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>

namespace ScreenGrab
{
namespace
{
// A plug-in's host owns the X error handler, and hosts report errors rather than exit; JUCE
// only installs its own in standalone applications. The tests act as that host.
int reportAndContinue (::Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (ignored, as a host would): %s, request %d\n", text, static_cast<int> (event->request_code));
    return 0;
}
} // namespace

void prepareBareDisplay()
{
    XSetErrorHandler (reportAndContinue);

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                              "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_COMBO" })
        XInternAtom (display, name, False);

    XCloseDisplay (display);
}

double variation (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1.0;

    auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    double sum = 0.0, sumOfSquares = 0.0;
    int count = 0;

    for (int y = 0; image != nullptr && y < area.getHeight(); y += 2)
    {
        for (int x = 0; x < area.getWidth(); x += 2)
        {
            const auto pixel = XGetPixel (image, x, y);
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
    return std::sqrt (std::max (0.0, sumOfSquares / count - mean * mean));
}
} // namespace ScreenGrab
