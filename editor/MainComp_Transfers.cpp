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

    bool isReceiveMode (int mode) noexcept
    {
        return mode == transferReceiveBank || mode == transferReceiveAllBanks;
    }

    // Without an output no request or dump reaches the synth: a receive would
    // wait for answers never asked for, a transmit would look done.
    const char* const noOutputText = "No MIDI output is open: choose one on the MIDI page.";

    juce::String stalledReceiveText (int received, int expected)
    {
        // Not one answer: the requests went out, so what comes back is what
        // fails (the synth off, its MIDI Out not reaching the chosen input).
        if (received == 0)
            return "No answer came from the synth: check its MIDI Out cable and the input chosen on the MIDI page.";

        return "The synth stopped answering: " + juce::String (received) + " of "
               + juce::String (expected) + " programs arrived.";
    }
}

//==============================================================================
bool MainComp::outputOpenOrSay()
{
    auto& state = getState();
    if (state.ports != nullptr && state.ports->isOutputOpen())
        return true;

    showMessageBox (noOutputText);
    return false;
}

//==============================================================================
void MainComp::startTransfer (int mode, int bank)
{
    const bool receive = isReceiveMode (mode);
    if ((! receive && ! isTransmitMode (mode)) || ! juce::isPositiveAndNotGreaterThan (bank, lastSynthBank))
        return;

    if (! outputOpenOrSay())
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
        programsReceived = 0;
        programsExpected = (mode == transferReceiveAllBanks ? lastSynthBank - bank + 1 : 1) * programsPerBank;
        lastAnswerMs = receiveClock();
        receiveWatch.onTick = [this] { endStalledReceive(); };
        receiveWatch.startTimer (receiveWatchIntervalMs);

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

    // An output gone meanwhile would take the rest of the banks nowhere.
    if (! outputOpenOrSay())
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

bool MainComp::endStalledReceive()
{
    // Answers already queued count: a busy message thread is not a silent synth.
    handleUpdateNowIfNeeded();

    auto& state = getState();
    if (progressBar == nullptr || ! state.transferActive || ! isReceiveMode (state.transferMode))
    {
        receiveWatch.stopTimer();
        return false;
    }

    if (receiveClock() - lastAnswerMs < receiveTimeoutMs)
        return false;

    const int received = programsReceived;
    endTransfer();
    showMessageBox (stalledReceiveText (received, programsExpected));
    return true;
}

void MainComp::endTransfer()
{
    transmitTimer.stopTimer();
    receiveWatch.stopTimer();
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
