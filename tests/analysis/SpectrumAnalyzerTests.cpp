#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <algorithm>
#include <cmath>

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

void pushSine (SpectrumAnalyzer& analyzer, double hz, float amplitude, int length, double sampleRate = 48000.0)
{
    std::vector<float> block (512);

    for (int done = 0; done < length; done += 512)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * (done + static_cast<int> (i)) / sampleRate));

        analyzer.pushSamples (block.data(), 512);
        analyzer.update();
    }
}

size_t loudestBin (const SpectrumAnalyzer& analyzer)
{
    const auto& db = analyzer.getSmoothedDb();
    return static_cast<size_t> (std::max_element (db.begin(), db.end()) - db.begin());
}

TEST (SpectrumAnalyzer, AFullScaleSineSettlesNearMinusSixDecibelsInItsBin)
{
    SpectrumAnalyzer analyzer;
    analyzer.reset (48000.0);
    pushSine (analyzer, 1000.0, 1.0f, 48000);

    // 1 kHz * 4096 / 48 kHz = bin 85.3, spread over the window's main lobe.
    const auto& db = analyzer.getSmoothedDb();
    EXPECT_EQ (loudestBin (analyzer), 85u);
    EXPECT_NEAR (db[85], -6.0, 1.0);
    EXPECT_LT (db[400], -80.0f);

    // A signal 20 dB lower reads 20 dB lower once the ballistics have fallen to it.
    pushSine (analyzer, 1000.0, 0.1f, 2 * 48000);
    EXPECT_NEAR (analyzer.getSmoothedDb()[85], -26.0, 1.0);
}

TEST (SpectrumAnalyzer, LevelsRiseAndFallAtTheRatesOfTheBallistics)
{
    // The design's ballistics, one step per frame (a frame every 256 samples, 187.5 a second at
    // 48 kHz): rising v = 0.35 (t - c) + 0.35 v, falling v = 0.001 (t - c) + 0.937 v, c += v.
    // Each case starts from levels read off the analyzer and is predicted from there on.
    constexpr double framesPerSecond = 48000.0 / SpectrumAnalyzer::hopSize;
    constexpr size_t bin = 85; // 1 kHz
    const auto fall = [] (double& c, double& v) { v = (-100.0 - c) * 0.001 + 0.937 * v; c += v; };

    // Falling after the tone stops: from the 16th frame on the window holds only silence.
    {
        SpectrumAnalyzer analyzer;
        analyzer.reset (48000.0);
        pushSine (analyzer, 1000.0, 1.0f, 48000);
        const std::vector<float> silence (SpectrumAnalyzer::hopSize, 0.0f);
        std::vector<double> levels;

        for (int frame = 0; frame < 17 + static_cast<int> (framesPerSecond); ++frame)
        {
            analyzer.pushSamples (silence.data(), SpectrumAnalyzer::hopSize);
            ASSERT_TRUE (analyzer.update());
            levels.push_back (analyzer.getSmoothedDb()[bin]);
        }

        double c = levels[16], v = levels[16] - levels[15];

        for (size_t k = 17; k < levels.size(); ++k)
        {
            fall (c, v);
            ASSERT_NEAR (levels[k], c, 0.02) << "frame " << k;
        }

        // About 91 dB in the first second from a full-scale tone's level.
        const double measuredDbPerSecond = levels[16] - levels.back();
        EXPECT_NEAR (measuredDbPerSecond, levels[16] - c, 0.05);
    }

    // Falling with no audio at all (transport stopped): one step per update, down to the floor.
    {
        SpectrumAnalyzer analyzer;
        analyzer.reset (48000.0);
        pushSine (analyzer, 1000.0, 1.0f, 48000);
        std::vector<double> levels { analyzer.getSmoothedDb()[bin] };

        while (analyzer.update())
            levels.push_back (analyzer.getSmoothedDb()[bin]);

        ASSERT_GT (levels.size(), 3u);
        double c = levels[1], v = levels[1] - levels[0];
        size_t k = 2;

        for (; k < levels.size() && c >= -99.0; ++k)
        {
            fall (c, v);

            if (c < -99.0)
                break;

            ASSERT_NEAR (levels[k], c, 0.02) << "update " << k;
        }

        EXPECT_EQ (levels.back(), SpectrumAnalyzer::floorDb);
        EXPECT_NEAR (static_cast<double> (k), static_cast<double> (levels.size() - 1), 1.0) << "updates to reach the floor";
    }

    // Rising from the floor to a level held at the +6 dB ceiling from the first frame on.
    {
        SpectrumAnalyzer analyzer;
        analyzer.reset (48000.0);
        analyzer.update();
        double c = SpectrumAnalyzer::floorDb, v = 0.0;
        std::vector<float> block (SpectrumAnalyzer::hopSize);
        int frame = 0;

        for (; frame < 12; ++frame)
        {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = 1.0e6f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * static_cast<double> (frame * 256 + static_cast<int> (i)) / 48000.0));

            analyzer.pushSamples (block.data(), SpectrumAnalyzer::hopSize);
            analyzer.update();
            v = (6.0 - c) * 0.35 + 0.35 * v;
            c = std::min (6.0, c + v);
            ASSERT_NEAR (analyzer.getSmoothedDb()[bin], c, 0.02) << "frame " << frame;
        }
    }
}

