/*
 * Locates, tests and writes the file whose existence marks the tutorial as seen. write goes
 * through a temporary beside the marker, so a failure leaves no partial file.
 */
#include "editor/overlays/FirstRunMarker.h"

namespace FirstRunMarker
{
juce::File location()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("dazaze").getChildFile ("tutorial.seen");
}

bool exists (const juce::File& marker) { return marker.existsAsFile(); }

bool write (const juce::File& marker)
{
    // createDirectory also succeeds when the folder already exists, so only a real failure stops
    // here.
    if (! marker.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (marker);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk())
            return false;

        stream.setNewLineString ("\r\n");

        if (! stream.writeText ("seen", false, false, nullptr))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace FirstRunMarker
