#include <gtest/gtest.h>

#include "editor/MainComp.h"
#include "controls/AppBar.h"
#include "controls/LCD_Comp.h"
#include "controls/VekBut.h"
#include "editor/EditorPanel.h"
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
