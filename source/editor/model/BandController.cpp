/*
 * Links the editor to the band parameters and to the processor's display engine. The constructor
 * caches four parameter pointers for each band and listens to every processor parameter. Each
 * write through set goes to the parameter under a host gesture, and is mirrored into the display
 * engine at once, so the graph does not wait for a sync. Reads such as band, isShaped and
 * listedBands come from the display engine. preview changes only the display engine and blocks
 * syncing until endPreview. release and the parametersChanged flag decide when syncFromParameters
 * copies the parameters into the display engine again.
 */
#include "editor/model/BandController.h"

#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
// The Q that setType gives to any type other than bell or notch, about 1/sqrt(2).
constexpr float cutQ = 0.707f;
// Rates within half a hertz of the current one are treated as the same rate.
constexpr double rateTolerance = 0.5;
constexpr juce::uint32 displayBlockSize = 512, displayChannels = 2; // the display engine never processes

// Bands outside 0 to numBands - 1 have no parameters and are ignored throughout.
bool inRange (int band) noexcept { return band >= 0 && band < QuillonEngine::numBands; }
size_t index (int band) noexcept { return static_cast<size_t> (band); }
size_t column (BandController::Field field) noexcept { return static_cast<size_t> (field); }
} // namespace

BandController::BandController (SorrelQuillonProcessor& p) : processor (p)
{
    auto& parameters = processor.getParameterState();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        auto& row = bandParameters[index (band)];
        row[column (Field::gain)] = parameters.getParameter (ParameterLayout::bandGainId (band));
        row[column (Field::q)] = parameters.getParameter (ParameterLayout::bandQId (band));
        row[column (Field::type)] = parameters.getParameter (ParameterLayout::bandTypeId (band));
        row[column (Field::slope)] = parameters.getParameter (ParameterLayout::bandSlopeId (band));
    }

    selectedBand = parameters.getParameter (ParameterLayout::Ids::selectedBand);
    // The raw atomic value lets shownBand read the selection without going through the parameter
    // object.
    selectedBandValue = parameters.getRawParameterValue (ParameterLayout::Ids::selectedBand);

    // Every parameter: the bands, and the voicing the display engine also follows.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

