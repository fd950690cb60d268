// The kernel of HpeqWavefront, included once per build by HpeqWavefront.cpp with
// LUSK_WAVEFRONT_LANES (2, 4 or 8 doubles to a vector) and LUSK_WAVEFRONT_ISA (0 baseline, 2 AVX2,
// 5 AVX-512) set. Each inclusion sits in its own namespace, so the builds never stand in for
// each other at link time.

using HpeqWavefront::Section;
using HpeqWavefront::Stereo;

/** Consecutive stages side by side, both channels of each: lanes 2s and 2s + 1 hold stage s
    of the group. */
constexpr int lanes = LUSK_WAVEFRONT_LANES;
constexpr int stagesPerVector = lanes / 2;
using Vec = double __attribute__ ((vector_size (lanes * sizeof (double))));
using VecMask = long long __attribute__ ((vector_size (lanes * sizeof (long long))));
using VecFloat = float __attribute__ ((vector_size (lanes * sizeof (float))));

// Vectors travel by reference: a wide vector passed by value would change the calling
// convention between the builds.
[[gnu::always_inline]] inline void put (Vec& v, int slot, Stereo s) noexcept
{
    v[2 * slot] = s[0];
    v[2 * slot + 1] = s[1];
}

[[gnu::always_inline]] inline Stereo take (const Vec& v, int slot) noexcept { return Stereo { v[2 * slot], v[2 * slot + 1] }; }

/** Every stage's input at the next step: the output of the stage before it, which for the
    group's first stage is the last stage of the group below (or the new sample in `below`'s
    top lanes for the first group). */
[[gnu::always_inline]] inline void shiftIn (Vec& out, const Vec& below, const Vec& own) noexcept
{
#if LUSK_WAVEFRONT_LANES == 8
    out = __builtin_shufflevector (below, own, 6, 7, 8, 9, 10, 11, 12, 13);
#elif LUSK_WAVEFRONT_LANES == 4
    out = __builtin_shufflevector (below, own, 2, 3, 4, 5);
#else
    (void) own; // one stage to a vector: its input is the stage below's output
    out = below;
#endif
}

/** Each section's output is rounded to single precision before it feeds the next. */
[[gnu::always_inline]] inline void roundToFloat (Vec& y) noexcept
{
    // The generic conversion splits the widening into halves; these are one instruction each way.
#if LUSK_WAVEFRONT_ISA == 5
    y = _mm512_cvtps_pd (_mm512_cvtpd_ps (y));
#elif LUSK_WAVEFRONT_ISA == 2
    y = _mm256_cvtps_pd (_mm256_cvtpd_ps (y));
#else
    y = __builtin_convertvector(__builtin_convertvector(y, VecFloat), Vec);
#endif
}

/** The bell's sections: the arithmetic of HpeqInstance::SecondOrderSection::process, in its
    order, on every lane, each output rounded to single precision. */
struct Sections
{
    using Stage = Section;

    /** A group's coefficients and the states of its stages' two delay blocks, lane by lane. */
    struct Group
    {
        Vec b0, b1, b2, a1, a2, c0;
        Vec firstOut, firstIn, firstBefore;
        Vec secondOut, secondIn, secondBefore;
    };

    static const Stage& idle() noexcept { return idleSection; }

    [[gnu::always_inline]] static void load (Group& p, int slot, const Stage& s) noexcept
    {
        put (p.b0, slot, s.b0);
        put (p.b1, slot, s.b1);
        put (p.b2, slot, s.b2);
        put (p.a1, slot, s.a1);
        put (p.a2, slot, s.a2);
        put (p.c0, slot, s.firstDelay.c0);
        put (p.firstOut, slot, s.firstDelay.lastOutput);
        put (p.firstIn, slot, s.firstDelay.lastInput);
        put (p.firstBefore, slot, s.firstDelay.inputBefore);
        put (p.secondOut, slot, s.secondDelay.lastOutput);
        put (p.secondIn, slot, s.secondDelay.lastInput);
        put (p.secondBefore, slot, s.secondDelay.inputBefore);
    }

    [[gnu::always_inline]] static void store (const Group& p, int slot, Stage& s) noexcept
    {
        s.firstDelay.lastOutput = take (p.firstOut, slot);
        s.firstDelay.lastInput = take (p.firstIn, slot);
        s.firstDelay.inputBefore = take (p.firstBefore, slot);
        s.secondDelay.lastOutput = take (p.secondOut, slot);
        s.secondDelay.lastInput = take (p.secondIn, slot);
        s.secondDelay.inputBefore = take (p.secondBefore, slot);
    }

