/*
 * Drives the sequencer track component and its page without a window. Synthetic presses, drags and
 * wheel turns go straight to SeqClass handlers, and the test reads back the NRPNs that leave the
 * processor's output and the bytes stored in the preset bank. Three fixtures build on each other:
 * SeqTrack tests one track alone, SeqPage tests the four-track page and its edit view, and
 * SeqWithSynth connects an emulated synth so edits travel out and come back. Each fixture holds an
 * EventCollector so engine events get queued. Helpers drain those events into the track or page,
 * so what is shown follows what was stored, as in the editor.
 */
#include "controls/VekBut.h"
#include "editor/SeqClass.h"
#include "editor/SeqPanel.h"
#include "editor/VekCont.h"
#include "support/GuiTestHelpers.h"
#include "support/MophoEmulator.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The sequencer page and its tracks, headless: synthetic mouse events on the
// components, values read back as the NRPNs that reach the synth, and the
// engine's events applied to the page as MainComp applies them.
namespace
{
    // Maps a step to its parameter index: four tracks of 16 consecutive indices from 120. Track 2
    // step 5 is 120 + 32 + 5 = 157, and the last one, track 3 step 15, is 183, which is the upper
    // bound applyEvents checks.
    constexpr int stepParam (int track, int step) { return 120 + 16 * track + step; }

    // The Gallery test derives the same ratio from its 1012-pixel width; it is about 0.85.
    const float smallScale = 1012.0f / 1191.0f;   // the smaller editor size

    // These wrappers build mouse events at a point in the track's own coordinates and call the
    // track's handlers directly, so no window or desktop is involved.
    void press (SeqClass& t, float x, float y)       { t.mouseDown (mouseAt (t, juce::Point<float> (x, y))); }
    void dragTo (SeqClass& t, float x, float y)      { t.mouseDrag (dragAt (t, juce::Point<float> (x, y))); }
    // The wheel event always lands at y 80, inside the slider area of a 155-high track, so only x
    // picks the step and the sign of deltaY the direction.
    void wheel (SeqClass& t, float x, float deltaY)  { wheelAt (t, { x, 80.0f }, deltaY); }

    // Centre of a step's column at scale 1 (32-pixel columns).
    float columnX (int step) { return (float) (step * 32 + 16); }

    // The y at which a slider drag asks for value u on a 155-high track.
    float yFor (int u) { return (float) (148 - u); }

    // What MainComp does with the engine's events for the sequencer page.
    void applyEvents (MidiCntrState& state, SeqPanel& page)
    {
        // Drains the whole queue on each call, so events consumed here are gone for any other
        // reader; they are handled in the order returned.
        for (auto e : state.drainEvents())
        {
            const int type = ModelEvents::typeOf (e);
            const int index = ModelEvents::indexOf (e);
            const int value = ModelEvents::valueOf (e);

            // A new edit buffer carries no single index, so it is handled before the
            // parameterChanged filter and reloads every control and track from the stored bytes.
            if (type == editBufferChanged)
                page.loadValues();

            if (type != parameterChanged)
                continue;

            // Step indices map to a track by division and to a step by remainder: 157 gives (157 -
            // 120) / 16 = 2 and 37 % 16 = 5. Indices 95..114 go to the page control for that
            // parameter, and getControlFor may return null for an index the page has no control
            // for.
            if (index >= 120 && index <= 183)
                page.tracks[(size_t) ((index - 120) / 16)]->setStepValue ((index - 120) % 16, value);
            else if (index >= 95 && index <= 114)
                if (auto* c = page.getControlFor (index))
                    page.setControlValue (c, value);
        }
    }

    // Registers itself on construction and unregisters in the destructor, so it must not outlive
    // the page it refers to.
    struct ChangeRecorder final : public juce::ChangeListener
    {
        explicit ChangeRecorder (SeqPanel& p) : page (p) { page.addChangeListener (this); }
        ~ChangeRecorder() override { page.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            // Reads the page's code and value when the callback runs, so the tests call
            // dispatchQueuedMessages before looking at codes.
            codes.push_back ({ page.changeCode, page.changeValue });
        }

        SeqPanel& page;
        std::vector<std::pair<int, int>> codes;
    };

    //==============================================================================
    // One track at scale 1, 522 x 155, alone (no page).
    class SeqTrack : public ::testing::Test
    {
    protected:
        // Each call builds a fresh track for track index t on the fixture's processor. The 522
        // width holds 16 columns of 32 pixels (512) plus a 10-pixel margin, which
        // StepUnderPointerUsesStrictColumnBounds relies on.
        std::unique_ptr<SeqClass> makeTrack (int t)
        {
            auto track = std::make_unique<SeqClass> (p.processor.get(), t);
            track->setGeometry (149, 2, 522, 155);
            return track;
        }

