// A single-program file the user picks (.m_p / .syx), read by the file
// reader and put where the editor puts it: the edit buffer or a bank slot.

#include "FuzzSupport.h"
#include "core/FileMan.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();
    const auto file = fuzz::writeInputFile (data, size);

    static fuzz::Plugin plugin (false);
    auto& state = plugin.state();

    FileMan files;
    const auto result = files.loadProgramFile (file);

    if (result)
    {
        FUZZ_CHECK (files.program != nullptr);
        FUZZ_CHECK (files.program->data.size() == programRecordSize);
        FUZZ_CHECK (files.sysexBytes.getFirst() == 0xf0 && files.sysexBytes.getLast() == 0xf7);

        state.programBank->setEditBuffer (files.program->data);
        state.getSynthBank (1)->setProgram (size % programsPerBank, files.program->data);
    }

    FUZZ_CHECK (result || result.message.isEmpty() || (juce::int64) size > FileMan::maxReadBytes);
    fuzz::checkBankSizes (state);
    return 0;
}
