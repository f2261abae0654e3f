#include "WriteSnd.h"

#include "controls/VekBut.h"
#include "core/MidiCntrState.h"

WriteSnd::WriteSnd (MidiCntrState* s, int bank, int program, const juce::String& name, int category)
    : state (s),
      grid (std::make_unique<VekGrid> (*s)),
      writeButton (std::make_unique<VekBut> ("WRITE", 999, VekButStyle::grey)),
      cancelButton (std::make_unique<VekBut> ("CANCEL", 999, VekButStyle::grey)),
      destinationBank (bank),
      destinationSlot (program),
      destinationCategory (category),
      shownName (name)
{
    addChildComponent (writeButton.get());
    addChildComponent (cancelButton.get());
    addAndMakeVisible (grid.get());
    grid->setView (0, bank);
}

WriteSnd::~WriteSnd() = default;

void WriteSnd::layoutForSize (int width, int height)
{
    setBounds (0, 23, width, height);
}

void WriteSnd::setDestinationName (const juce::String& text)
{
    shownName = text;
    destinationName = text.substring (0, 16).paddedRight (' ', 16);
}
