#pragma once

#include <juce_events/juce_events.h>

/** Hands JUCE the window events that Xlib has already read off the X socket.

    A host runs the plug-in's X connection from its own loop and calls back only when the socket
    is readable. Whenever JUCE asks the server something (an open menu polls the pointer twenty
    times a second), Xlib reads every event that came before the answer into its own queue; the
    socket is then empty and the host never calls back for them, so a click on a menu item waits
    for the next unrelated event, or forever. This timer passes such stranded events on. */
class QueuedInputPump : private juce::Timer
{
public:
    QueuedInputPump();
    ~QueuedInputPump() override;

private:
    void timerCallback() override;
};
