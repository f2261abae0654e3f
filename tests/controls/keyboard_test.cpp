/*
 * Drives the on-screen keyboard strip without a window. StripFixture puts a KeyBrd at a chosen
 * scale into an editor-sized parent over a TestProcessor, then clears its output and host queue so
 * each test sees only its own traffic. Tests feed synthetic mouse events, call timer callbacks and
 * dispatch change messages by hand, then compare what the processor recorded, turned into short
 * text lines by describe, and what the host queue held, read by hostUpdates. Cases cover geometry
 * and hit testing at scales 1.0 and 0.5, velocity, the octave window, gliding, the wheels,
 * dragging the strip by its handle and releasing held notes on teardown. A final gallery test
 * paints the strip at two scales to keyboard.png.
 */
#include "controls/KeyBrd.h"
#include "controls/SkinFonts.h"
#include "support/HostBlock.h"
#include "support/GuiTestHelpers.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The on-screen keyboard strip, headless: mouse handlers get synthetic events,
// timers and change messages are run by hand, and what reaches the synth is
// read from the recording output.
namespace
{
    // Keeps message order so a test can compare a whole sequence. A note-on with velocity 0 fails
    // JUCE's default isNoteOn check and passes isNoteOff, so it is listed as "off".
    std::vector<std::string> describe (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::string> out;

        for (const auto& m : messages)
        {
            const auto ch = std::to_string (m.getChannel());

            if (m.isNoteOn())
                out.push_back ("on " + ch + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity()));
            else if (m.isNoteOff())
                out.push_back ("off " + ch + " " + std::to_string (m.getNoteNumber()));
            else if (m.isPitchWheel())
                out.push_back ("bend " + ch + " " + std::to_string (m.getPitchWheelValue()));
            else if (m.isController())
                out.push_back ("cc " + ch + " " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue()));
            else
                out.push_back ("other");
        }

        return out;
    }

    using Lines = std::vector<std::string>;

    // "441=8192": host parameter updates as index and value.
    Lines hostUpdates (MidiCntrState& state)
    {
        Lines out;
        // Each entry carries the parameter index above bit 16 and the value in the low 16 bits, so
        // (441 << 16) | 8192 prints as "441=8192".
        for (auto u : state.drainHostQueue())
            out.push_back (std::to_string (u >> 16) + "=" + std::to_string (u & 0xffff));
        return out;
    }

    // The strip in an editor-sized parent at interface scale s.
    struct StripFixture
    {
        // vst2 goes straight to the TestProcessor; only Vst2WheelsReachTheHostAsMidiNotParameters
        // sets it.
        explicit StripFixture (float s = 1.0f, bool vst2 = false)
            : p (vst2)
        {
            // The scale is set in the state before the strip is built.
            p.state().uiScale = s;
            // The parent is the 1191 by 700 design size times s, truncated; at 0.5 that is 595 by
            // 350.
            parent.setSize ((int) (1191 * s), (int) (700 * s));
            strip = std::make_unique<KeyBrd> (&p.state());
            parent.addAndMakeVisible (*strip);
            strip->setScale (s);
            // Discards whatever building the strip produced, so sent() starts empty.
            p.output->take();
            p.state().drainHostQueue();
        }

        // The strip is destroyed first, while p still exists, so note-offs it sends on teardown
        // are recorded.
        ~StripFixture() { strip.reset(); }

        // Drains the output, so each call returns only messages since the previous call.
        Lines sent() { return describe (p.output->takeMessages()); }

        // Index 0 is the lowest of the 65 keys.
        PianoKey& key (int i)      { return *strip->pianoPad->keys[(size_t) i]; }
        KeyOverlay& overlay()      { return *strip->pianoPad->overlay; }

        // Presses the key's middle at height y (key pixels).
        juce::Point<int> centreOf (int i, int y) { return { key (i).getBounds().getCentreX(), y }; }

        TestProcessor p;
        juce::Component parent;
        std::unique_ptr<KeyBrd> strip;
    };
}

