/*
 * Draws the analyzer's smoothed spectrum behind the curve as a stroked line and a faint fill
 * beneath it. paint keeps both paths until the frame counter or the plot rectangle changes, and
 * otherwise calls build. build takes one frequency for every two pixels, and that frequency list
 * is kept while the width holds. Each frequency becomes a fractional FFT bin, the dB values around
 * that bin are averaged and interpolated, and the level is mapped to a height in the plot.
 */
#include "editor/graph/SpectrumLayer.h"

#include "editor/graph/GraphMapping.h"

namespace
{
// Levels from -70 dB up to +10 dB fill the plot's height.
constexpr float spectrumFloorDb = -70.0f, spectrumRangeDb = 80.0f;
constexpr int spectrumBins = 2048;
} // namespace

void SpectrumLayer::paint (juce::Graphics& g, const SpectrumAnalyzer& analyzer, juce::Rectangle<float> plot, int frame)
{
    if (pathFrame != frame || pathPlot != plot)
    {
        build (analyzer, plot);
        pathFrame = frame;
        pathPlot = plot;
    }

    // Drawn at full resolution: the spectrum changes on nearly every frame it is drawn, and
    // an image of it would have to be re-rendered and resampled each time, which costs more.
    g.setColour (juce::Colour (0x0DCCCCCC));
    g.fillPath (fill);
    g.setColour (juce::Colour (0x40BBBBBB));
    g.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SpectrumLayer::build (const SpectrumAnalyzer& analyzer, juce::Rectangle<float> plot)
{
    const auto& db = analyzer.getSmoothedDb();
    const double rate = analyzer.getSampleRate();
    // One point every two pixels: a 400-pixel plot gives 200 points.
    const int count = static_cast<int> (0.5f * plot.getWidth());
    line.clear();
    fill.clear();

    // Both paths stay empty here, so paint draws nothing.
    if (count < 2 || rate <= 0.0)
        return;

    // One frequency every two pixels, kept while the plot's width stays.
    if (static_cast<int> (hz.size()) != count || std::abs (hzWidth - plot.getWidth()) > 0.5f)
    {
        hz.resize (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
            hz[static_cast<size_t> (i)] = GraphMapping::frequencyAt (2.0 * i / plot.getWidth());

        hzWidth = plot.getWidth();
    }

    for (int i = 0; i < count; ++i)
    {
        // The fractional bin that the frequency falls on; k is its whole part and position - k is
        // the share used to blend toward the next bin.
        const double position = SpectrumAnalyzer::fftSize * hz[static_cast<size_t> (i)] / rate;
        const int k = static_cast<int> (position);
        float level;

        // Frequencies outside the analyzed bins take the first or last bin's level.
        if (k < 0)
            level = db[0];
        else if (k >= spectrumBins - 1)
            level = db[spectrumBins - 1];
        else
        {
            // A mean over a window that widens with frequency, interpolated between bins.
            const int half = juce::jlimit (3, 20, static_cast<int> (0.04 * position));
            const auto mean = [&db] (int from, int to) {
                float total = 0.0f;
                for (int b = from; b <= to; ++b)
                    total += db[static_cast<size_t> (b)];
                return total / static_cast<float> (to - from + 1);
            };
            // Windows are clipped at both ends of the bin range, so near the edges the mean covers
            // fewer bins.
            const float a = mean (std::max (0, k - half), std::min (spectrumBins - 1, k + half));
            const float b = mean (std::max (0, k - half + 1), std::min (spectrumBins - 1, k + half + 1));
            level = a + (b - a) * static_cast<float> (position - k);
        }

        const float n = (level - spectrumFloorDb) / spectrumRangeDb;
        // A level at or below the floor drops 3 pixels under the bottom edge so the line hides
        // there. For example, -30 dB gives n = 0.5, which is half the height; anything above +10
        // dB stays at the top.
        const float y = n <= 0.0005f ? plot.getBottom() + 3.0f : plot.getBottom() - std::min (n, 1.0f) * plot.getHeight();
        const float x = plot.getX() + 2.0f * static_cast<float> (i);

        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }

    // The fill closes the line down to the bottom-right corner and back along the bottom edge.
    fill = line;
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();
}
