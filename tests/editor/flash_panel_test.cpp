/*
 * Tests the pop-up that shows one front-panel section enlarged over the editor. The Editor fixture
 * builds a root component holding the visible EditorPanel and the hidden FlashPanel, and gives
 * them the same processor. open() and close() repeat MainComp's steps: the front controls are
 * disabled while the pop-up is up, and the pop-up's copies of the section's controls take the
 * front panel's current values. applyEvents() routes parameter events to both panels, so a test
 * can check that an edit made in the pop-up reaches the synth and both panels. CloseRequests
 * counts the change messages the pop-up sends to ask to be closed.
 */
#include "core/ParDes.h"
#include "editor/EditorPanel.h"
#include "editor/FlashPanel.h"
#include "support/GuiTestHelpers.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <utility>

// The pop-up section panel on a headless processor, placed in an editor-sized
// parent as MainComp places it.
namespace
{
    // Counts the pop-up's change messages (each asks MainComp to close it).
    struct CloseRequests final : public juce::ChangeListener
    {
        // Registers in the constructor and unregisters in the destructor, so the counter must not
        // outlive the panel it listens to.
        explicit CloseRequests (FlashPanel& p) : panel (p) { panel.addChangeListener (this); }
        ~CloseRequests() override { panel.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        int take()
        {
            // Change messages are delivered asynchronously, so they are dispatched here first.
            // JUCE merges all messages sent before a dispatch into one callback, so a count of 1
            // means "asked at least once since the last take".
            panel.dispatchPendingMessages();
            // Resets the count to 0, so each take() reports only the requests since the previous
            // call.
            return std::exchange (count, 0);
        }

        FlashPanel& panel;
        int count = 0;
    };

    // An editor with the front panel and the hidden pop-up, opened as MainComp opens it.
    struct Editor
    {
        // 1191 x 700 is the full editor size; any other width scales the front panel by width /
        // 1191, for example 1012 / 1191, about 0.85.
        explicit Editor (int width = 1191, int height = 700)
        {
            root.setSize (width, height);
            root.addAndMakeVisible (front);
            root.addChildComponent (popUp);
            root.setVisible (true);
            front.setScale ((float) width / 1191.0f);
            // Discards whatever the panels sent while being built, so that the tests' later checks
            // for an empty output see only what the test itself caused.
            p.output->take();
        }

        void open (int section)
        {
            // The front controls are disabled before the pop-up shows. While they are disabled,
            // values they receive are stored and repainted later, as EditsGoOutAndBothPanelsFollow
            // checks.
            front.setControlsEnabled (false);
            popUp.setControlsActive (true);
            popUp.showSection (section, root.getWidth());
            for (auto* c : front.controls)
            {
                if (c->group != section)
                    continue;
                // shownValue is cleared to -1 before the copy, so the pop-up's control is set
                // afresh from the front control's value and not compared with a stale one.
                popUp.controls[c->paramIndex]->shownValue = -1;
                popUp.updateValue (popUp.controls[c->paramIndex], c->shownValue);
            }
            // Setting false first makes the following true an actual change, so it takes effect
            // again on every open and not only the first.
            popUp.setAlwaysOnTop (false);
            popUp.setAlwaysOnTop (true);
            popUp.setVisible (true);
        }

        void close()
        {
            popUp.setVisible (false);
            popUp.setControlsActive (false);
            front.setControlsEnabled (true);
        }

        // MainComp's drain of parameterChanged events.
        void applyEvents()
        {
            // Lets the processor take in what the state has queued, as it would on the message
            // thread, before the events are drained.
            p->changeListenerCallback (&p.state());
            for (auto e : p.state().drainEvents())
            {
                const int index = ModelEvents::indexOf (e);
                // Only parameterChanged events for indices that have a front-panel control are
                // routed; other events and higher parameter numbers are dropped.
                if (ModelEvents::typeOf (e) != parameterChanged || index >= FrontPanelLayout::numControls)
                    continue;
                // Only the low byte of the event's value is passed on.
                const int value = ModelEvents::valueOf (e) & 0xff;
                front.setControlValue (front.controls[index], value);
                popUp.updateValue (popUp.controls[index], value);
            }
        }

