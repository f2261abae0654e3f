#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ControlListeners.h"

class LibBut;

// The ids of the command buttons of the library window and its pages.
enum LibButId : int
{
    libButNo = 1200,             // NO of the question dialog
    libButOk = 1201,             // DONE of both pages; OK / YES of the dialogs
    libButCancel = 1202,         // Cancel / CANCEL of the dialogs
    libButRename = 1203,
    libButDelete = 1204,
    libButClearAll = 1205,
    libButApply = 1206,
    libButAddCurrent = 1207,
    libButSave = 1209,
    libButLoadPreset = 1211,     // LOAD of the PRESET BANK page
    libButLibraryTab = 1217,
    libButPresetBankTab = 1218,
    libButSetCurrent = 1316,
    libButLoadLibrary = 1319     // LOAD of the LIBRARY page
};

// What a LibBut reports; every call is made last listener first.
class LibButListener
{
public:
    virtual ~LibButListener() = default;
    virtual void libButClicked (LibBut* source, int id) = 0;
    virtual void libButEntered (LibBut* source, int id) = 0;
    virtual void libButExited (LibBut* source, int id) = 0;
};

// The command button of the library window: a skin body with a caption. The
// press (not the release) triggers the command, so releasing outside the
// button does not cancel it. Owners give it 100 x 34.
class LibBut : public juce::Component
{
public:
    static constexpr int bodyImageWidth = 200;
    static constexpr int bodyImageHeight = 48;
    static constexpr int edgeImageWidth = 10;

    // Built at 60 x 40.
    LibBut (const juce::String& caption, int id, float fontHeight);

    // Adding ignores a listener already present.
    void addListener (LibButListener* listener);
    void removeListener (LibButListener* listener);

    // libButClicked (this, id) to every listener, as a press does. False when
    // a listener deleted the button (the rest are then skipped).
    bool click();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::String tooltipText;   // shown by the owner's tooltip line while hovered
    juce::String caption;
    int id;
    float fontHeight;
    juce::Image bodyImage;      // 200 x 48
    juce::Image edgeImage;      // 10 x 48, the right end

    ListenerArray<LibButListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibBut)
};
