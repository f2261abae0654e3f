/*
 * Tests the front panel on a headless processor. It checks the layout table against the parameter
 * tables, that each control edits its own parameter, that the panel follows incoming values
 * without echoing them, and how it looks at the editor's sizes. The helpers stand in for MainComp:
 * SectionRequests collects the change codes by which the panel asks for a section's pop-up,
 * applyEvents() routes parameterChanged events to controls, and reloadAll() pushes the whole edit
 * buffer into every control. Several tests compare sent controllers with nrpn(), so what goes out
 * is checked message by message. The tests also check that receiving and reloading send nothing
 * back.
 */
#include "controls/LCD_Comp.h"
#include "controls/VekBut.h"
#include "core/ParDes.h"
#include "editor/EditorPanel.h"
#include "support/GuiTestHelpers.h"
#include "support/MophoEmulator.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The front panel on a headless processor: its layout against the parameter
// tables, what each control edits, how it follows the synth, and pictures of
// it at the two editor sizes.
namespace
{
    // What MainComp receives from the panel.
    struct SectionRequests final : public juce::ChangeListener
    {
        explicit SectionRequests (EditorPanel& p) : panel (p) { panel.addChangeListener (this); }
        ~SectionRequests() override { panel.removeChangeListener (this); }

        // The code is read when the callback runs, so it reflects the panel's changeCode at
        // dispatch time, not at the moment the request was made.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { codes.push_back (panel.changeCode); }

        std::vector<int> take()
        {
            // The graphs are dispatched before the panel. A right-click on a graph has to pass
            // through the graph's own message before the panel's request can be dispatched in the
            // same take().
            for (auto* graph : { panel.filterGraph, panel.ampGraph, panel.env3Graph })
                graph->dispatchPendingMessages();
            panel.dispatchPendingMessages();
            auto all = codes;
            codes.clear();
            return all;
        }

        EditorPanel& panel;
        std::vector<int> codes;
    };

    // MainComp's part: parameterChanged events of the front panel's range go
    // to the control of that parameter.
    void applyEvents (EditorPanel& panel, MidiCntrState& state)
    {
        // Only indices below numControls have a control. The value's low byte is what the control
        // receives.
        for (auto e : state.drainEvents())
            if (ModelEvents::typeOf (e) == parameterChanged && ModelEvents::indexOf (e) < FrontPanelLayout::numControls)
                panel.setControlValue (panel.controls[ModelEvents::indexOf (e)], ModelEvents::valueOf (e) & 0xff);
    }

    // MainComp's part when the whole edit buffer is replaced.
    void reloadAll (EditorPanel& panel, TestProcessor& p)
    {
        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
        {
            // shownValue is cleared to -1 first, so each control takes the buffer's value even
            // when it equals the one already shown.
            panel.controls[i]->shownValue = -1;
            panel.setControlValue (panel.controls[i], p.presets().getEditByte (i));
        }
        panel.repaint();
    }

    void receiveNrpn (MidiCntrState& state, int number, int value)
    {
        // Each controller message of the NRPN is fed in as incoming MIDI on channel 1, with no
        // source device.
        for (auto [cc, v] : nrpn (number, value))
            state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, cc, v));
    }

    juce::Point<int> centreOf (const juce::Component& c)
    {
        return c.getBounds().getCentre();
    }
}

