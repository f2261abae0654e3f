#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "core/SettingsFiles.h"

namespace
{
    // The suite's settings folder, in place of the user's from the start: no
    // test reads the user's settings or writes beside them. It stays empty, as
    // a test that needs settings makes a folder of its own (TempSettingsFolder):
    // a test that wrote here would hand its files to every test after it, so
    // it fails, naming them, and the folder is emptied for the next test.
    class SuiteSettingsFolder final : public ::testing::EmptyTestEventListener
    {
    public:
        SuiteSettingsFolder() : folder (juce::File::createTempFile ("tarsivo-suite-settings"))
        {
            folder.createDirectory();
            setSettingsFolderOverride (folder);
        }

        ~SuiteSettingsFolder() override
        {
            folder.deleteRecursively();
        }

        // Called before the printer's own, so a failure added here is the test's.
        void OnTestEnd (const ::testing::TestInfo&) override
        {
            if (getSettingsFolder() != folder)
            {
                ADD_FAILURE() << "the test left the settings folder at " << getSettingsFolder().getFullPathName();
                setSettingsFolderOverride (folder);
            }

            juce::StringArray written;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                written.add (entry.getFile().getFileName());

            if (! written.isEmpty())
            {
                written.sort (false);
                ADD_FAILURE() << "the test wrote " << written.joinIntoString (", ")
                              << " to the suite's settings folder: give it a TempSettingsFolder";
                folder.deleteRecursively();
                folder.createDirectory();
            }
        }

    private:
        const juce::File folder;
    };
}

// Every test runs with JUCE's message manager in place (change messages, timers
// and components need it), exactly once for the whole process.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    SuiteSettingsFolder settings;
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append (&settings);
    const int result = RUN_ALL_TESTS();
    listeners.Release (&settings);
    return result;
}
