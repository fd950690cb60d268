#pragma once

/** JUCE's message loop on X11 runs its event handler only when the X connection has new data.
    Events that one of its own X calls reads ahead (a paint waits for its shared-memory
    completion that way) then sit in Xlib's queue until more data comes; on a desktop something
    always does, on a bare test display it may not. */
namespace XLoopWake
{
/** Sends the window a property change that JUCE ignores, so its loop wakes and handles
    whatever is queued. Does nothing without a display. */
void wake (unsigned long window);
} // namespace XLoopWake