TEST (FrontPanel, LayoutCoversEveryRowOnce)
{
    const auto& rows = FrontPanelLayout::rows();
    std::set<int> params;
    std::map<int, int> byStyle;
    std::set<int> lampsBeside, lampsCentred;

    for (const auto& row : rows)
    {
        params.insert (row.param);
        ++byStyle[row.style];
        if (row.style == VekContStyle::ledSwitch)        lampsBeside.insert (row.param);
        if (row.style == VekContStyle::centredLedSwitch) lampsCentred.insert (row.param);
    }

    std::set<int> expected;
    // Parameters 0 to 110 except 99 and 100 make 109 numbers. The style counts below account for
    // all of them: 62 + 35 + 8 + 4 = 109.
    for (int i = 0; i <= 110; ++i)
        if (i != 99 && i != 100)
            expected.insert (i);

    EXPECT_EQ (rows.size(), 109u);
    EXPECT_EQ (params, expected);
    EXPECT_EQ (byStyle[VekContStyle::knob], 62);
    EXPECT_EQ (byStyle[VekContStyle::menuField], 35);
    EXPECT_EQ (lampsBeside, (std::set<int> { 12, 46, 51, 56, 61, 95, 104, 106 }));
    EXPECT_EQ (lampsCentred, (std::set<int> { 4, 10, 24, 70 }));
}

TEST (FrontPanel, EveryControlLiesInsideItsSectionWithTheSynthsRange)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    const auto& tables = p.state().getTables();
    const juce::Rectangle<int> page (0, 0, 1191, 700);

    for (const auto& row : FrontPanelLayout::rows())
    {
        SCOPED_TRACE (row.param);
        const auto* c = panel.controls[row.param];

        EXPECT_EQ (c->paramIndex, row.param);
        // A control's bounds start 16 pixels above the y given in its row.
        EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (row.x, row.y - 16, row.w, row.h));
        EXPECT_EQ (c->group, row.section);
        EXPECT_EQ (c->style, row.style);
        EXPECT_EQ (c->minValue, tables.getMin (row.param));
        EXPECT_EQ (c->maxValue, tables.getMax (row.param));
        EXPECT_EQ (c->displayType, tables.getDisplayType (row.param));

        // A negative section marks the sequencer destinations, which the page places outside
        // itself.
        if (row.section >= 0)
        {
            const auto& s = FrontPanelLayout::sections()[(size_t) row.section];
            EXPECT_TRUE (c->isVisible());
            EXPECT_TRUE (juce::Rectangle<int> (s.x, s.y, s.w, s.h).contains (c->getBounds()));
            EXPECT_TRUE (page.contains (c->getBounds()));
        }
        else
        {
            // The sequencer destinations: never seen on this page.
            EXPECT_FALSE (page.intersects (c->getBounds()));
        }
    }

    // The modulation sources reach "Env Follow" (21) and "Peak Hold" (22).
    for (int param : { 71, 74, 77, 80 })
        EXPECT_EQ (panel.controls[param]->maxValue, 22);

    // Parameter numbers without a row: an empty, inert control.
    for (int param : { 99, 100, 111, 112, 113, 114 })
    {
        // Parameter numbers with no row get a control that is not set up and has empty bounds, so
        // it can neither be seen nor hit.
        EXPECT_FALSE (panel.controls[param]->isSetUp);
        EXPECT_TRUE (panel.controls[param]->getBounds().isEmpty());
    }

    for (int param : { 108, 109, 110 })
        EXPECT_FALSE (panel.controls[param]->isVisible());

    // The graphs, the display and the button lie in their places, clear of the controls.
    for (auto* graph : { panel.filterGraph, panel.ampGraph, panel.env3Graph })
        for (const auto& row : FrontPanelLayout::rows())
            EXPECT_FALSE (graph->getBounds().intersects (panel.controls[row.param]->getBounds())) << row.param;

    EXPECT_EQ (panel.lcd->getBounds(), juce::Rectangle<int> (696, 100, 180, 43));
    EXPECT_EQ (panel.sequencerButton->id, 98);
}

