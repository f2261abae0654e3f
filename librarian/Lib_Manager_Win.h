#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/ControlListeners.h"
#include "librarian/LibBut.h"

class NuvrelAudioProcessor;
class WinMovCan;
class KeyPlayClass;
class LibClass;
class Plugin_Bank;
class Lib_Manager_Win;

// The content of the library window: a title strip reading "MOPHO : " and the
// page's name, with the close glyph (titleBar, whose winToolListeners the
// editor joins) and a computer-keyboard strip that also drags the window; the
// PRESET BANK and LIBRARY tabs and their pages; a tooltip line. Only one page
// shows at a time, the other is moved off the window. The PRESET BANK page is
// made with the content, the LIBRARY page (which reads the automatic library
// file) on the first click of its tab. Message thread only.
class Lib_Manager_Comp : public juce::Component,
                         public LibButListener,
                         public KeyPlayListener,
                         public juce::ChangeBroadcaster
{
public:
    enum TabNumber { presetBankTab = 0, libraryTab = 1 };

    // Only the top strip of the content drags the window.
    static constexpr int dragStripHeight = 20;

    explicit Lib_Manager_Comp (NuvrelAudioProcessor* processor);
    ~Lib_Manager_Comp() override;

    // Hides the LIBRARY page and shows the PRESET BANK page (made on first
    // use), with the current preset (0 when none is current) selected.
    void showPresetBankPage();

    // Hides the PRESET BANK page and shows the LIBRARY page; the first call
    // makes the page and loads the automatic library file.
    void showLibraryPage();

    // The PRESET BANK page exists (its preset list follows the current preset).
    bool hasPresetBankPage() const noexcept;

    // The preset list selects that row without telling its listeners; false
    // when there is no PRESET BANK page.
    bool selectPresetRow (int row);

    // "PRESET BANK" or "LIBRARY" once a page was shown.
    const juce::String& getPageName() const noexcept { return pageName; }

    LibClass* getLibraryPage() const noexcept    { return libraryPage.get(); }
    Plugin_Bank* getPresetBankPage() const noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void libButClicked (LibBut* source, int id) override;
    void libButEntered (LibBut* source, int id) override;
    void libButExited (LibBut* source, int id) override;

    void keyPlayMouseDown (int x, int y) override;
    void keyPlayMouseUp (int, int) override {}
    void keyPlayMouseDrag (int x, int y) override;

    NuvrelAudioProcessor* processor = nullptr;
    Lib_Manager_Win* ownerWindow = nullptr;
    std::unique_ptr<WinMovCan> titleBar;
    juce::OwnedArray<LibBut> tabs;              // presetBankTab "PRESET BANK" 1218, libraryTab "LIBRARY" 1217
    std::unique_ptr<KeyPlayClass> keyPlayer;
    juce::Label tooltipLabel;

private:
    void startWindowDrag (int x, int y);
    void dragWindowTo (int x, int y);
    void hidePage (juce::Component* page);
    void hideWindow();

    juce::String pageName;
    bool dragAllowed = false;
    juce::Point<int> dragStart, dragCurrent;

    // Declared last: the pages go first, while everything they may call on is alive.
    std::unique_ptr<Plugin_Bank> presetPage;
    std::unique_ptr<LibClass> libraryPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Comp)
};

// The library window: a separate window without a native title bar, built once
// per editor and then only shown and hidden. It owns its content. It keeps one
// native window for its whole life: it is never made always-on-top (JUCE
// would replace its X window each time, under the clicks and typing a user
// aims at it), but stays above the editor's window as a dialog does.
class Lib_Manager_Win : public juce::DocumentWindow
{
public:
    // onDesktop false keeps the window off the desktop (no display to show it on).
    explicit Lib_Manager_Win (NuvrelAudioProcessor* processor, bool onDesktop = true);
    ~Lib_Manager_Win() override;

    Lib_Manager_Comp* getContent() const noexcept { return content; }

    // Shows the window, tied to the top-level window that holds the editor
    // (WindowPlatform.h), and raises it.
    void showAbove (juce::Component& editor);

    // No frame: the content is the whole window.
    juce::BorderSize<int> getBorderThickness() override            { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override     { return {}; }

private:
    Lib_Manager_Comp* content = nullptr;   // owned by the window as its content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Win)
};
