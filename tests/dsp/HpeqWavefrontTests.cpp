/*
 * Checks that every wavefront kernel build the CPU can run gives the same bits as a plain
 * per-sample loop, both for chains of second-order sections and for chains of matched biquads.
 * Each stage count builds two identical chains: one runs through the kernel by pointer, the other
 * sample by sample. Outputs are compared bitwise over a fixed run of block lengths, and after the
 * run the stage states are compared too. Filter state and the random source carry over from block
 * to block, so every block continues where the last one stopped. A second test plays the same
 * shaped settings through two engines, one with band chaining turned off through EngineTestAccess,
 * and requires identical float output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <juce_core/juce_core.h>
#include <vector>

#include "dsp/BellDesign.h"
#include "dsp/BiquadDesign.h"
#include "dsp/HpeqWavefront.h"
#include "dsp/QuillonEngine.h"
#include "support/EngineTestAccess.h"

// The wavefront kernels against the plain loop (each sample through every section in turn):
// they must give the same bits, block after block, in every build this CPU runs.

namespace
{
using Section = HpeqInstance::SecondOrderSection;
using Stereo = HpeqInstance::Stereo;

/** Up to two bands' stages: an order-3 bell's first-order section, then order-10 bells'
    sections, so that both kinds of stage and every grouping occur. */
std::vector<Section> chain (int numStages)
{
    // Only stage 0 uses the order-3 design, so exactly one first-order section leads each chain.
    const auto odd = BellDesign::design (1000.0, 2.0, 6.0f, 3, 48000.0, false);
    // Stages 1 onward take this order-10 design's sections in turn.
    const auto even = BellDesign::design (3000.0, 8.0, -9.0f, 10, 48000.0, false);
    std::vector<Section> stages (static_cast<size_t> (numStages));

    for (int k = 0; k < numStages; ++k)
    {
        auto& s = stages[static_cast<size_t> (k)];
        const bool first = k == 0;
        const auto c0 = HpeqInstance::both (first ? odd.c0 : even.c0);
        // Both delays of a stage get the same c0: the odd design's for stage 0 and the even
        // design's for every later stage.
        s.firstDelay.c0 = s.secondDelay.c0 = c0;

        if (first)
        {
            s.b0 = HpeqInstance::both (odd.first.b0);
            s.b1 = HpeqInstance::both (odd.first.b1);
            s.a1 = HpeqInstance::both (odd.first.a1);
            // Zeroing b2 and a2 leaves only b0, b1 and a1 active, which is how this section stays
            // first order.
            s.b2 = s.a2 = Stereo {};
        }
        else
        {
            // The modulo wraps back to section 0 when a chain has more stages than the design has
            // sections, so any numStages up to maxStages can be built.
            const auto& d = even.sections[static_cast<size_t> ((k - 1) % BellDesign::maxSections)];
            s.b0 = HpeqInstance::both (d.b0);
            s.b1 = HpeqInstance::both (d.b1);
            s.b2 = HpeqInstance::both (d.b2);
            s.a1 = HpeqInstance::both (d.a1);
            s.a2 = HpeqInstance::both (d.a2);
        }
    }

    return stages;
}

/** Up to six peaking biquads of a matched design, normalised. */
std::vector<HpeqInstance::MatchedBiquad> biquads (int count)
{
    std::vector<HpeqInstance::MatchedBiquad> stages (static_cast<size_t> (count));

    for (int k = 0; k < count; ++k)
    {
        // Stage k is centred at 4000 + 1500k Hz with Q 1 + k, and the gain alternates between +4
        // dB and -3 dB; for example k = 5 gives 11500 Hz, Q 6, -3 dB.
        const auto v = BiquadDesign::design (0, 48000.0, 4000.0 + 1500.0 * k, 1.0 + k, k % 2 == 0 ? 4.0f : -3.0f);
        auto& q = stages[static_cast<size_t> (k)];
        // Every coefficient is divided by v[3], so the stored biquad has a leading denominator
        // coefficient of 1, which is the form the plain loop at the end of the first test assumes.
        q.b0 = HpeqInstance::both (v[0] / v[3]);
        q.b1 = HpeqInstance::both (v[1] / v[3]);
        q.b2 = HpeqInstance::both (v[2] / v[3]);
        q.a1 = HpeqInstance::both (v[4] / v[3]);
        q.a2 = HpeqInstance::both (v[5] / v[3]);
    }

    return stages;
}

// Compares raw bytes, which is stricter than ==: +0.0 and -0.0 count as different here.
bool sameBits (Stereo a, Stereo b) { return std::memcmp (&a, &b, sizeof (Stereo)) == 0; }

// Compares the six delay-state fields of both delays and not the coefficients, since those are
// never written while processing.
bool sameStates (const Section& a, const Section& b)
{
    return sameBits (a.firstDelay.lastOutput, b.firstDelay.lastOutput) && sameBits (a.firstDelay.lastInput, b.firstDelay.lastInput)
           && sameBits (a.firstDelay.inputBefore, b.firstDelay.inputBefore) && sameBits (a.secondDelay.lastOutput, b.secondDelay.lastOutput)
           && sameBits (a.secondDelay.lastInput, b.secondDelay.lastInput) && sameBits (a.secondDelay.inputBefore, b.secondDelay.inputBefore);
}

