/*
 * Runs the keyboard player through a fixture that owns a test processor, a player built on its
 * state, and the set of keys the test is holding. The player's isKeyDown hook is pointed at that
 * set, so a later key-state change rescans only what the test says is down. press and release copy
 * the order in which the system reports keys. sent drains the recorded output into short strings.
 * The tests cover note on and off, case handling, velocity and octave limits, all-notes-off,
 * posted commands, the status timer, release on destruction and mouse forwarding to listeners.
 */
#include "controls/KeyPlayer.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The computer keyboard player, driven headless: key presses are handed to
// keyPressed / keyStateChanged directly and the set of held keys is the
// test's own, so no window or system keyboard is involved. What reaches the
// synth is read from the recording output.
namespace
{
    // "on 1 36 100", "off 1 36": channel messages as the synth receives them.
    std::vector<std::string> describe (const std::vector<juce::MidiMessage>& messages)
    {
        // Anything that is neither a note-on nor a note-off becomes "other", so an unexpected
        // message still breaks an equality check instead of being dropped.
        std::vector<std::string> out;

        for (const auto& m : messages)
        {
            if (m.isNoteOn())
                out.push_back ("on " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber())
                               + " " + std::to_string (m.getVelocity()));
            else if (m.isNoteOff())
                out.push_back ("off " + std::to_string (m.getChannel()) + " " + std::to_string (m.getNoteNumber()));
            else
                out.push_back ("other");
        }

        return out;
    }

    struct PlayerFixture : public ::testing::Test
    {
        // The player gets a pointer into p, so p must already exist; that works because p is
        // declared before player.
        explicit PlayerFixture (int mode = KeyPlayClass::modeKeyboardStrip)
            : player (std::make_unique<KeyPlayClass> (&p.state(), mode))
        {
            // The player asks this hook whether a key is still down when it scans for releases.
            // Codes are compared in upper case.
            player->isKeyDown = [this] (int code) { return held.count (code) > 0; };
        }

        // A key goes down: it is held, then the player hears the press and the
        // change of key state, in the order the system reports them.
        bool press (int keyCode, juce::ModifierKeys mods = {})
        {
            // Letters are stored in upper case, because that is how release and the player's scan
            // name them. For example 'z' is stored as 'Z'.
            if (keyCode >= 'a' && keyCode <= 'z')
                held.insert (keyCode - 'a' + 'A');
            else
                held.insert (keyCode);

            // The player sees the press first and then the state change, and only the press
            // decides whether the key was consumed.
            const bool consumed = player->keyPressed (juce::KeyPress (keyCode, mods, 0));
            player->keyStateChanged (true);
            return consumed;
        }

        // The code must be upper case, because lower-case letters were stored that way by press.
        void release (int upperCaseCode)
        {
            held.erase (upperCaseCode);
            player->keyStateChanged (false);
        }

        // takeMessages empties the output, so each call sees only what was sent since the previous
        // one. A call whose result is ignored just clears the backlog.
        std::vector<std::string> sent() { return describe (p.output->takeMessages()); }

        // Members are destroyed in reverse order, so player goes before p and its note-offs still
        // reach p's output.
        TestProcessor p;
        std::set<int> held;
        std::unique_ptr<KeyPlayClass> player;
    };

    struct LibraryPlayerFixture : public PlayerFixture
    {
        LibraryPlayerFixture() : PlayerFixture (KeyPlayClass::modeLibraryWindow) {}
    };

    // Draining the collector means each call reports only the commands posted since the last call.
    std::vector<int> postedCommands (EventCollector& events)
    {
        std::vector<int> codes;
        for (auto e : events.take())
            if (ModelEvents::typeOf (e) == commandPosted)
                codes.push_back (ModelEvents::valueOf (e));
        return codes;
    }
}

