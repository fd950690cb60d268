#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

#include "editor/EditorLayout.h"
#include "editor/header/AbSwitch.h"
#include "editor/model/BandController.h"
#include "editor/panels/LuskBandPanel.h"
#include "lookandfeel/QuillonLookAndFeel.h"

class SorrelQuillonProcessor;

/** The panel under the graph (or, in overlay mode, the band panel over its foot and the footer):
    SELECT, GAIN, SLOPE and Q with their value texts, MIX, the A/B switch, ACTIVE, ISO, RESET,
    LIST, OVERLAY, hover help and the scale button, and the panel's backdrop.

    The knobs edit the shown band through the band controller; ISO auditions it. The buttons whose
    action reaches beyond the panel (LIST, OVERLAY, RESET, help, scale, A/B) are wired by the
    editor. Like the graph it lies over the whole editor, so the layout's rectangles place its
    controls; it takes no clicks itself. */
class ControlPanel : public juce::Component
{
public:
    enum BandKnob
    {
        selectKnob,
        gainKnob,
        slopeKnob,
        qKnob
    };

    ControlPanel (SorrelQuillonProcessor&, BandController&, QuillonLookAndFeel&);
    ~ControlPanel() override;

    /** Places every control; in overlay mode the knobs float in the band panel and the rest sits
        in the footer. */
    void setLayout (const EditorLayout&, bool overlayMode);
    /** The knobs hide while the band list or strip takes their place. */
    void setKnobsVisible (bool);

    /** The shown band was edited elsewhere (or the host moved it): the knobs follow. */
    void syncKnobsToShownBand();
    /** SELECT and its value text show the shown band. */
    void showShownBand();
    /** Refreshes the value texts when anything they show changed. */
    void updateValueReadouts();
    void toggleIsolate();
    /** Ends a knob's gesture bookkeeping (every gesture was ended elsewhere). */
    void forgetKnobGesture() noexcept { knobGesture = nullptr; }

    bool isTurningQ() const noexcept { return qKnobDragging; }
    bool isIsolating() const noexcept { return isolateLatch; }

    /** A knob wrote the shown band. */
    std::function<void()> onBandEdited;
    /** SELECT turned by hand carries a shaped band: returns where it landed. */
    std::function<int (int from, int to)> moveBand;
    /** Q started or stopped turning, or ISO changed: the graph's bandwidth shading follows. */
    std::function<void()> onShadingChanged;

    juce::Slider& getBandKnob (BandKnob k) noexcept { return bandKnobs[static_cast<size_t> (k)]; }
    juce::Label& getBandKnobValue (BandKnob k) noexcept { return knobValues[static_cast<size_t> (k)]; }
    juce::Slider& getMixKnob() noexcept { return mixKnob; }
    juce::Label& getMixValue() noexcept { return mixValue; }
    juce::Button& getIsoButton() noexcept { return isoButton; }
    juce::Button& getActiveSwitch() noexcept { return activeSwitch; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    juce::Button& getListButton() noexcept { return listButton; }
    juce::Button& getOverlayButton() noexcept { return overlayButton; }
    juce::Button& getScaleButton() noexcept { return scaleButton; }
    juce::Button& getHelpButton() noexcept { return helpButton; }
    AbSwitch& getAbSwitch() noexcept { return abSwitch; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void setUpBandKnobs();
    void setUpButtons();
    void setUpMixKnob();
    void configureEditKnobs();
    void writeShownBand (BandKnob, float value);
    void beginKnobGesture (BandKnob);
    void endKnobGesture();
    void selectKnobChanged();
    void notifyShading();

    SorrelQuillonProcessor& processor;
    BandController& bands;
    QuillonLookAndFeel& lookAndFeel;
    EditorLayout layout;
    bool overlayMode = false;

    // Children, in stacking order.
    LuskBandPanel bandPanel;
    std::array<juce::Slider, EditorLayout::numBandKnobs> bandKnobs;
    std::array<juce::Label, EditorLayout::numBandKnobs> knobTitles, knobValues;
    juce::ToggleButton activeSwitch;
    juce::TextButton isoButton { "ISO" }, resetButton { "RESET" };
    juce::TextButton helpButton { "?" };
    AbSwitch abSwitch;
    juce::TextButton scaleButton { juce::String::fromUTF8 ("\xe2\xa4\xa2") };
    juce::TextButton overlayButton;
    juce::Slider mixKnob;
    juce::Label mixTitle, mixValue;
    juce::TextButton listButton { juce::String::fromUTF8 ("\xe2\x89\xa1") };

    std::unique_ptr<juce::SliderParameterAttachment> selectAttachment, mixAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> activeAttachment;
    int lastSelectValue = 0;
    bool qKnobDragging = false;
    bool selectTurnedByHand = false;                   // between SELECT's drag start and end (a drag or a wheel step)
    juce::RangedAudioParameter* knobGesture = nullptr; // the band parameter GAIN, SLOPE or Q is turning
    int knobGestureGeneration = 0;
    bool isolateLatch = false;

    /** What the value texts showed last: shown band, GAIN, slope, Q, MIX. */
    struct Readout
    {
        int band = -1;
        float gain = 0.0f, slope = 0.0f, q = 0.0f, mix = 0.0f;
        bool operator== (const Readout& o) const { return band == o.band && gain == o.gain && slope == o.slope && q == o.q && mix == o.mix; }
    } shownReadout;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