        // Sent step values of one track, in order; events are applied so the
        // track shows what was stored, as it would in the editor.
        std::vector<int> sentValues (SeqClass& track)
        {
            std::vector<int> values;

            // The shared reader returns only what is new since its previous read, which is why
            // tests call this once just to clear earlier output. NRPNs of other tracks and other
            // parameters are dropped.
            for (auto [nrpn, value] : reader.read (*p.output))
                if (nrpn >= stepParam (track.track, 0) && nrpn <= stepParam (track.track, 15))
                    values.push_back (value);

            // Applies stored step values back to the track. Without this the track would keep its
            // own shown value, and checks on shownValues, or a later click that starts from the
            // current value, would see stale data.
            for (auto e : p.state().drainEvents())
            {
                const int index = ModelEvents::indexOf (e);
                if (ModelEvents::typeOf (e) == parameterChanged && index >= stepParam (track.track, 0)
                    && index <= stepParam (track.track, 15))
                    track.setStepValue (index - stepParam (track.track, 0), ModelEvents::valueOf (e));
            }

            return values;
        }

        // Owns the processor whose output and preset bank every check reads.
        TestProcessor p;
        EventCollector editorOpen { p.state() };   // events are queued only while someone listens
        // One reader serves every sentValues call in a test, so reads stay incremental.
        NrpnReader reader;
    };
}

//==============================================================================
TEST_F (SeqTrack, StepUnderPointerUsesStrictColumnBounds)
{
    auto t = makeTrack (0);
    // At scale 1, 16 columns of 32 pixels fill the first 512 of the 522 pixels.
    EXPECT_EQ (t->stepWidth, 32);

    // x 0 and 32.0 are column edges and give -1. Both 0.5 and 31.9 are inside column 0, and 511 is
    // the last pixel of column 15. From 512 on lies the margin past the columns.
    const std::vector<std::pair<float, int>> cases { { 0.0f, -1 }, { 0.5f, 0 }, { 31.9f, 0 }, { 32.0f, -1 },
                                                     { 33.0f, 1 }, { 511.0f, 15 }, { 512.0f, -1 }, { 520.0f, -1 } };
    for (auto [x, step] : cases)
        EXPECT_EQ (t->stepAt (x), step) << x;

    // A press on a boundary selects nothing: no toggle, and the drag after it sends nothing.
    press (*t, 32.0f, 5.0f);
    // The first press at y 5 is in the header and this one at y 100 is in the slider area; both
    // sit on the same boundary x.
    press (*t, 32.0f, 100.0f);
    // yFor (60) is y 88, which would ask for 60 if the press had armed a step.
    dragTo (*t, 32.0f, yFor (60));
    EXPECT_TRUE (sentValues (*t).empty());
}

TEST_F (SeqTrack, HeaderClicksCycleWithinTheTracksValues)
{
    // start is the loaded value of step 4, and sent lists the stored byte after each header click,
    // so its length is the number of clicks.
    struct Case { int track; bool quantize; int start; std::vector<int> sent; };

    const std::vector<Case> cases {
        { 0, false, 80, { 126, 127, 80, 126 } },   // value, RST, OFF, back to the value
        { 0, true,  80, { 126, 126, 126 } },       // quantize: OFF (odd) is never reached
        { 0, false, 81, { 126, 127, 81 } },
        { 1, false, 80, { 126, 80, 126 } },        // tracks 2-4 have no OFF: RST goes back
        { 3, true,  81, { 126, 80 } },             // back to the value, quantized
        { 0, false, 127, { 0 } },                  // OFF never switched to RST restores 0
        { 2, false, 127, { 0, 126, 0 } },          // a loaded 127 on a track without OFF
    };

    for (const auto& c : cases)
    {
        auto t = makeTrack (c.track);
        t->quantize = c.quantize;
        // Step 4 gets the start value both on the track and in the bank, so the first click starts
        // from the same value in view and in storage.
        juce::uint8 steps[16] {};
        steps[4] = (juce::uint8) c.start;
        t->loadSteps (steps);
        p.presets().setEditByte (stepParam (c.track, 4), (juce::uint8) c.start);

        // What each click stored through the processor; the track follows
        // the stored value before the next click, as in the editor.
        std::vector<int> stored;
        for (size_t i = 0; i < c.sent.size(); ++i)
        {
            press (*t, columnX (4), 5.0f);
            sentValues (*t);
            // Reads the bank byte rather than the NRPN sent, so the list has one entry per click
            // even when a click stores the same value again, as in the quantize case.
            stored.push_back (p.presets().getEditByte (stepParam (c.track, 4)));
        }

        EXPECT_EQ (stored, c.sent) << "track " << c.track << " start " << c.start;
    }
}

TEST_F (SeqTrack, SliderDragMapsHeightToValueAndSendsOnlyChanges)
{
    auto t = makeTrack (0);
    // y 100 would ask for 48, but a press alone stores nothing. It only arms step 3 for the drags
    // that follow.
    press (*t, columnX (3), 100.0f);

    // The repeated 60 is not sent again because the step already holds it. The values 0, 125 and 5
    // each differ from what is stored and are sent.
    for (int u : { 60, 60, 0, 125, 5 })
        dragTo (*t, columnX (9), yFor (u));   // slider: the pressed step, wherever x goes

    // Above the track the value clamps at 125, the slider's top here, and below it at 0. That is
    // why the expected list ends with 125, 0.
    dragTo (*t, columnX (3), -40.0f);         // above the track
    dragTo (*t, columnX (3), 400.0f);         // below it

    EXPECT_EQ (sentValues (*t), (std::vector<int> { 60, 0, 125, 5, 125, 0 }));
    // Step 3 ends at the last value, 0, and step 9, where x went, was never written.
    EXPECT_EQ ((int) p.presets().getEditByte (stepParam (0, 3)), 0);
    EXPECT_EQ ((int) p.presets().getEditByte (stepParam (0, 9)), 0);

    // The press itself changes nothing; a header press does not arm a drag.
    press (*t, columnX (3), 5.0f);
    // Clears what the header press produced, so the next check sees only the drag.
    sentValues (*t);
    dragTo (*t, columnX (3), yFor (90));
    EXPECT_TRUE (sentValues (*t).empty());
}

