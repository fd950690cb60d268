#pragma once

#include <complex>
#include <functional>
#include <vector>

#include <juce_dsp/juce_dsp.h>

/** The frequency response of a linear system, measured from its impulse response.

    Point values come from the DTFT of the whole response (exact at any frequency, not
    quantised to bins); sweeps use a double-precision FFT of at least 65536 points. */
class MeasuredResponse
{
public:
    using Process = std::function<void (juce::dsp::AudioBlock<float>&)>;

    MeasuredResponse (std::vector<double> impulse, double sampleRate);

    /** Feeds a unit impulse on every channel through `process` in blocks and keeps `channel`. */
    static MeasuredResponse of (const Process& process, double sampleRate, int length,
                                int numChannels = 2, int blockSize = 128, int channel = 0);

    std::complex<double> at (double frequencyHz) const;
    double gainDb (double frequencyHz) const;

    /** The frequency between `fromHz` and `toHz` where the gain crosses `targetDb`
        (the gain must be monotonic there). */
    double crossing (double fromHz, double toHz, double targetDb) const;

    /** Gains in dB of the FFT bins 0 .. N/2, with the bin spacing in Hz. */
    std::vector<double> spectrumDb (int minPoints = 65536) const;
    double binHz (int minPoints = 65536) const;

    const std::vector<double>& samples() const noexcept { return impulse; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    int fftSize (int minPoints) const;

    std::vector<double> impulse;
    double sampleRate;
};

inline double toDb (double magnitude) { return 20.0 * std::log10 (magnitude); }
