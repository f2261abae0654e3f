#include "BankComp.h"

#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "core/NuvrelAudioProcessor.h"

#include <algorithm>

//==============================================================================
VekGrid::VekGrid (MidiCntrState& s) : state (&s) {}

VekGrid::~VekGrid() = default;

void VekGrid::setView (int mode, int value)
{
    viewMode = mode;
    viewValue = value;
    repaint();
}

void VekGrid::selectRow (int row)
{
    selectedRow = row;

    if (row >= 0)
    {
        const int visibleRows = rowHeight > 0 ? getHeight() / rowHeight : 0;
        const int maxFirstRow = rowCount - visibleRows;
        firstVisibleRow = std::max (0, std::min ({ row, rowCount - 1, maxFirstRow }));
    }
}

//==============================================================================
BankComp::BankComp (NuvrelAudioProcessor* p)
    : processor (p),
      okButton (std::make_unique<VekBut> ("OK", 0, VekButStyle::orangeTab)),
      useLoadedDataSwitch (std::make_unique<SwitchLED> ("Use Loaded Data", 10.0f)),
      grid (std::make_unique<VekGrid> (p->midiState))
{
    addChildComponent (okButton.get());
    addAndMakeVisible (useLoadedDataSwitch.get());
    addAndMakeVisible (grid.get());
    grid->setView (0, 0);
}

BankComp::~BankComp() = default;

void BankComp::layoutForSize (int width, int height)
{
    setBounds (0, 23, width, height);
    repaint();
}
