#pragma once

#include "core/MidiPorts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A Mopho Keyboard for the tests, behind the port seam. It is its own model of
// the synthesizer and shares no protocol code with the plug-in: it owns three
// banks of 128 programs, an edit buffer and the global parameters; answers
// program, edit-buffer and global dump requests; applies the NRPN edits,
// bank selects and program changes it receives; and plays like a person at
// the keyboard (notes, wheels, knob edits, program selection).
//
// Like real ports it works on a thread of its own: what the plug-in's sender
// hands over is taken in that order, and what the synth sends reaches the
// plug-in's input callback on that thread. Optionally both directions are
// paced at MIDI wire speed (31,250 bit/s, 10 bits a byte).
class MophoEmulator
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Program = std::array<std::uint8_t, 256>;

    MophoEmulator();
    ~MophoEmulator();

    //==============================================================================
    // Wiring. The output carries the plug-in's MIDI to the synth; the input
    // delivers the synth's MIDI to the callback once started. Both stay safe to
    // use after the emulator is gone (they then go nowhere).
    std::unique_ptr<MidiOutputSink> createOutput();
    std::unique_ptr<MidiInputPort> createInput (juce::MidiInputCallback& callback);

    // Gives the ports a new output and input on this synth.
    void connect (MIDI_PORTS_Control& ports, juce::MidiInputCallback& callback);

    //==============================================================================
    // How the synth answers dump requests from now on.
    enum class Answer
    {
        normally,
        slowly,   // each answer leaves answerDelayMs after its request
        never,    // requests are heard and not answered
        corrupt   // answers are damaged as `corruption` says
    };

    enum class Corruption
    {
        statusByteInData, // one data byte has bit 7 set
        truncated,        // three bytes lost from the middle; still ends with F7
        missingEnd,       // the F7 never comes
        foreignManufacturer,
        foreignDevice,
        wrongType,        // a program dump that calls itself an edit-buffer dump
        oversized,        // padded with data bytes to 5000 bytes
        bankAboveTwo      // a program dump naming bank 3
    };

    void setAnswer (Answer how, double delayMs = 0.0);
    void setCorruption (Corruption kind);

    // Answers this many more requests normally, then stops answering.
    void stopAnsweringAfter (int answers);

    // Delivers each SysEx in pieces of this many bytes (0: whole), with a
    // timing-clock byte between the pieces and one inside each piece, as a
    // driver with small buffers and a synth sending clock would.
    void setSysexPieces (int bytesPerPiece);

    // Paces both directions at MIDI wire speed.
    void setWireSpeed (bool on);

    // The global dump carries this many globals (the synth's own count by
    // default); only the first 100 exist in the model.
    void setGlobalsInDump (int count);

    // The channel the synth receives and plays on (1..16).
    void setChannel (int channel);

    //==============================================================================
    // Playing at the synth: each sends at once, in order.
    void noteOn (int note, int velocity);
    void noteOff (int note, bool asNoteOnWithZeroVelocity = false);
    void modWheel (int value);
    void pitchBend (int value14);
    void polyPressure (int note, int value);
    void channelPressure (int value);

    // Bank select (controller 32) then program change; the synth loads it.
    void selectProgram (int bank, int slot);

    // A knob edit: NRPN controllers 99, 98, 6, 38 (only 38 when `valueLsbOnly`,
    // which the synth may send for the parameter it selected last).
    void editParameter (int nrpn, int value, bool valueLsbOnly = false);

    // Sends a program dump of its own accord (the synth's "send program").
    void sendProgramDump (int bank, int slot);

    // Any bytes, as one message.
    void sendRaw (const Bytes& bytes);

    //==============================================================================
    // The synth's memory. Programs are plain 256-byte records.
    Program getProgram (int bank, int slot) const;
    void setProgram (int bank, int slot, const Program& program);
    Program getEditBuffer() const;
    void setEditBuffer (const Program& program);
    std::uint8_t getGlobal (int index) const;
    void setGlobal (int index, std::uint8_t value);

    // The value last received for an NRPN number (-1: never).
    int getNrpnValue (int nrpn) const;

    //==============================================================================
    // What the synth heard.
    struct Request
    {
        int type;       // 5 program, 6 edit buffer, 14 globals
        int bank, slot; // program requests only
    };

    std::vector<Request> getRequests() const;
    int getNumRequests() const;

    // Every message the plug-in sent, in the order the synth took them.
    std::vector<Bytes> getReceived() const;
    void clearReceived();

    //==============================================================================
    // Waits, bounded by the timeout; false when it ran out.

    // Nothing in flight either way: everything sent (the plug-in's queue
    // included, unless a test that keeps time itself leaves it to the
    // sender's clock) has been taken and answered.
    bool waitUntilIdle (int timeoutMs = 5000, bool handOverQueued = true) const;
    bool waitForRequests (int count, int timeoutMs = 5000) const;

    // Milliseconds that this many bytes take on the wire.
    static double wireMs (int numBytes) noexcept { return numBytes * 10.0 * 1000.0 / 31250.0; }

    struct Core;

private:
    std::shared_ptr<Core> core;
};
