#include "HpeqInstance.h"

void HpeqInstance::FirstOrderSection::clear() noexcept
{
    for (auto& block : delay)
        block.clear();
}

void HpeqInstance::SecondOrderSection::clear() noexcept
{
    for (auto& block : firstDelay)
        block.clear();
    for (auto& block : secondDelay)
        block.clear();
}

void HpeqInstance::setDesign (const BellDesign::Coefficients& design) noexcept
{
    for (auto& block : first.delay)
        block.c0 = design.c0;

    for (auto& section : sections)
    {
        for (auto& block : section.firstDelay)
            block.c0 = design.c0;
        for (auto& block : section.secondDelay)
            block.c0 = design.c0;
    }

    odd = design.odd;
    numSections = design.numSections;

    if (odd)
    {
        first.b0 = design.first.b0;
        first.b1 = design.first.b1;
        first.a1 = design.first.a1;
    }

    // Sections beyond the design keep their old values; they do not run.
    for (int i = 0; i < numSections; ++i)
    {
        const auto& from = design.sections[static_cast<size_t> (i)];
        auto& to = sections[static_cast<size_t> (i)];
        to.b0 = from.b0;
        to.b1 = from.b1;
        to.b2 = from.b2;
        to.a1 = from.a1;
        to.a2 = from.a2;
    }
}

float HpeqInstance::processMatched (float input, int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    double y = input;

    for (int i = 0; i < numMatched; ++i)
    {
        auto& q = matched[static_cast<size_t> (i)];
        const double x = y;
        y = q.b0 * x + q.s1[ch];
        q.s1[ch] = q.b1 * x - q.a1 * y + q.s2[ch];
        q.s2[ch] = q.b2 * x - q.a2 * y;
    }

    if (! hpeqOutputIsUsable (y))
    {
        for (auto& q : matched)
            q.s1 = q.s2 = {};

        return input;
    }

    return static_cast<float> (y);
}

void HpeqInstance::reset() noexcept
{
    first.clear();

    for (auto& section : sections)
        section.clear();

    for (auto& biquad : matched)
        biquad.s1 = biquad.s2 = {};

    matchedActive = false;
    numMatched = 0;
}
