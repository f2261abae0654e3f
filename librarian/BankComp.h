#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "controls/ControlListeners.h"
#include "VekGrid.h"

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

// The bank page: the synth bank mirrors A, B and C in a grid, with the bank,
// FILE, MIDI, PRESETS and category buttons, the "Use Loaded Data" switch and
// OK. MainComp builds it hidden, shows it for the top bar's BANK and hides it
// for BANK or OK. Commands it does not handle itself reach MainComp through
// lastCommand and a change message.
class BankComp : public juce::Component,
                 public vekbutChangeListener,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numCategoryButtons = 28;    // 0..25 shown, 26 and 27 kept hidden

    explicit BankComp (NuvrelAudioProcessor* processor);
    ~BankComp() override;

    // Places everything for an editor `width` wide with `height` pixels from
    // the top bar to the keyboard strip, then sets the page's bounds to
    // (0, 23, width, height).
    void layoutForSize (int width, int height);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override {}

    void vekButChanged (VekBut* source) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Acts on the grid's lastEvent: 91 selects the program (or, with "Use
    // Loaded Data", loads it into the edit buffer only), 88 opens the category
    // menu for the clicked program, 90 asks MainComp for the program menu.
    void handleGridEvent();

    // The category menu's choice for the program in slot `slot` of synth bank
    // `bank`: byte 117 of that record becomes `category` (0..25). Nothing for a
    // dismissed menu (negative), another category, a bank without a mirror or
    // a slot the mirror does not hold.
    void applyCategoryChoice (int bank, int slot, int category);

    // Shows a menu and later hands back the chosen item id (0: dismissed).
    // Empty: MenuHelper's asynchronous pop-up. Tests set it to answer at once.
    using MenuPresenter = std::function<void (juce::PopupMenu, std::function<void (int)>)>;
    MenuPresenter menuPresenter;

    NuvrelAudioProcessor* processor = nullptr;
    std::unique_ptr<VekBut> okButton;            // "OK": MainComp closes the page
    std::unique_ptr<VekBut> bankAButton, bankBButton, bankCButton;
    std::unique_ptr<VekBut> fileButton, midiButton, presetsButton;
    std::unique_ptr<SwitchLED> useLoadedDataSwitch;
    std::unique_ptr<VekGrid> grid;
    int lastCommand = 0;
    std::array<std::unique_ptr<VekBut>, numCategoryButtons> categoryButtons;
    std::array<int, 4> frameBounds {};           // x, y, width, height of the rounded frame

private:
    MidiCntrState& getState() const noexcept;
    void sendCommand (int command);
    void showCategoryMenu (int bank, int slot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
