/*
 * Builds the library window's content and switches between its two pages, and drags the window
 * from the title strip or the keyboard strip. The constructor makes both tabs and clicks PRESET
 * BANK, so that page exists from the start; the LIBRARY page is made on the first click of its
 * tab. Both pages report their DONE button to this content. Lib_Manager_Win owns the content and
 * sets its ownerWindow, which dragWindowTo needs before it can move the window.
 */
#include "Lib_Manager_Win.h"

#include "controls/KeyPlayer.h"
#include "controls/SkinFonts.h"
#include "controls/WinMovCan.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "librarian/LibClass.h"
#include "librarian/PageParts.h"
#include "librarian/PresetPage.h"
#include "librarian/WindowPlatform.h"

namespace
{
    // A hidden page is parked on this small rectangle outside the content, so it takes no space
    // inside the window.
    const juce::Rectangle<int> offWindow { -1000, -1000, 20, 20 };
}

//==============================================================================
Lib_Manager_Comp::Lib_Manager_Comp (NuvrelAudioProcessor* p)
    : processor (p),
      titleBar (std::make_unique<WinMovCan>())
{
    // 1. The two tabs.
    tabs.add (new LibBut ("PRESET BANK", libButPresetBankTab, 12.0f));
    tabs.add (new LibBut ("LIBRARY", libButLibraryTab, 12.0f));

    // Each tab reports to libButClicked, which switches pages by the tab's id.
    for (auto* tab : tabs)
    {
        addAndMakeVisible (tab);
        tab->addListener (this);
    }

    // 2. The close glyph.
    addAndMakeVisible (titleBar.get());

    // 3.
    setSize (500, 620);

    // 4. The PRESET BANK page shows from the start.
    tabs[presetBankTab]->click();

    // 5. The computer-keyboard strip, which doubles as a handle for the window.
    keyPlayer = std::make_unique<KeyPlayClass> (&processor->midiState, KeyPlayClass::modeLibraryWindow);
    addAndMakeVisible (keyPlayer.get());
    // Presses and drags on the keyboard strip come back through keyPlayMouseDown and
    // keyPlayMouseDrag and move the window as the top strip does.
    keyPlayer->addListener (this);
    keyPlayer->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    keyPlayer->backgroundColour = juce::Colour (0x000a0a0a);
    keyPlayer->textColour = juce::Colour (0xffffffff);
    keyPlayer->setBounds (100, 4, 200, 20);

    // 6. The tooltip line.
    PageParts::addTooltipLine (tooltipLabel, *this);
}

// Both pages go in the body, before any other member, and the LIBRARY page goes before the PRESET
// BANK page.
Lib_Manager_Comp::~Lib_Manager_Comp()
{
    // The LIBRARY page writes the automatic library file as it goes.
    libraryPage.reset();
    presetPage.reset();
}

//==============================================================================
Plugin_Bank* Lib_Manager_Comp::getPresetBankPage() const noexcept
{
    return presetPage.get();
}

bool Lib_Manager_Comp::hasPresetBankPage() const noexcept
{
    return presetPage != nullptr;
}

bool Lib_Manager_Comp::selectPresetRow (int row)
{
    // The && stops the call when there is no PRESET BANK page yet.
    return presetPage != nullptr && presetPage->selectPresetRow (row);
}

void Lib_Manager_Comp::hidePage (juce::Component* page)
{
    // A page that was never made is skipped.
    if (page == nullptr)
        return;

    page->setBounds (offWindow);
    page->setVisible (false);
}

void Lib_Manager_Comp::showPresetBankPage()
{
    hidePage (libraryPage.get());
    pageName = "PRESET BANK";

    if (presetPage == nullptr)
    {
        presetPage = std::make_unique<Plugin_Bank> (processor);
        addAndMakeVisible (presetPage.get());
        // Registered only when the page is made, so one click on DONE calls libButClicked once.
        presetPage->buttons[Plugin_Bank::doneButton]->addListener (this);
    }

    auto& state = processor->midiState;
    // The clamp is written back into the processor's state, so a current program of -1 becomes 0
    // there as well.
    if (state.currentProgram < 0)
        state.currentProgram = 0;

    selectPresetRow (state.currentProgram);
    presetPage->setVisible (true);

    // resized only lays out visible pages, so this gives the newly shown page its place; the
    // hidden page stays parked off the window.
    resized();
    repaint();
}

void Lib_Manager_Comp::showLibraryPage()
{
    hidePage (presetPage.get());
    pageName = "LIBRARY";

    if (libraryPage == nullptr)
    {
        libraryPage = std::make_unique<LibClass> (processor);
        addAndMakeVisible (libraryPage.get());
        libraryPage->buttons[LibClass::doneButton]->addListener (this);
        // The file is read only when the page is made, and the result is ignored.
        libraryPage->loadLibraryFile();
    }

    libraryPage->setVisible (true);
    resized();
    repaint();
}

