/*
 * Sits between the library page, the program list and the processor. Each committed change goes
 * through the list, then saveAutomaticFile writes the list's whole image to the settings-folder
 * file. automaticFileSeen keeps the image last read or written, so saveAutomaticFileIfChanged can
 * compare without reading the disk. automaticFileNotLoaded is set when an existing, non-empty file
 * could not be read, and it blocks saves over that file. Imports only fill the list's import
 * buffer until commitImport, and every read of the processor's banks holds midiState.lock.
 */
#include "librarian/LibraryModel.h"

#include "core/Bank_Program.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"

#include <memory>

// The class declares list before automaticFileSeen, so the list is bound before its image is
// built; until a load, the "seen" image is the library as it was when the model was made.
LibraryModel::LibraryModel (VekFile& listToUse, NuvrelAudioProcessor& processorToUse)
    : list (listToUse), processor (processorToUse), automaticFileSeen (list.buildLibraryFileImage())
{
}

juce::File LibraryModel::getAutomaticFile()
{
    return getLibraryFilePath();
}

//==============================================================================
FileLoadResult LibraryModel::readLibraryFile (const juce::File& file, juce::MemoryBlock& image)
{
    return FileMan::readWholeFile (file, LibraryFileFormat::maxFileBytes, image);
}

FileLoadResult LibraryModel::loadAutomaticFile()
{
    const auto file = getAutomaticFile();
    // A missing file leaves automaticFileNotLoaded as it was, so the next save is allowed to
    // create the file.
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock image;
    auto result = readLibraryFile (file, image);

    // An empty file holds an empty library; a file that exists but was not
    // read must not be replaced by the next automatic save.
    automaticFileNotLoaded = ! result && file.getSize() > 0;
    if (automaticFileNotLoaded)
        return result;

    list.loadLibraryFileImage (image.getData(), image.getSize());
    // The image is rebuilt from the loaded list rather than kept from the file's bytes, so an
    // unchanged library compares equal in saveAutomaticFileIfChanged.
    automaticFileSeen = list.buildLibraryFileImage();
    return { true, {} };
}

bool LibraryModel::saveAutomaticFile()
{
    // The guard lasts only while the unread file is there; once it is gone, saving goes ahead.
    if (automaticFileNotLoaded && getAutomaticFile().existsAsFile())
        return false;

    // From here on this library owns the file, whether or not the write below succeeds.
    automaticFileNotLoaded = false;
    // The image is built before the write and stored only on success, so a failed write leaves a
    // difference for saveAutomaticFileIfChanged to retry.
    auto image = list.buildLibraryFileImage();
    if (! list.writeLibraryFile (getAutomaticFile()))
        return false;

    automaticFileSeen = std::move (image);
    return true;
}

bool LibraryModel::saveAutomaticFileIfChanged()
{
    // Short-circuits: equal images mean nothing is written and true is returned.
    return list.buildLibraryFileImage() == automaticFileSeen || saveAutomaticFile();
}

bool LibraryModel::saveLibraryAs (const juce::File& file)
{
    return list.writeLibraryFile (file);
}

//==============================================================================
void LibraryModel::importSynthBank (int bank)
{
    auto& state = processor.midiState;
    const juce::ScopedLock sl (state.lock);

    // A bank number with no mirror empties the buffer instead, so an old import is not committed
    // by mistake.
    if (auto* mirror = state.getSynthBank (bank))
        list.importSynthBank (*mirror, programsPerBank);
    else
        list.clearImportBuffer();
}

FileLoadResult LibraryModel::importBankFile (const juce::File& file)
{
    list.clearImportBuffer();

    FileMan files;
    auto result = files.loadBankFile (file);
    // A loaded file without a program description returns its result untouched, with the import
    // buffer already cleared.
    if (! result || files.program == nullptr)
        return result;

    // The bank's dumps fill a staging bank slot by slot, as a bank received
    // from the synth would; only the slots the file filled are imported.
    auto staging = std::make_unique<Bank_Program> (juce::String());
    staging->loadSysexBank (files.fileBytes);
    // dumpCount limits the import to the slots the file filled.
    list.importSynthBank (*staging, files.program->dumpCount);

    return { list.getNumImportRecords() > 0, {} };
}

FileLoadResult LibraryModel::importLibraryFile (const juce::File& file)
{
    list.clearImportBuffer();

    juce::MemoryBlock image;
    auto result = readLibraryFile (file, image);
    // Only a result carrying a message stops here; a failed read without one goes on and imports
    // nothing, so false is returned below.
    if (! result.message.isEmpty())
        return result;

    // The header is skipped, so records are read from headerSize on.
    list.importRecords (image.getData(), image.getSize(), (size_t) LibraryFileFormat::headerSize);

    return { list.getNumImportRecords() > 0, {} };
}

void LibraryModel::importPresetBank()
{
    const juce::ScopedLock sl (processor.midiState.lock);
    list.importSynthBank (processor.getProgramBank(), programsPerBank);
}

bool LibraryModel::commitImport (bool append)
{
    if (! list.commitImport (append))
        return false;

    // The save's result is not passed on; a failed write is caught later by
    // saveAutomaticFileIfChanged.
    saveAutomaticFile();
    return true;
}

juce::String LibraryModel::describeNoRoomFor (int adding) const
{
    // With room for 5, adding 5 returns empty and adding 6 returns the message.
    if (adding <= list.getRoomLeft())
        return {};

    return "The library holds " + juce::String (list.getNumRecords()) + " programs: adding "
           + juce::String (adding) + " would pass its limit of " + juce::String (LibraryFileFormat::maxRecords) + ".";
}

//==============================================================================
bool LibraryModel::isCurrentProgramInLibrary() const
{
    ProgramRecord current;
    {
        // The edit buffer is copied under the lock and searched after it is released, so the
        // search does not hold the MIDI lock.
        const juce::ScopedLock sl (processor.midiState.lock);
        current = processor.getProgramBank().getEditBufferRecord();
    }
    return list.containsRecord (current);
}

bool LibraryModel::addCurrentProgram (const juce::String& name, int category)
{
    ProgramRecord record;
    {
        const juce::ScopedLock sl (processor.midiState.lock);
        record = processor.getProgramBank().getEditBufferRecord();
    }

    // A category of -1 or 300 leaves the edit buffer's own category byte in place.
    if (category >= 0 && category <= 255)
        record[(size_t) programCategoryOffset] = (juce::uint8) category;

    if (! list.addProgram (name.isEmpty() ? juce::String ("Untitled") : name, record))
        return false;

    saveAutomaticFile();
    return true;
}

bool LibraryModel::commitRename (const juce::String& name, int category)
{
    if (name.isEmpty() || ! list.hasSelectedRecord())
        return false;

    const int record = list.getSelectedRecord();
    list.setRecordName (record, name);
    list.setRecordCategory (record, category);
    list.applyFilter (1);

    saveAutomaticFile();
    return true;
}

bool LibraryModel::deleteSelected()
{
    if (! list.deleteSelected())
        return false;

    saveAutomaticFile();
    return true;
}

void LibraryModel::clearLibrary()
{
    list.clearLibrary();
    saveAutomaticFile();
}

bool LibraryModel::applySelected()
{
    if (! list.hasSelectedRecord())
        return false;

    const auto record = list.getRecord (list.getSelectedRecord());
    const juce::Array<juce::uint8> bytes (record.data(), (int) record.size());

    juce::MemoryBlock chunk;
    // The record's bytes are wrapped as a program chunk so they take the same path as the host's
    // program state.
    processor.makeProgramChunk (bytes, chunk);
    processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    return true;
}
