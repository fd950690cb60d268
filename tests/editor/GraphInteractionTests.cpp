#include <gtest/gtest.h>

#include "dsp/FrequencyTable.h"
#include "support/EditorRig.h"
#include "support/MeasuredResponse.h"
#include "support/ParameterAccess.h"
#include "support/ProcessorImpulse.h"
#include "support/ScreenGrab.h"

// The graph driven with synthesised mouse and key events at plot coordinates, with the host's
// view of parameters and gestures recorded.

namespace
{
juce::String gainId (int band) { return "band" + juce::String (band); }
juce::String qId (int band) { return "bandQ" + juce::String (band); }
juce::String typeId (int band) { return "bandType" + juce::String (band); }
juce::String slopeId (int band) { return "bandSlope" + juce::String (band); }

double hzOf (int band) { return FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency; }

class GraphInteraction : public ::testing::Test
{
protected:
    GraphInteraction() { processor.addListener (&host); }
    ~GraphInteraction() override { processor.removeListener (&host); }

    /** Lets the tick bring the parameters into the display engine, then paints a frame. */
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        rig.paintFrame();
    }

    SorrelQuillonEditor& editor() { return *rig.editor; }
    float xOf (int band) { return editor().getGraph().getMapping().freqToX (hzOf (band)); }
    float yOfDb (float db)
    {
        const auto plot = editor().getGraph().getPlotBounds();
        return plot.getY() + plot.getHeight() * (0.5f - db / 24.0f);
    }
    /** The sum of the bands' published responses at a band's centre, in dB. */
    float summedDb (int band)
    {
        double total = 0.0;
        const double hz = hzOf (band);
        auto& display = processor.getDisplayEngine();

        for (int b = 0; b < QuillonEngine::numBands; ++b)
            display.readBandResponse (b, [&] (const BandResponseSnapshot& s) {
                if (! s.neutral && ! display.isBandBypassed (b))
                    total += 20.0 * std::log10 (s.getMagnitudeAtFrequency (hz));
            });

        return static_cast<float> (total);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = p;
        editor().getGraph().mouseDown (mouseEventAt (editor().getGraph(), p, mods));
    }
    void dragTo (juce::Point<float> p) { editor().getGraph().mouseDrag (mouseEventAt (editor().getGraph(), p, juce::ModifierKeys::leftButtonModifier, 1, pressedAt)); }
    void release (juce::Point<float> p) { editor().getGraph().mouseUp (mouseEventAt (editor().getGraph(), p, {}, 1, pressedAt)); }

    SorrelQuillonProcessor processor;
    HostListener host;
    EditorRig rig { processor };
    juce::Point<float> pressedAt;
};

TEST_F (GraphInteraction, AGainDragPutsTheCurveUnderTheMouseOrMovesRelativelyWithoutACurve)
{
    // A neighbour's boost overlaps band 60, so its own gain must make up the difference.
    setParameterValue (processor, gainId (62), 6.0f);
    settle();

    const int band = 60;
    const float target = 9.0f;
    press ({ xOf (band), yOfDb (summedDb (band)) });

    for (int step = 0; step < 6; ++step) // each frame teaches the drag how much of the gain shows
    {
        dragTo ({ xOf (band), yOfDb (target) });
        rig.paintFrame();
    }

    EXPECT_NEAR (summedDb (band), target, 0.1);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), band);

    // Far above the plot: clamped at +12.
    dragTo ({ xOf (band), yOfDb (40.0f) });
    EXPECT_FLOAT_EQ (parameterValue (processor, gainId (band)), 12.0f);
    release ({ xOf (band), yOfDb (40.0f) });
    EXPECT_TRUE (host.gesturesBalanced());
}

