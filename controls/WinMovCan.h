#pragma once

#include "ControlListeners.h"

// The close button of the library window's title bar, 17 x 30. Releasing the
// mouse after a press on it, wherever the release happens, reports tool code 122.
class WinMovCan : public juce::Component
{
public:
    static constexpr int closeTool = 122;

    WinMovCan();

    void notifyListeners (int toolCode);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Filled by the owner's owner; not owned.
    ListenerArray<winToolListener> listeners;
    juce::Image toolImage;      // 54 x 30 strip of window-tool glyphs; close is (36, 0, 17, 15)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinMovCan)
};
