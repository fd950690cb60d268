#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <vector>

struct MatchedDesignResult;

/** Fits a digital filter of order 8 or 12 directly to the analog prototype of a bell, with
    minimum phase, for bells high in the spectrum where the bilinear design is squeezed
    against Nyquist. Slow (milliseconds): it runs on a worker thread, never on the audio one.

    All scratch is allocated in the constructor; design() allocates nothing and is not
    re-entrant. */
class MatchedBellDesigner
{
public:
    /** H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    static constexpr int maxBiquads = 6;
    /** Largest error (dB) an accepted fit may have against the prototype. */
    static constexpr double maxFitErrorDb = 0.25;
    static constexpr double minCheckHz = 40.0;
    static constexpr double maxCheckRatio = 0.45; // of the sample rate

    MatchedBellDesigner();

    /** Magnitude of the analog (unwarped) Butterworth bell of order N at frequency f. */
    static double analogMagnitude (double f, double sampleRate, double f0, double q, float gainDb, int order) noexcept;

    MatchedDesignResult design (double sampleRate, double f0, double q, float gainDb, int order) noexcept;

    /** All complex roots of coeffs[0] + coeffs[1] z + ... + coeffs[degree] z^degree (degree <= 12). */
    static void polyRootsDurandKerner (const double* coeffs, int degree, std::complex<double>* roots) noexcept;

    /** Factors numerator b0 z^M + ... + bM over z^M + a1 z^(M-1) + ... + aM into M / 2 biquads.
        Returns the number of biquads, or 0 when the roots cannot be paired. */
    static int pairIntoBiquads (const double* numerator, const double* denominator, int order, std::array<Biquad, maxBiquads>& out) noexcept;

    /** Magnitude of a cascade of biquads at frequency f. */
    static double cascadeMagnitude (const Biquad* biquads, int count, double f, double sampleRate) noexcept;

private:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int maxOrder = 12;
    static constexpr int maxUnknowns = 2 * maxOrder + 1;

    void buildTarget (double sampleRate, double f0, double q, float gainDb, int order) noexcept;
    /** One weighted least-squares solve; false when R is singular. */
    bool solve (int order, double* solution) noexcept;
    static constexpr int foldBatchRows = 4; // two bins: real and imaginary rows
    using FoldRows = std::array<std::array<double, maxUnknowns>, foldBatchRows>;

    void fold (const double* row, double rhs, int unknowns) noexcept;
    /** Folds `count` rows as fold() would one after another, to the same bits, but level by
        level, so the rows' rotations overlap instead of waiting on each other's roots. */
    void foldBatch (FoldRows& rows, std::array<double, foldBatchRows>& values, int count, int unknowns) noexcept;
    /** Largest error (dB) between the biquads and the prototype over the check frequencies. */
    double fitError (const std::array<Biquad, maxBiquads>& biquads, int count, double sampleRate, double f0, double q,
                     float gainDb, int order) const noexcept;

    juce::dsp::FFT fft { fftOrder };
    std::vector<juce::dsp::Complex<float>> fftIn, fftOut;
    std::vector<double> targetMagnitude, cepstrum, weights;
    std::vector<std::complex<double>> target;
    std::array<std::array<double, maxUnknowns>, maxUnknowns> r {};
    std::array<double, maxUnknowns> rhs {};
    std::array<bool, maxUnknowns> rowSet {};
};

/** What a matched design returns: up to six biquads, their count, whether the fit is good
    enough to use and, if not, why. */
struct MatchedDesignResult
{
    std::array<MatchedBellDesigner::Biquad, MatchedBellDesigner::maxBiquads> biquads {};
    int count = 0;
    bool ok = false;
    const char* reason = "";
};
