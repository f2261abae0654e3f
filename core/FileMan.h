#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "core/DSI_Program.h"
#include "core/FileDialogPanel.h"

// The kinds of file the user picks. Below 100 an open dialog; 101..111 the
// matching save dialogs; 200 and 201 create files for two hosts' program lists.
enum FileKind
{
    fileLoadProgram = 1,
    fileLoadMainSettings = 2,
    fileLoadBank = 3,
    fileLoadLibrary = 4,
    fileLoadSequences = 5,
    fileLoadData = 6,
    fileLoadSysex = 7,
    fileLoadPresetBank = 10,
    fileLoadPreset = 11,
    fileSaveProgram = 101,
    fileSaveMainSettings = 102,
    fileSaveBank = 103,
    fileSaveLibrary = 104,
    fileSaveSequences = 105,
    fileSaveData = 106,
    fileSavePresetBank = 110,
    fileSavePreset = 111,
    fileCreateCubasePatchnames = 200,
    fileCreateCakewalkInstrument = 201
};

// The outcome of reading or loading a chosen file. `message` is set only for
// what the user must be told (a file too large to load, with its size and the
// limit); every other failure leaves the page doing nothing.
struct FileLoadResult
{
    bool loaded = false;
    juce::String message;

    explicit operator bool() const noexcept { return loaded; }
};

// Files the user picks: each kind's dialog title and wildcards, the open and
// save dialogs, and the readers that turn a single-program or program-bank
// file into program data. Choosing a file and loading it are separate steps,
// so that anything holding a juce::File can load it. Message thread only.
class FileMan
{
public:
    FileMan();
    ~FileMan();

    // No real program or bank file comes near this size. Library files have a
    // limit of their own (LibraryFileFormat::maxFileBytes).
    static constexpr juce::int64 maxReadBytes = 16 * 1024 * 1024;

    // dialogTitle and wildcards := those of the kind; an unknown kind empties
    // the wildcards and leaves the title as it was.
    void setMode (int kind);

    static bool isSaveKind (int kind) noexcept { return kind > 100; }

    // Shows the dialog of the kind (open or save), starting in the settings
    // folder (a save dialog at defaultName there). onChosen gets the chosen
    // file, for a save dialog after the extension rule, or File() when the
    // dialog was cancelled. It is never called once the owner component is
    // gone, nor once this FileMan is gone or has shown another dialog
    // (destroying the FileMan closes its dialog). Where the system has no
    // file dialog, JUCE's own browser opens inside the owner, not modal
    // (FileDialogPanel).
    void chooseFile (int kind, juce::Component* owner,
                     std::function<void (const juce::File&)> onChosen,
                     const juce::String& defaultName = {});

    // A file name whose extension (counting the dot) is shorter than three
    // characters gets the first wildcard's extension appended; the extension
    // is that of the file's own name, whatever dots its folders have.
    static juce::File applyExtensionRule (const juce::File& chosen, const juce::StringArray& wildcards);

    // Whole file into fileBytes; nothing for an empty path, a folder, a file
    // that cannot be opened or one above maxReadBytes (with a message).
    FileLoadResult readFile (const juce::File& file);

    // The rule of every whole-file read of a file the user's data lives in:
    // the whole file into `bytes`, or nothing (bytes empty) for an empty path,
    // a folder, a file that cannot be opened, and one above `limitBytes`, which
    // alone comes with a message (tooLargeMessage).
    static FileLoadResult readWholeFile (const juce::File& file, juce::int64 limitBytes, juce::MemoryBlock& bytes);

    // Says that the file is too large to load, with its size and the limit.
    static juce::String tooLargeMessage (const juce::File& file, juce::int64 sizeBytes, juce::int64 limitBytes);

    // The first F0 .. F7 message of the block, both included; empty when there
    // is none.
    static juce::Array<juce::uint8> extractSysex (const juce::Array<juce::uint8>& block);

    // Keeps every 300-byte program dump of the file in `program` (its data,
    // back to back, and dumpCount); loaded when at least one was found.
    // fileBytes then holds the kept frames.
    FileLoadResult loadBankFile (const juce::File& file);

    // `program` := the first SysEx message of the file (an edit-buffer dump, a
    // program dump or a 256-byte record), which is also appended to sysexBytes.
    FileLoadResult loadProgramFile (const juce::File& file);

    // A dialog of kind 3 or 1 followed by the matching loader; onLoaded is not
    // called when the owner is gone, and gets a failed result for a cancelled
    // dialog.
    void chooseAndLoadBankFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded);
    void chooseAndLoadProgramFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded);

    juce::Array<juce::uint8> sysexBytes;
    juce::Array<juce::uint8> fileBytes;
    juce::String chosenPath;
    juce::String dialogTitle;
    juce::StringArray wildcards;
    std::unique_ptr<DSI_Program> program;

    // JUCE's own browser instead of the system's dialog (tests drive it).
    bool useNativeDialog = true;

    // The browser panel while it is open, else nullptr.
    FileDialogPanel* getOpenPanel() const noexcept { return panel.get(); }

private:
    void releaseDialog();

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<FileDialogPanel> panel;
    int launches = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileMan)
    JUCE_DECLARE_NON_COPYABLE (FileMan)
};
