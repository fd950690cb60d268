#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Makes a folder refuse new files, also for root (which ignores permissions), until it goes
    out of scope. */
class LockedFolder
{
public:
    explicit LockedFolder (juce::File f) : folder (std::move (f)) {}
    ~LockedFolder() { unlock(); }

    /** False when this machine offers no way to lock the folder. */
    bool lock()
    {
        folder.setReadOnly (true, false);

        if (! canCreateFiles())
            return true;

        const auto command = "chattr +i '" + folder.getFullPathName() + "' 2>/dev/null";
        immutable = std::system (command.toRawUTF8()) == 0;
        return ! canCreateFiles();
    }

    void unlock()
    {
        if (immutable)
            std::system (("chattr -i '" + folder.getFullPathName() + "' 2>/dev/null").toRawUTF8());

        immutable = false;
        folder.setReadOnly (false, false);
    }

    bool canCreateFiles() const
    {
        const auto probe = folder.getChildFile ("probe");
        const bool created = probe.create().wasOk();
        probe.deleteFile();
        return created;
    }

private:
    juce::File folder;
    bool immutable = false;
};