// With the default base note 36, Z plays 36 and S plays 37. The status names 36 as C3.
TEST_F (PlayerFixture, HeldKeysSoundOnceAndReleaseOnlyTheirOwnNote)
{
    EXPECT_TRUE (press ('z'));
    EXPECT_EQ (sent(), (std::vector<std::string> { "on 1 36 100" }));
    EXPECT_EQ (player->statusText, "Play Chn: 1 Key: C3 Vel: 100");

    EXPECT_TRUE (press ('s'));
    EXPECT_EQ (sent(), (std::vector<std::string> { "on 1 37 100" }));

    // Auto-repeat of a held key does not start its note again.
    EXPECT_TRUE (press ('z'));
    // noteDown counts sounding notes per number; key repeats must leave 36 at 1.
    EXPECT_TRUE (press ('z'));
    EXPECT_TRUE (sent().empty());

    release ('S');
    EXPECT_EQ (sent(), (std::vector<std::string> { "off 1 37" }));
    EXPECT_EQ (player->noteDown[36], 1);
    EXPECT_EQ (player->noteDown[37], 0);

    release ('Z');
    EXPECT_EQ (sent(), (std::vector<std::string> { "off 1 36" }));
}

// With Z, X and C held (36, 38 and 40), each state change with nothing held sends one note-off and
// returns true. The fourth call finds nothing to release and returns false.
TEST_F (PlayerFixture, OneStateChangeReleasesAtMostOneNote)
{
    press ('z');
    press ('x');
    press ('c');
    sent();

    held.clear();
    EXPECT_TRUE (player->keyStateChanged (false));
    EXPECT_EQ (sent(), (std::vector<std::string> { "off 1 36" }));
    EXPECT_TRUE (player->keyStateChanged (false));
    EXPECT_TRUE (player->keyStateChanged (false));
    EXPECT_FALSE (player->keyStateChanged (false));
    EXPECT_EQ (sent(), (std::vector<std::string> { "off 1 38", "off 1 40" }));
}

TEST_F (PlayerFixture, LetterCaseAndShiftDoNotMatter)
{
    // Linux delivers an unshifted letter in lower case, Windows in upper case.
    const struct { int code; juce::ModifierKeys mods; int note; } cases[] = {
        { 'z', {},                                   36 },
        { 'Z', {},                                   36 },
        { 'Z', juce::ModifierKeys::shiftModifier,    36 },
        { 'm', {},                                   47 },
        { 'M', juce::ModifierKeys::shiftModifier,    47 },
    };

    // The held set is never cleared here, so a second Z would look like a key repeat. Each case
    // still expects a fresh note-on after handleShortcut (64), and that call's own messages are
    // thrown away by sent().
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_TRUE (press (c.code, c.mods));
        EXPECT_EQ (sent(), (std::vector<std::string> { "on 1 " + std::to_string (c.note) + " 100" }));
        player->handleShortcut (64);
        sent();
    }

    // Velocity and octave keys are case-blind too.
    press ('I');
    EXPECT_EQ (player->velocity, 105);
    press ('u');
    EXPECT_EQ (player->velocity, 100);
}

TEST_F (PlayerFixture, VelocityStaysBetweenOneAndTheTop)
{
    // Twenty steps of 5 down from 100 would reach 0, and the last step is clamped to 1.
    for (int i = 0; i < 20; ++i)
        press ('u');

    // Velocity 0 would be a note-off: the lowest is 1.
    EXPECT_EQ (player->velocity, 1);
    EXPECT_EQ (player->statusText, "Note Velocity: 1");
    press ('z');
    EXPECT_EQ (sent().back(), "on 1 36 1");

    player->velocity = 100;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i)
    {
        press ('i');
        seen.push_back (player->velocity);
    }
    // 125 is reached and then held, even though one more step would give 130.
    EXPECT_EQ (seen, (std::vector<int> { 105, 110, 115, 120, 125, 125, 125 }));
    EXPECT_EQ (player->statusText, "Note Velocity: 125");

    // Up from the bottom the steps run 1, 6, ..., 121: the top is still 125.
    player->velocity = 1;
    for (int i = 0; i < 30; ++i)
        press ('i');
    EXPECT_EQ (player->velocity, 125);
}