        juce::Component* pressAt (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
        {
            // Goes through the root's hit testing, so the press lands on whatever component is on
            // top at that point, and that component is returned.
            return ::pressAt (root, at, mods);
        }

        // Member order matters: the processor is built first because everything after it takes its
        // state or processor, and it is destroyed last.
        TestProcessor p;
        EventCollector editor { p.state() };
        juce::Component root;
        EditorPanel front { p.processor.get() };
        FlashPanel popUp { p.processor.get() };
    };
}

TEST (FlashPanel, SectionZeroOpensEnlargedAndCentred)
{
    Editor e;
    e.open (0);

    EXPECT_EQ (e.popUp.getBounds(), e.root.getLocalBounds());
    // Centring with truncation: the panel is 850.5 wide, so (1191 - 850.5) / 2 = 170.25, which
    // gives 170.
    EXPECT_EQ (e.popUp.panelX, 170);
    EXPECT_EQ (e.popUp.panelY, 100);
    EXPECT_EQ (e.popUp.getPanelArea(), (juce::Rectangle<float> (170.0f, 100.0f, 850.5f, 238.5f)));
    EXPECT_EQ (e.popUp.controls[20]->getBounds(), juce::Rectangle<int> (186, 139, 97, 96));
    EXPECT_EQ (e.popUp.filterGraph->getBounds(), juce::Rectangle<int> (665, 106, 339, 123));
    EXPECT_TRUE (e.popUp.filterGraph->isVisible());
    EXPECT_FALSE (e.popUp.ampGraph->isVisible());
    EXPECT_EQ (e.popUp.shownControls, juce::Array<int> ({ 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 }));
}

TEST (FlashPanel, EverySectionFitsTheEditorAtBothSizes)
{
    for (auto [width, height] : { std::pair<int, int> { 1191, 700 }, std::pair<int, int> { 1012, 595 } })
    {
        Editor e (width, height);

        for (int section = 0; section < FlashPanel::sectionCount; ++section)
        {
            SCOPED_TRACE (juce::String (width) + " section " + juce::String (section));
            e.open (section);

            const auto area = e.popUp.getPanelArea();
            const auto& s = FrontPanelLayout::sections()[(size_t) section];
            // The enlarged panel is the section's size plus 5, times 1.5. For section 0, 850.5 /
            // 1.5 - 5 = 562 wide and 238.5 / 1.5 - 5 = 154 high.
            EXPECT_FLOAT_EQ (area.getWidth(), (float) (s.w + 5) * 1.5f);
            EXPECT_FLOAT_EQ (area.getHeight(), (float) (s.h + 5) * 1.5f);
            EXPECT_EQ (e.popUp.panelX, (int) (((float) width - area.getWidth()) * 0.5f));
            EXPECT_TRUE (e.root.getLocalBounds().toFloat().contains (area));

            int shown = 0;
            for (auto* c : e.popUp.controls)
            {
                if (! c->isVisible())
                    continue;
                ++shown;
                EXPECT_EQ (c->group, section) << c->paramIndex;
                EXPECT_TRUE (area.contains (c->getBounds().toFloat())) << c->paramIndex;
            }
            EXPECT_EQ (shown, e.popUp.shownControls.size());

            for (auto* g : { e.popUp.filterGraph, e.popUp.ampGraph, e.popUp.env3Graph })
                if (g->isVisible())
                    EXPECT_TRUE (area.contains (g->getBounds().toFloat()));

            // Closed before the next section opens, so each open starts from front controls that
            // are enabled again.
            e.close();
        }
    }
}

TEST (FlashPanel, ClosesOnAPressOutsideItsPanel)
{
    Editor e;
    CloseRequests closes (e.popUp);
    e.open (3);
    const auto area = e.popUp.getPanelArea();

    // On the border and inside, away from the controls: stays open.
    for (auto at : { area.getTopLeft(), area.getBottomRight(), juce::Point<float> (area.getX(), area.getCentreY()),
                     juce::Point<float> (area.getX() + 4.0f, area.getBottom() - 4.0f) })
    {
        // Sent straight to the pop-up, not through hit testing, because these points lie on the
        // panel itself and not on any of its controls.
        e.popUp.mouseDown (mouseAt (e.popUp, at.toInt()));
        EXPECT_EQ (closes.take(), 0) << at.toString();
    }

    // Outside, with any button.
    for (auto mods : { leftButton, rightButton, middleButton })
    {
        // One pixel right of the panel, with each button in turn. Each press must produce exactly
        // one close request.
        e.pressAt ({ (int) area.getRight() + 1, 300 }, mods);
        EXPECT_EQ (closes.take(), 1);
    }
    e.pressAt ({ 20, 20 });
    EXPECT_EQ (closes.take(), 1);
    // Closing is only a request to MainComp; no MIDI goes out.
    EXPECT_TRUE (e.p.output->take().empty());
}

TEST (FlashPanel, RightClicksInsideAskForNothing)
{
    Editor e;
    CloseRequests closes (e.popUp);
    struct FrontRequests final : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } front;
    e.front.addChangeListener (&front);

    e.open (1);
    auto* knob = e.popUp.controls[33];
    // Hit testing must find the pop-up's own knob, so the right-click is the knob's and not a
    // press outside the panel.
    auto* target = e.pressAt (knob->getBounds().getCentre(), rightButton);
    EXPECT_EQ (target, knob);
    e.pressAt (e.popUp.ampGraph->getBounds().getCentre(), rightButton);
    // Both broadcasters are dispatched, so any request the graph or the front panel queued would
    // be counted below.
    e.popUp.ampGraph->dispatchPendingMessages();
    e.front.dispatchPendingMessages();

