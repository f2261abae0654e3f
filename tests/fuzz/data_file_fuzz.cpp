// The data file of the mirrored banks A..C, read when an instance starts.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    fuzz::initialise();
    fuzz::writeFile (getDataFilePath(), data, size);

    MidiCntrState state (fuzz::makeDevices());
    fuzz::checkBankSizes (state);

    // A file long enough for the three banks fills them; any other leaves
    // the factory banks.
    constexpr size_t head = 14;
    const bool used = size >= head + 3 * (size_t) bankBytes;
    Bank_Program factory ("factory");

    for (int bank = 0; bank < 3; ++bank)
    {
        const auto* expected = data + head + (size_t) bank * bankBytes;
        if (! used)
        {
            factory.loadFactoryBank (bank);
            expected = factory.getRawBank();
        }

        FUZZ_CHECK (std::memcmp (state.getSynthBank (bank)->getRawBank(), expected, (size_t) bankBytes) == 0);
    }

    return 0;
}
