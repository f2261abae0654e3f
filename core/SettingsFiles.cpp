#include "SettingsFiles.h"

namespace
{
    juce::File& folderOverride()
    {
        static juce::File folder;
        return folder;
    }
}

void setSettingsFolderOverride (const juce::File& folder)
{
    folderOverride() = folder;
}

juce::File getSettingsFolder()
{
    if (folderOverride() != juce::File())
        return folderOverride();

    // On Windows this is the roaming application-data folder.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ormvale");
}

juce::File getSettingsFilePath()     { return getSettingsFolder().getChildFile ("rovalink.dat"); }
juce::File getDataFilePath()         { return getSettingsFolder().getChildFile ("dataKbd.mph"); }
juce::File getPortSettingsFilePath() { return getSettingsFolder().getChildFile ("zendrafoil.dat"); }
juce::File getLibraryFilePath()      { return getSettingsFolder().getChildFile ("daduLib.m_l"); }

juce::StringArray parseSettingsText (const juce::String& text)
{
    juce::StringArray items;
    const int length = text.length();

    for (int j = 0; j < length;)
    {
        const int a = text.indexOf (j, "^|");
        const int e = text.indexOf (j, "|^");

        if (a < 0 || e < 1)
            break;

        items.add (e > a + 2 ? text.substring (a + 2, e) : juce::String());
        j = e + 1;
    }

    return items;
}

juce::String joinSettingsText (const juce::StringArray& items)
{
    juce::String text;
    for (auto& item : items)
        text << "^|" << item << "|^";
    return text;
}

juce::MemoryBlock readWholeFile (const juce::File& file)
{
    juce::MemoryBlock block;
    if (file.existsAsFile())
        file.loadFileAsData (block);
    return block;
}

juce::String readSettingsText (const juce::File& file)
{
    auto block = readWholeFile (file);
    auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
    return text.length() < 6 ? juce::String() : text;
}

bool writeFileAtomically (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

bool writeSettingsText (const juce::File& file, const juce::String& text)
{
    // Line feeds inside items are stored as CR LF, as the file always has been.
    auto utf8 = text.replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString();
    return writeFileAtomically (file, utf8.data(), utf8.size());
}
