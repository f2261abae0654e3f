// Runs writeFileAtomically against what Windows does to a file that is being
// replaced: another program reading it, a read-only flag. Prints one line per
// check and exits 1 when any failed. Each case works in a fresh folder under
// the Windows temp folder.
#include <juce_core/juce_core.h>

#include "core/SettingsFiles.h"
#include "support/CheckLines.h"

#include <cstring>
#include <functional>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace
{
    CheckLines lines ("file-replace");

    bool write (const juce::File& file, const char* text)
    {
        return writeFileAtomically (file, text, std::strlen (text));
    }

    // Read through a handle of our own that lets others delete and rename,
    // so looking never changes what is looked at.
    juce::String contentOf (const juce::File& file)
    {
        HANDLE h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";

        char buffer[256] = {};
        DWORD got = 0;
        ReadFile (h, buffer, sizeof (buffer) - 1, &got, nullptr);
        CloseHandle (h);
        return juce::String (buffer, (size_t) got);
    }

    juce::String namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (true);
        return names.joinIntoString (" ");
    }

    struct Case
    {
        explicit Case (const char* name)
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tarsivo-file-replace").getChildFile (name)),
              target (folder.getChildFile ("rovalink.dat"))
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }

        ~Case()
        {
            SetFileAttributesW (target.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);
            folder.deleteRecursively();
        }

        // The folder holds the target and nothing else: no temporary or backup file is left behind.
        bool onlyTheTargetRemains() const { return namesIn (folder) == target.getFileName(); }

        juce::File folder, target;
    };

    double millisecondsOf (const std::function<void()>& f)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        f();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main()
{
    {
        Case c ("missing");
        lines.check (write (c.target, "new") && contentOf (c.target) == "new" && c.onlyTheTargetRemains(),
                     "a missing target is created");
    }

    {
        Case c ("plain");
        write (c.target, "old");
        lines.check (write (c.target, "new") && contentOf (c.target) == "new" && c.onlyTheTargetRemains(),
                     "an existing target is replaced");
    }

    // A reader holding the target open: one that does not share delete (an
    // editor, a backup program, another instance) blocks the rename; whether
    // one that does blocks it depends on the Windows version. Either way the
    // target is whole afterwards and holds what the result says.
    const struct { DWORD share; const char* name; } readers[] =
    {
        { FILE_SHARE_READ,                     "held open" },
        { FILE_SHARE_READ | FILE_SHARE_DELETE, "held open sharing delete" },
    };

    for (const auto& r : readers)
    {
        const juce::String name (r.name);
        Case c (name.replaceCharacter (' ', '-').toRawUTF8());
        write (c.target, "old");
        HANDLE reader = CreateFileW (c.target.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     r.share, nullptr, OPEN_EXISTING, 0, nullptr);
        lines.check (reader != INVALID_HANDLE_VALUE, name + ": the reader opened the target");

        bool written = false;
        const auto ms = millisecondsOf ([&] { written = write (c.target, "new"); });

        char buffer[16] = {};
        DWORD got = 0;
        ReadFile (reader, buffer, sizeof (buffer) - 1, &got, nullptr);
        CloseHandle (reader);

        const auto after = contentOf (c.target);
        lines.check (juce::String (buffer, (size_t) got) == "old", name + ": the reader still reads the old content");
        lines.check (after == (written ? "new" : "old"),
                     name + ": written " + (written ? "true" : "false") + ", the target holds \"" + after + "\"");
        lines.check (c.onlyTheTargetRemains(), name + ": nothing else is left in the folder (" + namesIn (c.folder) + ")");
        lines.note (name + ": the write returned after " + juce::String (juce::roundToInt (ms)) + " ms");

        lines.check (write (c.target, "again") && contentOf (c.target) == "again",
                     name + ": once the reader is gone the write succeeds");
    }

    {
        // The user marked the file read-only: that protects it from us too.
        Case c ("read-only");
        write (c.target, "old");
        SetFileAttributesW (c.target.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_READONLY);

        bool written = true;
        const auto ms = millisecondsOf ([&] { written = write (c.target, "new"); });
        const auto attributes = GetFileAttributesW (c.target.getFullPathName().toWideCharPointer());

        lines.check (! written, "a read-only target is reported as not written");
        lines.check (contentOf (c.target) == "old", "the read-only target keeps its content");
        lines.check (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                     "the target stays read-only");
        lines.check (c.onlyTheTargetRemains(), "read-only: nothing else is left in the folder (" + namesIn (c.folder) + ")");
        lines.note ("read-only: the write returned after " + juce::String (juce::roundToInt (ms)) + " ms");
    }

    return lines.finish();
}
