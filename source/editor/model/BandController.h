#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "dsp/QuillonEngine.h"
#include "editor/model/GestureList.h"

class SorrelQuillonProcessor;

/** The bands as the editor edits them: the only code on the message thread that writes a band's
    parameters or the display engine's band settings.

    Every edit (the graph, the knobs, the band list and strip, RESET, the tutorial) writes the
    parameter, inside a host gesture, and the display engine's band at once, so the curve moves
    in the same frame. The host's changes come back through `syncFromParameters`, which does work
    only after a parameter listener has marked something changed. Views read bands from here. */
class BandController : private juce::AudioProcessorParameter::Listener
{
public:
    /** A band's four parameters, in the order of their columns. */
    enum class Field
    {
        gain,
        q,
        type,
        slope
    };
    static constexpr int numFields = 4;

    /** How a write meets the host. `own`: a gesture of its own, unless one is open on the
        parameter (the write then belongs to it). `during`: a step of a drag, opening the
        parameter's gesture at the first step and leaving it open. `finish`: the drag's last
        step, closing the gesture. */
    enum class Gesture
    {
        own,
        during,
        finish
    };

    /** A band as the display engine holds it (neutral beyond the last band). */
    struct Band
    {
        float gainDb = 0.0f, q = 0.0f, slope = 0.0f;
        int type = 0;
    };

    /** What a drag goes on shaping on the band it carries to: the field and its value now. */
    struct Shaping
    {
        Field field;
        float value;
    };

    /** A gain this close to 0 dB leaves a band flat: it is not listed, not drawn as shaped, and a
        carried band may land on it. */
    static constexpr float flatGainDb = 0.05f;

    explicit BandController (SorrelQuillonProcessor&);
    ~BandController() override;

    //==============================================================================
    Band band (int band) const;
    /** Not flat: a gain beyond 0.05 dB either way, or any type but Bell. */
    bool isShaped (int band) const;
    /** The bands a band view lists, in order: cut, notch, band-pass and all-pass bands always,
        the others when their gain is above 0.05 dB either way. */
    std::vector<int> listedBands() const;
    /** The parameter's value, in its own units. */
    float parameterValue (int band, Field) const;
    juce::RangedAudioParameter* parameter (int band, Field) const;
    juce::RangedAudioParameter* selectedBandParameter() const noexcept { return selectedBand; }
    /** The band the knobs, the readout and the graph's highlight show: the held band during a
        drag, the selected band otherwise. */
    int shownBand() const noexcept;

    //==============================================================================
    /** Writes one field of a band: its parameter and the display engine's band. */
    void set (int band, Field, float value, Gesture = Gesture::own);
    /** Retypes a band: its type, and the Q that goes with the new type (a third of an octave for
        Bell and Notch, 0.707 otherwise). */
    void setType (int band, int type);
    /** Carries a band's whole setting to the first free band from `to` onwards (in the direction
        from -> to) and leaves `from` flat; returns where it landed, or `from` when nothing moved.
        A drag that goes on shaping names the field, which stays inside its open gesture. */
    int move (int from, int to, const std::function<bool (int)>& isFree, std::optional<Shaping> = std::nullopt);
    /** Every band back to a flat Bell with the default Q. */
    void resetAll();
    /** Writes the selected band. */
    void select (int band, Gesture = Gesture::own);

    //==============================================================================
    void beginGesture (int band, Field);
    void endGesture (int band, Field);
    /** Host change gestures begun here; all are ended when the editor leaves its window. */
    GestureList& getGestures() noexcept { return gestures; }

    //==============================================================================
    /** While a band is dragged on the graph, the drag sets it and the parameters' echo does not. */
    void hold (int band) noexcept { heldBand = band; }
    void release() noexcept;
    int getHeldBand() const noexcept { return heldBand; }

    /** The tutorial's demonstration: the display engine shows a band the parameters do not hold,
        and follows the parameters again only after `endPreview` (which brings them back at once). */
    void preview (int band, int type, float gainDb, float q, float slope);
    bool endPreview();
    bool isPreviewing() const noexcept { return previewing; }

    //==============================================================================
    /** The display engine takes what the parameters now say (every band but the held one), when
        a parameter changed since the last call or `force`; returns whether anything was redesigned. */
    bool syncFromParameters (bool force = false);
    /** The display engine designs at the processor's rate: it is prepared again when the rate
        changed (the bands then need a forced sync); returns whether it was. */
    bool followSampleRate (double sampleRate);

private:
    void parameterValueChanged (int, float) override { parametersChanged.store (true, std::memory_order_release); }
    void parameterGestureChanged (int, bool) override {}
    void showInDisplay (int band, Field, float value);

    SorrelQuillonProcessor& processor;
    std::array<std::array<juce::RangedAudioParameter*, numFields>, QuillonEngine::numBands> bandParameters {};
    juce::RangedAudioParameter* selectedBand = nullptr;
    const std::atomic<float>* selectedBandValue = nullptr;
    GestureList gestures;
    int heldBand = -1;
    bool previewing = false;
    double displayRate = 0.0;
    /** Set from whatever thread changed a parameter (the host's automation too); read here. */
    std::atomic<bool> parametersChanged { true };

    JUCE_DECLARE_NON_COPYABLE (BandController)
};
