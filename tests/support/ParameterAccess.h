#pragma once

#include "processor/SorrelQuillonProcessor.h"

/** A parameter's value in its own units (dB, Q, index), as a user reads and sets it. */
inline float parameterValue (SorrelQuillonProcessor& processor, const juce::String& id)
{
    const auto* p = processor.getParameterState().getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

inline void setParameterValue (SorrelQuillonProcessor& processor, const juce::String& id, float v)
{
    auto* p = processor.getParameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (v));
}
