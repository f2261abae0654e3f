// The library file: the automatic one read when the library page opens, and
// one the user imports.

#include "FuzzSupport.h"
#include "librarian/LibraryModel.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();

    static fuzz::Plugin plugin (false);
    static VekFile list;
    static LibraryModel library (list, *plugin.processor);

    const auto automatic = LibraryModel::getAutomaticFile();
    fuzz::writeFile (automatic, data, size);

    const auto whole = LibraryFileFormat::countWholeRecords (size, (size_t) LibraryFileFormat::headerSize);

    FUZZ_CHECK (library.loadAutomaticFile());
    FUZZ_CHECK (list.getNumRecords() == whole);
    FUZZ_CHECK (list.getLibraryData().getSize() == (size_t) whole * programRecordSize);
    FUZZ_CHECK (list.getNumRows() == whole);

    // Every record has a name to show and a category to count.
    for (int r = 0; r < list.getNumRecords(); ++r)
        FUZZ_CHECK (list.getRecordName (r).length() == programNameLength);
    for (int c = 0; c < VekFile::numCategoryCounters; ++c)
        FUZZ_CHECK (list.getCategoryCount (c) >= 0 && list.getCategoryCount (c) <= whole);

    const auto imported = fuzz::writeInputFile (data, size);
    library.importLibraryFile (imported);
    FUZZ_CHECK (list.getNumImportRecords() <= whole);

    if (list.getNumImportRecords() > 0)
    {
        FUZZ_CHECK (library.commitImport (true));
        FUZZ_CHECK (list.getNumRecords() == whole + list.getNumImportRecords());
    }

    return 0;
}
