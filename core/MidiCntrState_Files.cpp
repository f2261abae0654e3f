#include "MidiCntrState.h"
#include "SettingsFiles.h"

// The settings list and the data file of the mirrored banks.

namespace
{
    constexpr int settingsItemsPersisted = 50;
    const char* const dataFileHead = "*Mopho  Data >";
    const char* const dataFileTrail = "< Mopho  Data";
    constexpr int dataFileHeadSize = 14;
    constexpr int dataFileTrailSize = 13;

    // Several plug-in instances may share one host process, each with banks of
    // its own. Every one writes them when it closes (a host that crashes later
    // keeps what the closed ones received); their writes take turns, so two
    // closing together leave the whole file of one of them.
    juce::CriticalSection& dataFileLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    bool isMessageThreadOrNone()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }
}

// Lets a save handed to the message thread find out whether its engine still
// exists; the engine clears `owner` under `lock` before it goes.
struct MidiCntrState::SettingsSaveGuard
{
    juce::CriticalSection lock;
    MidiCntrState* owner = nullptr;
};

//==============================================================================
void MidiCntrState::attachToFiles()
{
    settingsSaveGuard = std::make_shared<SettingsSaveGuard>();
    settingsSaveGuard->owner = this;
}

void MidiCntrState::detachFromFiles()
{
    {
        const juce::ScopedLock sl (settingsSaveGuard->lock);
        settingsSaveGuard->owner = nullptr;
    }

    // An answer whose save had not reached the message thread yet still counts.
    if (synthFound)
        settings.set (settingsSynthFoundItem, "1");

    loadOrSaveSettings (1);
    saveDataFile();
}

//==============================================================================
void MidiCntrState::setDefaultSettings()
{
    settings.clear();
    settings.addArray ({ "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" });
    while (settings.size() < settingsItemsPersisted)
        settings.add ("0");
}

bool MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto path = getSettingsFilePath();

    // Only a start without a file begins from the defaults; a write keeps
    // whatever the list holds, even when the file has gone meanwhile.
    if (mode == 1)
        return writeSettingsText (path, joinSettingsText (settings));

    if (mode != 0)
        return true;

    bool written = true;

    if (! path.existsAsFile())
    {
        // A first start: the editor offers its connection help then.
        setDefaultSettings();
        settingsDefaulted = true;
        written = writeSettingsText (path, joinSettingsText (settings));
    }

    if (! path.existsAsFile())
        return written;

    const auto text = readSettingsText (path);
    const auto items = text.isNotEmpty() ? parseSettingsText (text) : juce::StringArray();

    if (items.size() > 2)
    {
        settings.clear();
        for (int i = 0; i < juce::jmin (settingsItemsPersisted, items.size()); ++i)
            settings.add (items[i]);
    }
    else
    {
        setDefaultSettings();
        settingsDefaulted = true;
    }

    while (settings.size() < settingsItemsPersisted)
        settings.add ("0");

    return written;
}

void MidiCntrState::requestSettingsSave (SettingsChanges changes)
{
    auto apply = [] (MidiCntrState& state, const SettingsChanges& toApply)
    {
        for (const auto& [item, text] : toApply)
            if (juce::isPositiveAndBelow (item, state.settings.size()))
                state.settings.set (item, text);

        state.loadOrSaveSettings (1);
    };

    if (isMessageThreadOrNone())
    {
        apply (*this, changes);
        return;
    }

    juce::MessageManager::callAsync ([guard = settingsSaveGuard, changes = std::move (changes), apply]
    {
        const juce::ScopedLock sl (guard->lock);
        if (guard->owner != nullptr)
            apply (*guard->owner, changes);
    });
}

void MidiCntrState::noteSynthFound()
{
    if (! synthFound.exchange (true))
        requestSettingsSave ({ { settingsSynthFoundItem, "1" } });
}

//==============================================================================
juce::MemoryBlock MidiCntrState::readDataFile() const
{
    return readWholeFile (getDataFilePath());
}

juce::MemoryBlock MidiCntrState::makeDataImage() const
{
    juce::MemoryBlock image;
    image.append (dataFileHead, (size_t) dataFileHeadSize);

    for (auto* bank : { bankA.get(), bankB.get(), bankC.get() })
    {
        // A bank never filled to its end still takes its whole section, so the
        // sections stay at their fixed offsets.
        juce::MemoryBlock section ((size_t) bankBytes, true);
        if (bank != nullptr)
            section.copyFrom (bank->getRawBank(), 0, (size_t) juce::jmin (bank->getNumBytes(), bankBytes));
        image.append (section.getData(), section.getSize());
    }

    image.append (dataFileTrail, (size_t) dataFileTrailSize);
    return image;
}

bool MidiCntrState::saveDataFile() const
{
    const auto image = makeDataImage();
    const juce::ScopedLock sl (dataFileLock());
    return writeFileAtomically (getDataFilePath(), image.getData(), image.getSize());
}
