// A program-bank file the user picks (.m_b / .syx): read into a mirrored bank
// as the editor does, and imported into the library through a staging bank.

#include "FuzzSupport.h"
#include "core/FileMan.h"
#include "librarian/LibraryModel.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();
    const auto file = fuzz::writeInputFile (data, size);

    static fuzz::Plugin plugin (false);
    static VekFile list;
    static LibraryModel library (list, *plugin.processor);
    auto& state = plugin.state();

    FileMan files;
    if (files.loadBankFile (file))
    {
        FUZZ_CHECK (files.program != nullptr);
        FUZZ_CHECK (files.program->dumpCount > 0);
        FUZZ_CHECK (files.fileBytes.size() == files.program->dumpCount * programDumpSize);

        auto* mirror = state.getSynthBank (2);
        mirror->loadSysexBank (files.program->data);
        FUZZ_CHECK (mirror->getNumBytes() == bankBytes || files.program->dumpCount < programsPerBank);

        // A later bank fills every slot again, so the next run starts whole.
        mirror->loadFactoryBank (2);
    }

    library.importBankFile (file);
    FUZZ_CHECK (list.getImportBuffer().getSize() % programRecordSize == 0);
    FUZZ_CHECK (list.getNumImportRecords() <= programsPerBank);

    fuzz::checkBankSizes (state);
    return 0;
}