TEST (HpeqWavefront, EveryBuildGivesThePlainLoopsBitsForEveryStageCountAndBlockLength)
{
    // Only builds marked available are tested; the others are reported and skipped, so the test
    // can pass on a CPU that runs only some builds.
    std::vector<HpeqWavefront::Build> builds;

    for (const auto& build : HpeqWavefront::builds())
        if (build.available)
            builds.push_back (build);
        else
            std::cout << "this CPU cannot run the " << build.name << " build\n";

    // Blocks shorter than the pipeline, a single sample, and the longest run, one after another.
    const int blockLengths[] = { 1, 5, 128, 3, 64, 2, 127, 4 };
    // A fixed seed makes every run feed the same input.
    juce::Random random (7);

    for (const auto& build : builds)
        for (int numStages = 1; numStages <= HpeqWavefront::maxStages; ++numStages)
        {
            SCOPED_TRACE (build.name);
            SCOPED_TRACE (numStages);
            // Two separately built chains start with identical coefficients and states, and
            // neither shares any storage with the other.
            auto plain = chain (numStages), wavefront = chain (numStages);
            std::vector<Section*> pointers;

            for (auto& s : wavefront)
                pointers.push_back (&s);

            for (const int length : blockLengths)
            {
                std::vector<Stereo> input (static_cast<size_t> (length)), output (static_cast<size_t> (length));

                for (auto& x : input)
                    x = Stereo { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

                // The kernel handles the whole block at once, and the states it leaves behind are
                // the starting point for the next block length.
                build.kernels.sections (pointers.data(), numStages, input.data(), output.data(), length);

                for (size_t i = 0; i < input.size(); ++i)
                {
                    // The reference sends each sample through every stage in order, the same order
                    // the kernel must reproduce.
                    Stereo y = input[i];

                    for (auto& s : plain)
                        y = s.process (y);

                    // ASSERT ends the whole test at the first differing sample, so one failure is
                    // not buried under its consequences; the message prints channel 0 of both
                    // outputs.
                    ASSERT_TRUE (sameBits (y, output[i])) << "block of " << length << ", sample " << i << ": " << y[0] << " vs " << output[i][0];
                }
            }

            // The eight blocks add up to 334 samples, so the states compared here have been
            // through that many.
            for (size_t k = 0; k < plain.size(); ++k)
                EXPECT_TRUE (sameStates (plain[k], wavefront[k])) << "stage " << k;
        }

    // The matched design's biquads: transposed direct form II, rounded only at the band's output
    // (by the caller), so the kernel's output is compared before rounding.
    for (const auto& build : builds)
        for (int numStages = 1; numStages <= HpeqInstance::maxMatched; ++numStages)
        {
            SCOPED_TRACE (build.name);
            SCOPED_TRACE (numStages);
            auto plain = biquads (numStages), wavefront = biquads (numStages);
            std::vector<HpeqInstance::MatchedBiquad*> pointers;

            for (auto& q : wavefront)
                pointers.push_back (&q);

            for (const int length : blockLengths)
            {
                std::vector<Stereo> input (static_cast<size_t> (length)), output (static_cast<size_t> (length));

                for (auto& x : input)
                    x = Stereo { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

                build.kernels.biquads (pointers.data(), numStages, input.data(), output.data(), length);

                for (size_t i = 0; i < input.size(); ++i)
                {
                    Stereo y = input[i];

                    for (auto& q : plain)
                    {
                        const Stereo x = y;
                        // x keeps the input because y is overwritten first, and both s1 and s2
                        // need the input and the new output; s1 is updated before s2 because it
                        // reads the old s2.
                        y = q.b0 * x + q.s1;
                        q.s1 = q.b1 * x - q.a1 * y + q.s2;
                        q.s2 = q.b2 * x - q.a2 * y;
                    }

                    ASSERT_TRUE (sameBits (y, output[i])) << "block of " << length << ", sample " << i;
                }
            }

            for (size_t k = 0; k < plain.size(); ++k)
                EXPECT_TRUE (sameBits (plain[k].s1, wavefront[k].s1) && sameBits (plain[k].s2, wavefront[k].s2)) << "biquad " << k;
        }
}

TEST (HpeqWavefront, BellsChainedTwoToARunSoundAsBellsRunOneByOne)
{
    // Shaped bells of every order side by side (notches, a matched high bell and a low cut
    // between them break the chains), in stereo and mono, at uneven block lengths.
    const auto shape = [] (QuillonEngine& engine) {
        // Only even bands are shaped. Gains alternate +6 and -4.5 dB every two bands, Q runs from
        // 0.7 to 3.5, and slopes take the values 0, 2/9, 4/9, 6/9 and 8/9.
        for (int band = 0; band < QuillonEngine::numBands; band += 2)
        {
            engine.setBandGain (band, band % 4 == 0 ? 6.0f : -4.5f);
            engine.setBandQ (band, 0.7 + 0.1 * (band % 30));
            engine.setBandSlope (band, static_cast<float> (band % 10) / 9.0f);
        }

        engine.setBandFilterType (41, QuillonEngine::notch);
        engine.setBandFilterType (70, QuillonEngine::lowCut);
        engine.setBandSlope (70, 0.4f);
    };

    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        QuillonEngine chained (false, false), oneByOne (false, false);
        // Only oneByOne has chaining switched off, so the two engines differ in nothing but that
        // path.
        EngineTestAccess::chainsBands (oneByOne) = false;

        for (auto* engine : { &chained, &oneByOne })
        {
            // Each engine is prepared for blocks of up to 512 samples, which is the longest block
            // length used below.
            engine->prepare ({ 48000.0, 512, static_cast<juce::uint32> (channels) });
            shape (*engine);
        }

        juce::Random random (3);

        for (const int length : { 512, 37, 128, 1, 300 })
        {
            juce::AudioBuffer<float> a (channels, length);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < length; ++i)
                    a.setSample (ch, i, random.nextFloat() - 0.5f);

            // b starts as a copy of a, so both engines process the same input.
            juce::AudioBuffer<float> b (a);
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            chained.process (blockA);
            oneByOne.process (blockB);

            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * static_cast<size_t> (length)), 0)
                    << "block of " << length << ", channel " << ch;
        }
    }
}
} // namespace
