#pragma once

#include "editor/MainComp.h"
#include "support/TestProcessor.h"

#include <memory>

// The editor's root component on a headless processor, past the first-run
// connection help. Whatever must be in place before the editor opens (devices,
// a connected synth, the current slot) is set up between the two steps.
struct HeadlessEditor
{
    HeadlessEditor() { tp.state().synthFound = true; }

    // Opens the editor at `width` and the height the editor keeps for it
    // (1191 x 700 at the design size).
    MainComp& open (int width = 1191)
    {
        comp = std::make_unique<MainComp> (tp.processor.get());
        comp->setSize (width, juce::roundToInt (width * 700.0 / 1191.0));
        return *comp;
    }

    MidiCntrState& state() { return tp.state(); }

    TestProcessor tp;
    std::unique_ptr<MainComp> comp;   // a member, so it goes before the processor
};
