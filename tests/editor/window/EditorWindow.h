#pragma once

// What the real-window test hosts share on every platform: the message loop
// run by hand and a frameless window for the editor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace editorhost
{
    // Runs the message loop for a while, so windows map and paint; the
    // plug-in's windows get their events from this same loop.
    inline void runMessages (int ms, const std::function<void()>& eachTurn = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (eachTurn != nullptr)
                eachTurn();

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
        }
    }

    // A frameless window whose client area is the editor and nothing else.
    struct EditorWindow final : public juce::DocumentWindow
    {
        EditorWindow() : juce::DocumentWindow ("Mopho VST", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
        }

        juce::BorderSize<int> getBorderThickness() override        { return {}; }
        juce::BorderSize<int> getContentComponentBorder() override { return {}; }
        void closeButtonPressed() override {}
    };
}
