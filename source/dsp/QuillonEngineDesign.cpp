#include "dsp/QuillonEngine.h"

#include "dsp/MatchedDesignThread.h"

#include "dsp/BellDesign.h"
#include "dsp/BiquadDesign.h"
#include "dsp/SvfDesign.h"

namespace
{
constexpr float bellAudibleDb = 0.1f;      // smaller bells are not designed: the band is bypassed
constexpr int designKeyOrderScale = 10000; // design key = order * 10000 + trunc(10 * Q)
constexpr double designKeyQScale = 10.0;
constexpr float notchDepthDb = -30.0f;

// Modern mode: the shelf's corner dip bell and the plateau it must still reach.
constexpr float shelfDipMin = 0.001f;
constexpr double shelfDipBellQ = 1.8;
constexpr float shelfDipGainScale = 0.3f;
constexpr float plateauToleranceDb = 0.1f;
constexpr double plateauHighShelfOffsetHz = 100.0; // high shelves are measured this far below 0.499 fs
constexpr double minPlateauMagnitude = 1e-10;

// Console Q factors by flavour (British, American, Air): boosts widen, cuts narrow with the gain.
constexpr std::array<double, 3> consoleBoostQFactor { 0.035, 0.012, 0.005 };
constexpr std::array<double, 3> consoleCutQFactor { 0.012, 0.02, 0.018 };
constexpr double punchyBoostQFactor = 0.025;
constexpr double punchyCutQFactor = 0.005;
constexpr double masterBoostQScale = 0.7;
constexpr double masterCutQScale = 1.3;
} // namespace

void QuillonEngine::updateFilterCoefficients (int band, bool publishSnapshot)
{
    if (! prepared || ! isValidBand (band))
        return;

    auto& b = bands[index (band)];
    const double fc = designFrequency (band);
    const bool modeShaped = b.type == bell || b.type == lowShelf || b.type == highShelf;
    const double q = modeShaped ? applyModeQ (b.q, b.gain) : b.q;

    switch (b.type)
    {
        case bell: designBell (b, fc, q, b.gain, wantsMatchedDesign (band)); break;
        case lowShelf:
        case highShelf: designShelves (b, fc, q); break;
        case notch: designNotch (b, fc); break;
        case bandPass:
            SvfDesign::designBandPass (b.svf, fc, q, b.slope, b.gain, sampleRate);
            b.stageCount = b.stageCoefficientCount = 0;
            break;
        case allPass: designAllPass (b, fc, q); break;
        case highCut:
        case lowCut:
        default:
            SvfDesign::designCut (b.svf, b.type == lowCut, fc, q, b.slope, b.gain, sampleRate);
            b.stageCount = b.stageCoefficientCount = 0;
            break;
    }

    if (publishSnapshot)
        publishBandResponseSnapshot (band);
}

double QuillonEngine::modeAdjustedQ (double q, float gainDb, int eqMode, int consoleType) noexcept
{
    const double g = gainDb;
    const bool boost = gainDb >= 0.0f;

    switch (eqMode)
    {
        case console:
        {
            const auto flavour = static_cast<size_t> (consoleType >= 0 && consoleType < 3 ? consoleType : 0);
            return boost ? q / (1.0 + g * consoleBoostQFactor[flavour]) : q * (1.0 + std::abs (g) * consoleCutQFactor[flavour]);
        }
        case punchy: return boost ? q * (1.0 + punchyBoostQFactor * g) : q * (1.0 + punchyCutQFactor * std::abs (g));
        case rovediClean:
        case rovediTube: return boost ? q * masterBoostQScale : q * masterCutQScale;
        default: return q;
    }
}

double QuillonEngine::applyModeQ (double q, float gainDb) const noexcept
{
    return modeAdjustedQ (q, gainDb, voicing.eqMode, voicing.consoleType);
}

void QuillonEngine::switchHpeqInstance (Band& b) noexcept
{
    b.activeHpeq = 1 - b.activeHpeq;
    b.hpeq[static_cast<size_t> (b.activeHpeq)].reset();
    b.hpeqCrossfade = { crossfadeSamples, crossfadeSamples };
}

bool QuillonEngine::wantsMatchedDesign (int band) const noexcept
{
    // Modern mode has its own bell shape, which the analog prototype would not match.
    return isValidBand (band) && bands[index (band)].type == bell && voicing.eqMode != modern
           && designFrequency (band) >= matchedRangeRatio * sampleRate;
}

void QuillonEngine::designNotch (Band& b, double fc)
{
    // A notch is a deep bell with the band's Q and slope, shaped by the mode like a bell cut;
    // it never plays a matched design.
    designBell (b, fc, applyModeQ (b.q, notchDepthDb), notchDepthDb, false);
    b.svf.clearDesign();
}

