#include <gtest/gtest.h>

#include "core/MenuHelper.h"
#include "core/ParDes.h"
#include "support/GuiTestHelpers.h"
#include "support/MessagePump.h"
#include "support/TestProcessor.h"

#include <memory>
#include <optional>
#include <vector>

TEST (ParDes, HostNames)
{
    const struct { int index; const char* name; } cases[] =
    {
        {   0, "OSC1 FREQ" },
        {  20, "Flt Freq" },
        {  98, "PushIt Sw Mode" },
        {  99, "" },
        { 100, "" },
        { 101, "BPM Tempo" },
        { 110, "Seq 4 Dest" },
        { 111, "" },
        { 117, "" },
        { 119, "" },
        { 120, "Seq 1 Step 1" },
        { 135, "Seq 1 Step 16" },
        { 136, "Seq 2 Step 1" },
        { 144, "Seq 2 Step 9" },
        { 167, "Seq 3 Step 16" },
        { 183, "Seq 4 Step 16" },
        { 184, "" },
        { 199, "" },
        {  -1, "" },
        { 200, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParDes::getParameterName (c.index), juce::String (c.name)) << "index " << c.index;
}

TEST (ParDes, ValueTexts)
{
    const struct { int displayType, value; const char* text; } cases[] =
    {
        {    0,    5, "5" },
        {    0,   -3, "-3" },
        {    1,   42, "42" },       // unknown type: decimal
        {    2,    0, "OFF" },
        {    2,    3, "SAW/TRI" },
        {    2,    4, "PW 00" },
        {    2,    9, "PW 05" },
        {    2,   13, "PW 09" },
        {    2,   14, "PW 10" },
        {    2,  103, "PW 99" },
        {   11,    0, "Fixed Rate" },
        {   11,    3, "Fixed Time Auto" },
        {   11,    4, "*/*" },
        {   11,   -1, "*/*" },
        {   37,    0, "0" },
        {   37,  150, "150" },
        {   37,  151, "32 st" },
        {   37,  158, "1.5 st" },
        {   37,  166, "1/16 st" },
        {   37,  167, "167" },
        {   38,    0, "Triangle" },
        {   38,    4, "Random" },
        {   38,    5, "*/*" },
        {   65,    0, "OFF" },
        {   65,   22, "Peak Hold" },
        {   65,   23, "*/*" },
        {   92,    0, "Half Note" },
        {   92,   12, "64th N T" },
        {   92,   13, "*/*" },
        {   93,    0, "Range   0" },
        {   93,   12, "Range   12" },
        {   94,    0, "Normal" },
        {   94,    5, "Audio In" },
        {   94,    6, "*/*" },
        {   95,    0, "1 voice" },
        {   95,    4, "All detune 3" },
        {   95,    5, "*/*" },
        {   96,    0, "Low Note " },
        {   96,    2, "High Note " },
        {   96,    5, "Last Note Hit RT" },
        {   96,    6, "*/*" },
        {   97,    0, "Up" },
        {   97,   14, "3 Oct Random" },
        {   97,   15, "*/*" },
        {  111,   60, "C5" },
        {  111,  127, "G10" },
        {  113,    0, "NORMAL" },
        {  113,    1, "TOGGLE" },
        {  113,    2, "*/*" },
        {  222,  127, "127" },
        {  333,    0, "OFF" },
        {  333,    1, "ON" },
        {  333,    2, "ON" },
        {  400,    0, "OFF" },
        {  400,   47, "Feedback Gain" },
        {  400,   48, "" },
        {  400,   -1, "" },
        {  444,   30, "30 bpm" },
        {  444,  250, "250 bpm" },
        {  555,    0, "-127" },
        {  555,  127, "0" },
        {  555,  254, "127" },
        {  567,   64, "64" },
        {  778,    0, "C0" },
        {  778,   13, "C#1" },
        {  778,   24, "C2" },
        {  778,   60, "C5" },
        {  778,  119, "B9" },
        {  778,  120, "C10" },
        {  888,    0, "-50" },
        {  888,   50, "0" },
        {  888,  100, "50" },
        { 4008,    0, "OFF" },
        { 4008,   47, "Feedback Gain" },
        { 4008,   48, "Sequencer 1 Slew" },
        { 4008,   49, "" },
        { 4010,   47, "Feedback Gain" },
        { 4010,   48, "Sequencer 2 Slew" },
        { 4010,   49, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParDes::getValueText (c.displayType, c.value), juce::String (c.text))
            << "type " << c.displayType << ", value " << c.value;
}

TEST (ParDes, CategoryNames)
{
    const struct { int category; const char* name; } cases[] =
    {
        {  0, "- Not Assigned -" },
        {  1, "Keys" },
        { 12, "Brass" },
        { 24, "Pads" },
        { 25, "Arpeggiator" },
        { 26, "" },
        { -1, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParDes::getCategoryName (c.category), juce::String (c.name)) << "category " << c.category;
}

TEST (ParDes, CategoryMenuHasOneEnabledItemPerCategory)
{
    auto menu = ParDes::buildCategoryMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    int expectedId = 1;

    while (it.next())
    {
        const auto& item = it.getItem();
        SCOPED_TRACE (expectedId);
        EXPECT_EQ (item.itemID, expectedId);
        EXPECT_EQ (item.text, ParDes::getCategoryName (expectedId - 1));
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        EXPECT_EQ (item.subMenu, nullptr);
        ++expectedId;
    }

    EXPECT_EQ (expectedId - 1, ParDes::numCategories);
}

TEST (ParDes, CategoryMenuResultMapsToCategory)
{
    const struct { int itemId, category; } cases[] = { { 0, -1 }, { 1, 0 }, { 26, 25 }, { 27, -1 }, { -1, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (ParDes::categoryFromMenuResult (c.itemId), c.category) << "item " << c.itemId;
}

TEST (ParDes, PopupLookColours)
{
    auto look = ParDes::createPopupLookAndFeel();
    ASSERT_NE (look, nullptr);

    const struct { int id; juce::uint32 argb; } cases[] =
    {
        { juce::PopupMenu::backgroundColourId,            0xff000000 },
        { juce::PopupMenu::textColourId,                  0xffffffff },
        { juce::PopupMenu::headerTextColourId,            0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
        { juce::PopupMenu::highlightedTextColourId,       0xffffffff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (look->findColour (c.id).getARGB(), c.argb) << "colour id " << std::hex << c.id;
}

//==============================================================================
TEST (MenuHelper, CallbackPassesTheResultAndReleasesTheLook)
{
    auto look = std::make_shared<juce::LookAndFeel_V2>();
    std::weak_ptr<juce::LookAndFeel_V2> watch (look);
    juce::Component owner;
    std::vector<int> results;

    auto callback = MenuHelper::makeMenuCallback (&owner, std::move (look), [&] (int r) { results.push_back (r); });
    EXPECT_FALSE (watch.expired());

    callback (7);
    EXPECT_TRUE (watch.expired());

    callback (9);   // JUCE calls once; a stray second call must not repeat the result
    EXPECT_EQ (results, std::vector<int> { 7 });
}

TEST (MenuHelper, CallbackIsSkippedWhenTheOwnerIsGone)
{
    auto look = std::make_shared<juce::LookAndFeel_V2>();
    std::weak_ptr<juce::LookAndFeel_V2> watch (look);
    auto owner = std::make_unique<juce::Component>();
    bool called = false;

    auto callback = MenuHelper::makeMenuCallback (owner.get(), std::move (look), [&] (int) { called = true; });
    owner.reset();
    callback (3);

    EXPECT_FALSE (called);
    EXPECT_TRUE (watch.expired());
}

// Only a menu that closed with nothing chosen while the plug-in lost the
// focus, soon after opening, with the pointer still on its window, is shown
// again, and only once: the user's own dismissals (Escape, a click elsewhere
// in the plug-in, a click in another program) stay closed.
TEST (MenuHelper, OnlyAMenuClosedByTheHostTakingTheFocusIsShownAgain)
{
    const struct { const char* what; int result; juce::uint32 msOpen; bool foreground, pointerOnWindow, clicked; int reopensLeft; bool reopen; } cases[] = {
        { "host took the focus just after the click", 0,   52, false, true,  false, 1, true },
        { "an item was chosen",                       5,   52, false, true,  false, 1, false },
        { "dismissed in the plug-in (Escape, click)", 0,   52, true,  true,  false, 1, false },
        { "the user clicked another program",         0,  400, false, false, false, 1, false },
        { "its button clicked again, host has focus", 0,  400, false, true,  true,  1, false },
        { "focus lost long after opening",            0, MenuHelper::focusTheftWindowMs + 1, false, true, false, 1, false },
        { "already shown again once",                 0,   52, false, true,  false, 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MenuHelper::closedByFocusTheft (c.result, c.msOpen, c.foreground, c.pointerOnWindow, c.clicked, c.reopensLeft), c.reopen) << c.what;
}

namespace
{
    // A plug-in's editor in the component a host's wrapper keeps around it.
    // JUCE's VST2 wrapper deletes all the children of its component when it
    // closes the editor.
    struct HostedEditor
    {
        struct Editor final : public juce::AudioProcessorEditor
        {
            explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
        };

        HostedEditor()
        {
            wrapper.addAndMakeVisible (editor);
            editor.addAndMakeVisible (page);
            page.addAndMakeVisible (button);
            wrapper.setBounds (20, 20, 400, 300);
            editor.setBounds (0, 0, 400, 300);
            page.setBounds (0, 0, 400, 300);
            button.setBounds (10, 10, 60, 20);
        }

        TestProcessor tp;
        juce::Component wrapper;
        Editor editor { *tp.processor };
        juce::Component page, button;
    };
}

// A menu lives in the plug-in's own editor, never in the host's component
// around it, whose deletion would take the menu along; outside an editor (the
// library window) it lives in the control's top-level window.
TEST (MenuHelper, AMenuLivesInThePluginsEditorNotInTheHostsComponentAroundIt)
{
    HostedEditor hosted;
    EXPECT_EQ (MenuHelper::menuHome (&hosted.button), &hosted.editor);
    EXPECT_EQ (MenuHelper::menuHome (&hosted.editor), &hosted.editor);

    juce::Component window, content, button;
    window.addAndMakeVisible (content);
    content.addAndMakeVisible (button);
    EXPECT_EQ (MenuHelper::menuHome (&button), &window);
    EXPECT_EQ (MenuHelper::menuHome (nullptr), nullptr);
}

// A menu of a control in a window on the desktop opens inside that window
// (inside the editor, where the window is a host's); without a desktop window
// (or with a parent given) the options are kept.
TEST (MenuHelper, MenusOpenInsideTheWindowOfTheirControl)
{
    juce::Component window, button;
    window.addAndMakeVisible (button);

    const juce::PopupMenu::Options atButton = juce::PopupMenu::Options().withTargetComponent (&button);
    EXPECT_EQ (MenuHelper::insideWindow (atButton, &window).getParentComponent(), nullptr);   // on no desktop

    juce::Component other;
    EXPECT_EQ (MenuHelper::insideWindow (atButton.withParentComponent (&other), &button).getParentComponent(), &other);

    if (! haveDisplay())
        return;

    window.setBounds (20, 20, 400, 300);
    button.setBounds (10, 10, 60, 20);
    window.addToDesktop (0);
    EXPECT_EQ (MenuHelper::insideWindow (atButton, nullptr).getParentComponent(), &window);
    EXPECT_EQ (MenuHelper::insideWindow (juce::PopupMenu::Options().withMousePosition(), &button).getParentComponent(), &window);
    window.removeFromDesktop();

    HostedEditor hosted;
    hosted.wrapper.addToDesktop (0);
    EXPECT_EQ (MenuHelper::insideWindow (juce::PopupMenu::Options().withTargetComponent (&hosted.button), nullptr)
                   .getParentComponent(), &hosted.editor);
    EXPECT_EQ (MenuHelper::insideWindow (juce::PopupMenu::Options().withMousePosition(), &hosted.page)
                   .getParentComponent(), &hosted.editor);
    hosted.wrapper.removeFromDesktop();
}

TEST (MenuHelper, CallbackWithoutOwnerAlwaysRuns)
{
    std::optional<int> result;
    auto callback = MenuHelper::makeMenuCallback (nullptr, nullptr, [&] (int r) { result = r; });
    callback (0);
    EXPECT_EQ (result, 0);
}

//==============================================================================
// Showing a real menu needs a screen (JUCE sizes it against a display); without
// one these tests are skipped, and ctest runs them again on a virtual screen.
// The menus open inside a parent component, not in a window of their own.
namespace
{
    juce::Component* openMenuWindow()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
    }
}

TEST (MenuHelper, ShownMenuUsesThePopupLookAndDeliversTheResultLater)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    juce::Component parent;
    parent.setBounds (0, 0, 400, 800);

    for (auto chosen : { 26, 1, 0 })
    {
        SCOPED_TRACE (chosen);
        std::optional<int> result;

        MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withParentComponent (&parent),
                                   &parent, [&] (int r) { result = r; });

        auto* window = openMenuWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getParentComponent(), &parent);
        EXPECT_EQ (window->findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff000000u);
        EXPECT_EQ (window->findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff808080u);
        EXPECT_FALSE (result.has_value());   // never blocks: the result comes through the message queue

        window->exitModalState (chosen);     // what a click on an item (or dismissing) does
        ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }));
        EXPECT_EQ (*result, chosen);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

// A press on the button of an open menu closes the menu. JUCE lets that press
// through to the button when it closes the menu at once, which it does when
// the pointer, asked where it is now, is no longer on the button (on a busy
// machine the press is handled after the pointer has been asked): the button
// then asks for its menu again, and that request shows nothing. The next
// press opens it as usual.
TEST (MenuHelper, ThePressThatClosesAButtonsMenuDoesNotOpenItAgain)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    juce::Component window;
    juce::TextButton button ("FILE");
    window.setBounds (40, 40, 700, 500);
    button.setBounds (10, 10, 60, 20);
    window.addAndMakeVisible (button);
    window.addToDesktop (0);
    window.setVisible (true);

    int asked = 0;
    std::vector<int> results;
    button.onClick = [&]
    {
        ++asked;
        MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withTargetComponent (&button),
                                   &button, [&] (int r) { results.push_back (r); });
    };

    const auto pressAtButtonWithThePointerAt = [&] (juce::Point<int> pointer)
    {
        juce::Desktop::setMousePosition (window.localPointToGlobal (pointer));
        auto* peer = window.getPeer();
        for (auto mods : { leftButton, juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 40.0f, 20.0f }, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    };

    clickOnScreen (window, { 40, 20 });
    ASSERT_EQ (asked, 1);
    auto* first = openMenuWindow();
    ASSERT_NE (first, nullptr);
    ASSERT_FALSE (first->getBounds().contains (690, 490));

    // Pressed on the button, the pointer read far from it.
    pressAtButtonWithThePointerAt ({ 690, 490 });
    EXPECT_EQ (asked, 2);   // the press went through to the button
    ASSERT_TRUE (pumpUntil ([&] { return results.size() == 2; }));
    EXPECT_EQ (results, (std::vector<int> { 0, 0 }));
    EXPECT_EQ (openMenuWindow(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return window.getNumChildComponents() == 1; }));   // the button only

    // The next press on the button opens the menu.
    pumpFor (50);
    clickOnScreen (window, { 40, 20 });
    EXPECT_EQ (asked, 3);
    EXPECT_NE (openMenuWindow(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([&] { return results.size() == 3; }));
    window.removeFromDesktop();
}

TEST (MenuHelper, NoResultReachesAnOwnerDeletedWhileTheMenuWasOpen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    juce::Component parent;
    parent.setBounds (0, 0, 400, 800);
    auto owner = std::make_unique<juce::Component>();
    bool called = false;

    MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withParentComponent (&parent),
                               owner.get(), [&] (int) { called = true; });
    auto* window = openMenuWindow();
    ASSERT_NE (window, nullptr);

    owner.reset();
    window->exitModalState (5);

    // JUCE delivers the result in the same step that deletes the window.
    EXPECT_TRUE (pumpUntil ([&] { return parent.getNumChildComponents() == 0; }));
    EXPECT_FALSE (called);
}

// Closing the menus of a window (its editor or library window about to go)
// closes those that opened in it or belong to a control in it, at once, and
// takes each out of the window, so that nothing deleting the window's children
// takes it along; JUCE deletes it later, and no result reaches its callback.
// A menu of another window stays open and answers as usual.
TEST (MenuHelper, ClosingTheMenusOfAWindowTakesThemOutAndAnswersNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    juce::Component going, staying, control;
    going.setBounds (0, 0, 400, 800);
    staying.setBounds (0, 0, 400, 800);
    going.addAndMakeVisible (control);
    std::optional<int> goingResult, ownedResult, stayingResult;

    MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withParentComponent (&going),
                               nullptr, [&] (int r) { goingResult = r; });
    auto* inside = openMenuWindow();
    ASSERT_NE (inside, nullptr);

    // Shown elsewhere, but for a control of the window that goes.
    MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withParentComponent (&staying),
                               &control, [&] (int r) { ownedResult = r; });
    auto* owned = openMenuWindow();
    ASSERT_NE (owned, inside);

    MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options().withParentComponent (&staying),
                               nullptr, [&] (int r) { stayingResult = r; });
    juce::Component::SafePointer<juce::Component> other (openMenuWindow());
    ASSERT_NE (other.getComponent(), owned);

    MenuHelper::closeMenusIn (going);

    EXPECT_EQ (going.getNumChildComponents(), 1);   // the control only
    EXPECT_EQ (staying.getIndexOfChildComponent (owned), -1);
    EXPECT_TRUE (other->isCurrentlyModal());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    other->exitModalState (4);
    ASSERT_TRUE (pumpUntil ([&] { return stayingResult.has_value(); }));
    EXPECT_EQ (*stayingResult, 4);
    EXPECT_TRUE (pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));   // every menu window deleted
    EXPECT_FALSE (goingResult.has_value());
    EXPECT_FALSE (ownedResult.has_value());
}
