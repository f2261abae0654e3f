#include "SettingsFiles.h"

#include <cstring>
#include <string>
#include <string_view>

#if JUCE_WINDOWS
 #define WIN32_LEAN_AND_MEAN
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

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

    // Each search goes on from the last item, in the UTF-8 bytes: counting
    // characters from the start for every item would let a long damaged file
    // hold up the plug-in's start for minutes. Both markers are ASCII, so
    // every match lies between two characters.
    const std::string_view bytes (text.toRawUTF8());
    constexpr auto none = std::string_view::npos;

    // The next "^|" stays valid until the search passes it.
    auto a = bytes.find ("^|");

    for (size_t j = 0; j < bytes.size();)
    {
        if (a != none && a < j)
            a = bytes.find ("^|", j);

        const auto e = bytes.find ("|^", j);

        if (a == none || e == none || e < 1)
            break;

        items.add (e > a + 2 ? juce::String::fromUTF8 (bytes.data() + a + 2, (int) (e - a - 2)) : juce::String());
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

//==============================================================================
namespace
{
    constexpr juce::uint8 portSeparators[] = { 0x0f, 0x10, 0x11, 0x12 };

    // UTF-8 when the bytes are valid UTF-8; otherwise, as files from older
    // writers hold, each byte is the character of that code. A zero byte ends
    // the text.
    juce::String textFromBytes (const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return {};

        const auto* chars = static_cast<const char*> (data);
        if (const auto* zero = static_cast<const char*> (std::memchr (chars, 0, size)))
            size = (size_t) (zero - chars);

        if (size == 0)
            return {};

        if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
            return juce::String::fromUTF8 (chars, (int) size);

        // Encoded in one go: appending character by character measures the
        // whole text again each time.
        std::string utf8;
        utf8.reserve (size * 2);
        for (size_t i = 0; i < size; ++i)
        {
            const auto c = (juce::uint8) chars[i];
            if (c < 0x80)
            {
                utf8 += (char) c;
            }
            else
            {
                utf8 += (char) (0xc0 | (c >> 6));
                utf8 += (char) (0x80 | (c & 0x3f));
            }
        }
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    juce::StringArray defaultPortNames()
    {
        return { "NONE", "NONE", "NONE", "0" };
    }
}

juce::MemoryBlock makePortSettingsBytes (const juce::StringArray& portNames)
{
    const auto defaults = defaultPortNames();
    juce::MemoryBlock bytes;

    for (int i = 0; i < 4; ++i)
    {
        const auto text = i < portNames.size() ? portNames[i] : defaults[i];

        // The bytes the name holds, counted as they are: a name read from a
        // damaged file may spell a character in more bytes than UTF-8 needs,
        // and counting the character's shortest form would cut the name.
        const auto* utf8 = text.toRawUTF8();
        bytes.append (utf8, std::strlen (utf8));
        bytes.append (portSeparators + i, 1);
    }

    return bytes;
}

juce::StringArray parsePortSettingsBytes (const juce::MemoryBlock& block)
{
    auto names = defaultPortNames();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const int size = (int) block.getSize();

    // A separator that occurs more than once counts at its last occurrence.
    int at[4] = { -1, -1, -1, -1 };
    for (int i = 0; i < size; ++i)
        if (bytes[i] >= portSeparators[0] && bytes[i] <= portSeparators[3])
            at[bytes[i] - portSeparators[0]] = i;

    auto fieldBetween = [&] (int start, int end, juce::String& field)
    {
        if (start < 0 || end <= start)
            return false;

        for (int i = start; i < end; ++i)
            if (bytes[i] >= portSeparators[0] && bytes[i] <= portSeparators[3])
                return false;

        field = textFromBytes (bytes + start, (size_t) (end - start));
        return true;
    };

    // The input name runs from the start; an empty one is never a device.
    juce::String field;
    if (at[0] > 0 && fieldBetween (0, at[0], field))
        names.set (0, field);

    for (int i = 1; i < 3; ++i)
        if (at[i - 1] >= 0 && fieldBetween (at[i - 1] + 1, at[i], field))
            names.set (i, field);

    if (at[2] >= 0 && fieldBetween (at[2] + 1, at[3], field))
        names.set (3, juce::String (field.getIntValue()));

    return names;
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
    auto text = textFromBytes (block.getData(), block.getSize());
    return text.length() < 6 ? juce::String() : text;
}

namespace
{
    bool writeWholeFile (const juce::File& file, const void* data, size_t size)
    {
        juce::FileOutputStream out (file, 16384);
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        return ! out.getStatus().failed();
    }

   #if JUCE_WINDOWS
    // Windows' ReplaceFile without a backup, which JUCE's TemporaryFile uses,
    // can leave the old file deleted when it fails half way, and JUCE retries
    // it for half a second. One rename over the target (MoveFileEx) either
    // happens or leaves both files as they were.
    bool replaceOnWindows (const juce::File& temp, const juce::File& target)
    {
        const auto* from = temp.getFullPathName().toWideCharPointer();
        const auto* to = target.getFullPathName().toWideCharPointer();

        // A few short tries outlast a scanner or indexer that opened the file
        // for a moment, and keep the message thread waiting only briefly.
        constexpr int attempts = 3;
        constexpr int pauseMs = 20;

        for (int i = 0; i < attempts; ++i)
        {
            if (MoveFileExW (from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;

            const auto error = GetLastError();
            if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
                break;

            if (i + 1 < attempts)
                Sleep (pauseMs);
        }

        return false;
    }

    bool isReadOnlyOnWindows (const juce::File& file)
    {
        const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
   #endif
}

bool writeFileAtomically (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

   #if JUCE_WINDOWS
    // The user's read-only flag protects the file from us as well. (A rename
    // over it succeeds under Wine, so it is not left to MoveFileEx to refuse.)
    if (isReadOnlyOnWindows (file))
        return false;
   #endif

    // The new content goes to a sibling first, which the temporary file deletes
    // again whenever it was not moved over the target.
    juce::TemporaryFile temp (file);
    if (! writeWholeFile (temp.getFile(), data, size))
        return false;

   #if JUCE_WINDOWS
    return replaceOnWindows (temp.getFile(), file);
   #else
    // Linux and macOS: rename() over the target is atomic.
    return temp.overwriteTargetFileWithTemporary();
   #endif
}

bool writeSettingsText (const juce::File& file, const juce::String& text)
{
    // Line feeds inside items are stored as CR LF, as the file always has been.
    auto utf8 = text.replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString();
    return writeFileAtomically (file, utf8.data(), utf8.size());
}

//==============================================================================
juce::StringArray mergeChangedItems (const juce::StringArray& onDisk,
                                     const juce::StringArray& lastSeen,
                                     const juce::StringArray& mine)
{
    auto merged = mine;

    for (int i = 0; i < mine.size(); ++i)
        if (i < lastSeen.size() && i < onDisk.size() && mine[i] == lastSeen[i])
            merged.set (i, onDisk[i]);

    return merged;
}

juce::MemoryBlock mergeChangedRecords (const juce::MemoryBlock& onDisk,
                                       const juce::MemoryBlock& lastSeen,
                                       const juce::MemoryBlock& mine,
                                       size_t first, size_t recordSize)
{
    auto merged = mine;
    if (onDisk.getSize() != mine.getSize() || recordSize == 0)
        return merged;

    const auto* mineBytes = static_cast<const juce::uint8*> (mine.getData());
    const auto* seenBytes = static_cast<const juce::uint8*> (lastSeen.getData());

    for (size_t at = first; at + recordSize <= mine.getSize(); at += recordSize)
    {
        const bool unchanged = at + recordSize <= lastSeen.getSize()
                            && std::memcmp (mineBytes + at, seenBytes + at, recordSize) == 0;
        if (unchanged)
            merged.copyFrom (static_cast<const juce::uint8*> (onDisk.getData()) + at, (int) at, recordSize);
    }

    return merged;
}

//==============================================================================
juce::CriticalSection& settingsFilesLock()
{
    static juce::CriticalSection lock;
    return lock;
}