TEST_F (GraphInteraction, AGainDragPutsTheCurveUnderTheMouseWhereTheBandsHeightIsNotItsGain)
{
    // A shelf shows about half its gain at its corner, so the drag must learn from each frame
    // how much of the gain shows there; beside a boosted neighbour it must also leave out the
    // neighbour's share. The sound's own response at the band's frequency, measured from an
    // impulse, must land where the pointer is.
    constexpr double fs = 48000.0;
    processor.prepareToPlay (fs, 256);
    const struct
    {
        const char* what;
        int band;
        int type;
        float slope;
        float startGain;
        float target;
        int neighbour;
    } rows[] = {
        { "low shelf", 40, QuillonEngine::lowShelf, 0.0f, 4.0f, 5.0f, -1 },
        { "high shelf, four stages", 96, QuillonEngine::highShelf, 0.5f, -4.0f, -5.0f, -1 },
        { "low shelf beside a boosted bell", 30, QuillonEngine::lowShelf, 0.0f, 3.0f, 7.0f, 33 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setParameterValue (processor, typeId (row.band), static_cast<float> (row.type));
        setParameterValue (processor, qId (row.band), 0.7071f);
        setParameterValue (processor, slopeId (row.band), row.slope);
        setParameterValue (processor, gainId (row.band), row.startGain);

        if (row.neighbour >= 0)
        {
            setParameterValue (processor, qId (row.neighbour), 0.7f);
            setParameterValue (processor, gainId (row.neighbour), 3.0f);
        }

        settle();
        const float drawnAtStart = summedDb (row.band);
        ASSERT_GT (std::abs (drawnAtStart - row.startGain), 1.0f); // the case this test is about
        press ({ xOf (row.band), yOfDb (drawnAtStart) });

        for (int step = 0; step < 8; ++step) // each frame teaches the drag how much of the gain shows
        {
            dragTo ({ xOf (row.band), yOfDb (row.target) });
            rig.paintFrame();
        }

        release ({ xOf (row.band), yOfDb (row.target) });
        settle();
        const auto sound = MeasuredResponse (processorImpulse (processor, 1 << 15, 1 << 15), fs); // after a second, past any smoothing
        EXPECT_NEAR (summedDb (row.band), row.target, 0.2);
        EXPECT_NEAR (sound.gainDb (hzOf (row.band)), row.target, 0.3);

        for (int band : { row.band, row.neighbour })
            if (band >= 0)
                for (const auto& id : { gainId (band), typeId (band), slopeId (band) })
                    setParameterValue (processor, id, 0.0f);
    }

    EXPECT_TRUE (host.gesturesBalanced());
}

TEST_F (GraphInteraction, WithoutAPaintedCurveTheGainFollowsTheMouseRelatively)
{
    // Nothing painted yet: no curve to aim at.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    const auto plot = editor().getGraph().getPlotBounds();
    const int band = 70;
    const float y0 = plot.getCentreY();
    press ({ xOf (band), y0 });
    dragTo ({ xOf (band), y0 - plot.getHeight() / 8.0f }); // an eighth of 24 dB up
    EXPECT_NEAR (parameterValue (processor, gainId (band)), 3.0f, 0.05f);
    dragTo ({ xOf (band), y0 + plot.getHeight() }); // far below
    EXPECT_FLOAT_EQ (parameterValue (processor, gainId (band)), -12.0f);
    release ({ xOf (band), y0 });
}

TEST_F (GraphInteraction, ACarriedBandHopsOverShapedBandsAndAnchorsAndTakesItsAnchorAlong)
{
    for (int b : { 61, 62, 63 })
        setParameterValue (processor, gainId (b), 3.0f);

    setParameterValue (processor, gainId (60), 6.0f);
    setParameterValue (processor, qId (60), 2.0f);
    setParameterValue (processor, slopeId (60), 0.5f);
    setParameterValue (processor, gainId (65), -4.0f);
    setParameterValue (processor, gainId (66), 2.0f);
    settle();

    // Band 60 over 61..63: within 2 pixels past the midpoint to band 64 it stays, beyond it lands on 64.
    const float midpoint = 0.5f * (xOf (60) + xOf (64));
    const float y = yOfDb (10.0f);
    press ({ xOf (60), y });
    dragTo ({ midpoint + 1.5f, y });
    EXPECT_EQ (editor().getGraph().getInteraction().getDragBand(), 60);
    dragTo ({ midpoint + 2.5f, y });
    EXPECT_EQ (editor().getGraph().getInteraction().getDragBand(), 64);
    release ({ midpoint + 2.5f, y });

    EXPECT_EQ (parameterValue (processor, gainId (60)), 0.0f);
    EXPECT_EQ (parameterValue (processor, qId (60)), 4.318f);
    EXPECT_EQ (parameterValue (processor, slopeId (60)), 0.0f);
    EXPECT_NE (parameterValue (processor, gainId (64)), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, qId (64)), 2.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, slopeId (64)), 0.5f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 64.0f);

    // Band 65 over 66 and the anchor at 67 lands on 68.
    const auto& anchors = editor().getGraph().getInteraction().getAnchorBands();
    ASSERT_EQ (anchors[3], 67);
    settle();
    press ({ xOf (65), yOfDb (-4.0f) });
    dragTo ({ xOf (68) + 3.0f, yOfDb (-6.0f) });
    release ({ xOf (68) + 3.0f, yOfDb (-6.0f) });
    EXPECT_EQ (parameterValue (processor, gainId (67)), 0.0f);
    EXPECT_NE (parameterValue (processor, gainId (68)), 0.0f);

    // The anchor itself, shaped and carried, takes its anchor along.
    setParameterValue (processor, gainId (67), 4.0f);
    settle();
    press ({ xOf (67), yOfDb (4.0f) });
    dragTo ({ xOf (70) + 3.0f, yOfDb (5.0f) });
    release ({ xOf (70) + 3.0f, yOfDb (5.0f) });
    EXPECT_EQ (anchors[3], editor().getBands().shownBand());
    EXPECT_NE (anchors[3], 67);

    EXPECT_TRUE (host.gesturesBalanced());
}

