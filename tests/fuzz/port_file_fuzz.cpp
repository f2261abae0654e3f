// The port file, read when an instance starts: the names of the synth's MIDI
// input and output, opened when a device of that name exists.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();
    fuzz::writeFile (getPortSettingsFilePath(), data, size);

    MidiCntrState state (fuzz::makeDevices());

    FUZZ_CHECK (state.portNames.size() == 4);
    FUZZ_CHECK (state.ports != nullptr);
    FUZZ_CHECK (state.ports->sysexSizeChoice == 0 || state.ports->sysexSizeChoice == 1);

    // A device opens only for the exact name of one that exists.
    FUZZ_CHECK (! state.ports->isInputOpen() || state.portNames[0] == "Mopho In");
    FUZZ_CHECK (! state.ports->isOutputOpen() || state.portNames[1] == "Mopho Out");

    // What a later save writes reads back as the same names.
    FUZZ_CHECK (state.writePortSettings());
    const auto saved = parsePortSettingsBytes (readWholeFile (getPortSettingsFilePath()));
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK (saved[i] == state.portNames[i] || state.portNames[i].isEmpty());

    return 0;
}