TEST_F (SeqTrack, PenDrawsEveryStepItCrosses)
{
    auto t = makeTrack (2);
    t->drawMode = SeqClass::penMode;
    // Track index 2; the pen starts in column 0 and sets each step it crosses to the asked value.
    press (*t, columnX (0), 100.0f);

    // x runs 1, 5, ... 517, so each 32-pixel column gets eight samples. The samples past 512 fall
    // in the margin, where no step is selected.
    for (float x = 1.0f; x < 522.0f; x += 4.0f)
        dragTo (*t, x, yFor (70));

    // Drained so the stored values reach shownValues before the check.
    sentValues (*t);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (t->shownValues[(size_t) s], 70) << s;
}

TEST_F (SeqTrack, QuantizeKeepsSentValuesEven)
{
    auto t = makeTrack (0);
    t->quantize = true;
    press (*t, columnX (1), 100.0f);
    // yFor (37) is y 111. With quantize on, 37 is stored as 36, so the next drag's ask for 36
    // equals the stored value and sends nothing.
    dragTo (*t, columnX (1), yFor (37));
    dragTo (*t, columnX (1), yFor (36));      // same quantized value: nothing new
    EXPECT_EQ (sentValues (*t), (std::vector<int> { 36 }));

    juce::uint8 steps[16] {};
    steps[2] = 124;
    // Loads 124 into step 2 without sending anything. Of the three notches up, the first stores
    // 126 and the other two leave it there, so a single 126 goes out.
    t->loadSteps (steps);
    for (int i = 0; i < 3; ++i)
        wheel (*t, columnX (2), 1.0f);
    EXPECT_EQ (sentValues (*t), (std::vector<int> { 126 }));
    EXPECT_EQ (t->shownValues[2], 126);
}

TEST_F (SeqTrack, WheelStopsAtTheTracksMaximum)
{
    // ups counts wheel notches, negative for down, and end is the value expected both on the track
    // and in the bank.
    struct Case { int track; bool quantize; int start; int ups; int end; };

    const std::vector<Case> cases {
        { 0, false, 125, 5, 127 },   // reaches RST and OFF from below
        { 1, false, 125, 5, 126 },   // tracks 2-4 end at RST
        { 3, true,  125, 5, 126 },
        { 0, true,  125, 5, 126 },
        { 0, false, 1,  -5, 0 },
        { 0, false, 127, -1, 126 },  // and walks back down
    };

    for (const auto& c : cases)
    {
        auto t = makeTrack (c.track);
        t->quantize = c.quantize;
        juce::uint8 steps[16] {};
        steps[7] = (juce::uint8) c.start;
        t->loadSteps (steps);

        // Each notch is a separate wheel event with a delta of plus or minus one.
        for (int i = 0; i < std::abs (c.ups); ++i)
            wheel (*t, columnX (7), c.ups > 0 ? 1.0f : -1.0f);

        sentValues (*t);
        EXPECT_EQ (t->shownValues[7], c.end) << "track " << c.track << " start " << c.start;
        EXPECT_EQ ((int) p.presets().getEditByte (stepParam (c.track, 7)), c.end);
    }

    // Over no step nothing moves.
    auto t = makeTrack (0);
    // x 32 is the edge between columns 0 and 1, so the wheel finds no step and currentStep stays
    // -1.
    wheel (*t, 32.0f, 1.0f);
    EXPECT_TRUE (sentValues (*t).empty());
    EXPECT_EQ (t->currentStep, -1);
}

