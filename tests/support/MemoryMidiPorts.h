#pragma once

#include "core/MidiPorts.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

class RecordingOutput;

// One message as an output's sender handed it to the device.
struct SentMessage
{
    juce::MidiMessage message;
    double timeMs;        // when it was due
    double sentMs;        // the sender's clock as it handed the message over
    std::thread::id thread;

    // Handed over at its time: not before it, and at most lateMs after.
    bool onTime (double lateMs = 0.0) const { return sentMs >= timeMs && sentMs <= timeMs + lateMs; }
};

// What the in-memory devices of one provider did: which are open now, every
// successful open in order, how many messages the outputs were given and,
// by port, every one of them across all openings of the port (what a synth
// behind it heard, and when). Shared by the provider and its devices, so it
// outlives both.
struct MemoryPortLog
{
    juce::StringArray openInputs, openOutputs;
    juce::StringArray inputOpens, outputOpens;
    std::atomic<int> messagesSent { 0 };

    // messagesSent once the open outputs were handed all that is queued.
    int sentSoFar();

    // Has the open outputs hand over what is due by their clock now.
    void deliverDue();

    std::vector<SentMessage> heardOn (const juce::String& identifier)
    {
        const juce::ScopedLock sl (heardLock);
        return heard[identifier];
    }

    void hear (const juce::String& identifier, const SentMessage& sent)
    {
        const juce::ScopedLock sl (heardLock);
        heard[identifier].push_back (sent);
    }

    std::vector<RecordingOutput*> liveOutputs;

private:
    juce::CriticalSection heardLock;
    std::map<juce::String, std::vector<SentMessage>> heard;
};

// In-memory MIDI ports for tests: an output that records what its sender
// handed it (and may pass it on to a device behind it), and a provider that
// lists whatever devices the test declares.
class RecordingOutput final : public MidiOutputSink
{
public:
    using Sent = SentMessage;

    RecordingOutput() = default;

    RecordingOutput (const juce::String& id, std::shared_ptr<MemoryPortLog> portLog,
                     std::unique_ptr<MidiOutputSink> passOnTo = nullptr)
        : identifier (id), log (std::move (portLog)), behind (std::move (passOnTo))
    {
        log->openOutputs.add (identifier);
        log->outputOpens.add (identifier);
        log->liveOutputs.push_back (this);
    }

    ~RecordingOutput() override
    {
        if (log != nullptr)
        {
            log->openOutputs.removeString (identifier);
            log->liveOutputs.erase (std::find (log->liveOutputs.begin(), log->liveOutputs.end(), this));
        }
    }

    void sendMessageNow (const juce::MidiMessage& message, double dueMs, double nowMs) override
    {
        const Sent record { message, dueMs, nowMs, std::this_thread::get_id() };
        {
            const juce::ScopedLock sl (lock);
            sent.push_back (record);
        }

        if (log != nullptr)
        {
            log->hear (identifier, record);
            ++log->messagesSent;
        }

        if (behind != nullptr)
            behind->sendMessageNow (message, dueMs, nowMs);
    }

    void attachedTo (MidiOutputSender& s) override
    {
        sender = &s;
        if (behind != nullptr)
            behind->attachedTo (s);
    }

    // Everything queued so far, handed over at once whatever its time, with
    // all that went before; the record is emptied.
    std::vector<Sent> take()
    {
        if (sender != nullptr)
            sender->deliverQueued();
        return takeRecord();
    }

    // Only what is due by the sender's clock now (and went before).
    std::vector<Sent> takeDue()
    {
        if (sender != nullptr)
            sender->deliverDue();
        return takeRecord();
    }

    std::vector<juce::MidiMessage> takeMessages()
    {
        std::vector<juce::MidiMessage> messages;
        for (auto& s : take())
            messages.push_back (s.message);
        return messages;
    }

    void deliverQueued()
    {
        if (sender != nullptr)
            sender->deliverQueued();
    }

    void deliverDue()
    {
        if (sender != nullptr)
            sender->deliverDue();
    }

    juce::String identifier;

private:
    std::vector<Sent> takeRecord()
    {
        const juce::ScopedLock sl (lock);
        auto copy = std::move (sent);
        sent.clear();
        return copy;
    }

    juce::CriticalSection lock;
    std::vector<Sent> sent;
    MidiOutputSender* sender = nullptr;
    std::shared_ptr<MemoryPortLog> log;
    std::unique_ptr<MidiOutputSink> behind;
};

inline int MemoryPortLog::sentSoFar()
{
    for (auto* out : liveOutputs)
        out->deliverQueued();
    return messagesSent.load();
}

inline void MemoryPortLog::deliverDue()
{
    for (auto* out : liveOutputs)
        out->deliverDue();
}

// An input the test drives: it keeps the callback it was opened with, so a
// test can deliver messages as the system's MIDI thread would.
class MemoryInput final : public MidiInputPort
{
public:
    MemoryInput() = default;

    MemoryInput (const juce::String& id, juce::MidiInputCallback* cb, std::shared_ptr<MemoryPortLog> portLog)
        : identifier (id), callback (cb), log (std::move (portLog))
    {
        log->openInputs.add (identifier);
        log->inputOpens.add (identifier);
    }

    ~MemoryInput() override
    {
        if (log != nullptr)
            log->openInputs.removeString (identifier);
    }

    void start() override { running = true; }
    void stop() override  { running = false; }

    // Delivers a message to the callback while the input runs.
    void deliver (const juce::MidiMessage& message)
    {
        if (running && callback != nullptr)
            callback->handleIncomingMidiMessage (nullptr, message);
    }

    juce::String identifier;
    juce::MidiInputCallback* callback = nullptr;
    bool running = false;

private:
    std::shared_ptr<MemoryPortLog> log;
};

class MemoryDeviceProvider final : public MidiDeviceProvider
{
public:
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;

    // Identifiers whose devices refuse to open.
    juce::StringArray failing;

    std::shared_ptr<MemoryPortLog> log = std::make_shared<MemoryPortLog>();

    // The devices opened last; they are gone once the ports close them.
    RecordingOutput* lastOutput = nullptr;
    MemoryInput* lastInput = nullptr;

    void addInput (const juce::String& name, const juce::String& identifier)  { inputs.add ({ name, identifier }); }
    void addOutput (const juce::String& name, const juce::String& identifier) { outputs.add ({ name, identifier }); }

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
    {
        return isInput ? inputs : outputs;
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        if (failing.contains (identifier))
            return nullptr;

        auto in = std::make_unique<MemoryInput> (identifier, callback, log);
        lastInput = in.get();
        return in;
    }

    std::unique_ptr<MidiOutputSink> openOutput (const juce::String& identifier) override
    {
        if (failing.contains (identifier))
            return nullptr;

        auto out = std::make_unique<RecordingOutput> (identifier, log);
        lastOutput = out.get();
        return out;
    }
};

// A device behind a RecordingOutput that, while halted, takes nothing: the
// sender's call returns once the device goes on again, as with a driver that
// stopped answering for a while.
class HaltingDevice final : public MidiOutputSink
{
public:
    void sendMessageNow (const juce::MidiMessage&, double, double) override
    {
        std::unique_lock<std::mutex> lk (mutex);
        resumed.wait (lk, [this] { return ! halted; });
    }

    void halt (bool h)
    {
        {
            const std::lock_guard<std::mutex> lk (mutex);
            halted = h;
        }
        resumed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable resumed;
    bool halted = false;
};
