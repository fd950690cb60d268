/*
 * Sets up an engine in a chosen EQ mode, configures bands on it and measures its impulse response.
 * Call setBand before response, which settles and resets the engine and then feeds it the impulse
 * in 128-sample blocks at the rig's rate.
 */
#pragma once

#include <memory>

#include "dsp/QuillonEngine.h"
#include "support/MeasuredResponse.h"

/** A prepared stereo engine and the measurement of its impulse response. */
struct EngineRig
{
    static constexpr juce::uint32 blockSize = 128;

    /* The voicing is set before prepare, so the engine is prepared already in the asked EQ mode. */
    explicit EngineRig (double rate, int mode = QuillonEngine::normal) : sampleRate (rate)
    {
        QuillonEngine::Voicing voicing;
        voicing.eqMode = mode;
        engine->setVoicing (voicing);
        engine->prepare ({ sampleRate, blockSize, 2 });
    }

    void setBand (int band, int type, float gainDb, double q, float slope)
    {
        engine->setBandFilterType (band, type);
        engine->setBandQ (band, q);
        engine->setBandSlope (band, slope);
        engine->setBandGain (band, gainDb);
    }

    /** Lets pending crossfades run out on silence, so a measurement sees one design. */
    void settle()
    {
        juce::AudioBuffer<float> silence (2, 2 * static_cast<int> (blockSize));
        silence.clear();
        juce::dsp::AudioBlock<float> block (silence);
        engine->process (block);
    }

    /* The default length is 131072 samples, about 2.7 s at 48 kHz. */
    MeasuredResponse response (int length = 1 << 17)
    {
        settle();
        /* Runs after settle, so the impulse starts from cleared filter state and carries none of
           the silence's history. */
        engine->reset();
        return MeasuredResponse::of ([this] (juce::dsp::AudioBlock<float>& block) { engine->process (block); },
                                     sampleRate, length, 2, static_cast<int> (blockSize));
    }

    static double bandHz (int band) { return QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency; }

    double sampleRate;
    /* Each rig owns its own engine, made at construction. */
    std::unique_ptr<QuillonEngine> engine = std::make_unique<QuillonEngine> (false, false);
};
