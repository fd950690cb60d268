// The kernel of HpeqWavefront, included twice by HpeqWavefront.cpp: once for the baseline
// and once, with LUSK_WAVEFRONT_WIDE set, under the AVX2 target. Each inclusion sits in its
// own namespace, so the two builds never stand in for each other at link time.

using HpeqWavefront::Section;
using HpeqWavefront::Stereo;

/** Lanes 0-1: stage 2j (channels 0 and 1); lanes 2-3: stage 2j + 1. */
using Quad = double __attribute__ ((vector_size (4 * sizeof (double))));
using QuadMask = long long __attribute__ ((vector_size (4 * sizeof (long long))));
using QuadFloat = float __attribute__ ((vector_size (4 * sizeof (float))));


/** An odd count of stages leaves the last pair's upper half idle: all-zero coefficients and
    states keep it at zero, and its output is never read. */
const Section idleSection = [] {
    Section s;
    s.b0 = Stereo {};
    return s;
}();

/** Two stages' coefficients and the states of their two delay blocks, lane by lane. */
struct Pair
{
    Quad b0, b1, b2, a1, a2, c0;
    Quad firstOut, firstIn, firstBefore;
    Quad secondOut, secondIn, secondBefore;
};

// Quads travel by reference: a 32-byte vector passed by value would change the calling
// convention between the two builds.
[[gnu::always_inline]] inline void join (Quad& out, Stereo low, Stereo high) noexcept { out = __builtin_shufflevector (low, high, 0, 1, 2, 3); }
[[gnu::always_inline]] inline Stereo lowHalf (const Quad& q) noexcept { return __builtin_shufflevector (q, q, 0, 1); }
[[gnu::always_inline]] inline Stereo highHalf (const Quad& q) noexcept { return __builtin_shufflevector (q, q, 2, 3); }

/** Each section's output is rounded to single precision before it feeds the next. */
[[gnu::always_inline]] inline void roundToFloat (Quad& y) noexcept
{
#if LUSK_WAVEFRONT_WIDE
    // The generic conversion splits the widening into halves; these are one instruction each way.
    y = _mm256_cvtps_pd (_mm256_cvtpd_ps (y));
#else
    y = __builtin_convertvector (__builtin_convertvector (y, QuadFloat), Quad);
#endif
}

/** One step of a pair: the arithmetic of HpeqInstance::SecondOrderSection::process, in its
    order, on four lanes. Lanes off in `active` keep their states (filling and draining). */
template <bool everyLaneActive>
[[gnu::always_inline]] inline void step (Pair& p, const Quad& x, const QuadMask& active, Quad& y) noexcept
{
    const Quad o1 = p.c0 * (p.firstOut + p.firstIn) - p.firstBefore;
    const Quad o2 = p.c0 * (p.secondOut + p.secondIn) - p.secondBefore;
    y = p.b0 * x + o1;
    const Quad in1 = p.b1 * x - p.a1 * y + o2;
    const Quad in2 = p.b2 * x - p.a2 * y;

    if constexpr (everyLaneActive)
    {
        p.firstBefore = p.firstIn;
        p.firstOut = o1;
        p.firstIn = in1;
        p.secondBefore = p.secondIn;
        p.secondOut = o2;
        p.secondIn = in2;
    }
    else
    {
        p.firstBefore = active ? p.firstIn : p.firstBefore;
        p.firstOut = active ? o1 : p.firstOut;
        p.firstIn = active ? in1 : p.firstIn;
        p.secondBefore = active ? p.secondIn : p.secondBefore;
        p.secondOut = active ? o2 : p.secondOut;
        p.secondIn = active ? in2 : p.secondIn;
    }

    roundToFloat (y);
}

