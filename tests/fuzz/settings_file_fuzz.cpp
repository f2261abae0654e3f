// The settings file, read when an instance starts: MIDI channel, clock,
// thru options, delays and the rest of the list.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();
    fuzz::writeFile (getSettingsFilePath(), data, size);

    MidiCntrState state (fuzz::makeDevices());

    // The persisted items and the ones appended after them are all there.
    FUZZ_CHECK (state.settings.size() == 82);
    FUZZ_CHECK (state.midiChannel >= 1 && state.midiChannel <= 16);
    FUZZ_CHECK (state.delayTableSize >= 0 && state.delayTableSize <= (int) state.delayTable.size());
    FUZZ_CHECK (state.getMidiDelay() >= 0);
    fuzz::checkBankSizes (state);
    return 0;
}
