/*
 * Holds a MessageManagerLock between hold and release; hold does nothing when already held, with
 * no message manager, or on a thread that is or owns the message thread.
 */
#include "processor/MessageThreadGuard.h"

MessageThreadGuard::MessageThreadGuard (bool holdNow)
{
    if (holdNow)
        hold();
}

void MessageThreadGuard::hold()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (lock.has_value() || messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    lock.emplace();
}

void MessageThreadGuard::release() noexcept
{
    lock.reset();
}