// Each P raises the base note by 12, from 36 up to at most 120. The octave shown is baseNote / 12
// - 2, so 120 reads 8 and 0 reads -2.
TEST_F (PlayerFixture, OctaveLimitsAndNotesAboveTheRange)
{
    for (int i = 0; i < 8; ++i)
        press ('p');

    // Seven presses reach 120 (36 + 7 × 12), and the eighth leaves it there.
    EXPECT_EQ (player->baseNote, 120);
    EXPECT_EQ (player->statusText, "Octave 8");

    // Notes 128..131 do not exist.
    for (const int key : { 'h', 'n', 'j', 'm' })
        press (key);
    // From Z upward the keys run Z S X D C V G B H N J M as offsets 0 to 11. At base 120, H to M
    // would be 128 to 131, so nothing is sent.
    EXPECT_TRUE (sent().empty());

    press ('b');
    EXPECT_EQ (sent(), (std::vector<std::string> { "on 1 127 100" }));

    // Scanning the released keys near the top reads no flag past note 127.
    held.clear();
    // B, H, N, J and M are all in the cleared set, yet only 127 was sounding. The first scan
    // releases it and the second finds nothing.
    EXPECT_TRUE (player->keyStateChanged (false));
    EXPECT_FALSE (player->keyStateChanged (false));
    EXPECT_EQ (sent(), (std::vector<std::string> { "off 1 127" }));

    player->baseNote = 36;
    // Each O lowers the base by 12: 36, 24, 12, 0, and the fourth press stays at 0.
    for (int i = 0; i < 4; ++i)
        press ('o');
    EXPECT_EQ (player->baseNote, 0);
    EXPECT_EQ (player->statusText, "Octave -2");
}

TEST_F (PlayerFixture, SpaceSilencesEverythingIncludingNotesLeftByAnOctaveChange)
{
    press ('z');
    // The base is now 48, so the key map has moved under the held Z.
    press ('p');           // octave up while Z is held
    sent();

    // Z's key now means note 48, so the sounding 36 is not released by it.
    release ('Z');
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (player->noteDown[36], 1);

    // Space sends a note-off for every note number 0 to 127, not only the ones counted as down,
    // and it clears noteDown.
    EXPECT_TRUE (press (' '));
    const auto offs = sent();
    ASSERT_EQ (offs.size(), 128u);
    EXPECT_EQ (offs.front(), "off 1 0");
    EXPECT_EQ (offs.back(), "off 1 127");
    EXPECT_EQ (player->noteDown[36], 0);
    EXPECT_EQ (player->statusText, "All Notes OFF");
}

TEST_F (PlayerFixture, CommandKeysInTheKeyboardStrip)
{
    // F7, F8 and F9 post 624, 625 and 623. The digits post 726 plus the digit: '0' gives 726 and
    // '9' gives 735.
    EventCollector events (p.state());

    EXPECT_TRUE (press (juce::KeyPress::F7Key));
    EXPECT_TRUE (press (juce::KeyPress::F8Key));
    EXPECT_TRUE (press (juce::KeyPress::F9Key));
    EXPECT_TRUE (press ('0'));
    EXPECT_TRUE (press ('9'));
    EXPECT_EQ (postedCommands (events), (std::vector<int> { 624, 625, 623, 726, 735 }));

    // Arrows are swallowed; letters of no use and keys beyond 255 pass on.
    EXPECT_TRUE (press (juce::KeyPress::leftKey));
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_FALSE (press ('q'));
    EXPECT_FALSE (press ('A'));
    EXPECT_FALSE (press (juce::KeyPress::F1Key));
    EXPECT_TRUE (postedCommands (events).empty());
    EXPECT_TRUE (sent().empty());
}

