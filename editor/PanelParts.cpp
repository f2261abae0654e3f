/*
 * Holds the build and update steps that the front panel and the section pop-up share. The steps
 * are free functions that work on control and graph arrays the caller owns. addControls and
 * addGraphs fill those arrays, and the other functions only read them. A value reaches a control,
 * and that control's envelope stage if it has one, through showValue. A graph drag goes back to
 * the four stage controls through sendDraggedStages.
 */
#include "editor/PanelParts.h"

#include "core/NuvrelAudioProcessor.h"
#include "core/ParDes.h"

namespace
{
    // The sequencer-track destinations are edited on the sequencer page; on the
    // panels their controls exist only to take the values.
    bool shownOnPanel (int param)
    {
        // Control index doubles as parameter number here; only 108, 109 and 110 are hidden.
        return param < 108 || param > 110;
    }
}

namespace PanelParts
{
    void addControls (juce::Component& panel, juce::OwnedArray<VekCont>& controls, NuvrelAudioProcessor* processor)
    {
        // Added as hidden children: visibility is decided only after the layout table has set up
        // every control.
        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
            panel.addChildComponent (controls.add (new VekCont (processor)));

        std::array<VekCont*, FrontPanelLayout::numControls> all {};

        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
            all[(size_t) i] = controls[i];

        // Without a processor the controls fall back to the built-in parameter tables.
        FrontPanelLayout::applyTo (all, processor != nullptr ? processor->midiState.getTables() : getParameterTables());

        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
            controls[i]->setVisible (shownOnPanel (i));
    }

    Graphs addGraphs (juce::Component& panel, juce::ChangeListener* listener)
    {
        Graphs graphs {};

        // Graph i takes its own row from graphY, all sharing one x position and size.
        for (int i = 0; i < 3; ++i)
        {
            auto* g = new Envel();
            g->envelopeIndex = i;
            g->setBounds (FrontPanelLayout::graphX, FrontPanelLayout::graphY[(size_t) i],
                          FrontPanelLayout::graphWidth, FrontPanelLayout::graphHeight);
            panel.addAndMakeVisible (g);
            g->addChangeListener (listener);

            graphs[(size_t) i] = g;
        }

        return graphs;
    }

    void deleteGraphs (const Graphs& graphs, juce::ChangeListener* listener)
    {
        // Every graph stops notifying before any is deleted, so no change message comes from a
        // graph being torn down.
        for (auto* g : graphs)
            g->removeChangeListener (listener);

        for (auto* g : graphs)
            delete g;
    }

    Envel* graphAt (const Graphs& graphs, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, (int) graphs.size()) ? graphs[(size_t) index] : nullptr;
    }

    void copySections (SectionValues& x, SectionValues& y, SectionValues& width, SectionValues& height,
                       juce::StringArray& captions)
    {
        // Captions are appended, so anything already in the array stays ahead of them.
        for (size_t i = 0; i < FrontPanelLayout::numSections; ++i)
        {
            const auto& s = FrontPanelLayout::sections()[i];
            x[i] = s.x;
            y[i] = s.y;
            width[i] = s.w;
            height[i] = s.h;
            captions.add (s.caption);
        }
    }

    void showValue (VekCont* control, int value, const Graphs& graphs)
    {
        if (control == nullptr)
            return;

        // For example, a control with a 0..127 range asked to show 200 shows 127, and its envelope
        // graph gets 127 too.
        const int v = juce::jlimit (control->minValue, control->maxValue, value);
        control->setValueAndText (v, ParDes::getValueText (control->displayType, v));

        int g = 0, stage = 0;

        // envelopeStageOf fills g and stage only when the control drives an envelope stage; other
        // controls leave the graphs untouched.
        if (FrontPanelLayout::envelopeStageOf (control->paramIndex, g, stage))
            graphAt (graphs, g)->setStage (stage, v);
    }

    void setActive (const juce::OwnedArray<VekCont>& controls, const Graphs& graphs, bool on)
    {
        for (auto* c : controls)
            c->setActive (on);

        for (auto* g : graphs)
            g->setActive (on);
    }

    void sendDraggedStages (const Envel& graph, int index, const juce::OwnedArray<VekCont>& controls)
    {
        const auto values = graph.stageValues();
        const int first = FrontPanelLayout::firstStageParam[(size_t) index];

        // Stage 0..3 of the graph goes to controls firstStageParam[index] up to that number plus
        // 3.
        for (int stage = 0; stage < 4; ++stage)
            controls[first + stage]->setValueFromUser (values[(size_t) stage]);
    }
}
