#pragma once

#include "VekBut.h"

#include <memory>

// The message box overlay: dims the whole editor and shows its text with "OK"
// ("CANCEL" exists but stays hidden). Its owner listens to the buttons by id
// (vekbutListener).
//
// The text is wrapped to the box's width and the box grows to hold it, up to
// the editor's height: a long message (a port's name, a file's path) is read
// whole instead of cut at the box's edge. A one-line message keeps the box at
// 460 x 100 (narrower only in an editor narrower than that).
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

    // The text broken into lines no wider than maxWidth in that font: at
    // blanks and line breaks, and a word too long for a line (a path) after a
    // folder separator where one fits, else where the line is full.
    static juce::StringArray wrapLines (const juce::String& text, const juce::Font& font, float maxWidth);

    std::unique_ptr<VekBut> cancelButton;
    std::unique_ptr<VekBut> okButton;
    std::unique_ptr<juce::Label> textLabel;
    int boxX;
    int boxHeight = 100;
    int boxY;
    int boxWidth = 460;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
