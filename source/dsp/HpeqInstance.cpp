/*
 * Loads a bell design into a fixed-size instance and runs blocks of stereo samples through it.
 * processBlock() takes the matched-biquad path while matchedActive is set. Otherwise it builds the
 * stage list with chainStages() and hands it to the sections kernel the caller chose. With no
 * stages, the input is copied through unchanged. setDesign() keeps filter states, while
 * clearNonFiniteStates() and reset() return them to silence.
 */
#include "dsp/HpeqInstance.h"

#include <algorithm>

void HpeqInstance::setDesign (const BellDesign::Coefficients& design) noexcept
{
    // c0 goes into every delay block, including sections the design leaves unused. A section that
    // a later design turns on already has the right centre.
    first.firstDelay.c0 = first.secondDelay.c0 = both (design.c0);

    for (auto& section : sections)
        section.firstDelay.c0 = section.secondDelay.c0 = both (design.c0);

    odd = design.odd;
    numSections = design.numSections;

    if (odd)
    {
        first.b0 = both (design.first.b0);
        first.b1 = both (design.first.b1);
        first.a1 = both (design.first.a1);
        // With b2 and a2 at 0, the second delay only ever receives zero input.
        first.b2 = first.a2 = Stereo {};
    }

    // Sections beyond the design keep their old values; they do not run.
    for (int i = 0; i < numSections; ++i)
    {
        const auto& from = design.sections[static_cast<size_t> (i)];
        auto& to = sections[static_cast<size_t> (i)];
        to.b0 = both (from.b0);
        to.b1 = both (from.b1);
        to.b2 = both (from.b2);
        to.a1 = both (from.a1);
        to.a2 = both (from.a2);
    }
}

void HpeqInstance::processBlock (const Stereo* input, Stereo* output, int numSamples, const Kernels& kernels) noexcept
{
    if (matchedActive)
    {
        processMatched (input, output, numSamples, kernels.biquads);
        return;
    }

    std::array<SecondOrderSection*, maxSections + 1> stages {};
    // The count is at most maxSections + 1: the first-order section plus every second-order one.
    const int numStages = chainStages (stages.data());

    if (numStages == 0)
        std::copy (input, input + numSamples, output);
    else
        kernels.sections (stages.data(), numStages, input, output, numSamples);
}

int HpeqInstance::chainStages (SecondOrderSection** stages) noexcept
{
    int numStages = 0;

    if (odd)
        stages[numStages++] = &first;

    for (int i = 0; i < numSections; ++i)
        stages[numStages++] = &sections[static_cast<size_t> (i)];

    return numStages;
}

void HpeqInstance::processMatched (const Stereo* input, Stereo* output, int numSamples, BiquadsKernel kernel) noexcept
{
    std::array<MatchedBiquad*, maxMatched> stages {};

    for (int i = 0; i < numMatched; ++i)
        stages[static_cast<size_t> (i)] = &matched[static_cast<size_t> (i)];

    if (numMatched == 0)
        std::copy (input, input + numSamples, output);
    else
        kernel (stages.data(), numMatched, input, output, numSamples);

    // The matched path rounds to single precision once, after the whole chain. On the sections
    // path, each section's process() rounds its own output.
    for (int n = 0; n < numSamples; ++n)
        output[n] = roundToFloat (output[n]);
}

void HpeqInstance::clearNonFiniteStates() noexcept
{
    // A delay block is finite only when all three of its stored values are. If either block in a
    // section fails, both are cleared together so the section restarts consistently.
    const auto blockIsFinite = [] (const DelayBlock& d) { return isFinite (d.lastOutput) && isFinite (d.lastInput) && isFinite (d.inputBefore); };

    const auto recover = [&] (SecondOrderSection& section) {
        if (! (blockIsFinite (section.firstDelay) && blockIsFinite (section.secondDelay)))
        {
            section.firstDelay.clear();
            section.secondDelay.clear();
        }
    };

    recover (first);

    for (auto& section : sections)
        recover (section);

    for (auto& q : matched)
        if (! (isFinite (q.s1) && isFinite (q.s2)))
            q.s1 = q.s2 = Stereo {};
}

void HpeqInstance::reset() noexcept
{
    first.firstDelay.clear();
    first.secondDelay.clear();

    for (auto& section : sections)
    {
        section.firstDelay.clear();
        section.secondDelay.clear();
    }

    for (auto& biquad : matched)
        biquad.s1 = biquad.s2 = Stereo {};

    // Dropping the matched design sends processBlock() down the sections path until matchedActive
    // is set again.
    matchedActive = false;
    numMatched = 0;
}
