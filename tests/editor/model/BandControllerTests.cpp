#include <gtest/gtest.h>

#include "editor/model/BandController.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/EditorRig.h"
#include "support/ParameterAccess.h"

// The bands' one writer, without an editor: what reaches the host, the display engine and back.

namespace
{
using Field = BandController::Field;
using Gesture = BandController::Gesture;

class BandControllerTest : public ::testing::Test
{
protected:
    BandControllerTest()
    {
        processor.addListener (&host);
        bands.syncFromParameters (true);
    }

    ~BandControllerTest() override { processor.removeListener (&host); }

    float parameter (const juce::String& id) { return parameterValue (processor, id); }
    const QuillonEngine& display() { return processor.getDisplayEngine(); }

    SorrelQuillonProcessor processor;
    HostListener host;
    BandController bands { processor };
};

TEST_F (BandControllerTest, EachWriteReachesTheHostInsideAGestureAndTheDisplayAtOnce)
{
    // A single write: a gesture of its own.
    bands.set (30, Field::gain, 4.5f);
    EXPECT_FLOAT_EQ (parameter ("band30"), 4.5f);
    EXPECT_FLOAT_EQ (display().getBandGain (30), 4.5f);

    // A drag: one gesture over many steps, closed by the last.
    bands.set (30, Field::q, 2.0f, Gesture::during);
    bands.set (30, Field::q, 3.0f, Gesture::during);
    EXPECT_TRUE (bands.getGestures().isOpen (*bands.parameter (30, Field::q)));
    bands.set (30, Field::q, 6.0f, Gesture::finish);
    EXPECT_TRUE (bands.getGestures().isEmpty());
    EXPECT_NEAR (display().getBandQ (30), 6.0, 1.0e-5);

    // Retyping to a cut brings the cut's Q; back to Bell, a third of an octave.
    bands.setType (30, QuillonEngine::lowCut);
    EXPECT_EQ (display().getBandType (30), QuillonEngine::lowCut);
    EXPECT_NEAR (parameter ("bandQ30"), 0.707f, 1.0e-3f);
    bands.setType (30, QuillonEngine::bell);
    EXPECT_NEAR (display().getBandQ (30), 4.318, 1.0e-3);

    bands.select (30);
    EXPECT_EQ (parameter ("selectedBand"), 30.0f);
    EXPECT_EQ (host.gestureFault (processor), "");
}

TEST_F (BandControllerTest, AMoveCarriesTheWholeSettingToTheFirstFreeBandAndLeavesTheOriginFlat)
{
    bands.setType (40, QuillonEngine::highShelf);
    bands.set (40, Field::gain, -6.0f);
    bands.set (40, Field::q, 1.5f);
    bands.set (40, Field::slope, 0.25f);
    bands.set (52, Field::gain, 3.0f); // taken: the carry walks past it

    const auto isFree = [this] (int band) { return ! bands.isShaped (band); };
    EXPECT_EQ (bands.move (40, 52, isFree), 53);

    const struct
    {
        const char* id;
        float value;
    } expected[] = {
        { "bandType53", 2.0f },
        { "band53", -6.0f },
        { "bandQ53", 1.5f },
        { "bandSlope53", 0.25f },
        { "bandType40", 0.0f },
        { "band40", 0.0f },
        { "bandQ40", 4.318f },
        { "bandSlope40", 0.0f },
        { "band52", 3.0f },
    };

    for (const auto& e : expected)
        EXPECT_NEAR (parameter (e.id), e.value, 1.0e-3f) << e.id;

    EXPECT_EQ (display().getBandType (53), QuillonEngine::highShelf);
    EXPECT_NEAR (display().getBandQ (53), 1.5, 1.0e-3);
    EXPECT_FALSE (bands.isShaped (40));
    EXPECT_EQ (bands.listedBands(), (std::vector<int> { 52, 53 }));

    // Nowhere to go: nothing moves.
    EXPECT_EQ (bands.move (53, 120, [] (int) { return false; }), 53);
    EXPECT_NEAR (parameter ("band53"), -6.0f, 1.0e-3f);

    // A drag that carries goes on shaping its field inside the open gesture.
    EXPECT_EQ (bands.move (53, 60, isFree, BandController::Shaping { Field::gain, 7.0f }), 60);
    EXPECT_NEAR (parameter ("band60"), 7.0f, 1.0e-3f);
    EXPECT_TRUE (bands.getGestures().isOpen (*bands.parameter (60, Field::gain)));
    bands.getGestures().endAll();
    EXPECT_EQ (host.gestureFault (processor), "");
}

TEST_F (BandControllerTest, TheDisplayFollowsTheHostOnlyAfterAChangeAndNeverOverAHeldOrPreviewedBand)
{
    EXPECT_FALSE (bands.syncFromParameters()); // nothing changed since the constructor's sync

    // The host's automation: the parameter changes, and the next sync brings it in.
    setParameterValue (processor, "band20", 5.0f);
    EXPECT_TRUE (bands.syncFromParameters());
    EXPECT_FLOAT_EQ (display().getBandGain (20), 5.0f);
    EXPECT_FALSE (bands.syncFromParameters());

    // A band held by a drag keeps what the drag set, until it is released.
    bands.hold (20);
    processor.getDisplayEngine().setBandGain (20, 8.0f);
    setParameterValue (processor, "band21", 2.0f);
    bands.syncFromParameters();
    EXPECT_FLOAT_EQ (display().getBandGain (20), 8.0f);
    EXPECT_FLOAT_EQ (display().getBandGain (21), 2.0f);
    bands.release();
    EXPECT_TRUE (bands.syncFromParameters());
    EXPECT_FLOAT_EQ (display().getBandGain (20), 5.0f);

    // A previewed band is drawn as previewed whatever the host does, and goes when it ends.
    bands.preview (70, QuillonEngine::notch, 0.0f, 10.0f, 0.0f);
    setParameterValue (processor, "band22", 1.0f);
    EXPECT_FALSE (bands.syncFromParameters());
    EXPECT_EQ (display().getBandType (70), QuillonEngine::notch);
    EXPECT_TRUE (bands.endPreview());
    EXPECT_EQ (display().getBandType (70), QuillonEngine::bell);
    EXPECT_FLOAT_EQ (display().getBandGain (22), 1.0f);
}
} // namespace
