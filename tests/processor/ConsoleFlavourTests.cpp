/*
 * Checks each console colouring voice against its expected frequency response. A low-level impulse
 * is measured through the processor, and the result is compared with a cookbook biquad times a 20
 * Hz DC blocker. Both sides are taken relative to 1 kHz. One test chooses the voice before
 * preparing; the other prepares with one voice, re-prepares at another rate and back, runs audio,
 * then switches to each voice while playing.
 */
#include <gtest/gtest.h>

#include <complex>

#include "support/MeasuredResponse.h"
#include "support/ParameterAccess.h"
#include "support/ProcessorImpulse.h"

// At low level the colouring modes are linear: what remains is each voice's fixed curve and
// the 20 Hz DC blocker. The shape is compared relative to 1 kHz, which takes out the makeup.

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;
constexpr double referenceHz = 1000.0;
// Keeps the signal low enough that only the linear parts of each voice remain.
constexpr float lowLevel = 0.01f; // -40 dBFS

using Complex = std::complex<double>;

enum class Shape
{
    lowShelf,
    peak,
    highShelf
};

struct Curve
{
    Shape shape;
    double hz, q, gainDb;
};

/** A second-order section from the audio-EQ cookbook, evaluated at `f`. */
Complex cookbook (const Curve& c, double f)
{
    // A is the square root of the linear gain, 10^(dB/40), as the cookbook shelves and peaks use.
    const double a = std::pow (10.0, c.gainDb / 40.0);
    const double w0 = 2.0 * pi * c.hz / fs, cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * c.q);
    // The shelf term 2·√A·α; the peak case does not use it.
    const double rootA = 2.0 * std::sqrt (a) * alpha;
    double b0, b1, b2, a0, a1, a2;

    switch (c.shape)
    {
        case Shape::peak:
            b0 = 1.0 + alpha * a;
            b1 = -2.0 * cw;
            b2 = 1.0 - alpha * a;
            a0 = 1.0 + alpha / a;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha / a;
            break;
        case Shape::lowShelf:
            b0 = a * ((a + 1) - (a - 1) * cw + rootA);
            b1 = 2 * a * ((a - 1) - (a + 1) * cw);
            b2 = a * ((a + 1) - (a - 1) * cw - rootA);
            a0 = (a + 1) + (a - 1) * cw + rootA;
            a1 = -2 * ((a - 1) + (a + 1) * cw);
            a2 = (a + 1) + (a - 1) * cw - rootA;
            break;
        case Shape::highShelf:
        // Any unlisted shape falls through to the high shelf.
        default:
            b0 = a * ((a + 1) + (a - 1) * cw + rootA);
            b1 = -2 * a * ((a - 1) + (a + 1) * cw);
            b2 = a * ((a + 1) + (a - 1) * cw - rootA);
            a0 = (a + 1) - (a - 1) * cw + rootA;
            a1 = 2 * ((a - 1) - (a + 1) * cw);
            a2 = (a + 1) - (a - 1) * cw - rootA;
            break;
    }

    // z1 stands for z^-1 at frequency f, so the response is evaluated on the unit circle.
    const Complex z1 = std::polar (1.0, -2.0 * pi * f / fs), z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
}

/** The one-pole 20 Hz DC blocker y = x - x1 + R y1. */
Complex dcBlocker (double f)
{
    // Pole radius 1 - 2π·20/48000, about 0.99738; the zero at z = 1 blocks DC completely.
    const double r = 1.0 - 2.0 * pi * 20.0 / fs;
    const Complex z1 = std::polar (1.0, -2.0 * pi * f / fs);
    return (1.0 - z1) / (1.0 - r * z1);
}

double expectedDb (const Curve& c, double f)
{
    // Dividing out the 1 kHz response cancels the makeup gain. For example, expectedDb(c, 1000) is
    // exactly 0.
    return toDb (std::abs (cookbook (c, f) * dcBlocker (f))) - toDb (std::abs (cookbook (c, referenceHz) * dcBlocker (referenceHz)));
}

struct Voice
{
    const char* name;
    int eqMode, flavour;
    Curve curve;
};

// Each voice is selected by an eqMode and a vintageConsole value; the Rovedi voice sits under
// eqMode 5 instead of 1.
const Voice voices[] = {
    { "British", 1, 0, { Shape::lowShelf, 80.0, 0.7071, 0.4 } },
    { "American", 1, 1, { Shape::peak, 2500.0, 0.5, 0.5 } },
    { "Air", 1, 2, { Shape::highShelf, 10000.0, 0.8, 0.3 } },
    { "Rovedi Tube", 5, 0, { Shape::lowShelf, 80.0, 0.7071, 0.6 } },
};

void expectCurve (SorrelQuillonProcessor& processor, const Curve& curve)
{
    // The measured curve is also read relative to its own 1 kHz gain, so any level offset cancels
    // before comparison.
    const MeasuredResponse measured (processorImpulse (processor, 4800, 32768, lowLevel), fs);
    const double reference = measured.gainDb (referenceHz);

    // From 60 Hz up: further down the single-precision shelf itself strays by a few hundredths.
    for (double f : { 60.0, 80.0, 200.0, 500.0, 2500.0, 5000.0, 10000.0, 16000.0 })
        EXPECT_NEAR (measured.gainDb (f) - reference, expectedDb (curve, f), 0.02) << f << " Hz";
}

TEST (ConsoleFlavours, EachVoicePlaysItsOwnCurveWhenPreparedWithIt)
{
    for (const auto& v : voices)
    {
        SCOPED_TRACE (v.name);
        SorrelQuillonProcessor processor;
        setParameterValue (processor, "eqMode", static_cast<float> (v.eqMode));
        setParameterValue (processor, "vintageConsole", static_cast<float> (v.flavour));
        // The parameters are set before prepareToPlay, so the voice is in place from the first
        // prepare.
        processor.prepareToPlay (fs, 256);
        expectCurve (processor, v.curve);
    }
}

// Tries all 16 from/to pairs. The re-prepare at 44.1 kHz and back checks that each voice's filters
// end up computed for 48 kHz again.
TEST (ConsoleFlavours, EachVoicePlaysItsOwnCurveWhenSwitchedToWhilePlaying)
{
    for (const auto& from : voices)
    {
        for (const auto& to : voices)
        {
            SCOPED_TRACE (::testing::Message() << from.name << " -> " << to.name);
            SorrelQuillonProcessor processor;
            setParameterValue (processor, "eqMode", static_cast<float> (from.eqMode));
            setParameterValue (processor, "vintageConsole", static_cast<float> (from.flavour));
            processor.prepareToPlay (fs, 256);
            processor.prepareToPlay (44100.0, 512); // a host re-prepares at another rate...
            processor.prepareToPlay (fs, 256);      // ...and back
            processorImpulse (processor, 256, 0);

            setParameterValue (processor, "eqMode", static_cast<float> (to.eqMode));
            setParameterValue (processor, "vintageConsole", static_cast<float> (to.flavour));
            // The voice changes without a new prepare, so it must take effect during playback.
            expectCurve (processor, to.curve);
        }
    }
}
} // namespace