TEST (FrontPanel, EachControlEditsTheParameterOfItsRow)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    EventCollector editor (p.state());
    const auto& tables = p.state().getTables();

    for (const auto& row : FrontPanelLayout::rows())
    {
        SCOPED_TRACE (row.param);
        auto* c = panel.controls[row.param];
        // The control starts at its minimum, and the events this causes are drained, so the wheel
        // step below is the only change checked.
        panel.setControlValue (c, tables.getMin (row.param));
        p.state().drainEvents();

        juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };
        // One wheel notch up must raise the value by exactly 1. The edit buffer, the sent NRPN and
        // a single parameterChanged event must all agree.
        c->mouseWheelMove (mouseAt (*c, 2, 2), up);

        const int value = tables.getMin (row.param) + 1;
        EXPECT_EQ (p.presets().getEditByte (row.param), value);
        EXPECT_EQ (controllersSent (p), nrpn (tables.getNrpn (row.param), value));

        const auto events = p.state().drainEvents();
        ASSERT_EQ (events.size(), 1);
        EXPECT_EQ (ModelEvents::typeOf (events[0]), (int) parameterChanged);
        EXPECT_EQ (ModelEvents::indexOf (events[0]), row.param);
    }

    // The controls without a row send nothing.
    for (int param : { 99, 100, 111, 114 })
    {
        juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };
        panel.controls[param]->mouseWheelMove (mouseAt (*panel.controls[param], 0, 0), up);
    }
    // Wheel moves on controls without a row must send no MIDI at all.
    EXPECT_TRUE (p.output->take().empty());
}

TEST (FrontPanel, RightClickAsksForTheSectionUnderIt)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    panel.setVisible (true);
    SectionRequests requests (panel);

    // Codes 100 and up name a section's pop-up; 0 in the table means no request is expected.
    struct Case { const char* what; juce::Point<int> at; int code; };   // code 0: no request
    const Case cases[] =
    {
        { "large picture, between sections", { 780, 40 }, 0 },
        { "small picture, in envelope 3",    { 450, 600 }, 102 },
        { "the Fine knob of oscillator 1",   centreOf (*panel.controls[1]), 107 },
        { "the Pitch Bend Range field",      centreOf (*panel.controls[15]), 106 },
        { "the amplifier envelope graph",    centreOf (*panel.ampGraph), 101 },
        { "the filter envelope graph",       centreOf (*panel.filterGraph), 100 },
        { "empty part of the LFO section",   { 1140, 520 }, 105 },
        { "page edge left of the sections",  { 20, 300 }, 0 },
    };

    for (const auto& c : cases)
    {
        // Goes through the panel's hit testing, so presses on graphs and knobs are tested as they
        // would really land.
        pressAt (panel, c.at, rightButton);
        EXPECT_EQ (requests.take(), c.code == 0 ? std::vector<int> {} : std::vector<int> { c.code }) << c.what;
    }

    // Other buttons ask for nothing; the display and the button take their own clicks.
    pressAt (panel, { 450, 600 }, leftButton);
    EXPECT_TRUE (requests.take().empty());
    EXPECT_EQ (panel.getComponentAt (centreOf (*panel.lcd)), panel.lcd);
    EXPECT_EQ (panel.getComponentAt (centreOf (*panel.sequencerButton)), panel.sequencerButton);
    pressAt (panel, centreOf (*panel.lcd), rightButton);
    // The display handles its own right-click, so the press must not turn into a section request.
    EXPECT_TRUE (requests.take().empty());

    // The same places, scaled down.
    panel.setScale (1012.0f / 1191.0f);
    // The envelope 3 point (450, 600), scaled by 1012 / 1191: 382.4 and 509.8, which round to
    // (382, 510).
    pressAt (panel, { 382, 510 }, rightButton);
    EXPECT_EQ (requests.take(), std::vector<int> { 102 });
    pressAt (panel, centreOf (*panel.controls[1]), rightButton);
    EXPECT_EQ (requests.take(), std::vector<int> { 107 });
    EXPECT_TRUE (p.output->take().empty());
}

