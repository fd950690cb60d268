// Draws the editor's artwork at build time: the logo (SVG), the mark (PNG) and the plate map
// (PNG), so that the repository holds the recipe rather than opaque images. Deterministic:
// the same source gives the same bytes.
//
// usage: lusk-artwork OUTPUT_FOLDER

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

//==============================================================================
// PNG writing: 8-bit RGB or RGBA, one IDAT chunk, filter 0 on every row.

void putBigEndian (std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<uint8_t> (value >> shift));
}

void putChunk (std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBigEndian (out, static_cast<uint32_t> (data.size()));
    std::vector<uint8_t> body (type, type + 4);
    body.insert (body.end(), data.begin(), data.end());
    out.insert (out.end(), body.begin(), body.end());
    putBigEndian (out, static_cast<uint32_t> (crc32 (0, body.data(), static_cast<uInt> (body.size()))));
}

bool writePng (const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> raw;
    raw.reserve (static_cast<size_t> (height) * (1 + static_cast<size_t> (width * channels)));

    for (int y = 0; y < height; ++y)
    {
        raw.push_back (0);
        const auto* row = pixels.data() + static_cast<size_t> (y) * static_cast<size_t> (width * channels);
        raw.insert (raw.end(), row, row + width * channels);
    }

    uLongf packedSize = compressBound (static_cast<uLong> (raw.size()));
    std::vector<uint8_t> packed (packedSize);

    if (compress2 (packed.data(), &packedSize, raw.data(), static_cast<uLong> (raw.size()), 9) != Z_OK)
        return false;

    packed.resize (packedSize);

    std::vector<uint8_t> header;
    putBigEndian (header, static_cast<uint32_t> (width));
    putBigEndian (header, static_cast<uint32_t> (height));
    header.push_back (8);                                            // bits per channel
    header.push_back (static_cast<uint8_t> (channels == 4 ? 6 : 2)); // RGBA or RGB
    header.push_back (0);                                            // deflate
    header.push_back (0);                                            // adaptive filtering
    header.push_back (0);                                            // no interlace

    std::vector<uint8_t> file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    putChunk (file, "IHDR", header);
    putChunk (file, "IDAT", packed);
    putChunk (file, "IEND", {});

    std::ofstream stream (path, std::ios::binary);
    stream.write (reinterpret_cast<const char*> (file.data()), static_cast<std::streamsize> (file.size()));
    return static_cast<bool> (stream);
}

uint8_t toByte (double value) { return static_cast<uint8_t> (std::clamp (std::lround (value), 0L, 255L)); }

