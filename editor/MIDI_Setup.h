#pragma once

#include "controls/ControlListeners.h"
#include "editor/Global_Container.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiCntrState;
class VekLabel;
class VekBut;
class Check_But;
class RateSlider;

// The change codes of the MIDI page; MainComp reads changeCode and changeValue
// in its change callback and applies them to the engine.
enum MidiSetupCommand : int
{
    midiSetupThruHostToPort = 202,   // value 1 ticked, 0 not
    midiSetupOk             = 203,
    midiSetupClock          = 206,   // value 1 ticked, 0 not
    midiSetupThruPortToHost = 210,   // value 1 ticked, 0 not
    midiSetupInputPort      = 300,   // value: index in inputNames (0 = "NONE")
    midiSetupOutputPort     = 302    // value: index in outputNames (0 = "NONE")
};

//==============================================================================
// The latency block of the MIDI page: the host's sample rate and the MIDI
// delay used at it. Its change message tells MainComp to hand latencyMode and
// a copy of delays to MidiCntrState::setMidiDelayTable.
class MIDI_Sync : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster
{
public:
    MIDI_Sync();
    ~MIDI_Sync() override;

    // Shows the delay of rateIndex (limited to 0..1000, 0 outside the table)
    // without sending a change message.
    void setValues (int latencyMode, int rateIndex, const juce::Array<int>& delays);

    // "44100 Hz" .. "192000 Hz" for 0..5, "" for any other index.
    static juce::String rateName (int rateIndex);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics&) override;

    std::unique_ptr<VekLabel> rateLabel;
    std::unique_ptr<RateSlider> delaySlider;
    std::unique_ptr<juce::Label> delayLabel;
    int latencyMode = 0;
    int rateIndex = 0;
    juce::Array<int> delays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Sync)
};

//==============================================================================
// The MIDI page over the editor: ports, clock and thru switches, SysEx buffer
// size, latency block, the synth's on-line status and the globals page. It
// never changes the engine itself: every choice becomes a change message with
// a MidiSetupCommand that MainComp applies.
//
// MainComp, when it opens the page: creates it, listens to it and to
// syncBlock, calls setPortLists, setPortState, setSwitches, layoutPage
// (its own width and height) and syncBlock->setValues, then requests the
// globals. While it is open: setStatusText on globalsReceived/globalsRequested,
// refreshGlobalRow on globalChanged and refreshGlobalsPage on globalsReceived.
class MIDI_Setup : public juce::Component,
                   public juce::Timer,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster,
                   public vekbutChangeListener,
                   public Global_Listener
{
public:
    explicit MIDI_Setup (MidiCntrState* state);
    ~MIDI_Setup() override;

    // "NONE" followed by the device names.
    void setPortLists (const juce::StringArray& inputs, const juce::StringArray& outputs);

    // The ports on display (indices into inputNames/outputNames) and their lamps;
    // repaints the port area.
    void setPortState (int newSelectedInput, int newSelectedOutput, bool newInputOpen, bool newOutputOpen);

    // The three switches, in the order clock, host -> port, port -> host.
    void setSwitches (bool clock, bool thruHost, bool thruPort);

    void setStatusText (const juce::String& text);

    // Places the children at their fixed rectangles, then the page at
    // (0, 23, width, height), and shows it. Not scaled.
    void layoutPage (int width, int height);

    // The globals page: opened and closed by "GLOBALS", closed 100 ms after its
    // close box.
    void openGlobalsPage();
    void closeGlobalsPage();

    // Repaints one row of the globals page, or all of it; nothing while it is closed.
    void refreshGlobalRow (int globalIndex);
    void refreshGlobalsPage();

    // The port menus (code 300 input, 302 output): shown asynchronously at the
    // mouse; the choice goes to applyPortChoice. No menu for a list holding
    // only "NONE". Virtual so a headless test can see which menu a click opens.
    virtual void showPortMenu (int code);
    juce::PopupMenu buildPortMenu (int code) const;
    void applyPortChoice (int code, int menuId);

    // The SysEx buffer size menu; the choice goes to applySysexSizeChoice.
    void showSysexSizeMenu();
    juce::PopupMenu buildSysexSizeMenu() const;
    void applySysexSizeChoice (int menuId);

    // True when that list offers no device (only "NONE").
    bool hasNoInputDevice() const noexcept  { return inputNames.size() < 2; }
    bool hasNoOutputDevice() const noexcept { return outputNames.size() < 2; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void vekButChanged (VekBut* source) override;
    void globalEvent (int code, int value) override;

    int changeCode = 0, changeValue = 0;
    MidiCntrState* midiState = nullptr;
    std::unique_ptr<juce::Label> instructionsLabel;
    std::unique_ptr<Global_Container> globalsPage;
    bool globalsShown = false;
    std::unique_ptr<VekLabel> statusLabel;
    std::unique_ptr<MIDI_Sync> syncBlock;
    bool inputOpen = false, outputOpen = false;
    juce::StringArray inputNames { "NONE" }, outputNames { "NONE" };
    int selectedInput = 0, selectedOutput = 0;
    std::unique_ptr<Check_But> clockCheck, thruHostCheck, thruPortCheck;
    std::unique_ptr<VekLabel> sysexSizeLabel;
    std::unique_ptr<VekBut> okButton, globalsButton;

    static constexpr int globalsCloseDelayMs = 100;

private:
    void showSysexSizeText();
    void sendCommand (int code, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
