#include <gtest/gtest.h>

#include <algorithm>

#include "editor/MainComp.h"
#include "controls/AppBar.h"
#include "controls/LCD_Comp.h"
#include "controls/VekBut.h"
#include "core/SysexProtocol.h"
#include "editor/EditorPanel.h"
#include "editor/FlashPanel.h"
#include "editor/NuvrelAudioProcessorEditor.h"
#include "librarian/BankComp.h"
#include "librarian/VekGrid.h"
#include "support/GuiTestHelpers.h"
#include "support/TestProcessor.h"

// Every click that opens a menu reaches the right one: the menu is caught
// before it would reach the screen, recognised by an item only it has, and
// answered, which must reach that menu's apply function.
namespace
{
    struct Caught
    {
        juce::StringArray items;
        std::function<void (int)> answer;
        juce::Component* target = nullptr;         // null: at the mouse
        juce::Rectangle<int> targetScreenArea;
    };

    juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray names;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                names.add (it.getItem().text);
        return names;
    }

    struct Routed
    {
        Routed()
        {
            tp.state().synthFound = true;
            comp = std::make_unique<MainComp> (tp.processor.get());
            comp->setSize (1191, 700);
            comp->menuPresenter = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                          std::function<void (int)> onResult)
            {
                caught.push_back ({ itemsOf (menu), std::move (onResult),
                                    options.getTargetComponent(), options.getTargetScreenArea() });
            };
        }

        TestProcessor tp;
        std::unique_ptr<MainComp> comp;
        std::vector<Caught> caught;
        std::vector<juce::MidiMessage> sent;   // what the output got, collected
    };
}

TEST (MenuRouting, EveryMenuClickReachesItsMenu)
{
    struct Case
    {
        const char* what;
        std::function<void (MainComp&)> click;
        std::function<juce::PopupMenu (MainComp&)> expected;
    };

    const auto bankCommand = [] (int command)
    {
        return [command] (MainComp& c)
        {
            if (! c.bankPageShown)
                c.showPanel (panelBankPage, true);
            c.bankPage->lastCommand = command;
            c.changeListenerCallback (c.bankPage.get());
        };
    };

    const Case cases[] = {
        { "EDIT", [] (MainComp& c) { c.buttonPressed (topBarEdit); }, [] (MainComp& c) { return c.buildEditMenu(); } },
        { "FILE", [] (MainComp& c) { c.buttonPressed (topBarFile); }, [] (MainComp& c) { return c.buildFileMenu(); } },
        { "Send", [] (MainComp& c) { c.buttonPressed (topBarSend); }, [] (MainComp& c) { return c.buildSendMenu(); } },
        { "channel", [] (MainComp& c) { c.changeListenerCallback (c.appBar->channelLabel.get()); },
                     [] (MainComp& c) { return c.buildChannelMenu(); } },
        { "LCD slot", [] (MainComp& c) { c.editorPanel->lcd->clickArea = lcdSlotArea; c.changeListenerCallback (c.editorPanel->lcd); },
                      [] (MainComp& c) { return c.buildProgramListMenu(); } },
        { "LCD category", [] (MainComp& c) { c.editorPanel->lcd->clickArea = lcdCategoryArea; c.changeListenerCallback (c.editorPanel->lcd); },
                          [] (MainComp&) { return ParDes::buildCategoryMenu(); } },
        { "bank page program", bankCommand (bankCommandProgramMenu),
                               [] (MainComp& c) { return c.buildProgramMenu (c.bankPage->grid->selectedBank, c.bankPage->grid->selectedProgram); } },
        { "bank page presets", bankCommand (bankCommandPresetsMenu), [] (MainComp& c) { return c.buildPresetBankMenu(); } },
        { "bank page file", bankCommand (bankCommandFileMenu), [] (MainComp& c) { return c.buildBankFileMenu(); } },
        { "bank page transfer", bankCommand (bankCommandTransferMenu), [] (MainComp& c) { return c.buildTransferMenu(); } },
    };

    for (auto& c : cases)
    {
        Routed r;
        c.click (*r.comp);
        ASSERT_EQ (r.caught.size(), 1u) << c.what;
        EXPECT_EQ (r.caught[0].items, itemsOf (c.expected (*r.comp))) << c.what;
        r.caught[0].answer (0);   // dismissed: nothing happens
    }
}

