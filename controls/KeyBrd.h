#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ControlListeners.h"
#include "KeyIndicators.h"
#include "KeyPiano.h"
#include "KeyPlayer.h"
#include "WheelCnt.h"

class MidiCntrState;

// The strip at the bottom of the editor that plays the synthesizer: 65 keys,
// the velocity indicator, the pitch and modulation wheels, the octave selector
// and the computer-keyboard player's status line. Its 20-pixel top edge (and
// the key player lying on it) is a handle: dragging slides the strip up over
// the pages, and on release it snaps open or closed and sends a change message.
//
// Geometry is the 1191 x 700 design multiplied by the interface scale s and
// truncated. The strip is 172s high; closed, its top is at 680s (only the
// handle shows), open at 528s. The editor's height is rounded, not truncated,
// so at most sizes the parent reaches a pixel or two below 680s + 20s: the
// closed strip then sits that much lower, its handle on the parent's bottom
// edge, so that no row of keys shows beneath it.
class KeyBrd : public juce::Component,
               public KeyPlayListener,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int designWidth = 1191;
    static constexpr int designHeight = 172;
    static constexpr int closedTopDesign = 680;
    static constexpr int openTopDesign = 528;
    static constexpr int handleHeightDesign = 20;
    static constexpr int topBarHeight = 23;     // fixed pixels: the strip never covers the top bar

    // Builds the children: velocity from state->keyboardVelocity, pitch wheel at
    // 64 and modulation wheel at 0 (nothing sent), octave window at note 24.
    explicit KeyBrd (MidiCntrState* state);

    // Releases every note still held by the keys or the key player, so closing
    // the editor leaves nothing sounding on the synthesizer.
    ~KeyBrd() override;

    // Stores s, puts the strip in its closed place (0, closedTop(), 1191s, 172s)
    // of the parent, scales the children and brings the strip to the front.
    void setScale (float s);

    // Snaps the strip to closed or open (or leaves it), then sends a change message.
    void snapPosition();

    // Note-off for everything the strip and its key player hold.
    void releaseAllNotes();

    // Always-on-top off, then on: the strip comes in front of its siblings.
    void bringToFront();

    // 680s, or lower when the parent's bottom edge lies below the handle there.
    int closedTop() const noexcept;
    int openTop() const noexcept   { return (int) ((float) openTopDesign * scale); }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The key player is part of the handle (positions in the strip's pixels).
    void keyPlayMouseDown (int x, int y) override;
    void keyPlayMouseUp (int x, int y) override;
    void keyPlayMouseDrag (int x, int y) override;

    MidiCntrState* state = nullptr;
    std::unique_ptr<WheelCnt> modWheel;                 // starts at 0
    std::unique_ptr<WheelCnt> pitchWheel;               // starts at 64, springs back
    std::unique_ptr<KeyPlayClass> keyPlayer;            // mode 100, at (400, 4, 200, 12), not scaled
    std::unique_ptr<VelIndClass> velocityIndicator;
    float scale = 1.0f;
    std::unique_ptr<PianoPad> pianoPad;
    std::unique_ptr<OctaveKeyClass> octaveSelector;
    juce::Image wellImage;      // 81 x 206, recess behind a wheel
    int dragStartY = 0;
    bool dragging = false;
    juce::Image handleImage;    // 100 x 20, stretched over the strip's width

private:
    void dragTo (int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
