#include "HpeqInstance.h"

namespace
{
void clearStates (HpeqInstance::DelayBlock& block) noexcept
{
    block.lastOutput = 0.0;
    block.lastInput = 0.0;
    block.inputBefore = 0.0;
}
} // namespace

void HpeqInstance::reset() noexcept
{
    for (auto& block : first.delay)
        clearStates (block);

    for (auto& section : sections)
    {
        for (auto& block : section.firstDelay)
            clearStates (block);
        for (auto& block : section.secondDelay)
            clearStates (block);
    }

    for (auto& biquad : matched)
    {
        biquad.s1 = {};
        biquad.s2 = {};
    }

    matchedActive = false;
    numMatched = 0;
}
