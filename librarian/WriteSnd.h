#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BankComp.h"

class MidiCntrState;
class VekBut;

// The write dialog: where the user picks the synth bank and slot, the name and
// the category under which the current program is written. MainComp creates
// it for the top bar's WRITE, handles its WRITE and CANCEL buttons (told apart
// by pointer, both have id 999) and deletes it when it closes.
class WriteSnd : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    // bank, program: where the dialog starts (the current bank and slot);
    // name, category: the edit buffer's.
    WriteSnd (MidiCntrState* state, int bank, int program, const juce::String& name, int category);
    ~WriteSnd() override;

    // Places the dialog at (0, 23, width, height).
    void layoutForSize (int width, int height);

    // The destination name: cut to 16 characters, padded with blanks to 16.
    void setDestinationName (const juce::String& text);

    // Where and as what the program is written: the start values until the
    // user picks others.
    int getDestinationBank() const noexcept      { return destinationBank; }
    int getDestinationSlot() const noexcept      { return destinationSlot; }
    juce::String getDestinationName() const      { return shownName; }
    int getDestinationCategory() const noexcept  { return destinationCategory; }

    MidiCntrState* state = nullptr;
    std::unique_ptr<VekGrid> grid;
    std::unique_ptr<VekBut> writeButton;     // "WRITE", id 999
    std::unique_ptr<VekBut> cancelButton;    // "CANCEL", id 999
    juce::String destinationName;            // empty until a rename

private:
    int destinationBank = 0;
    int destinationSlot = 0;
    int destinationCategory = 0;
    juce::String shownName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