//==============================================================================
TEST (KeyboardStrip, StartsFromTheEngineAndSendsNothing)
{
    StripFixture f;
    EXPECT_EQ (f.strip->velocityIndicator->velocity, 100);
    EXPECT_EQ (f.strip->pitchWheel->value, 64);
    EXPECT_EQ (f.strip->modWheel->value, 0);
    EXPECT_EQ (f.strip->octaveSelector->rangeStart, 24);
    // At y 680 in the 700-high parent, 20 of the strip's 172 pixels show: the closed position.
    EXPECT_EQ (f.strip->getBounds(), juce::Rectangle<int> (0, 680, 1191, 172));
    EXPECT_EQ (f.strip->keyPlayer->getBounds(), juce::Rectangle<int> (400, 4, 200, 12));
    EXPECT_EQ (f.strip->keyPlayer->mode, KeyPlayClass::modeKeyboardStrip);
    EXPECT_TRUE (f.sent().empty());
    EXPECT_TRUE (hostUpdates (f.p.state()).empty());
}

TEST (KeyboardStrip, GeometryAtFullAndHalfScale)
{
    struct Case
    {
        float scale;
        int whiteWidth, whiteHeight, padWidth, blackWidth, blackHeight;
        std::vector<int> firstOctaveBlacks;
        int secondOctaveFirstBlack;
        juce::Rectangle<int> strip, pad, pitchWheel, modWheel;
    };

    // At 0.5 the sizes truncate. White keys are 12 wide rather than 12.5, so the pad is 38 × 12 =
    // 456. The second octave's first black key sits at 7 × 12 + 7 = 91, and at full scale at 7 ×
    // 25 + 15 = 190.
    const Case cases[] = {
        { 1.0f, 25, 152, 950, 16, 100, { 15, 44, 90, 116, 142 }, 190,
          { 0, 680, 1191, 172 }, { 210, 20, 950, 151 }, { 90, 45, 31, 112 }, { 140, 45, 31, 112 } },
        { 0.5f, 12, 76, 456, 8, 50, { 7, 22, 45, 58, 71 }, 91,
          { 0, 340, 595, 86 }, { 105, 10, 456, 75 }, { 45, 22, 15, 56 }, { 70, 22, 15, 56 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        StripFixture f (c.scale);

        EXPECT_EQ (f.strip->getBounds(), c.strip);
        EXPECT_EQ (f.strip->pianoPad->getBounds(), c.pad);
        EXPECT_EQ (f.strip->pitchWheel->getBounds(), c.pitchWheel);
        EXPECT_EQ (f.strip->modWheel->getBounds(), c.modWheel);
        EXPECT_EQ (f.overlay().getWidth(), c.padWidth);
        EXPECT_EQ (f.overlay().keyCount, 65);

        int whites = 0, blacks = 0;
        std::vector<int> blackXs;

        for (auto& k : f.strip->pianoPad->keys)
        {
            if (k->isBlack != 0)
            {
                ++blacks;
                EXPECT_EQ (k->getWidth(), c.blackWidth);
                EXPECT_EQ (k->getHeight(), c.blackHeight);
                blackXs.push_back (k->getX());
            }
            else
            {
                // White keys lie edge to edge from x 0, so the nth white key starts at n widths.
                EXPECT_EQ (k->getX(), whites * c.whiteWidth);
                ++whites;
                EXPECT_EQ (k->getWidth(), c.whiteWidth);
                EXPECT_EQ (k->getHeight(), c.whiteHeight);
            }
        }

        // 38 white plus 27 black keys make the 65 that keyCount reports.
        EXPECT_EQ (whites, 38);
        EXPECT_EQ (blacks, 27);
        EXPECT_EQ (std::vector<int> (blackXs.begin(), blackXs.begin() + 5), c.firstOctaveBlacks);
        EXPECT_EQ (blackXs[5], c.secondOctaveFirstBlack);
        EXPECT_EQ (f.strip->pianoPad->keys[64]->isBlack, 0);    // the top key is an E
    }
}

TEST (KeyboardStrip, KeyUnderThePointer)
{
    struct Case { float scale; int x, y, key; };
    // At scale 1.0 black key 1 spans 15 to 30, so at y 50 white key 2 begins at 33 and not at 25.
    // At 0.5 it begins at 16. At black-key height a point just left of the pad gives key 0, while
    // at white-key height it gives -1. x 949 is the pad's last pixel (width 950), so it gives key
    // 64.
    const Case cases[] = {
        // Level with the black keys a white key starts 2s right of the black key before it.
        { 1.0f, 15, 50, 1 }, { 1.0f, 32, 50, 1 }, { 1.0f, 33, 50, 2 }, { 1.0f, -3, 50, 0 },
        { 1.0f, 15, 120, 0 }, { 1.0f, -3, 120, -1 }, { 1.0f, 949, 120, 64 }, { 1.0f, 192, 99, 13 },
        { 0.5f, 7, 25, 1 }, { 0.5f, 15, 25, 1 }, { 0.5f, 16, 25, 2 }, { 0.5f, 8, 60, 0 },
        { 0.5f, -1, 60, -1 }, { 0.5f, 12, 60, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.scale) + " " + std::to_string (c.x) + "," + std::to_string (c.y));
        StripFixture f (c.scale);
        EXPECT_EQ (f.overlay().keyAt (c.x, c.y), c.key);
    }
}

TEST (KeyboardStrip, FixedVelocityAndOctavePlayTheKeysNote)
{
    StripFixture f;
    f.p.state().keyboardVelocity = 100;
    f.p.state().midiChannel = 3;

    // y 140 is below the black keys (100 high) but within the 152-high white key, so the press
    // hits key 7 itself.
    const auto at = f.centreOf (7, 140);
    f.overlay().mouseDown (mouseAt (f.overlay(), at.x, at.y));
    f.overlay().mouseUp (mouseAt (f.overlay(), at.x, at.y));

    // Key 7 (G) in octave 2 is note 31.
    EXPECT_EQ (f.sent(), (Lines { "on 3 31 100", "off 3 31" }));
}

TEST (KeyboardStrip, HeightVelocityIsTheSameAtEveryEditorSize)
{
    struct Case { int key; int designY; int velocity; };
    const Case cases[] = {
        { 0, 20, 5 }, { 0, 52, 5 }, { 0, 100, 60 }, { 0, 150, 124 },
        { 1, 50, 63 }, { 1, 2, 5 }, { 1, 100, 127 },
    };

    for (const float scale : { 1.0f, 0.5f })
    {
        StripFixture f (scale);
        // With this value the velocity comes from where on the key the press lands, as the cases
        // below show.
        f.p.state().keyboardVelocity = 3;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (scale) + " key " + std::to_string (c.key) + " y " + std::to_string (c.designY));
            auto& k = f.key (c.key);
            // Cases are given in full-scale pixels and scaled down, and each case must give the
            // same velocity at both sizes.
            k.noteOn ((int) ((float) c.designY * scale));
            k.noteOff();
            // The default window starts at note 24, so key k plays note k + 24.
            const int note = c.key + 24;
            EXPECT_EQ (f.sent(), (Lines { "on 1 " + std::to_string (note) + " " + std::to_string (c.velocity),
                                         "off 1 " + std::to_string (note) }));
        }

        if (scale == 1.0f)
        {
            // y 151 is the last row of the 152-high white key and gives one more than y 150 (124).
            EXPECT_EQ (f.key (0).velocityFromY (151), 125);
        }

        // Below the key's picture no note is played.
        f.key (0).noteOn ((int) (160.0f * scale));
        EXPECT_FALSE (f.key (0).down);
        EXPECT_TRUE (f.sent().empty());
    }
}