    EXPECT_EQ (closes.take(), 0);
    EXPECT_EQ (front.count, 0);
    EXPECT_TRUE (e.p.output->take().empty());
    e.front.removeChangeListener (&front);
}

TEST (FlashPanel, SequencerSectionHasItsOwnCaption)
{
    Editor e;
    EXPECT_EQ (e.front.sectionCaptions[6], "");
    EXPECT_EQ (e.popUp.sectionCaptions[6], "SEQUENCER");
    EXPECT_EQ (e.popUp.sectionCaptions[7], "OSCILLATORS");

    // A section number past the last leaves everything as it was.
    e.open (6);
    const auto before = e.popUp.shownControls;
    const int x = e.popUp.panelX;
    // Both a number past the last section and a negative one are ignored: the section, its
    // controls and its position stay as they were.
    e.popUp.showSection (10, 1191);
    e.popUp.showSection (-1, 1191);
    EXPECT_EQ (e.popUp.currentSection, 6);
    EXPECT_EQ (e.popUp.shownControls, before);
    EXPECT_EQ (e.popUp.panelX, x);
    EXPECT_TRUE (e.popUp.isVisible());
}

TEST (FlashPanel, EditsGoOutAndBothPanelsFollow)
{
    Editor e;
    // The amplifier parameters 35 to 39 are set to 30 and then copied to the front controls. The
    // pop-up's graph therefore opens with every stage at 30.
    for (int param = 35; param <= 39; ++param)
        e.p.presets().setEditByte (param, 30);
    for (int i = 0; i < FrontPanelLayout::numControls; ++i)
        e.front.setControlValue (e.front.controls[i], e.p.presets().getEditByte (i));
    e.p.output->take();

    e.open (1);
    EXPECT_EQ (e.popUp.controls[38]->shownValue, 30);
    EXPECT_EQ (e.popUp.ampGraph->stageValues(), (std::array<int, 4> { 30, 30, 30, 30 }));

    // Drag the segment of the enlarged amplifier graph up 15 pixels: sustain + 10.
    auto& graph = *e.popUp.ampGraph;
    // The segment's point on the unscaled graph (55, 58.66), times 1.5, which gives (82, 87) in
    // the enlarged graph.
    const juce::Point<int> segment ((int) (55 * 1.5f), (int) (58.66f * 1.5f));
    graph.mouseDown (mouseAt (graph, segment));
    graph.mouseDrag (mouseAt (graph, segment.translated (0, -15)));
    graph.dispatchPendingMessages();

    auto sent = e.p.output->takeMessages();
    // One NRPN write takes four controller messages; the last carries the new sustain of 40.
    ASSERT_EQ (sent.size(), 4u);
    EXPECT_EQ (sent[3].getControllerValue(), 40);

    e.applyEvents();
    EXPECT_EQ (e.front.controls[38]->shownValue, 40);
    EXPECT_FLOAT_EQ (e.front.ampGraph->sustain, 40.0f);
    EXPECT_EQ (e.popUp.controls[38]->shownValue, 40);

    // While the pop-up is open the front panel stores values without repainting.
    EXPECT_TRUE (e.front.controls[38]->repaintPending);
    e.close();
    // Re-enabling the front controls performs the stored repaint and clears the pending flag.
    EXPECT_FALSE (e.front.controls[38]->repaintPending);

    // Values for controls of other sections do not reach the pop-up's copies.
    e.popUp.updateValue (e.popUp.controls[20], 99);
    // Section 1 is open, so control 20 is not among the shown controls, and updateValue leaves its
    // copy unchanged.
    EXPECT_NE (e.popUp.controls[20]->shownValue, 99);
    EXPECT_TRUE (e.p.output->take().empty());
}

TEST (Gallery, PopUpSection)
{
    for (auto [width, height] : { std::pair<int, int> { 1191, 700 }, std::pair<int, int> { 1012, 595 } })
    {
        Editor e (width, height);
        const float s = (float) width / 1191.0f;
        // The front panel gets the area MainComp gives it: below the 23-pixel top bar, down to 680
        // scaled.
        e.front.setBounds (0, 23, width, (int) (680 * s) - 23);
        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
        {
            e.front.controls[i]->shownValue = -1;
            e.front.setControlValue (e.front.controls[i], e.p.presets().getEditByte (i));
        }

        for (int section : { 0, 5 })
        {
            e.open (section);
            const auto image = paintToImage (e.root, juce::Colours::black);
            ASSERT_TRUE (writeGalleryPng (image, "popup_section" + juce::String (section) + "_" + juce::String (width) + ".png"));

            // The panel face is the section colour; outside it the editor is darkened.
            const auto area = e.popUp.getPanelArea().toNearestInt();
            EXPECT_EQ (image.getPixelAt (area.getX() + 6, area.getBottom() - 6), juce::Colour (0xff3c4146));
            // A point on the page between sections. The dimmed pop-up background covers it, so it
            // must be darker but still reddish rather than black.
            const auto dimmedPage = image.getPixelAt ((int) (680 * s), 23 + (int) (60 * s));
            EXPECT_LT (dimmedPage.getBrightness(), 0.6f);
            EXPECT_GT (dimmedPage.getRed(), dimmedPage.getBlue() + 40) << "the page shows through, darkened";
            e.close();
        }
    }
}