// In library-window mode a digit is still consumed but posts nothing, while the F keys keep their
// commands.
TEST_F (LibraryPlayerFixture, DigitsAreSwallowedWithoutACommandInTheLibraryWindow)
{
    EventCollector events (p.state());

    EXPECT_TRUE (press ('3'));
    EXPECT_TRUE (press (juce::KeyPress::F7Key));
    EXPECT_EQ (postedCommands (events), (std::vector<int> { 624 }));
}

TEST_F (PlayerFixture, NotesGoOutOnTheCurrentChannel)
{
    // The channel is read from the shared state when the note is played, not when the player is
    // built. G at base 36 is 42, which is F#3; noteName (61) gives C#5 (octave 61 / 12 = 5, pitch
    // class 1).
    p.state().midiChannel = 5;
    player->velocity = 90;
    press ('g');
    EXPECT_EQ (sent(), (std::vector<std::string> { "on 5 42 90" }));
    EXPECT_EQ (player->statusText, "Play Chn: 5 Key: F#3 Vel: 90");
    EXPECT_EQ (KeyPlayClass::noteName (61), "C#5");
}

TEST_F (PlayerFixture, StatusClearsAfterItsTimeAndEachActionRestartsIt)
{
    // Every action that sets the status text restarts a 750 ms timer. When the timer fires it
    // clears the text and stops itself.
    press ('z');
    EXPECT_TRUE (player->isTimerRunning());
    EXPECT_EQ (player->getTimerInterval(), 750);

    player->timerCallback();
    EXPECT_TRUE (player->statusText.isEmpty());
    EXPECT_FALSE (player->isTimerRunning());

    press ('i');
    EXPECT_TRUE (player->isTimerRunning());
    EXPECT_EQ (player->statusText, "Note Velocity: 105");
}

// Destruction releases every sounding note, here 36 from Z and 39 from D. The order of the
// messages is not checked, so they are sorted first.
TEST_F (PlayerFixture, DestroyingThePlayerReleasesItsNotes)
{
    press ('z');
    press ('d');
    sent();

    player.reset();
    auto offs = sent();
    std::sort (offs.begin(), offs.end());
    EXPECT_EQ (offs, (std::vector<std::string> { "off 1 36", "off 1 39" }));
}

// Listeners are called from the last one added to the first. Adding one again does not make it
// heard twice. Points are moved into the owner's space by the player's position, so (10, 3)
// becomes (410, 7) for bounds at (400, 4).
TEST_F (PlayerFixture, MouseGoesToTheOwnerInItsCoordinatesLastListenerFirst)
{
    struct Recorder : public KeyPlayListener
    {
        Recorder (std::vector<std::string>& l, const char* n) : log (l), name (n) {}
        void keyPlayMouseDown (int x, int y) override { log.push_back (name + " down " + std::to_string (x) + "," + std::to_string (y)); }
        void keyPlayMouseUp (int x, int y) override   { log.push_back (name + " up " + std::to_string (x) + "," + std::to_string (y)); }
        void keyPlayMouseDrag (int x, int y) override { log.push_back (name + " drag " + std::to_string (x) + "," + std::to_string (y)); }
        std::vector<std::string>& log;
        std::string name;
    };

    std::vector<std::string> log;
    Recorder first (log, "a"), second (log, "b");
    player->addListener (&first);
    player->addListener (&second);
    player->addListener (&first);
    player->setBounds (400, 4, 200, 12);

    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> pos (10.0f, 3.0f);
    // The event is placed at (10, 3) relative to the player, which is both its source and its
    // original component.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, player.get(), player.get(), now, pos, now, 1, false);

    player->mouseDown (e);
    player->mouseDrag (e);
    player->mouseUp (e);
    EXPECT_EQ (log, (std::vector<std::string> { "b down 410,7", "a down 410,7", "b drag 410,7", "a drag 410,7",
                                                 "b up 410,7", "a up 410,7" }));
}