[[gnu::always_inline]] inline void gather (Pair* pairs, Section* const* stages, int numStages) noexcept
{
    for (int j = 0; j < (numStages + 1) / 2; ++j)
    {
        const Section& lo = *stages[2 * j];
        const Section& hi = 2 * j + 1 < numStages ? *stages[2 * j + 1] : idleSection;
        auto& p = pairs[j];
        join (p.b0, lo.b0, hi.b0);
        join (p.b1, lo.b1, hi.b1);
        join (p.b2, lo.b2, hi.b2);
        join (p.a1, lo.a1, hi.a1);
        join (p.a2, lo.a2, hi.a2);
        join (p.c0, lo.firstDelay.c0, hi.firstDelay.c0);
        join (p.firstOut, lo.firstDelay.lastOutput, hi.firstDelay.lastOutput);
        join (p.firstIn, lo.firstDelay.lastInput, hi.firstDelay.lastInput);
        join (p.firstBefore, lo.firstDelay.inputBefore, hi.firstDelay.inputBefore);
        join (p.secondOut, lo.secondDelay.lastOutput, hi.secondDelay.lastOutput);
        join (p.secondIn, lo.secondDelay.lastInput, hi.secondDelay.lastInput);
        join (p.secondBefore, lo.secondDelay.inputBefore, hi.secondDelay.inputBefore);
    }
}

[[gnu::always_inline]] inline Stereo half (const Quad& q, int k) noexcept { return k % 2 == 0 ? lowHalf (q) : highHalf (q); }

[[gnu::always_inline]] inline void scatter (const Pair* pairs, Section* const* stages, int numStages) noexcept
{
    for (int k = 0; k < numStages; ++k)
    {
        const auto& p = pairs[k / 2];
        auto& s = *stages[k];
        s.firstDelay.lastOutput = half (p.firstOut, k);
        s.firstDelay.lastInput = half (p.firstIn, k);
        s.firstDelay.inputBefore = half (p.firstBefore, k);
        s.secondDelay.lastOutput = half (p.secondOut, k);
        s.secondDelay.lastInput = half (p.secondIn, k);
        s.secondDelay.inputBefore = half (p.secondBefore, k);
    }
}

/** At step t stage k works on sample t - k, so the stages of one step are independent and
    run side by side; every sample still passes every stage in order. The stage count is a
    template argument so that the pairs' outputs stay in registers. */
template <int numStages>
[[gnu::always_inline]] inline void run (Section* const* stages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    constexpr int numPairs = (numStages + 1) / 2;
    constexpr int last = numStages - 1;
    Pair pairs[numPairs];
    gather (pairs, stages, numStages);

    Quad previous[numPairs] {}; // each pair's outputs of the step before
    const QuadMask all = { -1, -1, -1, -1 };

    const auto stepAll = [&] (int t, auto everyStageBusy) noexcept __attribute__ ((always_inline))
    {
        const Stereo x = t < numSamples ? input[t] : Stereo {};

        // Downwards, so that pair j reads pair j - 1's outputs before they are replaced.
        for (int j = numPairs - 1; j >= 0; --j)
        {
            Quad in;
            join (in, j == 0 ? x : highHalf (previous[j > 0 ? j - 1 : 0]), lowHalf (previous[j]));

            if constexpr (decltype (everyStageBusy)::value)
            {
                step<true> (pairs[j], in, all, previous[j]);
            }
            else
            {
                const auto busy = [&] (int k) { return t - k >= 0 && t - k < numSamples ? -1LL : 0LL; };
                const QuadMask active = { busy (2 * j), busy (2 * j), busy (2 * j + 1), busy (2 * j + 1) };
                step<false> (pairs[j], in, active, previous[j]);
            }
        }

        if (t >= last)
            output[t - last] = half (previous[last / 2], last);
    };

    // Filling the pipeline, every stage busy, draining it.
    int t = 0;

    for (; t < std::min (last, numSamples + last); ++t)
        stepAll (t, std::false_type {});

    for (; t < numSamples; ++t)
        stepAll (t, std::true_type {});

    for (; t < numSamples + last; ++t)
        stepAll (t, std::false_type {});

    scatter (pairs, stages, numStages);
}

template <int... counts>
[[gnu::always_inline]] inline void runCount (std::integer_sequence<int, counts...>, Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    // One instantiation per stage count: a chain of n stages runs run<n>.
    ((numStages == counts + 1 ? run<counts + 1> (stages, input, output, numSamples) : void()), ...);
}

inline void runAny (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    runCount (std::make_integer_sequence<int, HpeqWavefront::maxStages> {}, stages, numStages, input, output, numSamples);
}
