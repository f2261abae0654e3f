#pragma once

#include "VekBut.h"
#include "VekLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiCntrState;

// The ids of the top bar's buttons; the editor dispatches buttonPressed on them.
enum TopBarButtonId : int
{
    topBarRecv  = 71,
    topBarEdit  = 73,
    topBarFile  = 75,
    topBarMidi  = 77,
    topBarBank  = 99,
    topBarSend  = 701,
    topBarPref  = 730,    // never shown
    topBarWrite = 969
};

// The three-bar icon at the left end of the top bar. Releasing the mouse on it
// sends a change message, wherever the mouse is released.
class AppSetBarBut : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    explicit AppSetBarBut (MidiCntrState* state);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    MidiCntrState* state = nullptr;   // kept, not used

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSetBarBut)
};

// The editor's top bar: an amber strip 23 pixels high with the menu icon, the
// page and transfer buttons and two labels the owner writes. It does not scale.
// The owner listens to the buttons (by id) and to the icon and the channel label
// (change messages).
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    explicit AppBar (MidiCntrState* state);
    ~AppBar() override;

    void paint (juce::Graphics&) override;

    MidiCntrState* state = nullptr;   // kept, not used

    std::unique_ptr<AppSetBarBut> libraryButton;
    std::unique_ptr<VekBut> bankButton;
    std::unique_ptr<VekBut> fileButton;
    std::unique_ptr<VekBut> editButton;
    std::unique_ptr<VekBut> midiButton;
    std::unique_ptr<VekBut> prefButton;
    std::unique_ptr<VekBut> sendButton;
    std::unique_ptr<VekBut> recvButton;
    std::unique_ptr<VekBut> writeButton;
    std::unique_ptr<VekLabel> channelLabel;
    std::unique_ptr<VekLabel> statusLabel;

    static constexpr int barHeight = 23;
    static constexpr juce::uint32 barColour = 0xffdca202;

private:
    std::unique_ptr<VekBut> makeButton (const char* caption, int id, int x, int y, bool shown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
