#pragma once

#include "VekBut.h"

#include <memory>

// The message box overlay: dims the whole editor and shows one line of text
// with "OK" ("CANCEL" exists but stays hidden). Its owner listens to the
// buttons by id (vekbutListener).
class MsgCont : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    static constexpr int okId = 1211;
    static constexpr int cancelId = 1213;

    // width and height: the editor's current size, kept afterwards.
    MsgCont (const juce::String& text, int width, int height);
    ~MsgCont() override;

    void paint (juce::Graphics&) override;

    std::unique_ptr<VekBut> cancelButton;
    std::unique_ptr<VekBut> okButton;
    std::unique_ptr<juce::Label> textLabel;
    int boxX;
    int boxHeight = 100;
    int boxY;
    int boxWidth = 460;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
