#include "KeyPiano.h"

#include "core/MidiCntrState.h"

namespace
{
    // Per position in the octave (C, C#, D, D#, E, F, F#, G, G#, A, A#, B).
    constexpr int blackInOctave[12] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };

    // Left edge of each black key from its octave's left edge, in design pixels
    // (the seven white keys of an octave span 175); unused for white keys.
    constexpr int offsetInOctave[12] = { 25, 15, 25, 44, 25, 25, 90, 25, 116, 25, 142, 25 };

    // Below this the velocity comes from where the key was clicked.
    constexpr int heightVelocityBelow = 6;

    // The gap between a black key's right edge and the part of the next white
    // key that answers a click level with the black key.
    constexpr float blackKeyMargin = 2.0f;

    int truncated (float v) noexcept { return (int) v; }
}

//==============================================================================
PianoKey::PianoKey (MidiCntrState* s, int i, bool black)
    : state (s), isBlack (black ? 1 : 0), index (i)
{
    // A black key's picture has transparent corners, so the white keys behind
    // it must still be painted.
    setOpaque (! black);
}

PianoKey::~PianoKey()
{
    stopTimer();
}

int PianoKey::currentNote() const
{
    const int octave = state != nullptr ? state->keyboardOctave : 0;
    return index + 12 * octave;
}

int PianoKey::velocityFromY (int y) const
{
    // In design pixels, so a click at the same place of the key gives the same
    // velocity at every editor size.
    const int yd = scale > 0.0f ? truncated ((float) y / scale) : y;

    if (yd > VekResor::whiteKeyHeight)
        return 0;

    int v;

    if (isBlack != 0)
    {
        v = yd < 101 ? yd : 127;
    }
    else
    {
        const int fromTop = juce::jmax (0, yd - 52);
        v = fromTop < 128 ? fromTop : 254 - fromTop;
    }

    return juce::jlimit (5, 127, (int) (v * 1.27));
}

void PianoKey::noteOn (int y)
{
    if (down || state == nullptr)
        return;

    int velocity = state->keyboardVelocity;

    if (velocity < heightVelocityBelow)
    {
        velocity = velocityFromY (y);

        if (velocity == 0)
            return;
    }

    const int note = currentNote();

    if (note < 0 || note > 127)
        return;

    state->sendNoteOn (state->midiChannel.load(), note, velocity);
    soundingNote = note;
    down = true;
    startTimer (noteOnPaintDelayMs);
}

void PianoKey::noteOff()
{
    if (! down)
        return;

    if (state != nullptr && soundingNote >= 0)
        state->sendNoteOff (state->midiChannel.load(), soundingNote);

    soundingNote = -1;
    down = false;
    startTimer (noteOffPaintDelayMs);
}

void PianoKey::timerCallback()
{
    stopTimer();

    if (drawnDown != down)
        repaint();
}

void PianoKey::paint (juce::Graphics& g)
{
    if (state != nullptr)
    {
        if (isBlack != 0)
            state->skin.drawBlackKey (g, scale, down);
        else
            state->skin.drawWhiteKey (g, scale, down);
    }

    drawnDown = down;
}

//==============================================================================
KeyOverlay::KeyOverlay()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int KeyOverlay::keyAt (int x, int y) const
{
    if (keys.size() < 2)
        return -1;

    const float fx = (float) x;

    // Level with the black keys every key answers from its hit start on.
    if (y < keys[1]->getHeight())
    {
        int found = 0;

        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i]->hitStart <= fx)
                found = (int) i;

        return found;
    }

    // Below them only the white keys are there.
    int found = -1;

    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->isBlack == 0 && keys[i]->getX() <= x)
            found = (int) i;

    return found;
}

void KeyOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);

    if (k >= 0 && k < keyCount)
        keys[(size_t) k]->noteOn (e.y);
}

void KeyOverlay::mouseDrag (const juce::MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);

    if (k < 0 || k >= keyCount || k == currentKey)
        return;

    // Entering a new key releases the one held; the new key sounds at the next
    // movement.
    if (currentKey < 0)
    {
        currentKey = k;
        keys[(size_t) k]->noteOn (e.y);
    }
    else
    {
        if (currentKey < keyCount)
            keys[(size_t) currentKey]->noteOff();

        currentKey = -1;
    }
}

void KeyOverlay::mouseUp (const juce::MouseEvent&)
{
    for (int i = 0; i < keyCount && i < (int) keys.size(); ++i)
        keys[(size_t) i]->noteOff();
}

//==============================================================================
PianoPad::PianoPad (MidiCntrState* s)
    : state (s)
{
    for (size_t i = 0; i < isBlack.size(); ++i)
    {
        isBlack[i] = blackInOctave[i % 12];
        blackOffset[i] = offsetInOctave[i % 12];
    }

    for (int i = 0; i < numKeys; ++i)
    {
        keys.push_back (std::make_unique<PianoKey> (state, i, isBlack[(size_t) i] != 0));
        addAndMakeVisible (*keys.back());
    }

    overlay = std::make_unique<KeyOverlay>();

    for (auto& k : keys)
        overlay->keys.push_back (k.get());

    addAndMakeVisible (*overlay);
    setOpaque (true);
}

PianoPad::~PianoPad()
{
    releaseAllKeys();
}

void PianoPad::releaseAllKeys()
{
    for (auto& k : keys)
        k->noteOff();
}

void PianoPad::setScale (float s)
{
    scale = s;
    const int whiteWidth = truncated (25.0f * s);

    setBounds (truncated (baseX * s), truncated (baseY * s), numWhiteKeys * whiteWidth, truncated (baseHeight * s));

    for (auto& k : keys)
        k->scale = s;

    const int whiteHeight = truncated ((float) VekResor::whiteKeyHeight * s);
    int n = 0;

    for (auto& k : keys)
    {
        if (k->isBlack != 0)
            continue;

        const int x = n++ * whiteWidth;
        k->setBounds (x, 0, whiteWidth, whiteHeight);
        k->keyX = (float) x;
        k->keyHeight = (float) whiteHeight;
        k->hitStart = (float) x;
    }

    // After the white keys: a black key moves the hit start of the white key
    // to its right.
    for (size_t i = 0; i < keys.size(); ++i)
    {
        auto& k = *keys[i];

        if (k.isBlack == 0)
            continue;

        const int x = truncated ((float) (7 * whiteWidth * ((int) i / 12)) + (float) blackOffset[i] * s);
        const int height = truncated ((float) VekResor::blackKeyHeight * s);
        k.setBounds (x, 0, truncated ((float) VekResor::blackKeyWidth * s), height);
        k.keyX = (float) x;
        k.keyHeight = (float) height;
        k.hitStart = (float) x;

        if (i + 1 < keys.size())
            keys[i + 1]->hitStart = (float) x + (float) VekResor::blackKeyWidth * s + blackKeyMargin * s;

        k.toFront (false);
    }

    overlay->setBounds (0, 0, getWidth(), whiteHeight);
    overlay->toFront (false);
    overlay->keyCount = numKeys;
}

void PianoPad::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}
