#pragma once

// The LIBRARY page's operations on the program library that need no dialog:
// the automatic library file, the import sources, adding the current program,
// renaming, deleting, clearing, saving and applying a record to the current
// program. The page chooses files and asks the questions; it hands the chosen
// files to these operations. Message thread only.
//
// Every change the user commits (an import committed, an add, a rename, a
// delete, a clear) is written to the automatic file at once, so a host that
// crashes later loses nothing.

#include "core/FileMan.h"
#include "librarian/VekFile.h"

class NuvrelAudioProcessor;

class LibraryModel
{
public:
    LibraryModel (VekFile& list, NuvrelAudioProcessor& processor);

    // "daduLib.m_l" in the settings folder, looked up anew on every call.
    static juce::File getAutomaticFile();

    //==============================================================================
    // Files.

    // The one read of a library file, for the automatic load and "From
    // Library File" alike: the whole file into `image`, refused with a message
    // above LibraryFileFormat::maxFileBytes (see FileMan::readWholeFile).
    static FileLoadResult readLibraryFile (const juce::File& file, juce::MemoryBlock& image);

    // The library := the records of the automatic file (duplicates kept), then
    // every record is shown. Failed, with the library unchanged, when the file
    // is missing or cannot be read; the message says when it is too large.
    FileLoadResult loadAutomaticFile();

    // Writes the library (an empty one as header and trailer) to the automatic
    // file; false when the write failed. An automatic file that exists but was
    // not loaded is never written over: it holds the user's library, which
    // this one does not.
    bool saveAutomaticFile();

    // For the page's end: writes the library only when it differs from what
    // this page last read from or wrote to the automatic file. Every change is
    // written when it is made, so this catches only one whose write failed;
    // a page left open in another instance, closed after this one changed the
    // file, must not put its older library back.
    bool saveAutomaticFileIfChanged();

    // An explicit save to a file the user chose. False when it could not be
    // written: the user must be told, and a question that waited for the save
    // must not go on. The old file then stays as it was.
    bool saveLibraryAs (const juce::File& file);

    //==============================================================================
    // Imports into the import buffer (the library changes on commitImport).

    // Mirror of synth bank 0..2 (A, B, C): its 128 programs. Any other number
    // leaves the import buffer empty.
    void importSynthBank (int bank);

    // The program dumps of a bank file, at most 128, through a staging bank.
    // Loaded when the import buffer then holds a record; the message is set
    // when the user must be told why nothing was read.
    FileLoadResult importBankFile (const juce::File& file);

    // The records of a library file (identical records arrive once). Loaded
    // when the import buffer then holds a record; message as above.
    FileLoadResult importLibraryFile (const juce::File& file);

    // The 128 slots of the plug-in's preset bank (not its edit buffer).
    void importPresetBank();

    // Moves the import buffer into the library; true when the library changed.
    bool commitImport (bool append);

    // Empty when the library takes `adding` more records; otherwise what the
    // user is told instead (the library never grows past what a library file
    // can hold).
    juce::String describeNoRoomFor (int adding) const;

    //==============================================================================
    // Changes to the library.

    // True when a record equals the current program (the preset bank's edit buffer).
    bool isCurrentProgramInLibrary() const;

    // Adds the edit buffer with the category (0..255; any other number keeps
    // the edit buffer's own) and the name ("Untitled" when empty). True when a
    // record was appended; an identical record leaves the view unselected.
    bool addCurrentProgram (const juce::String& name, int category);

    // Renames and recategorises the selected record, then shows the records of
    // the filter category (the page sets its caption to match). False, with
    // nothing changed, for an empty name or without a selected record.
    bool commitRename (const juce::String& name, int category);

    // False when no record was selected.
    bool deleteSelected();

    void clearLibrary();

    // Puts the selected record into the preset bank's current slot and the
    // edit buffer, as the host's program state would. False without a selection.
    bool applySelected();

private:
    VekFile& list;
    NuvrelAudioProcessor& processor;
    bool automaticFileNotLoaded = false;

    // The automatic file's image as this page last read or wrote it (the
    // empty library before either).
    juce::MemoryBlock automaticFileSeen;

    JUCE_DECLARE_NON_COPYABLE (LibraryModel)
};
