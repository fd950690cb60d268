#pragma once

/** The codes that travel between the parameters, the engine and the design code: filter types,
    EQ modes and per-band channel modes. A leaf header, so design code needs nothing else. */
struct BandCodes
{
    enum FilterType
    {
        bell = 0,
        lowShelf,
        highShelf,
        highCut,
        lowCut,
        notch,
        bandPass,
        allPass,
        numFilterTypes
    };

    enum EqMode
    {
        normal = 0,
        console,
        punchy,
        modern,
        rovediClean,
        rovediTube,
        numEqModes
    };

    enum ChannelMode
    {
        bothChannels = 0,
        midOnly,
        sideOnly
    };
};
