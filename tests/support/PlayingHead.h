#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

// A host's play head at 120 bpm from the sample a test sets, playing unless
// the test stops it; the test moves `sample` on by each block it runs.
struct PlayingHead final : juce::AudioPlayHead
{
    explicit PlayingHead (double sampleRate, std::int64_t startSample = 0)
        : samplesPerQuarter (sampleRate / 2.0), sample (startSample) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeInSamples (sample);
        info.setPpqPosition ((double) sample / samplesPerQuarter);
        info.setIsPlaying (playing);
        return info;
    }

    const double samplesPerQuarter;
    std::atomic<std::int64_t> sample;
    std::atomic<bool> playing { true };
};
