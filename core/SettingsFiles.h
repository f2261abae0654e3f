#pragma once

#include <juce_core/juce_core.h>

// The folder under the user's application-data folder that outlives every
// plug-in instance: settings, mirrored banks, MIDI ports and the library.
juce::File getSettingsFolder();
juce::File getSettingsFilePath();
juce::File getDataFilePath();
juce::File getPortSettingsFilePath();
juce::File getLibraryFilePath();

// Points every instance of this process at another settings folder (tests use
// a temporary folder so they never touch the user's files). An empty File
// restores the user's folder.
void setSettingsFolderOverride (const juce::File& folder);

// The settings file format: every item as "^|" text "|^", nothing between.
juce::StringArray parseSettingsText (const juce::String& text);
juce::String joinSettingsText (const juce::StringArray& items);

// The port file: input name, 0x0F, output name, 0x10, third name, 0x11, the
// SysEx-size choice in decimal, 0x12; names in UTF-8 (plain ASCII names are
// one byte per character). Missing names are "NONE" and a missing choice "0".
juce::MemoryBlock makePortSettingsBytes (const juce::StringArray& portNames);

// The four fields of a port file. A field counts only when both separators
// around it are present, in order, with no other separator between them;
// otherwise it keeps its default. Nothing outside the block is ever read.
juce::StringArray parsePortSettingsBytes (const juce::MemoryBlock& bytes);

// Whole-file text and bytes; both give empty results for a missing file or a folder.
juce::String readSettingsText (const juce::File& file);
juce::MemoryBlock readWholeFile (const juce::File& file);

// Writes through a temporary file that then replaces the target, so a crash
// or a full disk never leaves a half-written file behind. Returns false when
// the data could not be written (the old file is then left as it was).
bool writeFileAtomically (const juce::File& file, const void* data, size_t size);
bool writeSettingsText (const juce::File& file, const juce::String& text);

// Several plug-in instances, in one host or in several, share these files, and
// each keeps its own copy of what they hold. An instance writes back only what
// it changed since it last read or wrote the file; everything else keeps what
// the file holds now, so an idle instance never undoes another's newer data.
//   onDisk:   the file's content as it stands now (empty: missing or unusable)
//   lastSeen: this instance's content when it last read or wrote the file
//   mine:     this instance's content now
// The result has mine's size; an item counts as changed when lastSeen lacks it.
juce::StringArray mergeChangedItems (const juce::StringArray& onDisk,
                                     const juce::StringArray& lastSeen,
                                     const juce::StringArray& mine);

// The same for the fixed-size records of a byte image (the programs of the
// data file): the records of recordSize bytes from offset `first` on; every
// byte outside them (head and trail) is mine. A disk image of another size
// than mine is of no use and is replaced whole.
juce::MemoryBlock mergeChangedRecords (const juce::MemoryBlock& onDisk,
                                       const juce::MemoryBlock& lastSeen,
                                       const juce::MemoryBlock& mine,
                                       size_t first, size_t recordSize);

// Held from reading a shared file to replacing it, so that two instances of
// this process that merge into it at the same moment take turns instead of
// each writing back a merge that lacks the other's change. Instances in other
// processes are not held back: each re-reads the file just before its atomic
// replace, which leaves only the moment between the two to a race, and a
// lost race leaves a whole file.
juce::CriticalSection& settingsFilesLock();
