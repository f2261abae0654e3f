#pragma once

#include "VekBut.h"

#include <memory>

// The transfer progress overlay: dims the whole editor and shows a growing bar,
// a text and "CANCEL". Its owner makes it the editor's size, listens to
// cancelButton (vekbutChangeListener) and feeds it with setProgress.
class ProgBar : public juce::Component
{
public:
    static constexpr int cancelId = 999;

    // width and height: the editor's current size, kept afterwards.
    ProgBar (int width, int height);
    ~ProgBar() override;

    // Limits value to minValue..maxValue, shows text (no notification) and
    // makes the bar value x 3 pixels wide.
    void setProgress (int value, const juce::String& text);

    void paint (juce::Graphics&) override;

    int value = 0;
    int minValue = 0;
    int maxValue = 127;
    juce::String text;
    std::unique_ptr<VekBut> cancelButton;
    std::unique_ptr<juce::Label> progressLabel;
    std::unique_ptr<juce::TextButton> track;
    std::unique_ptr<juce::TextButton> bar;
    int panelX;
    int panelHeight = 40;
    int panelY;
    int panelWidth = 400;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