void QuillonEngine::designBell (Band& b, double fc, double q, float gainDb, bool matched)
{
    b.stageCount = b.stageCoefficientCount = 0;

    const bool wasActive = b.hpeqActive;
    b.hpeqActive = std::abs (gainDb) > bellAudibleDb;

    if (! b.hpeqActive)
    {
        if (wasActive)
        {
            for (auto& instance : b.hpeq)
                instance.reset();

            b.hpeqCrossfade = {};
            b.designKey = 0;
        }

        return;
    }

    const int order = BellDesign::orderForSlope (b.slope);

    if (matched)
    {
        b.matched.post (sampleRate, fc, q, gainDb, order);

        if (wakesDesignWorker() && designThread != nullptr)
            designThread->notify();
    }

    // A new shape (order or Q) starts a fresh instance and fades to it; a gain change alone
    // retunes the running one.
    const int key = designKeyOrderScale * order + static_cast<int> (designKeyQScale * q);

    if (b.designKey != 0 && key != b.designKey)
        switchHpeqInstance (b);

    b.designKey = key;

    // A bell leaving the matched range fades from the matched filter to the fresh design.
    if (! matched && b.hpeq[static_cast<size_t> (b.activeHpeq)].matchedActive)
        switchHpeqInstance (b);

    const bool modernShape = voicing.eqMode == modern;

    if (! b.bellTuning.isFor (fc, q, order, sampleRate, modernShape))
        b.bellTuning = BellDesign::tune (fc, q, order, sampleRate, modernShape);

    b.hpeq[static_cast<size_t> (b.activeHpeq)].setDesign (BellDesign::design (b.bellTuning, gainDb));
}

void QuillonEngine::setStageDesign (Band& b, int slot, int type, double fc, double q, float gainDb)
{
    setStageValues (b, slot, BiquadDesign::design (type, sampleRate, fc, q, gainDb));
}

void QuillonEngine::setStageValues (Band& b, int slot, const BiquadDesign::Values& values)
{
    const auto s = static_cast<size_t> (slot);

    // Copied into the running filter's own storage, so its state and memory stay untouched.
    if (auto& filter = b.stageFilters[s])
        *filter->state = values;

    if (hasResponseSnapshots)
        b.stageCoefficients[s] = new StageCoefficients (values);
}

void QuillonEngine::designShelves (Band& b, double fc, double q)
{
    const int n = stageCountForSlope (b.slope);
    b.stageCount = n;
    const float stageGain = b.gain / static_cast<float> (n);

    // The shelf's stages are alike: one design serves them all.
    const auto stage = BiquadDesign::design (b.type, sampleRate, fc, q, stageGain);

    for (int slot = 0; slot < n; ++slot)
        setStageValues (b, slot, stage);

    if (voicing.eqMode == modern)
    {
        // A bell at the corner, with the shelf's sign, gives the shelf its dip.
        if (voicing.shelfDip > shelfDipMin && n < maxStages)
        {
            b.stageCount = n + 1;
            setStageDesign (b, n, bell, fc, shelfDipBellQ, voicing.shelfDip * b.gain * shelfDipGainScale);
        }

        // The dip bell pulls on the far plateau: correct the last shelf stage until the
        // plateau lands on the set gain again.
        if (std::abs (b.gain) > bellAudibleDb)
        {
            const double fm = b.type == lowShelf ? minDesignFrequencyHz : maxDesignFrequencyRatio * sampleRate - plateauHighShelfOffsetHz;
            double m = 1.0;

            for (int slot = 0; slot < b.stageCount; ++slot)
                if (auto& c = b.stageCoefficients[static_cast<size_t> (slot)])
                    m *= c->getMagnitudeForFrequency (fm, sampleRate);

            const float error = b.gain - static_cast<float> (20.0 * std::log10 (juce::jmax (m, minPlateauMagnitude)));

            if (std::abs (error) > plateauToleranceDb)
                setStageDesign (b, n - 1, b.type, fc, q, stageGain + error);
        }
    }

    b.stageCoefficientCount = b.stageCount;
}

void QuillonEngine::designAllPass (Band& b, double fc, double q)
{
    b.stageCount = 1;
    setStageDesign (b, 0, allPass, fc, q, 0.0f);
    b.stageCoefficientCount = 1;
}

QuillonEngine::StageCoefficients::Ptr QuillonEngine::makeCoefficients (int type, double frequency, double q, float gainDb) const
{
    return new StageCoefficients (BiquadDesign::design (type, sampleRate, frequency, q, gainDb));
}

BellDesign::Coefficients QuillonEngine::bilinearBell (int band) const noexcept
{
    const auto& b = bands[index (band)];
    return BellDesign::design (designFrequency (band), applyModeQ (b.q, b.gain), b.gain, BellDesign::orderForSlope (b.slope),
                               sampleRate, voicing.eqMode == modern);
}

void QuillonEngine::updateGlobalSaturation()
{
    colouring.updateSaturation (ColouringStage::voiceFor (voicing.eqMode, voicing.consoleType));
}

void QuillonEngine::updateTransformerFilter()
{
    if (prepared)
        colouring.updateTransformer (ColouringStage::voiceFor (voicing.eqMode, voicing.consoleType));
}
