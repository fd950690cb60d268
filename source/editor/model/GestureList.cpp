/*
 * Tracks the parameters whose host change gesture is open, oldest first, so each parameter's
 * gesture is begun once and ended once; endAll closes whatever remains, newest first.
 */
#include "editor/model/GestureList.h"

#include <algorithm>

void GestureList::begin (juce::AudioProcessorParameter& parameter)
{
    if (isOpen (parameter))
        return;

    parameter.beginChangeGesture();
    open.push_back (&parameter);
}

void GestureList::end (juce::AudioProcessorParameter& parameter)
{
    const auto found = std::find (open.begin(), open.end(), &parameter);

    if (found == open.end())
        return;

    // Erased before the end is reported, so the list never holds a gesture the host has already
    // been told is ended.
    open.erase (found);
    parameter.endChangeGesture();
}

void GestureList::endAll()
{
    while (! open.empty())
    {
        auto* newest = open.back();
        open.pop_back();
        newest->endChangeGesture();
    }
}

bool GestureList::isOpen (const juce::AudioProcessorParameter& parameter) const
{
    return std::find (open.begin(), open.end(), &parameter) != open.end();
}
