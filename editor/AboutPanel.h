#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about box: a dimmed overlay over the whole editor with the version, the
// build date and "For Mopho Keyboards". A click anywhere on it, or the end of
// its optional period, sends a change message; MainComp then closes it.
class AboutPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    // autoCloseMs above 0 closes the panel by itself after that period; the
    // file menu passes 0.
    explicit AboutPanel (int autoCloseMs = 0);
    ~AboutPanel() override;

    // "Version: 3.0.0 - Dec 18, 2023".
    static juce::String versionText();
    static juce::String taglineText();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::Rectangle<int> box { 365, 100, 460, 260 };   // unscaled panel pixels
    bool timerRunning = false;
    juce::Image boxImage;      // 460 x 260
    juce::Image badgeImage;    // 389 x 162, drawn below the box
    juce::Image logoImage;     // 160 x 93, its top 92 rows drawn

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
