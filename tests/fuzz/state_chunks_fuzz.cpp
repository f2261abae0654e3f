// The host's state chunks: a saved project hands back whatever bytes it kept,
// as the bank chunk (setStateInformation) and as the program chunk
// (setCurrentProgramStateInformation). The plug-in then saves again.
//
// Input: a flags byte (format; the current program before the load), then
// the chunk.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();

    if (size < 1)
        return 0;

    const int flags = data[0];
    const auto* chunk = data + 1;
    const int chunkSize = (int) (size - 1);

    static fuzz::Plugin vst3Plugin (false), vst2Plugin (true), reloaded (false);
    auto& plugin = (flags & 1) != 0 ? vst2Plugin : vst3Plugin;
    plugin.reset();
    reloaded.reset();
    auto& processor = *plugin.processor;
    processor.setCurrentProgram ((flags >> 1) & 0x7f);

    processor.setStateInformation (chunk, chunkSize);
    processor.setCurrentProgramStateInformation (chunk, chunkSize);

    auto& presets = processor.getProgramBank();
    FUZZ_CHECK (presets.getNumBytes() == bankBytes);
    FUZZ_CHECK (presets.getEditBuffer().size() == programRecordSize);

    // The host saves what it loaded: both chunks keep their fixed sizes, and
    // the bank chunk it saved loads back as the same programs.
    juce::MemoryBlock bank, program;
    processor.getStateInformation (bank);
    processor.getCurrentProgramStateInformation (program);
    FUZZ_CHECK ((int) bank.getSize() == StateChunks::bankChunkSize);
    FUZZ_CHECK ((int) program.getSize() == StateChunks::programChunkSize);

    reloaded.processor->setStateInformation (bank.getData(), (int) bank.getSize());
    const auto* savedPrograms = static_cast<const juce::uint8*> (bank.getData()) + StateChunks::bankTagSize;
    FUZZ_CHECK (std::memcmp (reloaded.processor->getProgramBank().getRawBank(), savedPrograms, (size_t) bankBytes) == 0);

    fuzz::checkBankSizes (plugin.state());
    return 0;
}