TEST_F (GraphInteraction, LeavingTheWindowInTheMiddleOfACarryEndsEveryGesture)
{
    ScreenGrab::prepareBareDisplay();
    setParameterValue (processor, gainId (60), 6.0f);
    settle();

    juce::Component window;
    window.setSize (1280, 720);
    window.addToDesktop (0);
    window.addAndMakeVisible (editor());

    press ({ xOf (60), yOfDb (6.0f) });
    dragTo ({ xOf (63), yOfDb (7.0f) });
    ASSERT_FALSE (host.gestures.empty());
    window.removeChildComponent (&editor());

    EXPECT_TRUE (host.gesturesBalanced());
    EXPECT_EQ (editor().getGraph().getInteraction().getDragBand(), -1);
}

TEST_F (GraphInteraction, FlatBandsAtTheEndsBecomeCuts)
{
    const int low = FrequencyTable::findNearestBand (41.0).first;
    const int high = FrequencyTable::findNearestBand (17000.0).first;
    settle();

    // 41 Hz, 7 pixels down: a Low Cut at Q 0.707, and the same drag goes on raising its Q.
    const float y = yOfDb (0.0f);
    press ({ xOf (low), y });
    dragTo ({ xOf (low), y + 7.0f });
    EXPECT_EQ (parameterValue (processor, typeId (low)), 4.0f);
    EXPECT_NEAR (parameterValue (processor, qId (low)), 0.707f, 0.001f);
    dragTo ({ xOf (low), y + 47.0f });
    const float plotHeight = editor().getGraph().getPlotBounds().getHeight();
    EXPECT_NEAR (parameterValue (processor, qId (low)), 0.707f * std::pow (2.0f, 8.0f * 40.0f / plotHeight), 0.002f); // 8 octaves of Q per plot height
    EXPECT_EQ (parameterValue (processor, gainId (low)), 0.0f);
    release ({ xOf (low), y + 47.0f });

    // 17 kHz: a High Shelf whose gain follows the mouse down.
    settle();
    press ({ xOf (high), y });
    dragTo ({ xOf (high), y + 7.0f });
    EXPECT_EQ (parameterValue (processor, typeId (high)), 2.0f);
    rig.paintFrame();
    dragTo ({ xOf (high), y + 60.0f });
    EXPECT_LT (parameterValue (processor, gainId (high)), -1.0f);
    release ({ xOf (high), y + 60.0f });

    // A band in the middle just shapes its gain.
    const int middle = 60;
    settle();
    press ({ xOf (middle), y });
    dragTo ({ xOf (middle), y + 7.0f });
    EXPECT_EQ (parameterValue (processor, typeId (middle)), 0.0f);
    release ({ xOf (middle), y + 7.0f });
    EXPECT_EQ (host.gestureFault (processor), ""); // the cuts' new types and Q too
}

