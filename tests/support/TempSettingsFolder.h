#pragma once

#include "core/SettingsFiles.h"

// A settings folder of the test's own in place of the user's, so that nothing
// the plug-in reads or writes there outlives the test.
struct TempSettingsFolder
{
    // made: the folder exists from the start; notMade: only its path is
    // chosen, and the test or the plug-in makes it.
    enum Start { made, notMade };

    explicit TempSettingsFolder (Start start = made)
        : folder (juce::File::createTempFile ("tarsivo-settings"))
    {
        if (start == made)
            folder.createDirectory();
        setSettingsFolderOverride (folder);
    }

    ~TempSettingsFolder()
    {
        setSettingsFolderOverride ({});
        folder.deleteRecursively();
    }

    TempSettingsFolder (const TempSettingsFolder&) = delete;
    TempSettingsFolder& operator= (const TempSettingsFolder&) = delete;

    juce::File folder;
};
