#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "render/RendererFixture.h"

// lusk-eq-snapshot as a user runs it: a picture of the editor, or a clear refusal.

namespace
{
class SnapshotTest : public RendererTest
{
protected:
    RunResult snapshot (const juce::String& arguments) const
    {
        return runProgram (LUSK_SNAPSHOT_BINARY, arguments);
    }
};

TEST_F (SnapshotTest, DrawsTheEditorAtTheAskedScale)
{
    const auto run = snapshot ("--preset \"vocal - male lead\" --scale 0.5 --set band100=9 shot.png");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (run.out)["width"]), 640);

    const auto image = juce::ImageFileFormat::loadFrom (file ("shot.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 640);
    EXPECT_EQ (image.getHeight(), 360);

    // The +9 dB bell of band 100 (7040 Hz, x = 1019 at full size) shows as a bright curve near
    // the top of the plot; the same place in an empty plot is dark.
    const auto brightestAbove = [&image] (int bottom) {
        float brightest = 0.0f;
        for (int x = 505; x <= 515; ++x)
            for (int y = 35; y < bottom; ++y)
                brightest = std::max (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
        return brightest;
    };
    EXPECT_GT (brightestAbove (90), 0.6f); // +9 dB sits about a fifth of the way down the plot
}

TEST_F (SnapshotTest, ShowsTheTypeMenuOpenOnABand)
{
    const auto run = snapshot ("--menu 83 menu.png");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto image = juce::ImageFileFormat::loadFrom (file ("menu.png"));
    ASSERT_TRUE (image.isValid());

    // The flat curve runs along the 0 dB line (y 275); band 83 sits at x 857. The menu's dark
    // disc covers the curve around the band, the curve shows beyond it, and its labels are lit.
    const auto brightestIn = [&image] (juce::Rectangle<int> area) {
        float brightest = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = std::max (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
        return brightest;
    };
    EXPECT_LT (brightestIn ({ 805, 270, 20, 10 }), 0.3f); // curve under the disc, away from the icons
    EXPECT_GT (brightestIn ({ 600, 270, 20, 10 }), 0.6f); // curve beyond it
    EXPECT_GT (brightestIn ({ 887, 184, 30, 12 }), 0.6f); // "Bell", top right
}

TEST_F (SnapshotTest, ShowsTheTeachingAidsAndTheSaveCardOverTheEditor)
{
    // A +9 dB bell at 7040 Hz is the brightest thing in the graph; each card or veil dims it,
    // and the hover tip lights the panel below the GAIN knob.
    const auto brightestIn = [] (const juce::Image& image, juce::Rectangle<int> area) {
        float brightest = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = std::max (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
        return brightest;
    };
    const juce::Rectangle<int> bell { 1009, 60, 20, 140 }, belowGain { 630, 642, 20, 12 };

    const struct
    {
        const char* option;
        float bellAtMost;
        bool tipShown;
    } cases[] = {
        { "", 1.0f, false },
        { "--tutorial-step 3", 0.35f, false },
        { "--quick-start", 0.15f, false },
        { "--save-overlay", 0.45f, false },
        { "--help-mode", 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option);
        const auto run = snapshot (juce::String ("--set band100=9 ") + c.option + " aid.png");
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto image = juce::ImageFileFormat::loadFrom (file ("aid.png"));
        ASSERT_TRUE (image.isValid());

        if (c.bellAtMost < 1.0f)
            EXPECT_LT (brightestIn (image, bell), c.bellAtMost);
        else
            EXPECT_GT (brightestIn (image, bell), 0.6f);

        EXPECT_EQ (brightestIn (image, belowGain) > 0.7f, c.tipShown);
    }
}

TEST_F (SnapshotTest, RefusesWhatItCannotDo)
{
    const struct
    {
        const char* arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        { "--bogus shot.png", 2, "unknown option" },
        { "shot.jpg", 2, "must end in .png" },
        { "--scale 9 shot.png", 2, "--scale must be" },
        { "--size 10x10 shot.png", 2, "--size must be" },
        { "--menu 121 shot.png", 2, "--menu must be" },
        { "--tutorial-step 9 shot.png", 2, "--tutorial-step must be" },
        { "--preset nothing-like-it shot.png", 2, "no preset is called" },
        { "--set band121=1 shot.png", 2, "band0..band120" },
        { "no-such-dir/shot.png", 1, "cannot write" },
        { "--audio missing.wav shot.png", 1, "cannot read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto run = snapshot (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        EXPECT_FALSE (file ("shot.png").exists());
    }
}
} // namespace
