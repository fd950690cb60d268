#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "processor/SorrelQuillonProcessor.h"

// An LV2 host builds and destroys the plug-in on its own thread (at every sample-rate change,
// for one) while the plug-in's message thread fires the parameter tree's timer. The sanitizer
// builds run this: a timer meeting a half-built or half-destroyed processor is a data race
// under ThreadSanitizer and a use after free under AddressSanitizer.

namespace
{
TEST (HostThreads, AnLv2HostBuildsAndDestroysThePlugInOnItsOwnThreadWhileTheMessageThreadRuns)
{
    constexpr int lifetimes = 20;
    std::atomic<bool> done { false };
    std::atomic<int> built { 0 };

    std::thread host ([&] {
        juce::Random random (7);

        for (int i = 0; i < lifetimes; ++i)
        {
            // As the LV2 wrapper does before it builds the plug-in (the setting is per thread).
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
            auto processor = std::make_unique<SorrelQuillonProcessor>();
            EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_LV2);

            // Every parameter moved, so that the tree's timer (ten times a second) has all of
            // them to write back, and moved again just before the end, at a random point of
            // the timer's period.
            const auto moveEveryParameter = [&] {
                for (auto* parameter : processor->getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());
            };

            moveEveryParameter();
            std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (120)));
            moveEveryParameter();
            processor.reset();
            ++built;
        }

        done = true;
    });

    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    host.join();
    EXPECT_EQ (built.load(), lifetimes);
}
} // namespace