// A drag compares with what the step holds now, not with the previous drag.
TEST_F (SeqTrack, DragBackToEarlierValueIsSentAfterOtherChanges)
{
    // Each change moves step 5 away from 50 by a different route, before the same drag asks for 50
    // again.
    struct Change
    {
        const char* name;
        std::function<void (SeqClass&)> apply;
        bool throughEngine;   // the engine's NRPN memory saw the change
    };

    const std::vector<Change> changes {
        { "wheel",  [] (SeqClass& t) { wheel (t, columnX (5), 1.0f); }, true },
        { "header", [] (SeqClass& t) { press (t, columnX (5), 5.0f); }, true },
        // Stored as an arriving NRPN is: no send back; the event reaches the track.
        { "synth",  [this] (SeqClass&) { p->setSynthParameter (stepParam (0, 5), 90, true, false); }, false },
        { "reload", [this] (SeqClass& t)
                    {
                        // Writes the bank byte and the track's steps directly, without going
                        // through the engine.
                        p.presets().setEditByte (stepParam (0, 5), 0);
                        juce::uint8 steps[16] {};
                        t.loadSteps (steps);
                    }, false },
    };

    for (const auto& [name, change, throughEngine] : changes)
    {
        auto t = makeTrack (0);
        // The first drag stores 50, so the engine has already sent 50 once before the change.
        press (*t, columnX (5), 100.0f);
        dragTo (*t, columnX (5), yFor (50));
        sentValues (*t);

        change (*t);
        // Drains after the change so the track shows the changed value before the second drag
        // compares against it.
        sentValues (*t);

        press (*t, columnX (5), 100.0f);
        dragTo (*t, columnX (5), yFor (50));
        const auto sent = sentValues (*t);
        // The bank check holds for every route; only the routes through the engine also expect the
        // NRPN.
        EXPECT_EQ ((int) p.presets().getEditByte (stepParam (0, 5)), 50) << name;

        // A value that changed behind the engine's back (the synth's own
        // knob, a reload) leaves its NRPN memory at 50, and the engine then
        // drops the repeat; the track itself did hand 50 over, as checked above.
        if (throughEngine)
            EXPECT_EQ (sent, (std::vector<int> { 50 })) << name;
    }
}

// Whatever the user does, no track's step ever goes above its maximum.
TEST_F (SeqTrack, RandomEditingNeverExceedsTrackMaximum)
{
    // Fixed seed, so a failure repeats with the same sequence of actions.
    juce::Random random (1108);

    for (int track = 0; track < 4; ++track)
    {
        auto t = makeTrack (track);
        const int maxValue = track == 0 ? 127 : 126;
        EXPECT_EQ (t->getMaxValue(), maxValue);

        for (int i = 0; i < 1500; ++i)
        {
            // x spans -4 to 526, slightly past both ends of the 522-wide track, so margins and
            // out-of-range positions get exercised.
            const float x = random.nextFloat() * 530.0f - 4.0f;
            t->quantize = random.nextInt (4) == 0;
            // drawMode gets 0 or 1, and quantize is on about one time in four.
            t->drawMode = random.nextInt (2);

            // Picks one action per round, each a quarter of the time: header presses (y under 15),
            // slider presses (y 20 to 150), drags from y -100 to 200 that cross both track edges,
            // and single wheel notches.
            switch (random.nextInt (4))
            {
                case 0:  press (*t, x, random.nextFloat() * 15.0f); break;
                case 1:  press (*t, x, 20.0f + random.nextFloat() * 130.0f); break;
                case 2:  dragTo (*t, x, random.nextFloat() * 300.0f - 100.0f); break;
                default: wheel (*t, x, random.nextBool() ? 1.0f : -1.0f); break;
            }

            // ASSERT stops this test at the first value over the maximum, with the track and
            // action number in the message.
            for (auto v : sentValues (*t))
                ASSERT_LE (v, maxValue) << "track " << track << " action " << i;
        }

        // The bank check also covers values that changed without any NRPN being sent.
        for (int s = 0; s < 16; ++s)
            EXPECT_LE ((int) p.presets().getEditByte (stepParam (track, s)), maxValue);
    }
}

TEST_F (SeqTrack, PaintShowsValuesNotesRestAndOff)
{
    auto t = makeTrack (0);
    juce::uint8 steps[16] {};
    steps[0] = 48;
    // 200 is above every track's maximum; the text check below expects OFF for it.
    steps[1] = 200;
    steps[2] = 126;
    steps[3] = 100;
    steps[4] = 5;
    t->loadSteps (steps);

    // The texts are checked only after a paint, and each setNoteNames below is followed by another
    // paint before its check.
    auto image = paintToImage (*t);
    EXPECT_EQ (t->valueTexts[0], "48");
    EXPECT_EQ (t->valueTexts[1], "OFF");
    EXPECT_EQ (t->valueTexts[2], "RST");

    // The bar of 100 spans y 55..150 with a black outline at its left edge
    // (x = 3 * 32 + 1); an OFF step and a value of 5 have no bar.
    const auto black = juce::Colours::black.getARGB();
    EXPECT_EQ (image.getPixelAt (3 * 32 + 1, 120).getARGB(), black);
    EXPECT_NE (image.getPixelAt (1 * 32 + 1, 120).getARGB(), black);
    EXPECT_NE (image.getPixelAt (4 * 32 + 1, 149).getARGB(), black);

    // With argument 2 the track names step 0's value of 48 as C2; with 4 it goes back to the
    // number.
    t->setNoteNames (2);
    paintToImage (*t);
    EXPECT_EQ (t->valueTexts[0], "C2");
    t->setNoteNames (4);
    paintToImage (*t);
    EXPECT_EQ (t->valueTexts[0], "48");
}

