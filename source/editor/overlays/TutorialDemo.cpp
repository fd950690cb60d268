/*
 * Drives the tutorial's demonstration bands through BandController's preview. showBell and
 * showCuts preview bands at the bands nearest fixed frequencies, and end drops the preview. Every
 * change reports through onBandsChanged so the views draw again.
 */
#include "editor/overlays/TutorialDemo.h"

#include "dsp/FrequencyTable.h"

namespace
{
constexpr double demoBellHz = 240.0, demoLowCutHz = 45.0, demoShelfHz = 12500.0;
constexpr float demoBellGainDb = 5.0f, demoBellQ = 4.318f, demoCutQ = 0.707f, demoShelfGainDb = -4.0f;
constexpr float demoLowCutSlope = 4.0f / 9.0f;

// Keeps only the band index of the nearest-band lookup.
int nearestBand (double hz) { return FrequencyTable::findNearestBand (hz).first; }
} // namespace

void TutorialDemo::showBell()
{
    bands.preview (nearestBand (demoBellHz), QuillonEngine::bell, demoBellGainDb, demoBellQ, 0.0f);
    changed();
}

void TutorialDemo::showCuts()
{
    const int lowCut = nearestBand (demoLowCutHz);
    // The low cut keeps the band's own current gain and changes only its type, Q and slope.
    bands.preview (lowCut, QuillonEngine::lowCut, bands.band (lowCut).gainDb, demoCutQ, demoLowCutSlope);
    bands.preview (nearestBand (demoShelfHz), QuillonEngine::highShelf, demoShelfGainDb, demoCutQ, 0.0f);
    changed();
}

void TutorialDemo::end()
{
    // With nothing previewed this does nothing, so onEnded and onBandsChanged fire once per
    // demonstration.
    if (! bands.isPreviewing())
        return;

    bands.endPreview();

    if (onEnded)
        onEnded();

    changed();
}

void TutorialDemo::changed()
{
    if (onBandsChanged)
        onBandsChanged();
}
