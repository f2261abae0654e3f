#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "controls/ControlListeners.h"
#include "librarian/VekGrid.h"

class MidiCntrState;
class VekBut;
class LCD_Comp;
class RenameCnt;

// The write dialog: where the user picks the synth bank and slot, the name and
// the category under which the current program is written. A grid of one
// mirrored bank with BANK A/B/C to switch banks, an LCD showing the
// destination (a click on its name line opens a rename box, on its category
// field the category menu), WRITE and CANCEL. MainComp creates it for the top
// bar's WRITE, handles WRITE and CANCEL (told apart by pointer, both have id
// 999) and deletes it when it closes. Message thread only.
class WriteSnd : public juce::Component,
                 public vekbutChangeListener,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    // bank, program: the destination it starts with (the current bank and
    // slot); name, category: the edit buffer's.
    WriteSnd (MidiCntrState* state, int bank, int program, const juce::String& name, int category);
    ~WriteSnd() override;

    // Lays the dialog out for MainComp's width and the height between the top
    // bar and the keyboard strip, and places it at (0, 23, width, height).
    void layoutForSize (int width, int height);

    // The destination name: destinationName := the text cut or padded with
    // blanks to 16; the LCD shows the text as given.
    void setDestinationName (const juce::String& text);

    // Where and as what WRITE stores the program: the constructor's bank and
    // slot until a grid row is clicked, then that row's; the name the LCD
    // shows; the constructor's category until one is chosen from the menu.
    int getDestinationBank() const noexcept      { return destinationBank; }
    int getDestinationSlot() const noexcept      { return destinationSlot; }
    juce::String getDestinationName() const;
    int getDestinationCategory() const noexcept  { return destinationCategory; }

    // The category menu's answer: 0..25 becomes the destination category;
    // anything else (-1 = dismissed) changes nothing.
    void applyCategory (int category);

    // The LCD's name line: opens the rename box with the destination name
    // (nothing while one is open).
    void openRenameBox();

    void paint (juce::Graphics&) override;
    void resized() override {}

    void vekButChanged (VekBut* source) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Shows the category menu and later hands the category (0..25, or -1 when
    // dismissed) to the callback. ParDes::showCategoryMenu unless replaced
    // (tests answer it themselves).
    std::function<void (juce::Component* owner, std::function<void (int category)>)> showCategoryMenu;

    MidiCntrState* state = nullptr;
    std::unique_ptr<VekBut> bankAButton, bankBButton, bankCButton;   // ids 0, 1, 2
    juce::Rectangle<int> frameBounds;
    std::unique_ptr<VekGrid> grid;
    std::unique_ptr<VekBut> writeButton;     // "WRITE", id 999
    std::unique_ptr<VekBut> cancelButton;    // "CANCEL", id 999
    std::unique_ptr<LCD_Comp> lcd;
    bool renameOpen = false;
    std::unique_ptr<RenameCnt> renameBox;    // only while open
    juce::String destinationName;            // empty until a rename

private:
    void closeRenameBox();

    int destinationBank = 0;
    int destinationSlot = 0;
    int destinationCategory = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
