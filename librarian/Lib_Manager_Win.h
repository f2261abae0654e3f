#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NuvrelAudioProcessor;
class WinMovCan;
class Lib_Manager_Win;

// The content of the library window: the title strip with its close glyph
// (titleBar, whose winToolListeners the editor joins) and, later, the PRESET
// BANK and LIBRARY pages.
class Lib_Manager_Comp : public juce::Component,
                         public juce::ChangeBroadcaster
{
public:
    explicit Lib_Manager_Comp (NuvrelAudioProcessor* processor);
    ~Lib_Manager_Comp() override;

    void resized() override;

    // The PRESET BANK page exists (its preset list follows the current preset).
    bool hasPresetBankPage() const noexcept;

    // The preset list selects that row without telling its listeners; false
    // when there is no PRESET BANK page.
    bool selectPresetRow (int row);

    NuvrelAudioProcessor* processor = nullptr;
    Lib_Manager_Win* ownerWindow = nullptr;
    std::unique_ptr<WinMovCan> titleBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Comp)
};

// The library window: a separate window without a native title bar, built once
// per editor and then only shown and hidden. It owns its content.
class Lib_Manager_Win : public juce::DocumentWindow
{
public:
    // onDesktop false keeps the window off the desktop (no display to show it on).
    explicit Lib_Manager_Win (NuvrelAudioProcessor* processor, bool onDesktop = true);
    ~Lib_Manager_Win() override;

    Lib_Manager_Comp* getContent() const noexcept { return content; }

    // No frame: the content is the whole window.
    juce::BorderSize<int> getBorderThickness() override            { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override     { return {}; }

private:
    Lib_Manager_Comp* content = nullptr;   // owned by the window as its content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Win)
};
