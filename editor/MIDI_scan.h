#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <vector>

class MidiCntrState;

// The not-connected help page. MainComp creates it when the editor opens and
// the synth has never answered on the saved ports, adds it, sets
// MidiCntrState::connectionCheckOpen, listens to it and makes it visible; a
// change message asks MainComp to close (delete) it.
//
// The page looks for the synthesizer by itself, one timer tick at a time so
// the message thread never waits:
// 1. It first gives the ports in use a short time to answer the globals
//    request the editor sent when it opened.
// 2. Without an answer it tries every input/output pair the device provider
//    lists (devices named "Mopho" first): it opens the pair, requests the
//    globals and waits; an answer is confirmed by a second request on the same
//    pair before the pair is kept. The output in use is never closed for
//    this, since the host may be playing through it: a pair with it asks on
//    it, and any other output is opened beside it as the ports' candidate.
//    The pairs go output by output, so each output is opened once per scan:
//    on Windows a busy output costs JUCE's retries (4 x 100 ms) on the
//    message thread at every open. A device that fails to open is not tried
//    again in this scan; its pairs are skipped.
// 3. The scan ends when a pair is confirmed: its output becomes the output
//    in use if it was the candidate, the port file is written, the synth
//    counts as found (so the page does not open at later starts), and the
//    page either shows the global settings that must be corrected (the
//    WARNING variant) or, when none must, asks to be closed. When every pair
//    stays silent (or no device exists) the ports in use before the scan are
//    put back and the page shows NOT CONNECTED with the "Host settings" link,
//    naming the ports that would not open (another program holds them) or the
//    saved ports that are missing.
// While it scans it has no size: it draws nothing and blocks no clicks.
// Closing it (a click, or its deletion) stops the scan at once and puts back
// the ports in use before it when no pair was confirmed. Ports chosen
// elsewhere while a pair is under test (the MIDI page) end the scan too: that
// choice is kept and the page asks to be closed.
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    enum class Phase
    {
        waitingForCurrentPorts,
        tryingPair,
        confirmingPair,
        found,          // a pair answered twice (or the ports in use answered)
        notFound,       // nothing answered; the old ports are back
        stopped         // closed, or ports chosen elsewhere, before the scan ended
    };

    static constexpr int tickMs = 50;
    static constexpr int currentPortsWaitMs = 800;
    static constexpr int pairWaitMs = 400;

    explicit MIDI_scan (MidiCntrState* state);
    ~MIDI_scan() override;

    // One step of the scan, elapsedMs after the previous one; the timer calls it
    // with tickMs, tests call it directly.
    void advance (int elapsedMs);

    // Stops the scan; the ports in use before it come back unless a pair was
    // confirmed. Done by a click and by the destructor.
    void stopScan();

    Phase getPhase() const noexcept { return phase; }
    bool isScanning() const noexcept;

    // The globals that must be changed for the editor to work, as the lines of
    // the WARNING variant (empty when all are right).
    static juce::StringArray settingsToCorrect (const MidiCntrState& state);

    // Shows one variant at its size, centred at the top of the parent: NOT
    // CONNECTED (with the link) or WARNING with the given lines. NOT CONNECTED
    // gives reasons in place of the cable check when it knows them.
    void showNotConnected (const juce::StringArray& reasons = {});
    void showSettingsWarning (const juce::StringArray& lines);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;

    MidiCntrState* midiState = nullptr;
    bool notConnected = false;
    juce::StringArray settingsList;
    juce::StringArray notConnectedLines;   // the lines between the title and the SysEx check
    int panelWidth = 0, panelHeight = 0;
    std::unique_ptr<juce::HyperlinkButton> hostSettingsLink;

    static const char* supportPageUrl();

private:
    void startPairScan();
    void tryNextPair();
    void finishFound();
    void finishNotFound();
    void restoreOriginalPorts();
    void placeInParent();
    bool pairUnderTestWasReplaced() const;
    bool openPairUnderTest (int in, int out);
    bool openForPair (bool isInput, int position);   // false (and noted) when it would not open
    juce::StringArray notConnectedReasons() const;

    Phase phase = Phase::waitingForCurrentPorts;
    int phaseElapsedMs = 0;
    bool portsChanged = false;
    juce::String originalInputName, originalOutputName;
    std::vector<std::pair<int, int>> pairs;   // device positions from 0 (input, output)
    size_t nextPair = 0;
    std::pair<int, int> pairUnderTest { -1, -1 };
    int pairUnderTestOutput = -1;   // its output's position, which may be the candidate's
    std::pair<juce::String, juce::String> pairUnderTestNames;
    std::set<int> failedInputs, failedOutputs;   // positions that would not open
    juce::StringArray busyInputNames, busyOutputNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