// The bank page's FILE, MIDI and PRESETS buttons open their menus attached
// to the button that was pressed, not at the mouse.
TEST (MenuRouting, BankPageMenusOpenAtTheirButtons)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<VekBut> BankComp::* button;
        std::function<juce::PopupMenu (MainComp&)> expected;
    };

    const Case cases[] = {
        { "FILE",    &BankComp::fileButton,    [] (MainComp& c) { return c.buildBankFileMenu(); } },
        { "MIDI",    &BankComp::midiButton,    [] (MainComp& c) { return c.buildTransferMenu(); } },
        { "PRESETS", &BankComp::presetsButton, [] (MainComp& c) { return c.buildPresetBankMenu(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Routed r;
        r.comp->showPanel (panelBankPage, true);
        auto& button = *(r.comp->bankPage.get()->*c.button);

        button.notifyListeners();
        dispatchQueuedMessages();

        ASSERT_EQ (r.caught.size(), 1u);
        EXPECT_EQ (r.caught[0].items, itemsOf (c.expected (*r.comp)));
        EXPECT_EQ (r.caught[0].target, &button);
        EXPECT_EQ (r.caught[0].targetScreenArea, button.getScreenBounds());
        r.caught[0].answer (0);
    }
}

// An answered menu reaches its apply function: the channel menu's choice
// becomes the MIDI channel, the LCD category menu's the program's category.
TEST (MenuRouting, AnswersAreApplied)
{
    Routed r;
    r.comp->changeListenerCallback (r.comp->appBar->channelLabel.get());
    ASSERT_EQ (r.caught.size(), 1u);
    const int before = r.tp.state().midiChannel;
    for (int id = 1; id <= 16; ++id)
    {
        if (id != before)
        {
            r.caught[0].answer (id);
            break;
        }
    }
    EXPECT_NE (r.tp.state().midiChannel.load(), before);

    r.comp->editorPanel->lcd->clickArea = lcdCategoryArea;
    r.comp->changeListenerCallback (r.comp->editorPanel->lcd);
    ASSERT_EQ (r.caught.size(), 2u);
    r.caught[1].answer (26);   // "Arpeggiator"
    EXPECT_EQ (r.tp.presets().getEditByte (117), 25);
}

//==============================================================================
// Clicks at fixed points of the editor window (1191 x 700), sent through the
// window as the window system sends them, reach the panel, menu or message of
// the control drawn there. This is what the direct calls above cannot show: a
// button with the wrong id, a control stacked under another, a click that the
// component tree or the change messages drop on the way.
TEST (ClicksOnScreen, EveryClickReachesItsPanelOrMenu)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    const juce::Point<int> bankButton { 155, 11 };

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        juce::ModifierKeys button;
        bool onBankPage;                                    // BANK is clicked first
        std::function<juce::PopupMenu (MainComp&)> menu;    // the menu the click opens, or
        std::function<bool (Routed&)> done;                 // what it does instead
    };

    const auto sentEditBufferRequest = [] (Routed& r)
    {
        juce::uint8 request[8] {};
        const auto size = (size_t) SysexProtocol::makeEditBufferDumpRequest (request);
        for (auto& m : r.tp.output->takeMessages())
            r.sent.push_back (m);
        return std::any_of (r.sent.begin(), r.sent.end(), [&] (const juce::MidiMessage& m)
        {
            return m.getRawDataSize() == (int) size && std::equal (request, request + size, m.getRawData());
        });
    };

    const auto lfoPopUp = [] (Routed& r) { return r.comp->flashPanel->isVisible() && r.comp->flashPanel->currentSection == 5; };

    const Case cases[] = {
        { "top bar MIDI",             { 101, 11 },   leftButton,  false, nullptr, [] (Routed& r) { return r.comp->midiPageShown; } },
        { "top bar BANK",             bankButton,    leftButton,  false, nullptr, [] (Routed& r) { return r.comp->bankPageShown; } },
        { "top bar FILE",             { 209, 11 },   leftButton,  false, [] (MainComp& c) { return c.buildFileMenu(); }, nullptr },
        { "top bar EDIT",             { 260, 11 },   leftButton,  false, [] (MainComp& c) { return c.buildEditMenu(); }, nullptr },
        { "top bar Send",             { 314, 11 },   leftButton,  false, [] (MainComp& c) { return c.buildSendMenu(); }, nullptr },
        { "top bar Recv",             { 365, 11 },   leftButton,  false, nullptr, sentEditBufferRequest },
        { "top bar WRITE",            { 419, 11 },   leftButton,  false, nullptr, [] (Routed& r) { return r.comp->writeDialogShown; } },
        { "top bar channel",          { 542, 11 },   leftButton,  false, [] (MainComp& c) { return c.buildChannelMenu(); }, nullptr },
        { "LCD slot",                 { 726, 133 },  leftButton,  false, [] (MainComp& c) { return c.buildProgramListMenu(); }, nullptr },
        { "LCD category",             { 796, 133 },  leftButton,  false, [] (MainComp&) { return ParDes::buildCategoryMenu(); }, nullptr },
        { "bank page FILE",           { 370, 209 },  leftButton,  true,  [] (MainComp& c) { return c.buildBankFileMenu(); }, nullptr },
        { "bank page MIDI",           { 448, 209 },  leftButton,  true,  [] (MainComp& c) { return c.buildTransferMenu(); }, nullptr },
        { "bank page PRESETS",        { 526, 209 },  leftButton,  true,  [] (MainComp& c) { return c.buildPresetBankMenu(); }, nullptr },
        { "right click, LFO section", { 1140, 530 }, rightButton, false, nullptr, lfoPopUp },
        { "right click, LFO knob",    { 1140, 543 }, rightButton, false, nullptr, lfoPopUp },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Routed r;
        r.comp->setTopLeftPosition (20, 20);
        r.comp->addToDesktop (0);
        r.comp->setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return r.comp->isShowing(); }, 5000));
        r.tp.output->take();

        if (c.onBankPage)
        {
            clickOnScreen (*r.comp, bankButton);
            ASSERT_TRUE (r.comp->bankPageShown);
        }

        clickOnScreen (*r.comp, c.at, c.button);

        // Some clicks arrive as change messages, a loop turn later.
        if (c.menu != nullptr)
        {
            ASSERT_TRUE (pumpUntil ([&] { return ! r.caught.empty(); }, 3000));
            EXPECT_EQ (r.caught[0].items, itemsOf (c.menu (*r.comp)));
            r.caught[0].answer (0);
        }
        else
        {
            EXPECT_TRUE (pumpUntil ([&] { return c.done (r); }, 3000));
        }

        pumpFor (50);   // and nothing else opens
        EXPECT_EQ (r.caught.size(), c.menu != nullptr ? 1u : 0u);
    }
}

