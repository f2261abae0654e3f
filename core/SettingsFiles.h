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