TEST_F (GraphInteraction, ReleaseClearsOnlyNearZeroLeftoversAndDoubleClickResetsGainAndType)
{
    settle();
    auto& display = processor.getDisplayEngine();
    display.setBandGain (40, 0.06f);
    display.setBandGain (41, 0.04f);
    press ({ xOf (90), yOfDb (0.0f) });
    release ({ xOf (90), yOfDb (0.0f) });
    EXPECT_FLOAT_EQ (display.getBandGain (40), 0.06f);
    EXPECT_EQ (display.getBandGain (41), 0.0f);

    setParameterValue (processor, gainId (70), 5.0f);
    setParameterValue (processor, typeId (70), 5.0f);
    setParameterValue (processor, qId (70), 2.0f);
    setParameterValue (processor, slopeId (70), 0.5f);
    settle();
    host.clear();
    editor().getGraph().mouseDoubleClick (mouseEventAt (editor().getGraph(), { xOf (70), yOfDb (0.0f) }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (host.changes.empty());
    EXPECT_EQ (host.gestureFault (processor), "");
    EXPECT_EQ (parameterValue (processor, gainId (70)), 0.0f);
    EXPECT_EQ (parameterValue (processor, typeId (70)), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, qId (70)), 2.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, slopeId (70)), 0.5f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 70.0f);
}

TEST_F (GraphInteraction, SIsolatesOncePerPressAndTabTogglesTheList)
{
    const struct
    {
        bool down;
        bool isolating;
    } steps[] = {
        { true, true }, { true, true }, { true, true }, // held: once
        { false, true },
        { true, false },
        { false, false }, // pressed again: off
    };

    for (const auto& step : steps)
    {
        editor().handleIsolateKey (step.down);
        EXPECT_EQ (processor.isolateRequested.load(), step.isolating);
        EXPECT_EQ (editor().getControls().getIsoButton().getToggleState(), step.isolating);
    }

    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('s')));
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's')));

    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (editor().isListShown());
    EXPECT_TRUE (editor().getControls().getListButton().getToggleState());
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_FALSE (editor().isListShown());
}

TEST_F (GraphInteraction, ARightClickSelectsTheBandAndTheMenuRetypesIt)
{
    settle();
    const struct
    {
        int type;
        float q;
    } picks[] = { { 5, 4.318f }, { 1, 0.707f }, { 0, 4.318f } };

    for (const auto& pick : picks)
    {
        press ({ xOf (80), yOfDb (0.0f) }, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (parameterValue (processor, "selectedBand"), 80.0f);
        auto* menu = editor().getGraph().getFilterTypeMenu();
        ASSERT_NE (menu, nullptr);

        // The press on the segment's centre direction, half way across the ring.
        const float angle = (static_cast<float> (pick.type) + 0.5f) * juce::MathConstants<float>::pi / 4.0f - juce::MathConstants<float>::halfPi;
        const auto c = menu->getLocalBounds().toFloat().getCentre();
        menu->mouseDown (mouseEventAt (*menu, c + juce::Point<float> (std::cos (angle), std::sin (angle)) * 55.0f));
        EXPECT_EQ (parameterValue (processor, typeId (80)), static_cast<float> (pick.type));
        EXPECT_NEAR (parameterValue (processor, qId (80)), pick.q, 0.001f);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (editor().getGraph().getFilterTypeMenu(), nullptr);
    }

    EXPECT_EQ (host.gestureFault (processor), "");

    // Dismissed without a choice: the band stays selected and untouched.
    setParameterValue (processor, "selectedBand", 10.0f);
    press ({ xOf (81), yOfDb (0.0f) }, juce::ModifierKeys::rightButtonModifier);
    editor().getGraph().getFilterTypeMenu()->mouseDown (mouseEventAt (*editor().getGraph().getFilterTypeMenu(), { 130.0f, 130.0f }));
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 81.0f);
    EXPECT_EQ (parameterValue (processor, typeId (81)), 0.0f);
}
} // namespace