TEST (KeyboardStrip, KeysAboveNote127AreSilent)
{
    StripFixture f;
    // Octave 6 starts the window at 72. Key 55 plays 72 + 55 = 127, while keys 56 and 64 would be
    // 128 and 136, so they send nothing and stay up.
    f.p.state().keyboardOctave = 6;

    f.key (55).noteOn (140);
    f.key (56).noteOn (140);
    f.key (64).noteOn (140);
    EXPECT_EQ (f.sent(), (Lines { "on 1 127 100" }));
    EXPECT_FALSE (f.key (56).down);
}

TEST (KeyboardStrip, GlidingReleasesTheKeyLeftAndSoundsTheNextOnTheFollowingMove)
{
    StripFixture f;
    f.p.state().keyboardOctave = 0;
    auto& o = f.overlay();
    const auto five = f.centreOf (5, 140);     // F
    const auto sixBlack = f.centreOf (6, 40);  // F#

    o.mouseDown (mouseAt (o, five.x, five.y));
    // A move within the same key changes nothing.
    o.mouseDrag (dragAt (o, five.x + 1, five.y));
    // This move only releases F; F# sounds on the following move.
    o.mouseDrag (dragAt (o, sixBlack.x, sixBlack.y));
    o.mouseDrag (dragAt (o, sixBlack.x + 1, sixBlack.y));
    EXPECT_EQ (f.sent(), (Lines { "on 1 5 100", "off 1 5", "on 1 6 100" }));

    o.mouseUp (mouseAt (o, sixBlack.x + 1, sixBlack.y));
    EXPECT_EQ (f.sent(), (Lines { "off 1 6" }));

    // Nothing stays down after the release.
    for (auto& k : f.strip->pianoPad->keys)
        EXPECT_FALSE (k->down);
}

