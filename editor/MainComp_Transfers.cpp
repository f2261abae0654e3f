#include "editor/MainComp.h"

#include "controls/ProgBar.h"
#include "core/NuvrelAudioProcessor.h"

namespace
{
    constexpr int lastSynthBank = 2;

    bool isTransmitMode (int mode) noexcept
    {
        return mode == MainComp::transferTransmitBank || mode == MainComp::transferTransmitAllBanks;
    }
}

//==============================================================================
void MainComp::startTransfer (int mode, int bank)
{
    const bool receive = mode == transferReceiveBank || mode == transferReceiveAllBanks;
    if ((! receive && ! isTransmitMode (mode)) || ! juce::isPositiveAndNotGreaterThan (bank, lastSynthBank))
        return;

    // A transfer still open is ended first, so one bar and one sequence run.
    if (progressBar != nullptr || transmitTimer.isTimerRunning())
        endTransfer();

    auto& state = getState();

    progressBar = std::make_unique<ProgBar> (getWidth(), getHeight());

    state.transferActive = true;
    state.transferMode = mode;

    progressBar->cancelButton->addChangeListener (this);
    showOverlay (*progressBar);

    if (receive)
    {
        state.bankReceive = true;
        state.sendSysexRequest (5, bank, 0);
        return;
    }

    state.bankReceive = false;
    transmitBank = bank;
    transmitSlot = 0;
    transmitLastBank = mode == transferTransmitAllBanks ? lastSynthBank : bank;

    transmitTimer.onTick = [this] { transmitNextProgram(); };
    transmitTimer.startTimer (transmitIntervalMs);
}

bool MainComp::transmitNextProgram()
{
    auto& state = getState();

    if (transmitLastBank < 0 || ! state.transferActive || ! isTransmitMode (state.transferMode)
         || progressBar == nullptr)
    {
        transmitTimer.stopTimer();
        transmitLastBank = -1;
        return false;
    }

    // The last dump had its interval on the wire: the transfer is complete.
    if (transmitBank > transmitLastBank)
    {
        endTransfer();
        return false;
    }

    if (auto* mirror = state.getSynthBank (transmitBank); mirror != nullptr && state.ports != nullptr)
    {
        ProgramRecord record;
        {
            const juce::ScopedLock sl (state.lock);
            mirror->copyProgramTo (transmitSlot, record);
        }

        std::array<juce::uint8, programDumpSize> dump;
        makeProgramDumpBytes (transmitBank, transmitSlot, record.data(), record.size(), dump.data());
        state.ports->sendSysex (dump.data(), (int) dump.size());
    }

    updateProgress (transmitBank, transmitSlot);

    if (++transmitSlot >= programsPerBank)
    {
        transmitSlot = 0;
        ++transmitBank;
    }

    return true;
}

void MainComp::endTransfer()
{
    transmitTimer.stopTimer();
    transmitLastBank = -1;

    auto& state = getState();
    state.transferActive = false;
    state.bankReceive = false;
    state.transferMode = transferNone;

    // CANCEL is one of the bar's own buttons: the bar leaves at once and is
    // deleted after that button's click has finished.
    if (progressBar != nullptr)
        retirePanel (progressBar);
}
