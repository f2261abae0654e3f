/*
 * Turns computer-keyboard presses into MIDI notes and engine commands, and shows each action as a
 * short status line. keyPressed sorts a key into arrow keys (swallowed), F7 to F9 commands, letter
 * shortcuts through handleShortcut, and digits. playKey sets a note's flag in noteDown before its
 * note-on, and keyStateChanged and releaseAllNotes clear those flags as they send note-offs, so
 * noteDown is the record of what this player holds. showStatus and the timer work as a pair: the
 * text appears, then is cleared 750 ms after the latest action. Mouse events are passed to
 * listeners in the parent's coordinates.
 */
#include "KeyPlayer.h"

#include "SkinFonts.h"
#include "core/MidiCntrState.h"

namespace
{
    // The note keys in the order of their semitones: a piano octave on two rows.
    constexpr char noteKeys[12] = { 'Z', 'S', 'X', 'D', 'C', 'V', 'G', 'B', 'H', 'N', 'J', 'M' };

    // The shortcut handler sees a letter's code plus 32 (its lower case) and the
    // space bar's 32 as 64.
    constexpr int spaceShortcut = 64;

    // Guards the noteDown index: baseNote can reach 120 and a semitone 11, so a note can be as
    // high as 131.
    bool validNote (int note) noexcept { return note >= 0 && note < 128; }
}

KeyPlayClass::KeyPlayClass (MidiCntrState* s, int m)
    : state (s), mode (m)
{
    // Upper-case codes: Windows asks by virtual key, which is the capital
    // letter, and X11 maps both cases of a letter to the same key.
    isKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    // Without the focus the component gets no keyPressed or keyStateChanged calls.
    setWantsKeyboardFocus (true);
    setSize (10, 10);
}

KeyPlayClass::~KeyPlayClass()
{
    // The timer is stopped first so no status callback runs during destruction; the held notes
    // then get their note-offs so none keep sounding.
    stopTimer();
    releaseAllNotes();
}

void KeyPlayClass::addListener (KeyPlayListener* l)    { listeners.add (l); }
void KeyPlayClass::removeListener (KeyPlayListener* l) { listeners.remove (l); }

juce::String KeyPlayClass::noteName (int note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo keeps negative notes in 0..11; 36 gives "C3" and 61 gives "C#5".
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12);
}

//==============================================================================
void KeyPlayClass::playKey (int semitone)
{
    const int note = baseNote + semitone;

    // Key auto-repeat calls again while a letter is held, and the noteDown check lets only one
    // note-on out per press.
    if (! validNote (note) || noteDown[(size_t) note] != 0)
        return;

    noteDown[(size_t) note] = 1;
    // Without a state nothing is sent, and the 1 appears only in the status text.
    const int channel = state != nullptr ? state->midiChannel.load() : 1;

    if (state != nullptr)
        state->sendNoteOn (channel, note, velocity);

    showStatus ("Play Chn: " + juce::String (channel) + " Key: " + noteName (note)
                + " Vel: " + juce::String (velocity));
}

bool KeyPlayClass::handleShortcut (int c)
{
    for (int semitone = 0; semitone < 12; ++semitone)
    {
        // Letters arrive as lower-case codes: 'Z' (90) plus 32 is 'z' (122).
        if (c == noteKeys[semitone] + 32)
        {
            playKey (semitone);
            return true;
        }
    }

    switch (c)
    {
        case spaceShortcut:
        {
            const int channel = state != nullptr ? state->midiChannel.load() : 1;

            // Unlike releaseAllNotes, this sends a note-off for all 128 notes, including notes
            // this player did not start.
            for (int note = 0; note < 128; ++note)
            {
                noteDown[(size_t) note] = 0;

                if (state != nullptr)
                    state->sendNoteOff (channel, note);
            }

            showStatus ("All Notes OFF");
            return true;
        }

        // A note-on with velocity 0 is a note-off to the synth, so the lowest
        // velocity is 1; the highest is 125 from either end of the steps.
        case 'i':
            velocity = juce::jmin (125, velocity + 5);
            showStatus ("Note Velocity: " + juce::String (velocity));
            return true;

        case 'u':
            velocity = juce::jmax (1, velocity - 5);
            showStatus ("Note Velocity: " + juce::String (velocity));
            return true;

        case 'o':
            // Steps of 12 from the starting 36 reach 0 at the bottom and 120 at the top; the
            // status shows baseNote / 12 - 2, so 36 shows "Octave 1".
            if (baseNote > 0)
                baseNote -= 12;
            showStatus ("Octave " + juce::String (baseNote / 12 - 2));
            return true;

        case 'p':
            if (baseNote < 115)
                baseNote += 12;
            showStatus ("Octave " + juce::String (baseNote / 12 - 2));
            return true;

        default:
            return false;
    }
}

