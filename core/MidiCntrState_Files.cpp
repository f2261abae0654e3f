#include "MidiCntrState.h"
#include "SettingsFiles.h"

#include <cstring>

// The settings list, the data file of the mirrored banks and the port file.
//
// Several plug-in instances may share these files (in one host, or in hosts
// of one user), each with its own copy of what they hold. Each instance writes
// what it changed soon after the change, and every write, the one at its end
// included, merges only what it changed since it last read or wrote the file
// into the file as it stands then (see mergeChangedItems): an idle instance
// that closes last leaves the others' newer data alone.

namespace
{
    constexpr int settingsItemsPersisted = 50;
    const char* const dataFileHead = "*Mopho  Data >";
    const char* const dataFileTrail = "< Mopho  Data";
    constexpr int dataFileHeadSize = 14;
    constexpr int dataFileTrailSize = 13;

    // A settings file of fewer items is not a settings list: it reads as the
    // defaults.
    constexpr int fewestSettingsItems = 3;

    // How soon a change reaches the files. Short enough that another instance
    // that closes meanwhile rarely finds it missing, long enough that the 384
    // programs of a bank transfer are written a few times, not 384 times.
    constexpr int fileWatchPeriodMs = 1000;

    bool isMessageThreadOrNone()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }
}

// Writes each change soon after it happens, whoever made it: the pages write
// the mirrors' bytes and the settings items directly, and the MIDI input
// thread fills the mirrors. Runs on the message thread, where JUCE calls it
// with its timer lock released: stopping the timer does not wait for a tick
// already running, so the timer is deleted only on the message thread, after
// any tick has returned (see SettingsSaveGuard).
class MidiCntrState::FileWatch final : public juce::Timer
{
public:
    explicit FileWatch (SettingsSaveGuard& g) : guard (g) {}
    void timerCallback() override;

private:
    SettingsSaveGuard& guard;
};

// What outlives the engine for the message thread: a save handed to it finds
// out whether its engine still exists (the engine clears `owner` under `lock`
// before it goes), and the file watch lives here, so a tick that has begun
// reads nothing freed. An engine that ends on another thread hands a share to
// the message thread, which drops it only after any tick there has returned.
struct MidiCntrState::SettingsSaveGuard
{
    juce::CriticalSection lock;
    MidiCntrState* owner = nullptr;
    std::unique_ptr<FileWatch> fileWatch;
};

void MidiCntrState::FileWatch::timerCallback()
{
    const juce::ScopedLock sl (guard.lock);
    if (guard.owner != nullptr)
        guard.owner->saveChangedFiles();
}

//==============================================================================
void MidiCntrState::attachToFiles()
{
    settingsSaveGuard = std::make_shared<SettingsSaveGuard>();
    settingsSaveGuard->owner = this;
}

void MidiCntrState::watchFiles()
{
    // The banks as start-up read them (or the factory banks that stand in for
    // an unusable file): only what changes from here on is this instance's.
    {
        const juce::ScopedLock sl (lock);
        dataLastSeen = makeDataImage();
    }

    // What start-up itself changed (a channel out of range, the delay items,
    // the items appended to an older list) goes to the files now: kept back
    // until the end, it would count as this instance's latest change and undo
    // what another instance set meanwhile.
    saveChangedFiles();

    // Without a message loop no tick would ever come.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    settingsSaveGuard->fileWatch = std::make_unique<FileWatch> (*settingsSaveGuard);
    settingsSaveGuard->fileWatch->startTimer (fileWatchPeriodMs);
}

void MidiCntrState::detachFromFiles()
{
    // Waits for a tick that is writing: no tick runs on an engine that is going.
    {
        const juce::ScopedLock sl (settingsSaveGuard->lock);
        settingsSaveGuard->owner = nullptr;
    }

    if (settingsSaveGuard->fileWatch != nullptr)
        settingsSaveGuard->fileWatch->stopTimer();

    // A host may end the engine on its own thread while a tick has just begun
    // on the message thread; that tick still reads the timer and the guard. A
    // share handed to the message thread keeps both until that tick has
    // returned: whichever share goes last, no tick can be running by then.
    if (! isMessageThreadOrNone())
        juce::MessageManager::callAsync ([share = settingsSaveGuard] {});

    // An answer whose save had not reached the message thread yet still counts.
    if (synthFound)
        settings.set (settingsSynthFoundItem, "1");

    loadOrSaveSettings (1);
    saveDataFile();
    writePortSettings();
}

std::weak_ptr<const void> MidiCntrState::fileWatchLifetime() const
{
    return settingsSaveGuard;
}

bool MidiCntrState::saveChangedFiles()
{
    bool written = true;

    if (settings != settingsLastSeen)
        written = loadOrSaveSettings (1) && written;

    if (banksDifferFrom (dataLastSeen))
        written = saveDataFile() && written;

    // The names follow each choice of a port; the SysEx-size choice joins them
    // when the MIDI page closes and at the end.
    if (portNames != portNamesLastSeen)
        written = writePortSettings() && written;

    return written;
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
        return saveSettingsChanges();

    if (mode != 0)
        return true;

    bool written = true;
    settingsLastSeen.clear();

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

    if (items.size() >= fewestSettingsItems)
    {
        settings.clear();
        for (int i = 0; i < juce::jmin (settingsItemsPersisted, items.size()); ++i)
            settings.add (items[i]);

        // All of the file, items beyond the persisted ones too: the list
        // appended at start then reads as unchanged.
        settingsLastSeen = items;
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

bool MidiCntrState::saveSettingsChanges()
{
    const juce::ScopedLock filesLock (settingsFilesLock());
    const auto path = getSettingsFilePath();

    auto onDisk = parseSettingsText (readSettingsText (path));
    if (onDisk.size() < fewestSettingsItems)
        onDisk.clear();

    const auto merged = mergeChangedItems (onDisk, settingsLastSeen, settings);
    if (merged != onDisk && ! writeSettingsText (path, joinSettingsText (merged)))
        return false;

    settingsLastSeen = settings;
    return true;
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

bool MidiCntrState::banksDifferFrom (const juce::MemoryBlock& image) const
{
    if ((int) image.getSize() != dataFileHeadSize + 3 * bankBytes + dataFileTrailSize)
        return true;

    // Under the lock: the MIDI input thread writes the mirrors.
    const juce::ScopedLock sl (lock);
    const auto* bytes = static_cast<const juce::uint8*> (image.getData()) + dataFileHeadSize;

    for (auto* bank : { bankA.get(), bankB.get(), bankC.get() })
    {
        if (bank != nullptr && std::memcmp (bank->getRawBank(), bytes, (size_t) bankBytes) != 0)
            return true;
        bytes += bankBytes;
    }

    return false;
}

bool MidiCntrState::saveDataFile()
{
    juce::MemoryBlock image;
    {
        const juce::ScopedLock sl (lock);
        image = makeDataImage();
    }

    // Program by program: a bank received here and a program renamed in
    // another instance both stay.
    const juce::ScopedLock filesLock (settingsFilesLock());
    const auto path = getDataFilePath();
    const auto onDisk = readWholeFile (path);
    const auto merged = mergeChangedRecords (onDisk, dataLastSeen, image,
                                             (size_t) dataFileHeadSize, (size_t) programRecordSize);

    if (merged != onDisk && ! writeFileAtomically (path, merged.getData(), merged.getSize()))
        return false;

    dataLastSeen = image;
    return true;
}
