#include "Lib_Manager_Win.h"

#include "controls/WinMovCan.h"

//==============================================================================
Lib_Manager_Comp::Lib_Manager_Comp (NuvrelAudioProcessor* p)
    : processor (p),
      titleBar (std::make_unique<WinMovCan>())
{
    addAndMakeVisible (titleBar.get());
    setSize (500, 620);
}

Lib_Manager_Comp::~Lib_Manager_Comp() = default;

void Lib_Manager_Comp::resized()
{
    titleBar->setBounds (getWidth() - 20, 6, 18, 22);
}

bool Lib_Manager_Comp::hasPresetBankPage() const noexcept
{
    return false;
}

bool Lib_Manager_Comp::selectPresetRow (int)
{
    return false;
}

//==============================================================================
Lib_Manager_Win::Lib_Manager_Win (NuvrelAudioProcessor* p, bool onDesktop)
    : juce::DocumentWindow ({}, juce::Colours::black, 0, onDesktop)
{
    setTitleBarHeight (0);
    content = new Lib_Manager_Comp (p);
    setContentOwned (content, true);
    content->ownerWindow = this;
}

Lib_Manager_Win::~Lib_Manager_Win() = default;