TEST (FrontPanel, FollowsTheSynthWithoutSendingBack)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    EventCollector editor (p.state());
    reloadAll (panel, p);
    p.output->take();

    const float attackBefore = panel.filterGraph->attack;

    receiveNrpn (p.state(), p.state().getNrpn (30), 100);   // filter sustain
    receiveNrpn (p.state(), p.state().getNrpn (27), 5);     // filter delay: no graph point
    // 150 is above 127, so it can only arrive through the NRPN's two data bytes.
    receiveNrpn (p.state(), p.state().getNrpn (20), 150);   // two-byte value
    p->changeListenerCallback (&p.state());                 // the processor takes them in on the message thread
    applyEvents (panel, p.state());

    EXPECT_EQ (panel.controls[30]->shownValue, 100);
    EXPECT_FLOAT_EQ (panel.filterGraph->sustain, 100.0f);
    EXPECT_EQ (panel.controls[27]->shownValue, 5);
    // Parameter 27 has no point on the graph, so setting it must leave the graph's attack where it
    // was.
    EXPECT_FLOAT_EQ (panel.filterGraph->attack, attackBefore);
    EXPECT_EQ (panel.controls[20]->shownValue, 150);
    EXPECT_EQ (panel.controls[20]->valueText, ParDes::getValueText (222, 150));
    // Values received from the synth update the panel but must never be sent back to it.
    EXPECT_TRUE (p.output->take().empty());
}

TEST (FrontPanel, ANewEditBufferReachesEveryControlAndGraph)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());

    // Each byte gets (i * 37 + 11) % 256; for example i = 0 gives 11 and i = 3 gives 122. Many of
    // these are above a control's maximum.
    for (int i = 0; i < 120; ++i)
        p.presets().setEditByte (i, (juce::uint8) ((i * 37 + 11) % 256));
    p.output->take();

    reloadAll (panel, p);

    for (const auto& row : FrontPanelLayout::rows())
    {
        const auto* c = panel.controls[row.param];
        // A control shows the buffer's byte limited to its own range, and its text is formatted
        // from that limited value.
        const int v = juce::jlimit (c->minValue, c->maxValue, (int) p.presets().getEditByte (row.param));
        EXPECT_EQ (c->shownValue, v) << row.param;
        EXPECT_EQ (c->valueText, ParDes::getValueText (c->displayType, v)) << row.param;
    }

    const Envel* graphs[] = { panel.filterGraph, panel.ampGraph, panel.env3Graph };
    for (int g = 0; g < 3; ++g)
        for (int stage = 0; stage < 4; ++stage)
            EXPECT_EQ (graphs[g]->stageValues()[(size_t) stage],
                       juce::jmin (127, (int) p.presets().getEditByte (FrontPanelLayout::firstStageParam[(size_t) g] + stage)));

    EXPECT_TRUE (p.output->take().empty());
}

TEST (FrontPanel, DraggingAGraphSendsOnlyTheChangedStages)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    EventCollector editor (p.state());
    for (int param = 35; param <= 39; ++param)
        p.presets().setEditByte (param, 30);
    reloadAll (panel, p);
    p.output->take();

    auto& amp = *panel.ampGraph;
    const auto drag = [&] (juce::Point<int> from, juce::Point<int> to)
    {
        amp.mouseDown (mouseAt (amp, from));
        amp.mouseDrag (mouseAt (amp, to));
        amp.dispatchPendingMessages();
    };

    // The release end, 15 pixels right: release 40, parameter 39 only.
    drag ({ 88, 70 }, { 103, 70 });
    // Only the release, parameter 39, goes out, because the other three stages of the graph did
    // not change.
    EXPECT_EQ (controllersSent (p), nrpn (p.state().getNrpn (39), 40));
    applyEvents (panel, p.state());
    EXPECT_EQ (panel.controls[39]->shownValue, 40);

    // The segment, diagonally: decay (37) and sustain (38).
    drag ({ 55, 58 }, { 61, 52 });
    // A diagonal drag changes decay and sustain. They go out in that order, each as its own NRPN.
    EXPECT_EQ (controllersSent (p), [&]
    {
        auto both = nrpn (p.state().getNrpn (37), 34);
        auto sustain = nrpn (p.state().getNrpn (38), 34);
        both.insert (both.end(), sustain.begin(), sustain.end());
        return both;
    }());

    // A right-click on the graph asks for the amplifier section and sends nothing.
    SectionRequests requests (panel);
    amp.mouseDown (mouseAt (amp, 55, 58, rightButton));
    amp.dispatchPendingMessages();
    EXPECT_EQ (requests.take(), std::vector<int> { 101 });
    EXPECT_TRUE (p.output->take().empty());
}