void KeyPlayClass::releaseAllNotes()
{
    const int channel = state != nullptr ? state->midiChannel.load() : 1;

    for (int note = 0; note < 128; ++note)
    {
        if (noteDown[(size_t) note] == 0)
            continue;

        noteDown[(size_t) note] = 0;

        if (state != nullptr)
            state->sendNoteOff (channel, note);
    }
}

//==============================================================================
bool KeyPlayClass::keyPressed (const juce::KeyPress& key)
{
    // Arrow keys are reported as handled, so they go no further up to the parent.
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::upKey
        || key == juce::KeyPress::rightKey || key == juce::KeyPress::downKey)
        return true;

    const int command = key.getKeyCode() == juce::KeyPress::F7Key ? keyPlayF7
                      : key.getKeyCode() == juce::KeyPress::F8Key ? keyPlayF8
                      : key.getKeyCode() == juce::KeyPress::F9Key ? keyPlayF9
                      : 0;

    if (command != 0)
    {
        if (state != nullptr)
            state->postCommand ((std::uint32_t) command);
        return true;
    }

    int code = key.getKeyCode();

    // Linux reports an unshifted letter in lower case, Windows in upper case:
    // one case for both, so Shift makes no difference.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';

    if (code > 255)
        return false;

    // Adding 32 turns an upper-case letter into the lower-case code handleShortcut compares
    // against, and the space bar's 32 into 64.
    if (handleShortcut (code + 32))
        return true;

    if (code >= '0' && code <= '9')
    {
        // 678 plus the character code gives the digit commands: '0' (48) posts 726 and '9' (57)
        // posts 735. Digits are consumed in either mode.
        if (mode == modeKeyboardStrip && state != nullptr)
            state->postCommand ((std::uint32_t) (678 + code));
        return true;
    }

    return false;
}

bool KeyPlayClass::keyStateChanged (bool)
{
    // One released key per call: every press and release calls again.
    for (int semitone = 0; semitone < 12; ++semitone)
    {
        const int note = baseNote + semitone;

        // Only the twelve notes at the current baseNote are checked; a held one whose letter is no
        // longer down gets its note-off.
        if (! validNote (note) || noteDown[(size_t) note] == 0)
            continue;

        if (isKeyDown != nullptr && isKeyDown (noteKeys[semitone]))
            continue;

        noteDown[(size_t) note] = 0;

        if (state != nullptr)
            state->sendNoteOff (state->midiChannel.load(), note);

        return true;
    }

    return false;
}

//==============================================================================
void KeyPlayClass::showStatus (const juce::String& text)
{
    statusText = text;
    repaint();
    // Restarting the timer on each call keeps the latest text up for the full 750 ms.
    startTimer (statusTimeMs);
}

void KeyPlayClass::timerCallback()
{
    // The timer is stopped at once, so the status is cleared a single time.
    stopTimer();
    statusText.clear();
    repaint();
}

void KeyPlayClass::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    g.setFont (arialFont (fontHeight));
    // The text is drawn into a fixed 400-pixel strip and ends in an ellipsis when it is longer.
    g.drawText (statusText, 0, 0, 400, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
void KeyPlayClass::notifyListeners (const juce::MouseEvent& e, void (KeyPlayListener::*callback) (int, int))
{
    // Shifting into the parent's coordinates keeps positions steady when a listener moves this
    // component during a drag.
    const int x = e.x + getX();
    const int y = e.y + getY();
    listeners.call (this, [&] (KeyPlayListener& l) { (l.*callback) (x, y); });
}

void KeyPlayClass::mouseDown (const juce::MouseEvent& e) { notifyListeners (e, &KeyPlayListener::keyPlayMouseDown); }
void KeyPlayClass::mouseDrag (const juce::MouseEvent& e) { notifyListeners (e, &KeyPlayListener::keyPlayMouseDrag); }
void KeyPlayClass::mouseUp (const juce::MouseEvent& e)   { notifyListeners (e, &KeyPlayListener::keyPlayMouseUp); }
