#include "MIDI_scan.h"

#include "controls/SkinFonts.h"
#include "core/MidiCntrState.h"

namespace
{
    constexpr int panelWidthPixels = 520;
    constexpr int notConnectedHeight = 95;
    constexpr int panelTop = 63;   // below the top bar, over the front panel's top strip
    constexpr const char* checkCables = "Check USB/MIDI cables.";

    // Device positions, those whose name mentions the synth first: a Mopho on
    // USB is found on the first pair instead of after every other device.
    std::vector<int> scanOrder (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        std::vector<int> named, others;

        for (int i = 0; i < devices.size(); ++i)
            (devices.getReference (i).name.containsIgnoreCase ("mopho") ? named : others).push_back (i);

        named.insert (named.end(), others.begin(), others.end());
        return named;
    }
}

const char* MIDI_scan::supportPageUrl()
{
    return "https://www.sequential.com/support/";
}

MIDI_scan::MIDI_scan (MidiCntrState* state)
    : midiState (state)
{
    hostSettingsLink = std::make_unique<juce::HyperlinkButton> ("Host settings", juce::URL (supportPageUrl()));
    hostSettingsLink->setTooltip ("Host settings");
    hostSettingsLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc8ed3ff));
    hostSettingsLink->setBounds (350, 10, 150, 24);
    addChildComponent (*hostSettingsLink);

    if (midiState != nullptr)
    {
        // The ports in use count as the pair under test until the scan moves on.
        if (midiState->ports != nullptr)
        {
            midiState->scannedInput = midiState->ports->selectedInput;
            midiState->scannedOutput = midiState->ports->selectedOutput;
        }

        // Closed ports cannot answer: go straight to the pairs.
        if (midiState->ports == nullptr || ! midiState->ports->isInputOpen() || ! midiState->ports->isOutputOpen())
            phaseElapsedMs = currentPortsWaitMs;
        else
            midiState->requestGlobals();
    }

    startTimer (tickMs);
}

MIDI_scan::~MIDI_scan()
{
    stopScan();
}

bool MIDI_scan::isScanning() const noexcept
{
    return phase == Phase::waitingForCurrentPorts || phase == Phase::tryingPair || phase == Phase::confirmingPair;
}

//==============================================================================
void MIDI_scan::timerCallback()
{
    advance (tickMs);
}

void MIDI_scan::advance (int elapsedMs)
{
    if (! isScanning())
        return;

    if (midiState == nullptr)
    {
        finishNotFound();
        return;
    }

    phaseElapsedMs += elapsedMs;
    const bool answered = midiState->globalsReceived;

    // Someone chose ports while a pair was under test (the MIDI page): that
    // choice wins, the scan ends without putting anything back.
    if ((phase == Phase::tryingPair || phase == Phase::confirmingPair) && pairUnderTestWasReplaced())
    {
        portsChanged = false;
        midiState->ports->closeCandidateOutput();
        phase = Phase::stopped;
        stopTimer();
        sendChangeMessage();
        return;
    }

    switch (phase)
    {
        case Phase::waitingForCurrentPorts:
            if (answered)
                finishFound();
            else if (phaseElapsedMs >= currentPortsWaitMs)
                startPairScan();
            break;

        case Phase::tryingPair:
            if (answered)
            {
                // A late answer to the pair before could land here: ask again
                // on this pair before keeping it.
                phase = Phase::confirmingPair;
                phaseElapsedMs = 0;
                midiState->requestGlobals();
            }
            else if (phaseElapsedMs >= pairWaitMs)
            {
                tryNextPair();
            }
            break;

        case Phase::confirmingPair:
            if (answered)
                finishFound();
            else if (phaseElapsedMs >= pairWaitMs)
                tryNextPair();
            break;

        case Phase::found:
        case Phase::notFound:
        case Phase::stopped:
            break;
    }
}

void MIDI_scan::startPairScan()
{
    pairs.clear();
    nextPair = 0;

    if (midiState->ports != nullptr)
    {
        auto& provider = midiState->ports->getProvider();
        const auto inputs = scanOrder (provider.getAvailableDevices (true));
        const auto outputs = scanOrder (provider.getAvailableDevices (false));

        for (int out : outputs)
            for (int in : inputs)
                pairs.emplace_back (in, out);
    }

    originalInputName = midiState->portNames[0];
    originalOutputName = midiState->portNames[1];

    if (pairs.empty())
    {
        finishNotFound();
        return;
    }

    tryNextPair();
}