TEST (SeqClassNames, QuarterToneNoteNames)
{
    // The names use 24 values per octave, two per semitone. For example, 125 = 5 x 24 + 5, and 5 /
    // 2 = 2 is D, with the odd remainder marked +, which gives D+5; 48 = 2 x 24 gives C2.
    const std::vector<std::pair<int, const char*>> cases { { 0, "C0" }, { 1, "C+0" }, { 23, "B+0" },
                                                           { 25, "C+1" }, { 48, "C2" }, { 125, "D+5" } };
    for (auto [v, name] : cases)
        EXPECT_EQ (SeqClass::noteName (v), name) << v;
}

TEST_F (SeqTrack, ThumbnailAsksForTheEditViewAndEditsNothing)
{
    struct Listener final : SeqClassListener
    {
        void seqClassEvent (int code, int track) override { events.push_back ({ code, track }); }
        std::vector<std::pair<int, int>> events;
    } listener;

    auto t = makeTrack (3);
    // The same listener is added twice before the view is switched to thumbnail.
    t->addListener (&listener);
    t->addListener (&listener);
    t->viewMode = SeqClass::thumbnailView;

    // A header press and a slider press land where a normal-view track would edit. In thumbnail
    // view they produce listener events but no NRPN, and the drag after them sends nothing either.
    press (*t, columnX (2), 5.0f);
    press (*t, columnX (2), 100.0f);
    dragTo (*t, columnX (2), yFor (40));

    EXPECT_EQ (listener.events, (std::vector<std::pair<int, int>> { { 69, 3 }, { 69, 3 } }));
    EXPECT_TRUE (sentValues (*t).empty());
}

//==============================================================================
namespace
{
    class SeqPage : public ::testing::Test
    {
    protected:
        // The page spans 1191 x 657 from y 23, which ends at 680, the keyboard top the Gallery
        // uses at full size. It starts at scale 1.
        SeqPage() : page (p.processor.get())
        {
            page.setBounds (0, 23, 1191, 657);
            page.setScale (1.0f);
        }

        // Shorthand so expected bounds read as x, y, width, height.
        static juce::Rectangle<int> r (int x, int y, int w, int h) { return { x, y, w, h }; }

        TestProcessor p;
        EventCollector editorOpen { p.state() };
        SeqPanel page;
    };
}

TEST_F (SeqPage, EditButtonAsksAndShowTrackEditViewSwitchesAtBothSizes)
{
    ChangeRecorder recorder (page);
    ASSERT_TRUE (page.editButtons[2]->notifyListeners());
    // Runs queued messages so the page's change notification reaches the recorder before the
    // check.
    dispatchQueuedMessages();

    EXPECT_EQ (recorder.codes, (std::vector<std::pair<int, int>> { { 501, 2 } }));
    // The edit button only asks: the page stays in normal view, with track 2 at its normal place,
    // until showTrackEditView is called.
    EXPECT_FALSE (page.editMode);
    EXPECT_EQ (page.tracks[2]->getBounds(), r (149, 332, 522, 155));

    struct Expected
    {
        float scale;
        juce::Rectangle<int> edited, thumb0, thumb1, thumb3, destination, ok;
        int stepWidth;
    };

    // At scale 1 the edited track is 976 wide with 61-pixel columns (16 x 61 = 976). At the small
    // size it is 829 wide with 51-pixel columns (16 x 51 = 816, leaving 13).
    for (const auto& e : { Expected { 1.0f, r (88, 100, 976, 522), r (220, 20, 136, 60), r (363, 20, 136, 60),
                                      r (649, 20, 136, 60), r (91, 46, 102, 32), r (992, 50, 64, 24), 61 },
                           Expected { smallScale, r (74, 84, 829, 443), r (186, 16, 115, 50), r (308, 16, 115, 50),
                                      r (551, 16, 115, 50), r (77, 39, 86, 27), r (842, 42, 54, 20), 51 } })
    {
        page.setScale (e.scale);
        page.showTrackEditView (2);

        EXPECT_TRUE (page.editMode);
        EXPECT_EQ (page.tracks[2]->getBounds(), e.edited);
        EXPECT_EQ (page.tracks[2]->viewMode, SeqClass::editedView);
        EXPECT_EQ (page.tracks[2]->stepWidth, e.stepWidth);
        EXPECT_EQ (page.tracks[0]->getBounds(), e.thumb0);
        EXPECT_EQ (page.tracks[1]->getBounds(), e.thumb1);
        EXPECT_EQ (page.tracks[3]->getBounds(), e.thumb3);

        for (int k : { 0, 1, 3 })
        {
            EXPECT_EQ (page.tracks[(size_t) k]->viewMode, SeqClass::thumbnailView);
            // The other tracks' destination controls are moved off to the left of the page rather
            // than hidden.
            EXPECT_LT (page.controls[(size_t) k]->getRight(), 0) << k;
        }

        EXPECT_EQ (page.controls[2]->getBounds(), e.destination);
        EXPECT_EQ (page.okButton->getBounds(), e.ok);
        EXPECT_TRUE (page.okButton->isVisible());
        EXPECT_FALSE (page.programButton->isVisible());
        for (auto& b : page.editButtons)
            EXPECT_FALSE (b->isVisible());
        // The sequencer-on control's caption is empty in the edit view; the OK test expects
        // "Sequencer" back afterwards.
        EXPECT_TRUE (page.controls[SeqPanel::sequencerOnSlot]->caption.isEmpty());
    }

    // In the edit view another thumbnail asks for itself; the large track edits.
    recorder.codes.clear();
    // A press on thumbnail track 0 sends the same code, 501, that the edit buttons send, with
    // track 0.
    press (*page.tracks[0], 10.0f, 10.0f);
    dispatchQueuedMessages();
    EXPECT_EQ (recorder.codes, (std::vector<std::pair<int, int>> { { 501, 0 } }));

    NrpnReader reader;
    // Reads once to discard earlier output, so the next read sees only the big track's edit.
    reader.read (*p.output);
    auto& big = *page.tracks[2];
    // The loop left the small scale, where columns are 51 wide, so x 173 is in column 3. The drag
    // to the same point stores one value for track 2 step 3.
    press (big, 51.0f * 3 + 20.0f, 200.0f);
    dragTo (big, 51.0f * 3 + 20.0f, 200.0f);
    const auto sent = reader.read (*p.output);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].first, stepParam (2, 3));
}

