// JUCE's X connection and its lock are declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/display/QueuedInputPump.h"

// The same entry a host's run loop uses to hand JUCE a readable descriptor.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
// Short enough that a stranded click or drag step is not felt.
constexpr int pumpIntervalMs = 15;
} // namespace

QueuedInputPump::QueuedInputPump()
{
    startTimer (pumpIntervalMs);
}

QueuedInputPump::~QueuedInputPump()
{
    stopTimer();
}

void QueuedInputPump::timerCallback()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    int fd = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // QueuedAlready: count what Xlib holds without reading the socket.
        if (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) <= 0)
            return;

        fd = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}