TEST (KeyboardStrip, KeyPictureFollowsItsNoteAfterADelay)
{
    StripFixture f;
    auto& k = f.key (0);

    k.noteOn (140);
    // Pressing starts a 20 ms timer, and releasing resets it to 30 ms.
    EXPECT_TRUE (k.isTimerRunning());
    EXPECT_EQ (k.getTimerInterval(), 20);
    EXPECT_FALSE (k.drawnDown);

    // The picture changes only once the timer has run and the key painted.
    k.timerCallback();
    // drawnDown turns true only when paint runs after the timer has fired.
    paintToImage (k);
    EXPECT_TRUE (k.drawnDown);

    k.noteOff();
    EXPECT_EQ (k.getTimerInterval(), 30);
    // Right after release the picture still shows the key down until the timer and a repaint catch
    // up.
    EXPECT_TRUE (k.drawnDown);
}

TEST (KeyboardStrip, PitchWheelSendsBendAndHostParameterAndSpringsBackOnce)
{
    StripFixture f;
    auto& w = *f.strip->pitchWheel;

    w.mouseDown (mouseAt (w, 10, 80));
    // The wheel rests at 64, and 63 pixels up reaches the top value 127, one value per pixel.
    w.mouseDrag (dragAt (w, 10, 17));       // 63 pixels up: 127
    EXPECT_EQ (w.value, 127);
    EXPECT_EQ (w.frame, 34);
    // The bend value is the wheel value times 128: 127 × 128 = 16256, and the centre 64 × 128 =
    // 8192.
    EXPECT_EQ (hostUpdates (f.p.state()), (Lines { "441=16256" }));
    EXPECT_EQ (f.sent(), (Lines { "bend 1 16256" }));

    // Release springs the wheel back to 64, sending one centre bend and one host update.
    w.mouseUp (mouseAt (w, 10, 17));
    EXPECT_EQ (hostUpdates (f.p.state()), (Lines { "441=8192" }));
    EXPECT_EQ (f.sent(), (Lines { "bend 1 8192" }));

    // Released at the centre already: nothing more.
    w.mouseDown (mouseAt (w, 10, 80));
    w.mouseUp (mouseAt (w, 10, 80));
    EXPECT_TRUE (f.sent().empty());
    EXPECT_TRUE (hostUpdates (f.p.state()).empty());
}

TEST (KeyboardStrip, ModWheelFollowsTheSynthSilentlyAndDragsFromThere)
{
    StripFixture f;
    auto& w = *f.strip->modWheel;

    // The synth's own wheel moved: picture only.
    w.setValue (64, false);
    EXPECT_EQ (w.frame, 17);
    EXPECT_TRUE (f.sent().empty());
    EXPECT_TRUE (hostUpdates (f.p.state()).empty());

    w.mouseDown (mouseAt (w, 10, 50));
    // 10 pixels up from 64 gives 74, reported to the host as parameter 186 and sent as controller
    // 1.
    w.mouseDrag (dragAt (w, 10, 40));
    w.mouseUp (mouseAt (w, 10, 40));
    EXPECT_EQ (w.value, 74);
    EXPECT_EQ (hostUpdates (f.p.state()), (Lines { "186=74" }));
    EXPECT_EQ (f.sent(), (Lines { "cc 1 1 74" }));

    // Each wheel step of ±0.2 moves the value by one: 74 to 75, back to 74, then 73.
    wheelAt (w, 10, 40, 0.2f);
    wheelAt (w, 10, 40, -0.2f);
    wheelAt (w, 10, 40, -0.2f);
    EXPECT_EQ (f.sent(), (Lines { "cc 1 1 75", "cc 1 1 74", "cc 1 1 73" }));

    // Limits.
    w.setValue (-5, true);
    w.setValue (200, true);
    EXPECT_EQ (f.sent(), (Lines { "cc 1 1 0", "cc 1 1 127" }));
    EXPECT_EQ (WheelCnt::frameFor (0), 0);
}