BandController::~BandController()
{
    // Open gestures are closed before the listeners go, so no gesture is left open with the host.
    gestures.endAll();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool BandController::followSampleRate (double sampleRate)
{
    // The engine is prepared again only for a real rate change; a true return tells the caller
    // that this happened.
    if (std::abs (sampleRate - displayRate) <= rateTolerance)
        return false;

    processor.getDisplayEngine().prepare ({ sampleRate, displayBlockSize, displayChannels });
    displayRate = sampleRate;
    return true;
}

//==============================================================================
BandController::Band BandController::band (int b) const
{
    // An out-of-range band reads as a flat bell at the default Q.
    if (! inRange (b))
        return { 0.0f, ParameterLayout::defaultQ, 0.0f, QuillonEngine::bell };

    const auto& display = processor.getDisplayEngine();
    return { display.getBandGain (b), static_cast<float> (display.getBandQ (b)), display.getBandSlope (b), display.getBandType (b) };
}

int BandController::shownBand() const noexcept
{
    if (heldBand >= 0)
        return heldBand;

    // A held band takes precedence; otherwise the selection parameter is clamped, so a value of
    // 130 shows band numBands - 1.
    return juce::jlimit (0, QuillonEngine::numBands - 1, static_cast<int> (selectedBandValue->load()));
}

bool BandController::isShaped (int b) const
{
    const auto values = band (b);
    // A band counts as shaped if its gain is beyond flatGainDb either way, or if its type is
    // anything but a bell.
    return std::abs (values.gainDb) > flatGainDb || values.type != QuillonEngine::bell;
}

std::vector<int> BandController::listedBands() const
{
    std::vector<int> listed;

    for (int b = 0; b < QuillonEngine::numBands; ++b)
    {
        const auto values = band (b);

        // Types ordered after highShelf are listed even at flat gain; all other types are listed
        // only when their gain is beyond flatGainDb.
        if (values.type > QuillonEngine::highShelf || std::abs (values.gainDb) > flatGainDb)
            listed.push_back (b);
    }

    return listed;
}

juce::RangedAudioParameter* BandController::parameter (int band, Field field) const
{
    return inRange (band) ? bandParameters[index (band)][column (field)] : nullptr;
}

float BandController::parameterValue (int band, Field field) const
{
    // The parameter's value converted back out of 0 to 1; out-of-range bands fall back to the
    // default Q or to 0.
    if (const auto* p = parameter (band, field))
        return p->convertFrom0to1 (p->getValue());

    return field == Field::q ? ParameterLayout::defaultQ : 0.0f;
}

//==============================================================================
namespace
{
void write (GestureList& gestures, juce::RangedAudioParameter& parameter, float value, BandController::Gesture gesture)
{
    // Parameters take normalised values, so the plain value is mapped into 0 to 1 first.
    const float normalised = parameter.convertTo0to1 (value);

    switch (gesture)
    {
        case BandController::Gesture::own:
            // Inside a drag's or a turn's open gesture the write belongs to it; otherwise it gets
            // a gesture of its own, so hosts in touch or latch automation record it.
            if (gestures.isOpen (parameter))
            {
                parameter.setValueNotifyingHost (normalised);
            }
            else
            {
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (normalised);
                parameter.endChangeGesture();
            }
            break;

        // during leaves the gesture open for the writes that follow, and finish closes it after
        // this write.
        case BandController::Gesture::during:
            gestures.begin (parameter);
            parameter.setValueNotifyingHost (normalised);
            break;

        case BandController::Gesture::finish:
            gestures.begin (parameter);
            parameter.setValueNotifyingHost (normalised);
            gestures.end (parameter);
            break;
    }
}
} // namespace

void BandController::set (int band, Field field, float value, Gesture gesture)
{
    if (auto* p = parameter (band, field))
    {
        write (gestures, *p, value, gesture);
        // The display engine is updated at once, not at the next sync from the parameters.
        showInDisplay (band, field, value);
    }
}

void BandController::showInDisplay (int band, Field field, float value)
{
    auto& display = processor.getDisplayEngine();

    switch (field)
    {
        case Field::gain: display.setBandGain (band, value); break;
        case Field::q: display.setBandQ (band, value); break;
        case Field::slope: display.setBandSlope (band, value); break;
        case Field::type:
            // Turning into a cut resets the engine's Q; the band keeps the Q its parameter holds.
            display.setBandFilterType (band, juce::roundToInt (value));
            display.setBandQ (band, parameterValue (band, Field::q));
            break;
    }
}

void BandController::setType (int band, int type)
{
    set (band, Field::type, static_cast<float> (type));
    // The type is set before the Q, because setting the type resets the engine's Q.
    set (band, Field::q, type == QuillonEngine::bell || type == QuillonEngine::notch ? ParameterLayout::defaultQ : cutQ);
}

int BandController::move (int from, int to, const std::function<bool (int)>& isFree, std::optional<Shaping> shaping)
{
    if (! inRange (from) || ! inRange (to) || from == to)
        return from;

    const int step = to > from ? 1 : -1;
    int destination = to;

    // The search starts at to and moves away from from, skipping taken bands: moving from 10 to 20
    // with 20 and 21 taken lands on 22. If it runs off the end, nothing moves.
    while (inRange (destination) && ! isFree (destination))
        destination += step;

    if (! inRange (destination))
        return from;

    std::array<float, numFields> carried {};

    for (auto field : { Field::gain, Field::q, Field::type, Field::slope })
        carried[column (field)] = parameterValue (from, field);

    // The field the mouse is shaping takes its live value, not the one stored on the source band.
    if (shaping.has_value())
        carried[column (shaping->field)] = shaping->value;

    // The type goes first on each band: it resets the engine's Q, which the Q then mends.
    set (from, Field::type, static_cast<float> (QuillonEngine::bell), Gesture::finish);
    set (from, Field::gain, 0.0f, Gesture::finish);
    set (from, Field::q, ParameterLayout::defaultQ, Gesture::finish);
    set (from, Field::slope, 0.0f, Gesture::finish);

    for (auto field : { Field::type, Field::gain, Field::q, Field::slope })
    {
        // A drag goes on with whatever the mouse is shaping, inside its open gesture.
        const bool shaped = shaping.has_value() && shaping->field == field;
        // The shaped field keeps its gesture open so the drag can go on writing it.
        set (destination, field, carried[column (field)], shaped ? Gesture::during : Gesture::finish);
    }

    return destination;
}

void BandController::resetAll()
{
    for (int b = 0; b < QuillonEngine::numBands; ++b)
    {
        // Type comes first on each band for the same reason as in move.
        set (b, Field::type, static_cast<float> (QuillonEngine::bell));
        set (b, Field::gain, 0.0f);
        set (b, Field::q, ParameterLayout::defaultQ);
        set (b, Field::slope, 0.0f);
    }
}

void BandController::select (int band, Gesture gesture)
{
    // Only the selection parameter is written; the display engine does not change here.
    if (selectedBand != nullptr)
        write (gestures, *selectedBand, static_cast<float> (band), gesture);
}

//==============================================================================
void BandController::beginGesture (int band, Field field)
{
    // Out-of-range bands open no gesture.
    if (auto* p = parameter (band, field))
        gestures.begin (*p);
}

void BandController::endGesture (int band, Field field)
{
    if (auto* p = parameter (band, field))
        gestures.end (*p);
}

//==============================================================================
void BandController::release() noexcept
{
    // The next sync brings the released band back in step with its parameters.
    heldBand = -1;
    parametersChanged.store (true, std::memory_order_release);
}

void BandController::preview (int band, int type, float gainDb, float q, float slope)
{
    if (! inRange (band))
        return;

    // Setting previewing stops syncFromParameters from overwriting the previewed values.
    previewing = true;
    auto& display = processor.getDisplayEngine();
    display.setBandFilterType (band, type);
    display.setBandGain (band, gainDb);
    display.setBandQ (band, q);
    display.setBandSlope (band, slope);
}

bool BandController::endPreview()
{
    previewing = false;
    // The sync is forced so the display engine goes back to the parameters even if none of them
    // changed during the preview.
    return syncFromParameters (true);
}

bool BandController::syncFromParameters (bool force)
{
    if (previewing)
        return false;

    // The exchange clears the flag in the same step, and a forced sync clears it too.
    if (! parametersChanged.exchange (false, std::memory_order_acq_rel) && ! force)
        return false;

    return processor.mirrorParametersToDisplayEngine (heldBand);
}
