#pragma once

#include "core/SettingsFiles.h"

// A settings folder of the test's own in place of the user's, so that nothing
// the plug-in reads or writes there outlives the test. The folder in use
// before comes back when it goes (the suite's own, see test_main.cpp).
struct TempSettingsFolder
{
    // made: the folder exists from the start; notMade: only its path is
    // chosen, and the test or the plug-in makes it.
    enum Start { made, notMade };

    explicit TempSettingsFolder (Start start = made)
        : folder (juce::File::createTempFile ("tarsivo-settings")),
          previous (getSettingsFolder())
    {
        if (start == made)
            folder.createDirectory();
        setSettingsFolderOverride (folder);
    }

    ~TempSettingsFolder()
    {
        setSettingsFolderOverride (previous);
        folder.deleteRecursively();
    }

    TempSettingsFolder (const TempSettingsFolder&) = delete;
    TempSettingsFolder& operator= (const TempSettingsFolder&) = delete;

    juce::File folder;

private:
    const juce::File previous;
};