TEST (KeyboardStrip, Vst2WheelsReachTheHostAsMidiNotParameters)
{
    StripFixture f (1.0f, true);
    f.p.state().midiChannel = 2;

    f.strip->pitchWheel->setValue (127, true);
    f.strip->modWheel->setValue (9, true);

    // In this mode the wheels update no host parameters; they only produce MIDI on the state's
    // channel.
    EXPECT_TRUE (hostUpdates (f.p.state()).empty());
    EXPECT_EQ (f.sent(), (Lines { "bend 2 16256", "cc 2 1 9" }));

    juce::MidiBuffer host;
    // exchangeNow passes the queued wheel messages into the host buffer (512 samples at 44100 Hz)
    // in the same order.
    exchangeNow (f.p.state(), host, 512, 44100);
    std::vector<juce::MidiMessage> toHost;
    for (const auto m : host)
        toHost.push_back (m.getMessage());
    EXPECT_EQ (describe (toHost), (Lines { "bend 2 16256", "cc 2 1 9" }));
}

TEST (KeyboardStrip, HandleDragClampsAndReleaseSnaps)
{
    struct Case { float scale; int releasedAt; int endsAt; };
    const Case cases[] = {
        { 1.0f, 600, 680 }, { 1.0f, 595, 680 }, { 1.0f, 594, 528 }, { 1.0f, 500, 528 },
        { 1.0f, 443, 528 }, { 1.0f, 442, 442 }, { 1.0f, 300, 300 },
        { 1.0f, 0, 23 }, { 1.0f, 900, 680 },
        { 0.5f, 298, 340 }, { 0.5f, 250, 264 }, { 0.5f, 100, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.scale) + " released at " + std::to_string (c.releasedAt));
        StripFixture f (c.scale);
        ChangeLog changes;
        f.strip->addChangeListener (&changes);
        auto& s = *f.strip;

        s.mouseDown (mouseAt (s, 700, 5));
        // The press is 5 pixels into the strip, so moving by 5 + target − top puts the strip's top
        // at releasedAt.
        s.mouseDrag (dragAt (s, 700, 5 + c.releasedAt - s.getY()));
        // While dragging, the top is clamped between 23 and closedTop(), which is 680 at full
        // scale.
        EXPECT_EQ (s.getY(), juce::jlimit (23, s.closedTop(), c.releasedAt));
        s.mouseUp (mouseAt (s, 700, 5));

        // Release snaps by band. At full scale 595 and above closes to 680, 443 to 594 goes to 528
        // (152 above 680), and 442 or less stays put. At 0.5 the stops are 340 and 264 (76 above).
        EXPECT_EQ (s.getY(), c.endsAt);
        EXPECT_EQ (s.getX(), 0);
        // The change broadcast arrives only when pending messages are dispatched, once per drag.
        s.dispatchPendingMessages();
        EXPECT_EQ (changes.count(), 1);
        s.removeChangeListener (&changes);
    }
}

TEST (KeyboardStrip, OnlyTheHandleAndTheKeyPlayerDragTheStrip)
{
    StripFixture f;
    auto& s = *f.strip;

    // A press below the handle does not drag, but the release still snaps.
    s.mouseDown (mouseAt (s, 700, 30));
    s.mouseDrag (dragAt (s, 700, -200));
    EXPECT_EQ (s.getY(), 680);

    // The key player lying on the handle drags it too.
    auto& kp = *s.keyPlayer;
    kp.mouseDown (mouseAt (kp, 5, 5));
    kp.mouseDrag (dragAt (kp, 5, 5 - 150));
    // 680 − 150 = 530, which the release then snaps to 528.
    EXPECT_EQ (s.getY(), 530);
    kp.mouseUp (mouseAt (kp, 5, 5));
    EXPECT_EQ (s.getY(), 528);
}

