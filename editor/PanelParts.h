#pragma once

// What the front panel and the section pop-up build and do alike: a control
// for every parameter laid out from the front panel's table, the three
// envelope graphs, the section table, and how a value or a graph drag
// reaches the controls.

#include "editor/Envel.h"
#include "editor/FrontPanelLayout.h"
#include "editor/VekCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class NuvrelAudioProcessor;

namespace PanelParts
{
    // The envelope graphs by index: 0 filter, 1 amplifier, 2 envelope 3.
    using Graphs = std::array<Envel*, 3>;
    using SectionValues = std::array<int, FrontPanelLayout::numSections>;

    // A control for each parameter number 0..114, owned by `controls`, set up
    // from the layout table with the processor's parameter tables (the
    // built-in ones without a processor). Every control but the
    // sequencer-track destinations is then shown on the panel.
    void addControls (juce::Component& panel, juce::OwnedArray<VekCont>& controls, NuvrelAudioProcessor* processor);

    // The three graphs at their places on an unscaled front panel, shown on
    // the panel, the listener hearing their changes; the caller owns them.
    Graphs addGraphs (juce::Component& panel, juce::ChangeListener* listener);

    // Stops the listener hearing the graphs and deletes them.
    void deleteGraphs (const Graphs& graphs, juce::ChangeListener* listener);

    // The graph of an index; null outside 0..2.
    Envel* graphAt (const Graphs& graphs, int index) noexcept;

    // Each section's place, size and caption from the layout table.
    void copySections (SectionValues& x, SectionValues& y, SectionValues& width, SectionValues& height,
                       juce::StringArray& captions);

    // The value, limited to the control's range, shown with its text; the
    // control of an envelope stage also moves that stage on its graph.
    void showValue (VekCont* control, int value, const Graphs& graphs);

    // Every control and graph on or off.
    void setActive (const juce::OwnedArray<VekCont>& controls, const Graphs& graphs, bool on);

    // A drag on graph `index`: its four stage controls take the graph's values
    // as the user's (each sends only a value that differs from what it shows).
    void sendDraggedStages (const Envel& graph, int index, const juce::OwnedArray<VekCont>& controls);
}