TEST (FrontPanel, KnobEditsReachTheSynth)
{
    TestProcessor p (false, false);
    MophoEmulator synth;
    // The emulated synth listens on the processor's ports, so the values checked below have
    // travelled through the real output path.
    synth.connect (*p.state().ports, p.state());
    EditorPanel panel (p.processor.get());

    auto& frequency = *panel.controls[20];                 // 0..164
    panel.setControlValue (&frequency, 140);
    // A 10-pixel drag to the right raises the knob from 140 to 150, which is within its 0 to 164
    // range.
    frequency.mouseDown (mouseAt (frequency, 30, 20));
    frequency.mouseDrag (mouseAt (frequency, 40, 20));
    frequency.mouseUp (mouseAt (frequency, 40, 20));

    auto& lfoSync = *panel.controls[46];
    panel.setControlValue (&lfoSync, 0);
    // A single press on the lamp switch toggles it from 0 to 1.
    lfoSync.mouseDown (mouseAt (lfoSync, 10, 10));

    // Waits until the emulator has processed everything sent, before its values are read.
    ASSERT_TRUE (synth.waitUntilIdle());
    EXPECT_EQ (synth.getNrpnValue (p.state().getNrpn (20)), 150);
    EXPECT_EQ (synth.getNrpnValue (p.state().getNrpn (46)), 1);
    EXPECT_EQ (synth.getEditBuffer()[20], 150);
}

TEST (FrontPanel, ScaleMovesEverythingAndDropsTheRailsWhenSmall)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    const float s = 1012.0f / 1191.0f;

    panel.setScale (s);
    panel.setSize (1012, (int) (680 * s) - 23);
    // Every position and size is its unscaled value times the scale, truncated: for example 362 *
    // 0.8497 = 307.6, which gives 307.
    EXPECT_EQ (panel.ampGraph->getBounds(), juce::Rectangle<int> ((int) (362 * s), (int) (333 * s), (int) (226 * s), (int) (82 * s)));
    EXPECT_FLOAT_EQ (panel.ampGraph->scale, s);
    EXPECT_EQ (panel.lcd->getBounds(), juce::Rectangle<int> ((int) (696 * s), (int) (100 * s), (int) (180 * s), (int) (43 * s)));
    EXPECT_EQ (panel.sequencerButton->getBounds(), juce::Rectangle<int> ((int) (932 * s), (int) (20 * s), (int) (96 * s), (int) (24 * s)));
    EXPECT_EQ (panel.controls[41]->getBounds(), juce::Rectangle<int> ((int) (522 * s), (int) (416 * s), (int) (65 * s), (int) (64 * s)));

    // The left rail covers the page edge only from scale 0.5 up.
    const juce::Colour page (0xffdca202);
    for (float scale : { 0.45f, 0.5f })
    {
        panel.setScale (scale);
        panel.setSize ((int) (1191 * scale), (int) (700 * scale));
        const auto image = paintToImage (panel);
        // Below scale 0.5 the page colour shows at the edges, so the rails must be absent. At 0.5
        // they must cover the page edge on both sides.
        EXPECT_EQ (image.getPixelAt (3, 100) == page, scale < 0.5f) << scale;
        EXPECT_EQ (image.getPixelAt (panel.getWidth() - 4, 100) == page, scale < 0.5f) << scale;
    }
}

