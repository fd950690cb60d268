#include <gtest/gtest.h>

#include "processor/SorrelQuillonProcessor.h"
#include "support/MeasuredResponse.h"
#include "support/ParameterAccess.h"

// Every path through the processor has the one latency it reports, whatever the mode: the
// oversampler supplies it in the coloured modes, the ballast delay everywhere else.

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;
constexpr int blockSize = 256;
constexpr float impulseLevel = 1.0f / 1024.0f; // keeps the colouring linear; a power of two scales exactly

class LatencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (fs, blockSize);
        latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);
    }

    void set (const juce::String& id, float value) { setParameterValue (processor, id, value); }

    /** Runs `input` through the processor in host blocks and returns channel 0 of the output. */
    std::vector<double> run (std::vector<float> input)
    {
        juce::MidiBuffer midi;

        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            const int n = static_cast<int> (std::min<size_t> (blockSize, input.size() - start));
            juce::AudioBuffer<float> buffer (2, n);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data() + start, n);

            processor.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, input.begin() + static_cast<long> (start));
        }

        return { input.begin(), input.end() };
    }

    std::vector<double> impulseResponse (int length = 8192)
    {
        run (std::vector<float> (blockSize, 0.0f)); // the mode and parameters take effect
        std::vector<float> impulse (static_cast<size_t> (length), 0.0f);
        impulse[0] = impulseLevel;
        auto response = run (impulse);

        for (auto& x : response)
            x /= impulseLevel;

        return response;
    }

    SorrelQuillonProcessor processor;
    int latency = 0;
};

void expectDelayedImpulse (const std::vector<double>& response, int delay)
{
    for (size_t i = 0; i < response.size(); ++i)
        ASSERT_NEAR (response[i], i == static_cast<size_t> (delay) ? 1.0 : 0.0, 1e-6) << i;
}

TEST_F (LatencyTest, EveryModeDelaysTheSignalByTheReportedLatency)
{
    for (int mode = 0; mode < 6; ++mode)
    {
        SCOPED_TRACE (mode);
        set ("eqMode", static_cast<float> (mode));
        const auto response = impulseResponse();

        if (mode == 1 || mode == 5)
        {
            // The oversampler's half-band filters spread the impulse; its delay is the phase
            // delay through the passband.
            const MeasuredResponse measured (response, fs);

            for (double f : { 1500.0, 3000.0 })
                EXPECT_NEAR (-std::arg (measured.at (f)) / (2.0 * pi * f / fs), latency, 0.25) << f << " Hz";
        }
        else
        {
            expectDelayedImpulse (response, latency);
        }
    }
}

TEST_F (LatencyTest, InactiveAndIsolatedPathsKeepTheLatency)
{
    set ("eqMode", 1.0f);
    set ("active", 0.0f);
    expectDelayedImpulse (impulseResponse(), latency);

    // An isolated band is the isolate band-pass, delayed like everything else.
    set ("active", 1.0f);
    set ("selectedBand", 60.0f);
    processor.isolateRequested = true;
    const auto isolated = impulseResponse();

    QuillonEngine reference (false, false);
    reference.prepare ({ fs, blockSize, 2 });
    reference.setIsolate (true, 60);
    const auto expected = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& block) {
        // The same level as the processor's impulse: the filters
        // snap tiny states to zero, so scale matters.
        block.multiplyBy (impulseLevel);
        reference.process (block);
        block.multiplyBy (1.0f / impulseLevel);
    },
                                                fs, 8192);

    for (size_t i = 0; i + static_cast<size_t> (latency) < isolated.size(); ++i)
        ASSERT_NEAR (isolated[i + static_cast<size_t> (latency)], expected.samples()[i], 1e-5) << i;
}

/** The lag (in samples) at which `output` best matches `input` over a window. */
int bestLag (const std::vector<float>& input, const std::vector<double>& output, size_t from, size_t to)
{
    int best = -1;
    double bestScore = -1e300;

    for (int lag = 0; lag < 32; ++lag)
    {
        double score = 0.0;

        for (size_t i = from; i < to; ++i)
            score += input[i - static_cast<size_t> (lag)] * output[i];

        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    return best;
}

TEST_F (LatencyTest, SwitchingIntoAndOutOfConsoleNeverDoublesOrDropsTheDelay)
{
    // Noise at a low level, Normal -> Console -> Normal at block boundaries.
    constexpr size_t segment = 8 * blockSize;
    std::vector<float> input (3 * segment);
    juce::Random random (4);

    for (auto& x : input)
        x = (random.nextFloat() - 0.5f) * 0.01f;

    std::vector<double> output;

    for (int part = 0; part < 3; ++part)
    {
        set ("eqMode", part == 1 ? 1.0f : 0.0f);
        const auto start = input.begin() + static_cast<long> (part * segment);
        const auto piece = run ({ start, start + static_cast<long> (segment) });
        output.insert (output.end(), piece.begin(), piece.end());
    }

    for (int part = 0; part < 3; ++part)
    {
        SCOPED_TRACE (part);
        const size_t from = static_cast<size_t> (part) * segment + 64; // past the switch
        const int lag = bestLag (input, output, from, from + segment - 64);

        // The oversampler's filters put the peak of their (spread) impulse one sample after
        // the latency they report; a doubled delay would show as twice the latency.
        if (part == 1)
            EXPECT_TRUE (lag == latency || lag == latency + 1) << lag;
        else
            EXPECT_EQ (lag, latency);
    }

    // Each switch silences no more than the zeroed delay ring (plus the filters' rise).
    for (size_t switchAt : { segment, 2 * segment })
    {
        size_t quiet = 0;
        for (size_t i = switchAt; i < switchAt + 64; ++i)
            quiet += std::abs (output[i]) < 1e-5 ? 1u : 0u;

        EXPECT_LE (quiet, static_cast<size_t> (latency + 2)) << switchAt;
    }
}
} // namespace