TEST_F (SeqPage, OkRestoresTheNormalViewAndSays500)
{
    for (float scale : { 1.0f, smallScale })
    {
        page.setScale (scale);

        // Records every child's bounds and visibility in normal view, to compare against the view
        // that OK restores.
        std::map<juce::Component*, std::pair<juce::Rectangle<int>, bool>> before;
        for (auto* c : page.getChildren())
            before[c] = { c->getBounds(), c->isVisible() };

        page.showTrackEditView (1);
        // Created after the edit view opens, so only OK's notification is counted.
        ChangeRecorder recorder (page);
        ASSERT_TRUE (page.okButton->notifyListeners());
        EXPECT_FALSE (page.editMode);   // switched before MainComp hears of it
        dispatchQueuedMessages();

        EXPECT_EQ (recorder.codes.size(), 1u);
        EXPECT_EQ (page.changeCode, 500);
        EXPECT_EQ (page.controls[SeqPanel::sequencerOnSlot]->caption, "Sequencer");

        for (auto* c : page.getChildren())
        {
            // Bounds are compared only for visible children; hidden ones may sit anywhere.
            EXPECT_EQ (c->isVisible(), before[c].second);
            if (c->isVisible())
                EXPECT_EQ (c->getBounds(), before[c].first);
        }

        for (auto& t : page.tracks)
            EXPECT_EQ (t->viewMode, SeqClass::normalView);
    }

    // Normal view at the smaller size.
    EXPECT_EQ (page.tracks[0]->getBounds(), r (126, 1, 443, 131));
    // 16 columns of 27 pixels make 432 of the track's 443 pixels.
    EXPECT_EQ (page.tracks[0]->stepWidth, 27);
    EXPECT_EQ (page.editButtons[0]->getBounds(), r (56, 77, 50, 15));
    EXPECT_EQ (page.programButton->getBounds(), r (795, 16, 81, 20));
    EXPECT_EQ (page.controls[0]->getBounds(), r (34, 33, 86, 27));
}

TEST_F (SeqPage, DrawModeMenuSetsAllFourTracks)
{
    // Collects the tick state of each menu item in order, skipping entries whose item ID is 0,
    // such as separators.
    auto ticks = [this]
    {
        std::vector<bool> result;
        const auto menu = page.buildDrawModeMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0)
                result.push_back (it.getItem().isTicked);
        return result;
    };

    // A fresh page has the first of three items ticked.
    EXPECT_EQ (ticks(), (std::vector<bool> { true, false, false }));

    page.applyDrawModeChoice (SeqPanel::penItem);
    page.applyDrawModeChoice (SeqPanel::quantizeItem);
    // 0 is what a dismissed JUCE menu returns; the checks show it changes neither setting.
    page.applyDrawModeChoice (0);
    for (auto& t : page.tracks)
    {
        EXPECT_EQ (t->drawMode, SeqClass::penMode);
        EXPECT_TRUE (t->quantize);
    }
    EXPECT_EQ (ticks(), (std::vector<bool> { false, true, true }));

    // A second quantize choice turns quantize off again, so that item toggles, while sliders sets
    // the draw mode.
    page.applyDrawModeChoice (SeqPanel::quantizeItem);
    page.applyDrawModeChoice (SeqPanel::slidersItem);
    for (auto& t : page.tracks)
    {
        EXPECT_EQ (t->drawMode, SeqClass::sliderMode);
        EXPECT_FALSE (t->quantize);
    }
}