TEST (FrontPanel, InactiveControlsStoreValuesAndRepaintOnce)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    reloadAll (panel, p);

    panel.setControlsEnabled (false);
    // Control 29 belongs to the filter envelope, so the graph also has to note a pending repaint.
    panel.setControlValue (panel.controls[29], 99);
    panel.setControlValue (panel.controls[5], 12);
    EXPECT_TRUE (panel.controls[29]->repaintPending);
    EXPECT_TRUE (panel.filterGraph->repaintPending);
    // Disabled controls still store the value they are given; only the repaint is deferred.
    EXPECT_EQ (panel.controls[5]->shownValue, 12);

    panel.setControlsEnabled (true);
    // Enabling the controls again performs the stored repaints, on controls and graphs alike, and
    // clears the pending flags.
    EXPECT_FALSE (panel.controls[29]->repaintPending);
    EXPECT_FALSE (panel.filterGraph->repaintPending);
}

TEST (Gallery, FrontPanel)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    reloadAll (panel, p);
    panel.lcd->showProgram (0, 0, 0, "Untitled", ParDes::getCategoryName (0));

    // The area MainComp gives the panel: under the top bar, above the keyboard strip.
    for (auto [width, height] : { std::pair<int, int> { 1191, 700 }, std::pair<int, int> { 1012, 595 } })
    {
        const float s = (float) width / 1191.0f;
        panel.setScale (s);
        // The height MainComp gives: 680 scaled, less the 23-pixel top bar.
        panel.setSize (width, (int) (680.0f * s) - 23);
        const auto image = paintToImage (panel);
        ASSERT_TRUE (writeGalleryPng (image, "front_panel_" + juce::String (width) + ".png"));

        // Probes: amber page between the sections, the dark section face, a lit knob arc.
        EXPECT_EQ (image.getPixelAt ((int) (680 * s), (int) (60 * s)), juce::Colour (0xffdca202));
        EXPECT_EQ (image.getPixelAt ((int) (880 * s), (int) (240 * s)), juce::Colour (0xff3c4146));
        juce::ignoreUnused (height);
    }
}

// A lamp switch's caption runs right of the lamp to the control's edge: at
// every editor width it ends inside the control instead of being cut there.
TEST (FrontPanel, LampCaptionsEndInsideTheirControlsAtEveryWidth)
{
    TestProcessor p;
    EditorPanel panel (p.processor.get());
    reloadAll (panel, p);

    // Caption ink is bright and nearly grey, so the lamp's colour and the dark face do not count.
    const auto isCaptionInk = [] (juce::Colour c) { return c.getBrightness() > 0.5f && c.getSaturation() < 0.2f; };

    for (const int width : { 452, 1012, 1191, 1300, 1429 })
    {
        const float s = (float) width / 1191.0f;
        panel.setScale (s);

        for (auto* control : panel.controls)
        {
            // Only lamp switches whose caption runs beside the lamp are checked; centred lamps and
            // empty captions are skipped.
            if (control->style != VekContStyle::ledSwitch || control->caption.isEmpty())
                continue;

            SCOPED_TRACE (juce::String (width) + " px, " + control->caption);

            // The same control given room on its right: whatever it draws
            // there is what its own bounds cut off.
            const auto bounds = control->getBounds();
            // The control is widened by 40 pixels only for the picture and is given its own bounds
            // back right after.
            control->setSize (bounds.getWidth() + 40, bounds.getHeight());
            const auto image = paintToImage (*control);
            control->setBounds (bounds);

            EXPECT_GT (countPixels (image, { 0, 0, bounds.getWidth(), bounds.getHeight() }, isCaptionInk), 0);
            // The caption must have some ink inside the control's width and none in the extra 40
            // pixels, so it ends before the edge instead of being cut there.
            EXPECT_EQ (countPixels (image, { bounds.getWidth(), 0, 40, bounds.getHeight() }, isCaptionInk), 0);
        }
    }
}