void Lib_Manager_Comp::hideWindow()
{
    // The editor hides the window on the close tool; it is not deleted.
    titleBar->notifyListeners (WinMovCan::closeTool);
}

//==============================================================================
void Lib_Manager_Comp::libButClicked (LibBut*, int id)
{
    switch (id)
    {
        case libButOk:             hideWindow(); break;
        case libButLibraryTab:     showLibraryPage(); break;
        case libButPresetBankTab:  showPresetBankPage(); break;
        default: break;
    }
}

void Lib_Manager_Comp::libButEntered (LibBut* source, int)
{
    PageParts::showTooltipOf (&tooltipLabel, source);
}

void Lib_Manager_Comp::libButExited (LibBut*, int)
{
    PageParts::clearTooltip (&tooltipLabel);
}

//==============================================================================
void Lib_Manager_Comp::startWindowDrag (int x, int y)
{
    // Drags from the keyboard strip are allowed without the strip-height test that mouseDown
    // applies.
    dragAllowed = true;
    dragStart = { x, y };
}

void Lib_Manager_Comp::dragWindowTo (int x, int y)
{
    dragCurrent = { x, y };

    // Until the window sets ownerWindow, a drag only records the point.
    if (ownerWindow == nullptr)
        return;

    // The content moves with the window, so the start point stays under the mouse.
    ownerWindow->setTopLeftPosition (ownerWindow->getPosition() + (dragCurrent - dragStart));
}

void Lib_Manager_Comp::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (e.y < dragStripHeight ? juce::MouseCursor::DraggingHandCursor
                                          : juce::MouseCursor::NormalCursor);
}

void Lib_Manager_Comp::mouseDown (const juce::MouseEvent& e)
{
    // Each press decides again, so a press below the strip stops any later drag from moving the
    // window.
    dragAllowed = e.y < dragStripHeight;

    if (dragAllowed)
        startWindowDrag (e.x, e.y);
}

void Lib_Manager_Comp::mouseDrag (const juce::MouseEvent& e)
{
    if (dragAllowed)
        dragWindowTo (e.x, e.y);
}

void Lib_Manager_Comp::keyPlayMouseDown (int x, int y)
{
    startWindowDrag (x, y);
}

void Lib_Manager_Comp::keyPlayMouseDrag (int x, int y)
{
    dragWindowTo (x, y);
}

//==============================================================================
void Lib_Manager_Comp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373535));

    const juce::Rectangle<int> strip (0, 4, getWidth(), 20);
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRect (strip);

    g.setColour (juce::Colour (0xffede9e9));
    g.setFont (arialFont (15.0f));
    g.drawText ("MOPHO : " + pageName, strip, juce::Justification::centred, true);
}

void Lib_Manager_Comp::resized()
{
    const int w = getWidth(), h = getHeight();

    titleBar->setBounds (w - 20, 6, 18, 22);

    // A page fills the width from y 50 and leaves 42 pixels below it. At 620 pixels high that is
    // rows 50 to 577, above the tooltip line.
    for (auto* page : { static_cast<juce::Component*> (presetPage.get()), static_cast<juce::Component*> (libraryPage.get()) })
        if (page != nullptr && page->isVisible())
            page->setBounds (0, 50, w, h - 92);

    tabs[presetBankTab]->setBounds (20, 22, 100, 34);
    tabs[libraryTab]->setBounds (130, 22, 100, 34);
    tabs[presetBankTab]->repaint();
    tabs[libraryTab]->repaint();

    // The tooltip line is right-aligned: in a 500-pixel-wide window it starts at x 100.
    tooltipLabel.setBounds (w - 400, h - 30, 400, 24);
}

//==============================================================================
Lib_Manager_Win::Lib_Manager_Win (NuvrelAudioProcessor* p, bool onDesktop)
    : juce::DocumentWindow ({}, juce::Colours::black, 0, onDesktop)
{
    setTitleBarHeight (0);
    content = new Lib_Manager_Comp (p);
    // The window owns the content and, with the second argument true, takes its 500 by 620 size.
    setContentOwned (content, true);
    content->ownerWindow = this;
}

Lib_Manager_Win::~Lib_Manager_Win()
{
    // Its menus close first, while the pages they belong to are still here.
    MenuHelper::closeMenusIn (*this);
}

void Lib_Manager_Win::showAbove (juce::Component& editor)
{
    // Tied before it is first mapped, so the window manager places and stacks
    // it as the editor's dialog from the start; again on every opening, as
    // the editor may have moved to another host window meanwhile.
    if (isOnDesktop())
        WindowPlatform::keepAboveTopLevelOf (*this, editor);

    setVisible (true);
    toFront (true);
}
