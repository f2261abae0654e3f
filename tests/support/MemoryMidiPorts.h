#pragma once

#include "core/MidiPorts.h"
#include <vector>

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

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        const juce::ScopedLock sl (lock);
        for (const auto m : buffer)
            sent.push_back ({ m.getMessage(), startMs + 1000.0 * m.samplePosition / sampleRate });
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        sent.push_back ({ message, juce::Time::getMillisecondCounterHiRes() });
        immediate.push_back (message);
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

    juce::CriticalSection lock;
    std::vector<Sent> sent;
    std::vector<juce::MidiMessage> immediate;
    int clears = 0, starts = 0, stops = 0;
};

class MemoryInput final : public MidiInputPort
{
public:
    void start() override { running = true; }
    void stop() override  { running = false; }
    bool running = false;
};

class MemoryDeviceProvider final : public MidiDeviceProvider
{
public:
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    RecordingOutput* lastOutput = nullptr;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
    {
        return isInput ? inputs : outputs;
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override
    {
        return std::make_unique<MemoryInput>();
    }

    std::unique_ptr<MidiOutputSink> openOutput (const juce::String&) override
    {
        auto out = std::make_unique<RecordingOutput>();
        lastOutput = out.get();
        return out;
    }
};