TEST_F (SeqPage, MirrorsParameterValuesFromAnyControl)
{
    // A front-panel control of the same parameter, as MainComp passes it.
    VekCont front (p.processor.get());
    front.setup (108, "Sequence 2 Dest", 1174, -2000, 110, 32, 0, 48, VekContStyle::menuField, 4008);

    // A value given through another control of parameter 108 updates both the page's own control
    // and the given control.
    page.setControlValue (&front, 2);
    auto* own = page.getControlFor (108);
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->shownValue, 2);
    EXPECT_EQ (own->valueText, ParDes::getValueText (4008, 2));
    EXPECT_EQ (front.shownValue, 2);
    // Parameter 108 is track 1's destination (107 + track, as DestinationsAreEditedOnThisPage
    // shows). Value 2 turns track 1's note names on and leaves track 0 alone.
    EXPECT_TRUE (page.tracks[1]->showNoteNames);
    EXPECT_FALSE (page.tracks[0]->showNoteNames);

    // Value 48 shows its own text and turns track 1's note names off.
    page.setControlValue (&front, 48);
    EXPECT_EQ (own->valueText, "Sequencer 1 Slew");
    EXPECT_FALSE (page.tracks[1]->showNoteNames);

    VekCont tempo (p.processor.get());
    tempo.setup (101, "Tempo", 1062, 27, 65, 64, 30, 250, VekContStyle::knob, 444);
    page.setControlValue (&tempo, 140);
    EXPECT_EQ (page.getControlFor (101)->valueText, ParDes::getValueText (444, 140));

    // Parameters the page has no copy of change only the given control.
    VekCont other (p.processor.get());
    // Index 95 has no control on the page, so the call updates only the given control.
    other.setup (95, "", 0, 0, 10, 10, 0, 127, VekContStyle::knob, 0);
    page.setControlValue (&other, 9);
    EXPECT_EQ (other.shownValue, 9);
}

TEST_F (SeqPage, LoadValuesReloadsEveryControlAndTrack)
{
    auto& bank = p.presets();
    // Sets bytes for parameters 101..110, and all 64 step bytes to twice their index (0..126),
    // which is within every track's maximum.
    const std::vector<std::pair<int, int>> bytes { { 101, 120 }, { 102, 6 }, { 105, 2 }, { 106, 1 },
                                                   { 107, 1 }, { 108, 48 }, { 109, 9 }, { 110, 0 } };
    for (auto [index, value] : bytes)
        bank.setEditByte (index, (juce::uint8) value);
    for (int i = 0; i < 64; ++i)
        bank.setEditByte (120 + i, (juce::uint8) (i * 2));

    page.loadValues();

    for (auto [index, value] : bytes)
    {
        auto* c = page.getControlFor (index);
        EXPECT_EQ (c->shownValue, value) << index;
        EXPECT_EQ (c->valueText, ParDes::getValueText (c->displayType, value)) << index;
    }

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (page.tracks[(size_t) (i / 16)]->shownValues[(size_t) (i % 16)], i * 2);

    EXPECT_TRUE (page.tracks[0]->showNoteNames);

    // A reload shows every value again, even one equal to what was shown.
    page.getControlFor (101)->valueText = "stale";
    page.loadValues();
    // 444 is the display type the tempo control is set up with in
    // MirrorsParameterValuesFromAnyControl.
    EXPECT_EQ (page.getControlFor (101)->valueText, ParDes::getValueText (444, 120));
}

TEST_F (SeqPage, SideRailsAreLeftOutBelowHalfScale)
{
    // At scale 0.5 the pixel 4 from the left edge, halfway down, is not the page background
    // colour, so a rail is painted there. At 0.45 it is background.
    for (auto [scale, railShown] : { std::pair { 0.5f, true }, std::pair { 0.45f, false } })
    {
        // The casts truncate: 1191 x 0.5 = 595.5 becomes 595, and 657 x 0.45 = 295.65 becomes 295.
        page.setBounds (0, 23, (int) (1191 * scale), (int) (657 * scale));
        page.setScale (scale);

        juce::Image image (juce::Image::RGB, page.getWidth(), page.getHeight(), true);
        juce::Graphics g (image);
        page.paint (g);

        EXPECT_EQ (image.getPixelAt (4, page.getHeight() / 2).getARGB() != 0xffdca202u, railShown) << scale;
    }
}

//==============================================================================
// The whole path to and from a synth: the emulator hears the page's edits as
// NRPN and its own edits and dumps come back into the page.
namespace
{
    class SeqWithSynth : public ::testing::Test
    {
    protected:
        // The emulator is connected to the state's ports, so MIDI leaves the processor to the
        // emulated synth and its replies come back through the same state.
        SeqWithSynth() : p (false, false), page (p.processor.get())
        {
            synth.connect (*p.state().ports, p.state());
            page.setBounds (0, 23, 1191, 657);
            page.setScale (1.0f);
        }

        // Pumps messages and applies engine events each round, as the editor would, until the step
        // shows the value. It returns pumpUntil's result, which the tests assert on.
        bool waitForStep (int track, int step, int value)
        {
            return pumpUntil ([&]
            {
                applyEvents (p.state(), page);
                return page.tracks[(size_t) track]->shownValues[(size_t) step] == value;
            });
        }

        TestProcessor p;
        EventCollector editorOpen { p.state() };
        MophoEmulator synth;
        SeqPanel page;
    };
}