/** A small deterministic hash in 0..1, for texture that must not change between builds. */
double hash (int x, int y)
{
    uint32_t h = static_cast<uint32_t> (x) * 374761393u + static_cast<uint32_t> (y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double> ((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

//==============================================================================
// The plate map: three control channels for the brushed side plates.
//   red   tone: ~40 at the top, a peak of ~244 at row 1779 (62 %), ~32 at the bottom,
//         rising slightly from left to right;
//   green a faint vertical sheen a quarter of the way in from the left (at most 7);
//   blue  shadow: 15, broken by grooves (12-row period: 4 rows at 15, 8 at 0), darker towards
//         the left edge (~99 fading to 15 within 40 columns) and the top and bottom rows.

constexpr int plateWidth = 192;
constexpr int plateHeight = 2880;
constexpr int plateMidRow = plateHeight / 2;
constexpr int plateTonePeakRow = 1779; // 62 % of the height
constexpr double plateToneTop = 40.0, plateToneMid = 117.0, plateTonePeak = 244.0, plateToneBottom = 32.0;
constexpr double plateToneLeftRightRise = 13.0 / 117.0; // mid-height tone ~111 at the left, ~124 at the right
constexpr double plateSheenColumn = plateWidth / 4.0;
constexpr double plateSheenWidth = 14.0;
constexpr double plateSheenMax = 7.0;
constexpr int grooveRows = 12, grooveLitRows = 4;
constexpr double shadowBase = 15.0;
constexpr double shadowLeftEdge = 99.0;
constexpr double shadowLeftFadeColumns = 40.0;
constexpr double shadowTopEdge = 123.0, shadowBottomEdge = 114.0;
constexpr double shadowEdgeFadeRows = 24.0;

std::vector<uint8_t> plateMap()
{
    std::vector<uint8_t> pixels (static_cast<size_t> (plateWidth * plateHeight * 3));

    for (int y = 0; y < plateHeight; ++y)
    {
        // A slow rise to mid height, a quicker swell to the peak and a long fall to the bottom.
        double tone;

        if (y <= plateMidRow)
        {
            tone = plateToneTop + (plateToneMid - plateToneTop) * y / plateMidRow;
        }
        else if (y <= plateTonePeakRow)
        {
            const double t = static_cast<double> (y - plateMidRow) / (plateTonePeakRow - plateMidRow);
            tone = plateToneMid + (plateTonePeak - plateToneMid) * 0.5 * (1.0 - std::cos (pi * t));
        }
        else
        {
            const double t = static_cast<double> (y - plateTonePeakRow) / (plateHeight - 1 - plateTonePeakRow);
            tone = plateToneBottom + (plateTonePeak - plateToneBottom) * 0.5 * (1.0 + std::cos (pi * t));
        }

        const bool grooveLit = y % grooveRows < grooveLitRows;
        const double fromTop = static_cast<double> (y), fromBottom = static_cast<double> (plateHeight - 1 - y);

        for (int x = 0; x < plateWidth; ++x)
        {
            const double across = static_cast<double> (x) / (plateWidth - 1) - 0.5;
            const double red = tone * (1.0 + plateToneLeftRightRise * across) + (hash (0, y) - 0.5) * 2.0; // brushed: one grain per row

            const double sheenDistance = (x - plateSheenColumn) / plateSheenWidth;
            const double green = plateSheenMax * std::exp (-sheenDistance * sheenDistance);

            double blue = grooveLit ? shadowBase : 0.0;
            if (x < shadowLeftFadeColumns)
                blue = std::max (blue, shadowLeftEdge + (shadowBase - shadowLeftEdge) * x / shadowLeftFadeColumns);

            blue = std::max (blue, shadowTopEdge * std::max (0.0, 1.0 - fromTop / shadowEdgeFadeRows));
            blue = std::max (blue, shadowBottomEdge * std::max (0.0, 1.0 - fromBottom / shadowEdgeFadeRows));

            auto* p = pixels.data() + (static_cast<size_t> (y) * plateWidth + static_cast<size_t> (x)) * 3;
            p[0] = toByte (red);
            p[1] = toByte (green);
            p[2] = toByte (blue);
        }
    }

    return pixels;
}

//==============================================================================
// The logo: a badge of a ring, an equalizer curve over five semitone bars and the letters
// LUSK, every shape filled with one of the eleven artwork colours (the editor recolours them
// all to one).

const std::array<const char*, 11> logoColours { "#F1F093", "#E8DB7D", "#EFEB8D", "#E3D275", "#CCA54D", "#CAA146",
                                                "#D9BC62", "#D1B056", "#DEC76D", "#EADD80", "#595A5B" };

std::string number (double v)
{
    std::ostringstream s;
    s.precision (1);
    s << std::fixed << v;
    return s.str();
}

/** A closed band between the curve y(x) and the same curve moved down by `thickness`. */
std::string curveBand (double left, double right, double thickness, double (*curve) (double))
{
    constexpr int steps = 96;
    std::string d = "M";

    for (int i = 0; i <= steps; ++i)
    {
        const double x = left + (right - left) * i / steps;
        d += (i == 0 ? "" : " L") + number (x) + " " + number (curve (x));
    }

    for (int i = steps; i >= 0; --i)
    {
        const double x = left + (right - left) * i / steps;
        d += " L" + number (x) + " " + number (curve (x) + thickness);
    }

    return d + " Z";
}

double bellCurve (double x)
{
    // A boosted bell centred on the badge, with a shelf lift to the right.
    const double u = (x - 480.0) / 110.0;
    return 560.0 - 190.0 * std::exp (-u * u) - 40.0 / (1.0 + std::exp (-(x - 650.0) / 40.0));
}

std::string logoSvg()
{
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 960\" width=\"960\" height=\"960\">\n";

    // The ring, as two arcs (outer clockwise, inner counter-clockwise) in one path.
    svg << "  <path fill=\"" << logoColours[10] << "\" fill-rule=\"evenodd\" d=\"M480 40 A440 440 0 1 1 479.9 40 Z "
        << "M480 84 A396 396 0 1 0 480.1 84 Z\"/>\n";
    svg << "  <path fill=\"" << logoColours[4] << "\" fill-rule=\"evenodd\" d=\"M480 100 A380 380 0 1 1 479.9 100 Z "
        << "M480 112 A368 368 0 1 0 480.1 112 Z\"/>\n";

    // Five bars, like bands of the equalizer, each reaching up to just below the response
    // curve, so that the curve floats over them even when the logo is drawn in one colour.
    constexpr double curveThickness = 22.0, gapBelowCurve = 18.0, barsBottom = 640.0, barWidth = 60.0;

    for (int i = 0; i < 5; ++i)
    {
        const double x = 270.0 + i * 90.0;
        double top = 0.0;

        for (double u = x; u <= x + barWidth; u += 1.0)
            top = std::max (top, bellCurve (u) + curveThickness + gapBelowCurve);

        svg << "  <rect fill=\"" << logoColours[static_cast<size_t> (5 + i)] << "\" x=\"" << number (x) << "\" y=\"" << number (top)
            << "\" width=\"" << number (barWidth) << "\" height=\"" << number (barsBottom - top) << "\" rx=\"10\"/>\n";
    }

    // The response curve over them.
    svg << "  <path fill=\"" << logoColours[0] << "\" d=\"" << curveBand (190.0, 770.0, curveThickness, bellCurve) << "\"/>\n";

    // LUSK in block letters below the bars.
    const double top = 690.0, height = 110.0, stroke = 26.0;
    const auto rect = [&svg] (size_t colour, double x, double y, double w, double h) {
        svg << "  <rect fill=\"" << logoColours[colour] << "\" x=\"" << number (x) << "\" y=\"" << number (y) << "\" width=\"" << number (w)
            << "\" height=\"" << number (h) << "\"/>\n";
    };

    // L
    rect (1, 270.0, top, stroke, height);
    rect (1, 270.0, top + height - stroke, 80.0, stroke);
    // U
    rect (2, 375.0, top, stroke, height);
    rect (2, 449.0, top, stroke, height);
    rect (2, 375.0, top + height - stroke, 100.0, stroke);
    // S
    rect (3, 500.0, top, 100.0, stroke);
    rect (3, 500.0, top, stroke, 0.5 * height);
    rect (3, 500.0, top + 0.5 * (height - stroke), 100.0, stroke);
    rect (3, 574.0, top + 0.5 * height, stroke, 0.5 * height);
    rect (3, 500.0, top + height - stroke, 100.0, stroke);
    // K
    rect (9, 625.0, top, stroke, height);
    svg << "  <path fill=\"" << logoColours[8] << "\" d=\"M651 " << number (top + 0.5 * height - 14.0) << " L700 " << number (top) << " L730 "
        << number (top) << " L672 " << number (top + 0.5 * height) << " L730 " << number (top + height) << " L700 " << number (top + height)
        << " L651 " << number (top + 0.5 * height + 14.0) << " Z\"/>\n";

    svg << "</svg>\n";
    return svg.str();
}

//==============================================================================
// The mark: a small round badge with the response curve, anti-aliased, with alpha.

constexpr int markSize = 256;

std::vector<uint8_t> markImage()
{
    std::vector<uint8_t> pixels (static_cast<size_t> (markSize * markSize * 4));
    constexpr int supersample = 4;
    const double centre = markSize / 2.0, radius = markSize * 0.46, ringWidth = markSize * 0.05;

    for (int y = 0; y < markSize; ++y)
    {
        for (int x = 0; x < markSize; ++x)
        {
            double cover = 0.0, curveCover = 0.0;

            for (int sy = 0; sy < supersample; ++sy)
            {
                for (int sx = 0; sx < supersample; ++sx)
                {
                    const double px = x + (sx + 0.5) / supersample, py = y + (sy + 0.5) / supersample;
                    const double r = std::hypot (px - centre, py - centre);

                    if (r <= radius && r >= radius - ringWidth)
                        cover += 1.0;

                    // The curve of the logo, scaled into the badge.
                    const double lx = 190.0 + (px - markSize * 0.16) / (markSize * 0.68) * 580.0;
                    const double ly = bellCurve (lx) * markSize / 960.0 + markSize * 0.02;

                    if (r < radius - ringWidth && px > markSize * 0.16 && px < markSize * 0.84 && std::abs (py - ly) < markSize * 0.028)
                        curveCover += 1.0;
                }
            }

            const double samples = supersample * supersample;
            const double alpha = std::min (1.0, (cover + curveCover) / samples);
            auto* p = pixels.data() + (static_cast<size_t> (y) * markSize + static_cast<size_t> (x)) * 4;
            p[0] = 0xE6;
            p[1] = 0xE6;
            p[2] = 0xF0;
            p[3] = toByte (alpha * 255.0);
        }
    }

    return pixels;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: lusk-artwork OUTPUT_FOLDER\n");
        return 2;
    }

    const std::string folder = argv[1];
    std::ofstream logo (folder + "/wren_logo.svg", std::ios::binary);
    logo << logoSvg();

    const bool ok = static_cast<bool> (logo) && writePng (folder + "/wren_mark.png", markSize, markSize, 4, markImage())
                    && writePng (folder + "/lusk_plate_map.png", plateWidth, plateHeight, 3, plateMap());

    if (! ok)
        std::fprintf (stderr, "lusk-artwork: cannot write the artwork into %s\n", folder.c_str());

    return ok ? 0 : 1;
}
