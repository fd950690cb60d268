#include <gtest/gtest.h>

#include "editor/graph/GraphMapping.h"
#include "editor/graph/ResponseCache.h"

// The graph's axes and the response cache it draws its curve from.

namespace
{
TEST (GraphMapping, AxesAndTheirEdges)
{
    const GraphMapping mapping { { 78.0f, 65.0f, 1124.0f, 421.0f } };
    EXPECT_FLOAT_EQ (mapping.freqToX (20.0), 78.0f);
    EXPECT_FLOAT_EQ (mapping.freqToX (10.0), 78.0f); // below the axis: its edge
    EXPECT_FLOAT_EQ (mapping.freqToX (22000.0), 1202.0f);
    EXPECT_FLOAT_EQ (mapping.freqToX (48000.0), 1202.0f);
    EXPECT_NEAR (mapping.freqToX (std::sqrt (20.0 * 22000.0)), 78.0f + 562.0f, 1e-3f); // the geometric middle
    EXPECT_FLOAT_EQ (mapping.dbToY (12.0), 65.0f);
    EXPECT_FLOAT_EQ (mapping.dbToY (0.0), 65.0f + 210.5f);
    EXPECT_FLOAT_EQ (mapping.dbToY (-12.0), 486.0f);
    EXPECT_FLOAT_EQ (GraphMapping { {} }.freqToX (1000.0), 0.0f);

    const struct
    {
        double hz;
        const char* text;
    } texts[] = {
        { 20.6, "21" },
        { 164.8, "160" },
        { 987.8, "990" },
        { 1234.0, "1.2k" },
        { 1000.0, "1.0k" },
        { 9960.0, "10.0k" },
        { 10400.0, "10k" },
        { 21096.0, "21k" },
        { 0.0, "0" },
        { 440.0, "440" },
        { 55.0, "55" },
    };

    for (const auto& t : texts)
        EXPECT_EQ (GraphMapping::roundedFreqString (t.hz), t.text) << t.hz;
}

class ResponseCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { display.prepare ({ 48000.0, 512, 2 }); }

    QuillonEngine display { false, true };
    ResponseCache cache;
};

TEST_F (ResponseCacheTest, AGridPointPerHalfPixelAndTheSumOfItsBands)
{
    EXPECT_EQ (cache.refresh (1124.0f, display), 2248);
    EXPECT_EQ (cache.thinnedSum().size(), 562u);
    EXPECT_EQ (cache.getNumIncluded(), 0);
    EXPECT_NEAR (cache.getGrid().front(), 20.0, 1e-9);
    EXPECT_NEAR (std::log (cache.getGrid().back() / 22000.0), 0.0, 0.005); // half a pixel short of 22 kHz

    // Two bells: each band's curve is its published response, the sum adds them in dB.
    display.setBandGain (40, 6.0f);
    display.setBandGain (80, -4.0f);
    const int before = cache.getGeneration();
    cache.refresh (1124.0f, display);
    EXPECT_GT (cache.getGeneration(), before);
    EXPECT_EQ (cache.getNumIncluded(), 2);

    const auto& grid = cache.getGrid();
    const auto nearest = [&grid] (double hz) { return static_cast<size_t> (std::min_element (grid.begin(), grid.end(), [hz] (double a, double b) { return std::abs (std::log (a / hz)) < std::abs (std::log (b / hz)); }) - grid.begin()); };

    const auto at40 = nearest (QuillonEngine::getBandTable()[40].frequency);
    EXPECT_NEAR (cache.getBandDb (40)[at40], 6.0, 0.05);
    EXPECT_NEAR (cache.getSum()[at40], cache.getBandDb (40)[at40] + cache.getBandDb (80)[at40], 1e-9);

    // Nothing changed: no new generation. A band switched off leaves the sum.
    const int settled = cache.getGeneration();
    cache.refresh (1124.0f, display);
    EXPECT_EQ (cache.getGeneration(), settled);

    display.setBandBypassed (80, true);
    cache.refresh (1124.0f, display);
    EXPECT_EQ (cache.getNumIncluded(), 1);
    EXPECT_NEAR (cache.getSum()[at40], cache.getBandDb (40)[at40], 1e-9);

    // A carried band is left out too, and comes back when the carry ends.
    cache.refresh (1124.0f, display, [] (int band) { return band == 40; });
    EXPECT_EQ (cache.getNumIncluded(), 0);
    cache.refresh (1124.0f, display);
    EXPECT_EQ (cache.getNumIncluded(), 1);
}

TEST_F (ResponseCacheTest, ANotchSurvivesTheThinning)
{
    // A -30 dB notch: of each group the point with the largest magnitude is kept, sign and all.
    display.setBandFilterType (100, QuillonEngine::notch);
    display.setBandQ (100, 20.0);
    cache.refresh (1124.0f, display);

    const auto& sum = cache.getSum();
    const auto thinned = cache.thinnedSum();
    const double deepest = *std::min_element (sum.begin(), sum.end());
    EXPECT_LT (deepest, -20.0);
    EXPECT_EQ (*std::min_element (thinned.begin(), thinned.end()), deepest);

    // Its thinned neighbourhood stays a dip, not the group's highest value.
    const auto bottom = static_cast<size_t> (std::min_element (thinned.begin(), thinned.end()) - thinned.begin());
    EXPECT_LT (thinned[bottom], thinned[bottom - 3] - 10.0);
    EXPECT_LT (thinned[bottom], thinned[bottom + 3] - 10.0);
}
} // namespace