void MIDI_scan::tryNextPair()
{
    while (nextPair < pairs.size())
    {
        const auto [in, out] = pairs[nextPair++];

        if (failedInputs.count (in) > 0 || failedOutputs.count (out) > 0)
            continue;

        if (openPairUnderTest (in, out))
        {
            auto& ports = *midiState->ports;

            // What the ports look like now, to notice a choice made elsewhere.
            pairUnderTest = { ports.selectedInput, ports.selectedOutput };
            pairUnderTestNames = { midiState->portNames[0], midiState->portNames[1] };
            phase = Phase::tryingPair;
            phaseElapsedMs = 0;
            midiState->requestGlobals();
            return;
        }
    }

    finishNotFound();
}

bool MIDI_scan::openPairUnderTest (int in, int out)
{
    portsChanged = true;
    midiState->scannedInput = in;
    midiState->scannedOutput = out;
    pairUnderTestOutput = out;

    // The output first: the pairs go output by output, so a busy one is found
    // before any input is opened for it.
    return openForPair (false, out) && openForPair (true, in);
}

bool MIDI_scan::openForPair (bool isInput, int position)
{
    auto& ports = *midiState->ports;

    if (isInput)
    {
        // An input that stays in the next pair is left open.
        if (ports.selectedInput != position || ! ports.isInputOpen())
            midiState->selectInputPort (position + 1);

        if (ports.isInputOpen())
            return true;

        failedInputs.insert (position);
        busyInputNames.addIfNotAlreadyThere (midiState->getPortStatus (true).name);
        return false;
    }

    // The output in use carries the host's clock and notes while the host
    // plays: a pair with it asks on it as it is, and any other output is
    // opened beside it, so the synth on it never misses a pulse or a note.
    if (ports.isOutputOpen() && ports.selectedOutput == position)
    {
        ports.closeCandidateOutput();
        return true;
    }

    if (ports.openCandidateOutput (position))
        return true;

    failedOutputs.insert (position);
    if (juce::isPositiveAndBelow (position, ports.outputDevices.size()))
        busyOutputNames.addIfNotAlreadyThere (ports.outputDevices[position]->info.name);
    return false;
}

bool MIDI_scan::pairUnderTestWasReplaced() const
{
    const auto& ports = *midiState->ports;
    return ports.selectedInput != pairUnderTest.first
        || ports.selectedOutput != pairUnderTest.second
        || midiState->portNames[0] != pairUnderTestNames.first
        || midiState->portNames[1] != pairUnderTestNames.second;
}

void MIDI_scan::finishFound()
{
    phase = Phase::found;
    stopTimer();
    midiState->noteSynthFound();

    // The synth answered through the candidate: it becomes the output (the
    // one before goes, releasing its synth, and the host's clock brings the
    // synth in on the new one).
    if (midiState->ports != nullptr && midiState->ports->hasCandidateOutput())
        midiState->selectOutputPort (pairUnderTestOutput + 1);

    // The pair that answered is the one to open at the next start.
    if (portsChanged)
        midiState->loadOrSavePortSettings (1);

    const auto lines = settingsToCorrect (*midiState);

    if (lines.isEmpty())
        sendChangeMessage();   // nothing to tell: MainComp closes the page
    else
        showSettingsWarning (lines);
}

void MIDI_scan::finishNotFound()
{
    phase = Phase::notFound;
    stopTimer();
    restoreOriginalPorts();
    showNotConnected (notConnectedReasons());
}

juce::StringArray MIDI_scan::notConnectedReasons() const
{
    using Trouble = MidiCntrState::PortTrouble;
    juce::StringArray sentences;

    for (const bool isInput : { true, false })
        for (const auto& name : isInput ? busyInputNames : busyOutputNames)
            sentences.add (MidiCntrState::describePortTrouble (isInput, { Trouble::busy, name }));

    // What the ports put back found: a saved device that is missing, or one
    // that would not open (not named twice).
    for (const bool isInput : { true, false })
    {
        const auto& status = midiState->getPortStatus (isInput);
        if (status.trouble != Trouble::none)
            sentences.addIfNotAlreadyThere (MidiCntrState::describePortTrouble (isInput, status));
    }

    if (busyInputNames.isEmpty() && busyOutputNames.isEmpty())
        sentences.insert (0, checkCables);

    // One line each, a long sentence split after its colon.
    juce::StringArray lines;
    for (const auto& sentence : sentences)
    {
        const int colon = sentence.lastIndexOf (": ");
        lines.add ("- " + (colon > 0 ? sentence.substring (0, colon + 1) : sentence));
        if (colon > 0)
            lines.add ("   " + sentence.substring (colon + 2));
    }

    return lines;
}