TEST_F (SeqWithSynth, EditsReachTheSynthAndTheSynthsEditsComeBack)
{
    auto& t = *page.tracks[3];
    press (t, columnX (6), 100.0f);
    dragTo (t, columnX (6), yFor (42));
    // One notch up on step 7, which starts at 0, stores 1.
    wheel (t, columnX (7), 1.0f);
    // A header press on step 8, starting from 0, stores 126.
    press (t, columnX (8), 5.0f);

    ASSERT_TRUE (synth.waitUntilIdle());
    EXPECT_EQ (synth.getNrpnValue (stepParam (3, 6)), 42);
    EXPECT_EQ (synth.getNrpnValue (stepParam (3, 7)), 1);
    EXPECT_EQ (synth.getNrpnValue (stepParam (3, 8)), 126);
    // The stored value reaches the track only through applied events; waitForStep applies them
    // until it shows.
    EXPECT_TRUE (waitForStep (3, 6, 42));

    // A knob turned on the synth shows on the track.
    synth.editParameter (stepParam (1, 15), 77);
    EXPECT_TRUE (waitForStep (1, 15, 77));
}

TEST_F (SeqWithSynth, DestinationsAreEditedOnThisPage)
{
    for (int d = 0; d < 4; ++d)
    {
        auto* c = page.controls[(size_t) d].get();
        EXPECT_EQ (c->paramIndex, 107 + d);
        // The argument is the value plus one, since JUCE menu item IDs start at 1 and 0 means no
        // choice.
        c->applyMenuChoice (2 + 1);   // "Osc 2 Freq"
    }

    ASSERT_TRUE (synth.waitUntilIdle());
    // The emulator is keyed by NRPN number, so each parameter index is mapped through getNrpn
    // first.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ (synth.getNrpnValue (p.state().getNrpn (107 + d)), 2) << d;

    ASSERT_TRUE (pumpUntil ([&] { applyEvents (p.state(), page); return page.tracks[3]->showNoteNames; }));
    for (int d = 0; d < 4; ++d)
    {
        EXPECT_EQ (page.controls[(size_t) d]->valueText, "Osc 2 Freq");
        EXPECT_TRUE (page.tracks[(size_t) d]->showNoteNames);
    }

    // From the synth's side.
    synth.editParameter (p.state().getNrpn (109), 9);
    ASSERT_TRUE (pumpUntil ([&] { applyEvents (p.state(), page); return page.controls[2]->shownValue == 9; }));
    EXPECT_EQ (page.controls[2]->valueText, "Low Pass");
    EXPECT_FALSE (page.tracks[2]->showNoteNames);
}

TEST_F (SeqWithSynth, ReceivedEditBufferReloadsThePage)
{
    auto program = synth.getEditBuffer();
    // Step i gets 125 - i, so the last step written, track 3 step 15, holds 62, and byte 101 gets
    // 200.
    for (int i = 0; i < 64; ++i)
        program[(size_t) (120 + i)] = (std::uint8_t) (125 - i);
    program[101] = 200;
    synth.setEditBuffer (program);

    p.state().sendSysexRequest (6, 0, 0);
    // Waits on the last step written; the other steps and byte 101 are checked once it shows.
    ASSERT_TRUE (waitForStep (3, 15, 125 - 63));

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (page.tracks[(size_t) (i / 16)]->shownValues[(size_t) (i % 16)], 125 - i);
    EXPECT_EQ (page.getControlFor (101)->shownValue, 200);
}

//==============================================================================
// Pictures of both views at both editor sizes for a person to look at:
// <build>/gallery/sequencer_<view>_<width>.png.
TEST_F (SeqPage, Gallery)
{
    auto& bank = p.presets();
    const int pattern[16] = { 0, 24, 48, 72, 96, 125, 126, 60, 30, 90, 127, 12, 100, 64, 5, 110 };
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 16; ++s)
            bank.setEditByte (stepParam (t, s), (juce::uint8) juce::jmin (t == 0 ? 127 : 126, (pattern[(s + 3 * t) % 16] + 7 * t) % 128));
    bank.setEditByte (101, 120);
    bank.setEditByte (106, 1);
    bank.setEditByte (107, 1);
    bank.setEditByte (108, 9);
    bank.setEditByte (109, 48);
    bank.setEditByte (110, 48);
    page.loadValues();

    for (int width : { 1191, 1012 })
    {
        const float scale = (float) width / 1191.0f;
        // The keyboard top is 680 at full size and 577 at the smaller width (680 x 1012 / 1191 =
        // 577.8, truncated).
        const int keyboardTop = (int) (680.0f * scale);

        for (bool edit : { false, true })
        {
            // The page reaches from y 23 down to the keyboard.
            page.setBounds (0, 23, width, keyboardTop - 23);

            if (edit)
                page.showTrackEditView (1);
            else
                page.showNormalView();

            page.setScale (scale);

            juce::Image image (juce::Image::RGB, page.getWidth(), page.getHeight(), true);
            {
                juce::Graphics g (image);
                // Paints the page with its child components into the image, in one pass.
                page.paintEntireComponent (g, true);
            }

            // The page background shows beside the panels.
            EXPECT_EQ (image.getPixelAt (page.getWidth() - 60, page.getHeight() - 8).getARGB(), 0xffdca202u);

            // File names follow the form sequencer_normal_1191.png.
            ASSERT_TRUE (writeGalleryPng (image, juce::String ("sequencer_") + (edit ? "edit_" : "normal_")
                                                     + juce::String (width) + ".png"));
        }
    }
}
