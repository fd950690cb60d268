#pragma once

#include "dsp/QuillonEngine.h"

/** Lets a test change the voicing without redesigning the bands, so a design made under one
    EQ mode can be measured without that mode's colouring or punch. */
struct EngineTestAccess
{
    static QuillonEngine::Voicing& voicing (QuillonEngine& engine) noexcept { return engine.voicing; }
    static bool& chainsBands (QuillonEngine& engine) noexcept { return engine.chainsBands; }
};
