#pragma once

#include "core/MidiPorts.h"
#include <atomic>
#include <memory>
#include <vector>

// What the in-memory devices of one provider did: which are open now, every
// successful open in order, and how many messages the outputs were given.
// Shared by the provider and its devices, so it outlives both.
struct MemoryPortLog
{
    juce::StringArray openInputs, openOutputs;
    juce::StringArray inputOpens, outputOpens;
    std::atomic<int> messagesSent { 0 };
};

// In-memory MIDI ports for tests: an output that records what it was given
// and a provider that lists whatever devices the test declares.
class RecordingOutput final : public MidiOutputSink
{
public:
    struct Sent
    {
        juce::MidiMessage message;
        double timeMs;
    };

    RecordingOutput() = default;

    RecordingOutput (const juce::String& id, std::shared_ptr<MemoryPortLog> portLog)
        : identifier (id), log (std::move (portLog))
    {
        log->openOutputs.add (identifier);
        log->outputOpens.add (identifier);
    }

    ~RecordingOutput() override
    {
        if (log != nullptr)
            log->openOutputs.removeString (identifier);
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        const juce::ScopedLock sl (lock);
        for (const auto m : buffer)
        {
            sent.push_back ({ m.getMessage(), startMs + 1000.0 * m.samplePosition / sampleRate });
            count();
        }
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        sent.push_back ({ message, midiOutputClockMs() });
        immediate.push_back (message);
        count();
    }

    void clearAllPendingMessages() override { ++clears; }
    void startBackgroundThread() override   { ++starts; }
    void stopBackgroundThread() override    { ++stops; }

    std::vector<Sent> take()
    {
        const juce::ScopedLock sl (lock);
        auto copy = sent;
        sent.clear();
        return copy;
    }

    std::vector<juce::MidiMessage> takeMessages()
    {
        std::vector<juce::MidiMessage> messages;
        for (auto& s : take())
            messages.push_back (s.message);
        return messages;
    }

    juce::String identifier;
    juce::CriticalSection lock;
    std::vector<Sent> sent;
    std::vector<juce::MidiMessage> immediate;
    int clears = 0, starts = 0, stops = 0;

private:
    void count()
    {
        if (log != nullptr)
            ++log->messagesSent;
    }

    std::shared_ptr<MemoryPortLog> log;
};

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
