#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/ControlListeners.h"

class NuvrelAudioProcessor;
class MidiCntrState;
class VekBut;
class SwitchLED;

// The commands the bank page leaves in lastCommand before its change message;
// MainComp answers them.
enum BankCompCommand : int
{
    bankCommandProgramMenu = 90,
    bankCommandPresetsMenu = 201,
    bankCommandUseLoadedData = 206,
    bankCommandFileMenu = 890,
    bankCommandTransferMenu = 891
};

// The codes the grid leaves in lastEvent before its change message.
enum VekGridEvent : int
{
    gridCategoryMenu = 88,
    gridProgramMenu = 90,
    gridRowSelected = 91
};

// The program grid of the bank page and the write dialog: the slots of one
// synth bank mirror (view mode 0) or of one category across the banks (mode 1).
// Only the part the editor uses is here so far: the view it shows and the
// selection, which it sets and reads.
class VekGrid : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    explicit VekGrid (MidiCntrState& state);
    ~VekGrid() override;

    // Shows (or refreshes) a view: mode 0 bank `value`, mode 1 category `value`.
    void setView (int mode, int value);

    // selectedRow := row; a row of 0 or more is also scrolled to the top as far
    // as the view allows.
    void selectRow (int row);

    MidiCntrState* state = nullptr;
    int selectedRow = -1;
    int rowCount = 128;
    int selectedProgram = 0;
    int selectedBank = 0;
    int lastEvent = 0;
    int viewMode = 0;
    int viewValue = 0;
    int firstVisibleRow = 0;
    int rowHeight = 26;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekGrid)
};

// The bank page: the synth bank mirrors A, B and C in a grid, with the bank,
// FILE, MIDI, PRESETS and category buttons, the "Use Loaded Data" switch and
// OK. MainComp builds it hidden, shows it for the top bar's BANK and hides it
// for BANK or OK. Commands it does not handle itself reach MainComp through
// lastCommand and a change message.
class BankComp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    explicit BankComp (NuvrelAudioProcessor* processor);
    ~BankComp() override;

    // Places the page at (0, 23, width, height).
    void layoutForSize (int width, int height);

    NuvrelAudioProcessor* processor = nullptr;
    std::unique_ptr<VekBut> okButton;            // "OK": MainComp closes the page
    std::unique_ptr<SwitchLED> useLoadedDataSwitch;
    std::unique_ptr<VekGrid> grid;
    int lastCommand = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
