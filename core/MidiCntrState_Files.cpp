#include "MidiCntrState.h"
#include "SettingsFiles.h"

// The settings list and the data file of the mirrored banks.

namespace
{
    constexpr int settingsItemsPersisted = 50;
    const char* const dataFileHead = "*Mopho  Data >";
    const char* const dataFileTrail = "< Mopho  Data";
    constexpr int dataFileHeadSize = 14;
}

//==============================================================================
void MidiCntrState::setDefaultSettings()
{
    settings.clear();
    settings.addArray ({ "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" });
    while (settings.size() < settingsItemsPersisted)
        settings.add ("0");
}

void MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto path = getSettingsFilePath();

    if (! path.existsAsFile())
    {
        setDefaultSettings();
        writeSettingsText (path, joinSettingsText (settings));
    }

    if (! path.existsAsFile())
        return;

    if (mode == 0)
    {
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
    }
    else if (mode == 1)
    {
        writeSettingsText (path, joinSettingsText (settings));
    }
}

juce::MemoryBlock MidiCntrState::readDataFile() const
{
    return readWholeFile (getDataFilePath());
}

juce::MemoryBlock MidiCntrState::makeDataImage() const
{
    juce::MemoryBlock image;
    image.append (dataFileHead, (size_t) dataFileHeadSize);

    for (auto* bank : { bankA.get(), bankB.get(), bankC.get() })
        if (bank != nullptr)
            image.append (bank->getRawBank(), (size_t) bank->getNumBytes());

    image.append (dataFileTrail, 13);
    return image;
}

bool MidiCntrState::saveDataFile() const
{
    const auto image = makeDataImage();
    return writeFileAtomically (getDataFilePath(), image.getData(), image.getSize());
}