//==============================================================================
// JUCE's VST2 wrapper keeps the editor in a component of its own on the
// desktop. Closing the editor, it dismisses every menu, tells the processor,
// and deletes that component with all of its children; JUCE's menu callback
// deletes each menu's window a turn later. A menu of the editor, open when the
// host closes it, must be gone from the wrapper's children by then, or its
// window is deleted twice.
TEST (MenusOnScreen, AMenuOpenWhenTheHostClosesTheEditorIsNotDeletedWithTheHostsWrapper)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    struct HostWrapper final : public juce::Component
    {
        ~HostWrapper() override { deleteAllChildren(); }
    };

    TestProcessor tp;
    tp.state().synthFound = true;
    auto wrapper = std::make_unique<HostWrapper>();
    auto* editor = dynamic_cast<NuvrelAudioProcessorEditor*> (tp->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    wrapper->addAndMakeVisible (editor);
    wrapper->setBounds (20, 20, editor->getWidth(), editor->getHeight());
    wrapper->addToDesktop (0);
    wrapper->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }, 5000));

    editor->getMainComp()->showEditMenu();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (editor->isParentOf (menu));

    juce::PopupMenu::dismissAllActiveMenus();
    tp->editorBeingDeleted (editor);
    wrapper.reset();

    EXPECT_TRUE (pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, 5000));   // the menu window is deleted
}