    /** Lanes off in `active` keep their states (filling and draining). */
    template <bool everyLaneActive>
    [[gnu::always_inline]] static void step (Group& p, const Vec& x, const VecMask& active, Vec& y) noexcept
    {
        const Vec o1 = p.c0 * (p.firstOut + p.firstIn) - p.firstBefore;
        const Vec o2 = p.c0 * (p.secondOut + p.secondIn) - p.secondBefore;
        y = p.b0 * x + o1;
        const Vec in1 = p.b1 * x - p.a1 * y + o2;
        const Vec in2 = p.b2 * x - p.a2 * y;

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
};

/** The matched design's biquads (transposed direct form II): the arithmetic of HpeqInstance's
    matched loop, in its order; only the band's output is rounded, by the caller. */
struct Biquads
{
    using Stage = HpeqInstance::MatchedBiquad;

    struct Group
    {
        Vec b0, b1, b2, a1, a2;
        Vec s1, s2;
    };

    static const Stage& idle() noexcept { return idleBiquad; }

    [[gnu::always_inline]] static void load (Group& q, int slot, const Stage& s) noexcept
    {
        put (q.b0, slot, s.b0);
        put (q.b1, slot, s.b1);
        put (q.b2, slot, s.b2);
        put (q.a1, slot, s.a1);
        put (q.a2, slot, s.a2);
        put (q.s1, slot, s.s1);
        put (q.s2, slot, s.s2);
    }

    [[gnu::always_inline]] static void store (const Group& q, int slot, Stage& s) noexcept
    {
        s.s1 = take (q.s1, slot);
        s.s2 = take (q.s2, slot);
    }

    template <bool everyLaneActive>
    [[gnu::always_inline]] static void step (Group& q, const Vec& x, const VecMask& active, Vec& y) noexcept
    {
        y = q.b0 * x + q.s1;
        const Vec s1 = q.b1 * x - q.a1 * y + q.s2;
        const Vec s2 = q.b2 * x - q.a2 * y;

        if constexpr (everyLaneActive)
        {
            q.s1 = s1;
            q.s2 = s2;
        }
        else
        {
            q.s1 = active ? s1 : q.s1;
            q.s2 = active ? s2 : q.s2;
        }
    }
};

/** At step t stage k works on sample t - k, so the stages of one step are independent and
    run side by side; every sample still passes every stage in order. The stage count is a
    template argument so that the groups' outputs stay in registers. */
template <typename Kind, int numStages>
[[gnu::always_inline]] inline void run (typename Kind::Stage* const* stages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    constexpr int numGroups = (numStages + stagesPerVector - 1) / stagesPerVector;
    constexpr int last = numStages - 1;
    typename Kind::Group groups[numGroups];

    for (int k = 0; k < numGroups * stagesPerVector; ++k)
        Kind::load (groups[k / stagesPerVector], k % stagesPerVector, k < numStages ? *stages[k] : Kind::idle());

    Vec previous[numGroups] {}; // each group's outputs of the step before
    const VecMask all = VecMask {} - 1;

    const auto stepAll = [&](int t, auto everyStageBusy) __attribute__ ((always_inline))
    {
        Vec fresh {};
        put (fresh, stagesPerVector - 1, t < numSamples ? input[t] : Stereo {});

        // Downwards, so that group j reads group j - 1's outputs before they are replaced.
        for (int j = numGroups - 1; j >= 0; --j)
        {
            Vec in;
            shiftIn (in, j == 0 ? fresh : previous[j > 0 ? j - 1 : 0], previous[j]);

            if constexpr (decltype (everyStageBusy)::value)
            {
                Kind::template step<true> (groups[j], in, all, previous[j]);
            }
            else
            {
                VecMask active;

                for (int slot = 0; slot < stagesPerVector; ++slot)
                {
                    const int k = j * stagesPerVector + slot;
                    const long long busy = t - k >= 0 && t - k < numSamples ? -1LL : 0LL;
                    active[2 * slot] = active[2 * slot + 1] = busy;
                }

                Kind::template step<false> (groups[j], in, active, previous[j]);
            }
        }

        if (t >= last)
            output[t - last] = take (previous[last / stagesPerVector], last % stagesPerVector);
    };

    // Filling the pipeline, every stage busy, draining it.
    int t = 0;

    for (; t < std::min (last, numSamples + last); ++t)
        stepAll (t, std::false_type {});

    for (; t < numSamples; ++t)
        stepAll (t, std::true_type {});

    for (; t < numSamples + last; ++t)
        stepAll (t, std::false_type {});

    for (int k = 0; k < numStages; ++k)
        Kind::store (groups[k / stagesPerVector], k % stagesPerVector, *stages[k]);
}

template <typename Kind, int... counts>
[[gnu::always_inline]] inline void runCount (std::integer_sequence<int, counts...>, typename Kind::Stage* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    // One instantiation per stage count: a chain of n stages runs run<Kind, n>.
    ((numStages == counts + 1 ? run<Kind, counts + 1> (stages, input, output, numSamples) : void()), ...);
}

inline void runSections (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    runCount<Sections> (std::make_integer_sequence<int, HpeqWavefront::maxStages> {}, stages, numStages, input, output, numSamples);
}

inline void runBiquads (HpeqInstance::MatchedBiquad* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    runCount<Biquads> (std::make_integer_sequence<int, HpeqInstance::maxMatched> {}, stages, numStages, input, output, numSamples);
}
