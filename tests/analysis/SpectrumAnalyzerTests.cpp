#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "analysis/SpectrumAnalyzer.h"

namespace
{
TEST (SpectrumAnalyzerRing, PushWrapsAndPublishesTheWritePosition)
{
    SpectrumAnalyzer analyzer;
    std::vector<float> ramp (10000);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i);

    analyzer.pushSamples (ramp.data(), 10000);
    EXPECT_EQ (analyzer.getWritePosition(), 10000);
    analyzer.pushSamples (ramp.data(), 10000);
    EXPECT_EQ (analyzer.getWritePosition(), 20000 - SpectrumAnalyzer::fifoSize);

    // The newest 16384 samples are the ring's contents, ending just before the write position.
    EXPECT_EQ (analyzer.getFifoSample (analyzer.getWritePosition() - 1), 9999.0f);
    EXPECT_EQ (analyzer.getFifoSample (0), 6384.0f);

    analyzer.reset (96000.0);
    EXPECT_EQ (analyzer.getWritePosition(), 0);
    EXPECT_EQ (analyzer.getSampleRate(), 96000.0);
    EXPECT_EQ (analyzer.getFifoSample (5), 0.0f);
}

TEST (SpectrumAnalyzerRing, ConsumerNeverSeesAPositionAheadOfItsSamples)
{
    // The producer writes each sample's own running index; a consumer that trusts the published
    // position must find exactly the sample it expects just behind it.
    SpectrumAnalyzer analyzer;
    constexpr int blocks = 20000;
    constexpr int blockSize = 64;
    std::atomic<bool> done { false };
    int mismatches = 0;

    std::thread consumer ([&]
    {
        while (! done.load())
        {
            const int position = analyzer.getWritePosition();
            const float newest = analyzer.getFifoSample (position - 1);

            if (position != 0 && static_cast<int> (newest) % SpectrumAnalyzer::fifoSize != (position - 1 + SpectrumAnalyzer::fifoSize) % SpectrumAnalyzer::fifoSize)
                ++mismatches;
        }
    });

    std::vector<float> block (blockSize);
    int counter = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (auto& sample : block)
            sample = static_cast<float> (counter++ % SpectrumAnalyzer::fifoSize);

        analyzer.pushSamples (block.data(), blockSize);
    }

    done = true;
    consumer.join();
    EXPECT_EQ (mismatches, 0);
}
} // namespace
