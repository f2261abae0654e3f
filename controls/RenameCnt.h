#pragma once

#include "VekBut.h"

#include <memory>

// A small rename box, 180 x 43: a one-line field of at most 16 characters (a
// program name) with "Cancel" and "OK". The owner listens to both buttons
// (vekbutChangeListener) and reads the field's text on "OK".
class RenameCnt : public juce::Component
{
public:
    static constexpr int okId = 1111;
    static constexpr int cancelId = 1113;
    static constexpr int maxLength = 16;

    RenameCnt (int x, int y, const juce::String& text);
    ~RenameCnt() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    std::unique_ptr<VekBut> okButton;
    std::unique_ptr<VekBut> cancelButton;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