TEST (KeyboardStrip, OctaveSelectorMovesTheKeyboardWindow)
{
    StripFixture f;
    auto& o = *f.strip->octaveSelector;
    EXPECT_EQ (o.getWidth(), 188);

    o.mouseDown (mouseAt (o, 0, 5));
    // A press at the left edge sets the window start to 0 and writes octave 0 to the state.
    EXPECT_EQ (o.rangeStart, 0);
    EXPECT_EQ (f.p.state().keyboardOctave, 0);

    o.mouseDrag (dragAt (o, o.getWidth(), 5));
    // The right edge gives the highest start, 72, which is octave 6.
    EXPECT_EQ (o.rangeStart, 72);
    EXPECT_EQ (f.p.state().keyboardOctave, 6);

    // Outside the selector nothing changes.
    o.mouseDrag (dragAt (o, -4, 5));
    EXPECT_EQ (o.rangeStart, 72);

    // setRangeStart rounds down to a whole octave and clamps to 0 through 72: 35 gives 24, 200
    // gives 72, −7 gives 0.
    const struct { int note, start; } starts[] = { { 11, 0 }, { 12, 12 }, { 35, 24 }, { 200, 72 }, { -7, 0 } };
    for (const auto& c : starts)
    {
        o.setRangeStart (c.note);
        EXPECT_EQ (o.rangeStart, c.start) << c.note;
    }

    // 25 pixels per octave plus an offset within it. 24 is two octaves, giving 50. 89 is octave 7
    // plus 5 notes, giving 175 + 11 = 186, just inside the 188-wide selector.
    EXPECT_EQ (OctaveKeyClass::noteToX (24), 50);
    EXPECT_EQ (OctaveKeyClass::noteToX (89), 25 * 7 + 11);
}

TEST (KeyboardStrip, VelocityIndicatorSetsTheOnScreenVelocity)
{
    StripFixture f;
    auto& v = *f.strip->velocityIndicator;

    v.mouseDown (mouseAt (v, 10, 60));
    // Dragging sets velocity to 127 minus y: y 27 gives 100, y 90 gives 37, and y −40 would give
    // 167, clamped to 127.
    v.mouseDrag (dragAt (v, 10, 27));
    EXPECT_EQ (v.velocity, 100);
    v.mouseDrag (dragAt (v, 10, 90));
    EXPECT_EQ (f.p.state().keyboardVelocity, 37);
    v.mouseDrag (dragAt (v, 10, -40));
    EXPECT_EQ (v.velocity, 127);

    // Presses right of the bar do not drag.
    v.mouseDown (mouseAt (v, 50, 60));
    v.mouseDrag (dragAt (v, 50, 100));
    EXPECT_EQ (v.velocity, 127);

    // Negative input clamps to 0, and the value is written to the state.
    v.setVelocity (-3);
    EXPECT_EQ (f.p.state().keyboardVelocity, 0);
}

TEST (KeyboardStrip, DestroyingTheStripReleasesHeldNotes)
{
    StripFixture f;
    // Key 3 in octave 2 is note 27; the key player's key 0 gives note 36.
    f.key (3).noteOn (40);
    f.strip->keyPlayer->playKey (0);
    // Changing the octave must not change the note released, so the offs are still 27 and 36.
    f.p.state().keyboardOctave = 4;     // the held key still releases the note it started
    // Discards the two note-ons so only teardown messages remain.
    f.sent();

    f.strip.reset();
    auto offs = f.sent();
    // Sorted because the two note-offs may arrive in either order.
    std::sort (offs.begin(), offs.end());
    EXPECT_EQ (offs, (Lines { "off 1 27", "off 1 36" }));
}