TEST (SpectrumAnalyzer, WithoutNewAudioTheSpectrumSinksToTheFloorAndThenStops)
{
    SpectrumAnalyzer analyzer;
    analyzer.reset (48000.0);
    pushSine (analyzer, 3000.0, 0.5f, 24000);
    ASSERT_GT (analyzer.getSmoothedDb()[256], -20.0f);

    int updates = 0;
    while (analyzer.update() && updates < 100000)
        ++updates;

    EXPECT_LT (updates, 100000);
    const auto& db = analyzer.getSmoothedDb();
    EXPECT_TRUE (std::all_of (db.begin(), db.end(), [] (float x) { return x == SpectrumAnalyzer::floorDb; }));
    EXPECT_FALSE (analyzer.update());
}

TEST (SpectrumAnalyzer, AnalysesOneFrameForEveryFullHop)
{
    SpectrumAnalyzer analyzer;
    analyzer.reset (48000.0);
    EXPECT_TRUE (analyzer.update());  // the reset reaches the analysis
    EXPECT_FALSE (analyzer.update()); // silence at the floor: nothing to do

    std::vector<float> loud (SpectrumAnalyzer::hopSize, 0.5f);
    analyzer.pushSamples (loud.data(), SpectrumAnalyzer::hopSize - 1);
    EXPECT_FALSE (analyzer.update()); // 255 samples are not a frame
    analyzer.pushSamples (loud.data(), 1);
    EXPECT_TRUE (analyzer.update());
    EXPECT_GT (analyzer.getSmoothedDb()[0], SpectrumAnalyzer::floorDb);

    // A reset while nobody analyses: the next update starts from a clean slate.
    analyzer.reset (96000.0);
    analyzer.update();
    const auto& db = analyzer.getSmoothedDb();
    EXPECT_TRUE (std::all_of (db.begin(), db.end(), [] (float x) { return x == SpectrumAnalyzer::floorDb; }));
    EXPECT_EQ (analyzer.getSampleRate(), 96000.0);
}

TEST (SpectrumAnalyzer, CountsOneFrameForEvery256Samples)
{
    // A signal far above the ceiling pins every frame's target at +6 dB, so the level after
    // one update shows how many frames it analysed: k steps of the rising ballistics
    // (v = 0.35 (t - c) + 0.35 v, c += v) from the floor.
    const auto afterFrames = [] (int frames) {
        float c = -100.0f, v = 0.0f;

        for (int i = 0; i < frames; ++i)
        {
            v = (6.0f - c) * 0.35f + 0.35f * v;
            c = std::min (6.0f, c + v);
        }

        return c;
    };

    for (int frames : { 1, 2, 3 }) // from the fourth on the level sits at the ceiling
    {
        for (int extra : { 0, 255 })
        {
            SCOPED_TRACE (::testing::Message() << frames << " frames + " << extra << " samples");
            SpectrumAnalyzer analyzer;
            analyzer.reset (48000.0);
            const std::vector<float> loud (static_cast<size_t> (256 * frames + extra), 1.0e6f);
            analyzer.pushSamples (loud.data(), static_cast<int> (loud.size()));
            analyzer.update();
            EXPECT_NEAR (analyzer.getSmoothedDb()[0], afterFrames (frames), 1e-3f);
            EXPECT_GT (std::abs (afterFrames (frames + 1) - afterFrames (frames)), 0.5f);
        }
    }
}

TEST (SpectrumAnalyzer, AProducerAndAConsumerRunTogether)
{
    // The audio thread pushes while the message thread analyses: nothing waits, nothing breaks
    // (the sanitizer builds run this under ThreadSanitizer).
    SpectrumAnalyzer analyzer;
    analyzer.reset (48000.0);
    std::atomic<bool> done { false };

    std::thread producer ([&] {
        std::vector<float> block (64);
        juce::Random random (3);

        for (int b = 0; b < 20000; ++b)
        {
            for (auto& x : block)
                x = random.nextFloat() - 0.5f;

            analyzer.pushSamples (block.data(), 64);
        }

        done = true;
    });

    int updates = 0;
    while (! done.load())
    {
        analyzer.update();
        ++updates;
    }

    producer.join();
    analyzer.update();
    EXPECT_GT (updates, 0);
    EXPECT_GT (analyzer.getSmoothedDb()[100], -60.0f); // noise (about -40 dB per bin) reads well above the -100 dB floor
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

    std::thread consumer ([&] {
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