void MIDI_scan::stopScan()
{
    const bool wasScanning = isScanning();
    stopTimer();

    if (wasScanning)
    {
        phase = Phase::stopped;
        restoreOriginalPorts();
    }
}

void MIDI_scan::restoreOriginalPorts()
{
    if (! portsChanged || midiState == nullptr)
        return;

    portsChanged = false;
    midiState->ports->closeCandidateOutput();

    // A saved device that is absent now keeps its name, so it opens again
    // when it is back. The output the scan never took away stays open.
    midiState->portNames.set (0, originalInputName);
    midiState->portNames.set (1, originalOutputName);
    midiState->openSavedPort (true);
    midiState->openSavedPort (false);
}

//==============================================================================
juce::StringArray MIDI_scan::settingsToCorrect (const MidiCntrState& state)
{
    const auto& g = state.globals;
    juce::StringArray lines;

    if (g[6] != 1)
        lines.add ("- MIDI Controller Send/Receive = ON");
    if (g[4] != 0)
        lines.add ("- Parameter send = NRPN");
    if (g[5] != 0)
        lines.add ("- Parameter Receive = ALL");
    if (g[8] != 0)
        lines.add ("- MIDI Out select = OUT.");

    return lines;
}

void MIDI_scan::showNotConnected (const juce::StringArray& reasons)
{
    notConnected = true;
    settingsList.clear();
    notConnectedLines = reasons.isEmpty() ? juce::StringArray ("- " + juce::String (checkCables)) : reasons;
    panelWidth = panelWidthPixels;
    panelHeight = notConnectedHeight + 20 * (notConnectedLines.size() - 1);
    hostSettingsLink->setVisible (true);
    placeInParent();
    repaint();
}

void MIDI_scan::showSettingsWarning (const juce::StringArray& lines)
{
    notConnected = false;
    settingsList = lines;
    panelWidth = panelWidthPixels;
    panelHeight = 20 * lines.size() + 50;
    hostSettingsLink->setVisible (false);
    placeInParent();
    repaint();
}

void MIDI_scan::placeInParent()
{
    // No size while there is nothing to show: the page then blocks no clicks.
    if (panelWidth <= 0 || panelHeight <= 0)
    {
        setSize (0, 0);
        return;
    }

    const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : panelWidth;
    const int top = getParentComponent() != nullptr ? panelTop : 0;
    setBounds (juce::jmax (0, (parentWidth - panelWidth) / 2), top, panelWidth, panelHeight);
}

void MIDI_scan::parentSizeChanged()       { placeInParent(); }
void MIDI_scan::parentHierarchyChanged()  { placeInParent(); }

//==============================================================================
void MIDI_scan::mouseDown (const juce::MouseEvent&)
{
    stopScan();
    sendChangeMessage();
}

void MIDI_scan::paint (juce::Graphics& g)
{
    if (! notConnected && settingsList.isEmpty())
        return;

    const auto panel = juce::Rectangle<float> (1.0f, 1.0f, (float) panelWidth - 2.0f, (float) panelHeight - 2.0f);
    g.setColour (juce::Colour (0xee15222a));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xddffffff));
    g.drawRoundedRectangle (panel, 10.0f, 3.0f);

    g.setColour (juce::Colours::white);

    if (notConnected)
    {
        g.setFont (arialFont (17.0f, juce::Font::bold));
        g.drawSingleLineText ("NOT CONNECTED!", 10, 30);
        g.setFont (arialFont (15.0f));
        for (int i = 0; i < notConnectedLines.size(); ++i)
            g.drawSingleLineText (notConnectedLines[i], 30, 55 + 20 * i);
        g.drawSingleLineText ("- Check Mopho global setting: SYSEX send/receive should be set to ON.",
                              30, 55 + 20 * notConnectedLines.size());
        return;
    }

    g.setFont (arialFont (17.0f, juce::Font::bold));
    g.drawSingleLineText ("WARNING!", 10, 30);
    g.setFont (arialFont (14.0f));
    g.drawSingleLineText ("Mopho global settings should be set MANUALLY as follows:", 100, 30);

    for (int i = 0; i < settingsList.size(); ++i)
        g.drawSingleLineText (settingsList[i], 120, 50 + 20 * i);
}
