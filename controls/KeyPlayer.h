#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

#include "ControlListeners.h"

class MidiCntrState;

// Command codes the key player posts to the engine (MidiCntrState::postCommand).
enum KeyPlayCommand : int
{
    keyPlayF9 = 623,
    keyPlayF7 = 624,
    keyPlayF8 = 625,
    keyPlayDigit0 = 726     // digits 0..9 post 726..735 (keyboard strip only)
};

// Plays the synthesizer from the computer keyboard while it has the focus:
//   Z S X D C V G B H N J M   semitones 0..11 above baseNote (Z is 36 at start)
//   space                     all notes off
//   U / I                     velocity down / up by 5 (1..127)
//   O / P                     octave down / up (baseNote 0..120)
// Each action shows a status text for 750 ms. Its own mouse events go to the
// owner as KeyPlayListener callbacks, so the owner can use it as a drag handle.
// Velocity and octave are its own, independent of the on-screen keyboard's.
class KeyPlayClass : public juce::Component,
                     public juce::Timer
{
public:
    static constexpr int modeKeyboardStrip = 100;
    static constexpr int modeLibraryWindow = 101;
    static constexpr int statusTimeMs = 750;
    static constexpr int startVelocity = 100;
    static constexpr int startBaseNote = 36;

    KeyPlayClass (MidiCntrState* state, int mode);

    // Releases the notes this player still holds.
    ~KeyPlayClass() override;

    void addListener (KeyPlayListener* listener);
    void removeListener (KeyPlayListener* listener);

    // Plays baseNote + semitone unless it is above 127 or already sounding.
    void playKey (int semitone);

    // c: a lower-case letter, or 64 for the space bar. True when it acted.
    bool handleShortcut (int c);

    void showStatus (const juce::String& text);

    // Note-off for every note this player started (the flags are cleared).
    void releaseAllNotes();

    // "C3", "C#5": the note name and note / 12.
    static juce::String noteName (int note);

    void paint (juce::Graphics&) override;
    void resized() override {}
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Whether a key (an upper-case letter's code) is held now. The system's
    // key state by default; tests hold keys of their own.
    std::function<bool (int keyCode)> isKeyDown;

    MidiCntrState* state = nullptr;
    int mode = modeKeyboardStrip;
    juce::Colour backgroundColour { 0x000a0a0a };
    juce::Colour textColour { 0xffffffff };
    int velocity = startVelocity;
    int baseNote = startBaseNote;
    float fontHeight = 12.0f;
    juce::String statusText;
    std::array<juce::uint8, 128> noteDown {};   // 1 while a note this player started sounds

private:
    void notifyListeners (const juce::MouseEvent& e, void (KeyPlayListener::*callback) (int, int));

    ListenerArray<KeyPlayListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyPlayClass)
};
