#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Keeps the message thread waiting between its messages while another thread holds it.

    Under LV2 the plug-in runs a message thread of its own, and the host builds and destroys
    the plug-in on a thread of its choosing (at every sample-rate change, for one). Meanwhile
    the message thread fires the parameter tree's timer, which must never meet a processor that
    is half built or half destroyed. On the message thread itself, or without a message
    manager, holding does nothing. */
class MessageThreadGuard
{
public:
    /** Holds at once when `holdNow` is true. */
    explicit MessageThreadGuard (bool holdNow);

    void hold();
    void release() noexcept;

private:
    std::optional<juce::MessageManagerLock> lock;
};
