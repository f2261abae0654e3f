#pragma once

// Builds the data the plug-in carries (resources/data/): the default program as
// an edit-buffer dump and the factory bank image with banks A, B and C.
// Deterministic: every run gives the same bytes.

#include "core/ProgramRecord.h"

ProgramRecord makeDefaultRecord();
juce::MemoryBlock makeDefaultEditBufferDump();
juce::MemoryBlock makeFactoryBankImage();

// Writes DefaultEditBufferDump.syx and FactoryBankImage.bin into the folder.
bool writeCarriedData (const juce::File& folder);