TEST (KeyboardStrip, ClosingTheEditorWithKeysHeldLeavesNoStuckNotes)
{
    TestProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    auto* strip = findComponent<KeyBrd> (*editor);
    ASSERT_NE (strip, nullptr);

    // Only the notes matter here, not what the editor asks the synth for.
    const auto notes = [&p]
    {
        Lines out;
        for (auto& line : describe (p.output->takeMessages()))
            if (line.rfind ("on ", 0) == 0 || line.rfind ("off ", 0) == 0)
                out.push_back (line);
        std::sort (out.begin(), out.end());
        return out;
    };

    notes();
    const int keyNote = strip->pianoPad->keys[0]->currentNote();
    auto& overlay = *strip->pianoPad->overlay;
    // x 5 at height 140 lands on key 0; the 'x' key on the key player sounds a second note, 38 by
    // the expected list.
    overlay.mouseDown (mouseAt (overlay, 5, 140));
    strip->keyPlayer->keyPressed (juce::KeyPress ('x'));
    ASSERT_EQ (notes().size(), 2u);

    // Closing the editor must release both notes.
    editor.reset();
    Lines expected { "off 1 " + std::to_string (keyNote), "off 1 38" };
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (notes(), expected);
}

//==============================================================================
// The strip open with a white and a black key down, at scale 1.0 and 0.85, for
// a person to look at: <build>/gallery/keyboard.png.
TEST (Gallery, KeyboardStrip)
{
    const float scales[] = { 1.0f, 0.85f };
    const int width = 1191 + 16;
    // Room for both strips: margins, 172 at scale 1.0, captions and gaps, and 172 × 0.85 truncated
    // to 146.
    const int height = 16 + 172 + 24 + (int) (172 * 0.85f) + 8;

    juce::Image gallery (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (gallery);
    g.fillAll (juce::Colour (0xff2a2b2e));

    int y = 4;
    juce::Rectangle<int> firstStrip;
    juce::Point<int> whiteKeyCentre, blackKeyCentre;

    for (const float s : scales)
    {
        StripFixture f (s);
        f.p.state().keyboardVelocity = 100;
        // Moving the strip to its open top makes it fully shown in the picture.
        f.strip->setTopLeftPosition (0, f.strip->openTop());

        f.key (28).noteOn (100);    // E
        f.key (30).noteOn (50);     // F#
        // The timers run by hand so the keys are drawn pressed when painted.
        f.key (28).timerCallback();
        f.key (30).timerCallback();
        f.strip->keyPlayer->showStatus ("Play Chn: 1 Key: C3 Vel: 100");
        f.strip->pitchWheel->setValue (100, false);
        f.strip->modWheel->setValue (40, false);

        g.setColour (juce::Colour (0xffb8b8b8));
        g.setFont (arialFont (11.0f));
        g.drawText ("keyboard strip, scale " + juce::String (s, 2) + ": E and F# down", 8, y, 400, 12,
                    juce::Justification::centredLeft, true);
        y += 12;

        paintAt (g, *f.strip, { 8, y });

        // Only the first strip, at scale 1.0, is recorded for the pixel checks.
        if (firstStrip.isEmpty())
        {
            firstStrip = f.strip->getBounds().withPosition (8, y);
            const auto padOrigin = f.strip->pianoPad->getPosition() + firstStrip.getPosition();
            whiteKeyCentre = padOrigin + juce::Point<int> (f.key (28).getBounds().getCentreX(), 140);
            blackKeyCentre = padOrigin + f.key (30).getBounds().getCentre();
        }

        y += f.strip->getHeight() + 8;
    }

    ASSERT_TRUE (writeGalleryPng (gallery, "keyboard.png"));

    // The strip's own colour shows behind the velocity caption, the pressed
    // white key carries its amber glow and the handle is dark.
    EXPECT_EQ (gallery.getPixelAt (firstStrip.getX() + 5, firstStrip.getY() + 166).getARGB(), 0xff965805u);
    const auto white = gallery.getPixelAt (whiteKeyCentre.x, whiteKeyCentre.y);
    EXPECT_GT (white.getRed(), 200);
    const auto black = gallery.getPixelAt (blackKeyCentre.x, blackKeyCentre.y);
    EXPECT_LT (black.getBrightness(), 0.3f);
    EXPECT_LT (gallery.getPixelAt (firstStrip.getX() + 10, firstStrip.getY() + 10).getBrightness(), 0.3f);
}
