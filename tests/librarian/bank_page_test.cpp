#include "controls/AppBar.h"
#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "editor/MainComp.h"
#include "librarian/BankComp.h"
#include "support/HostBlock.h"
#include "support/EventTypes.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"
#include "support/MophoEmulator.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <vector>

// The bank page on a headless processor: its layout, the two kinds of view,
// what a click on a row does to the synth, the host and the edit buffer, the
// category menu's one-byte write, and the scrolling limits of the grid.
namespace
{
    using Bytes = std::vector<int>;

    void wheel (VekGrid& grid, float deltaY, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            wheelAt (grid, 100, 100, deltaY);
    }

    // The page at the design size (scale 1, 1191 x 656) with what it tells
    // MainComp recorded, and a menu presenter that answers at once.
    struct Page final : public juce::ChangeListener
    {
        explicit Page (bool vst2 = false, bool recordOutput = true)
            : tp (vst2, recordOutput),
              page (tp.processor.get())
        {
            state().uiScale = 1.0f;
            page.layoutForSize (1191, 656);
            page.addChangeListener (this);
            page.menuPresenter = [this] (juce::PopupMenu, std::function<void (int)> onResult)
            {
                ++menusShown;
                onResult (menuAnswer);
            };
            state().drainEvents();
            state().drainHostQueue();
        }

        ~Page() override { page.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override { commands.push_back (page.lastCommand); }

        MidiCntrState& state() { return tp.state(); }
        VekGrid& grid() { return *page.grid; }

        // Delivers the pending change messages: the grid's to the page, then
        // the page's to MainComp's place.
        void settle()
        {
            grid().dispatchPendingMessages();
            page.useLoadedDataSwitch->dispatchPendingMessages();
            page.dispatchPendingMessages();
        }

        // A click on the grid, at a point of the grid.
        void click (int x, int y, juce::ModifierKeys mods = leftButton)
        {
            grid().mouseDown (mouseAt (grid(), x, y, mods));
            settle();
        }

        // A click in the middle of the shown row.
        void clickShownRow (int shownRow, int x = 100, juce::ModifierKeys mods = leftButton)
        {
            click (x, shownRow * grid().rowHeight + grid().rowHeight / 2, mods);
        }

        std::vector<int> take()
        {
            auto all = commands;
            commands.clear();
            return all;
        }

        TestProcessor tp;
        EventCollector events { tp.state() };   // an open editor: events are queued
        BankComp page;
        std::vector<int> commands;
        int menusShown = 0;
        int menuAnswer = 0;
    };

    // Every category byte of the three mirrors := 0, then the listed programs
    // (bank, slot) get `category`.
    void setCategories (MidiCntrState& state, std::initializer_list<std::pair<int, int>> programs, int category)
    {
        for (int b = 0; b < 3; ++b)
            for (int s = 0; s < 128; ++s)
                state.getSynthBank (b)->setByte (s * 256 + programCategoryOffset, 0);

        for (auto [bank, slot] : programs)
            state.getSynthBank (bank)->setByte (slot * 256 + programCategoryOffset, (juce::uint8) category);
    }

    struct MirrorCopy
    {
        std::vector<juce::uint8> bytes[3];
        int lengths[3] {};
    };

    MirrorCopy copyMirrors (MidiCntrState& state)
    {
        MirrorCopy copy;
        for (int b = 0; b < 3; ++b)
        {
            const auto* raw = state.getSynthBank (b)->getRawBank();
            copy.bytes[b].assign (raw, raw + bankBytes);
            copy.lengths[b] = state.getSynthBank (b)->getNumBytes();
        }
        return copy;
    }

    // Every (bank, offset) where the mirrors differ, and whether their lengths do.
    std::vector<std::pair<int, int>> differences (const MirrorCopy& a, const MirrorCopy& b)
    {
        std::vector<std::pair<int, int>> out;
        for (int bank = 0; bank < 3; ++bank)
        {
            if (a.lengths[bank] != b.lengths[bank])
                out.push_back ({ bank, -1 });
            for (int i = 0; i < bankBytes; ++i)
                if (a.bytes[bank][(size_t) i] != b.bytes[bank][(size_t) i])
                    out.push_back ({ bank, i });
        }
        return out;
    }

    std::vector<Bytes> channelMessages (const std::vector<MophoEmulator::Bytes>& received)
    {
        std::vector<Bytes> out;
        for (auto& m : received)
            if (! m.empty() && m[0] != 0xf0)
                out.emplace_back (m.begin(), m.end());
        return out;
    }

    std::vector<int> hostEntries (MidiCntrState& state)
    {
        std::vector<int> out;
        for (auto e : state.drainHostQueue())
            out.push_back (e);
        return out;
    }

    std::vector<Bytes> hostMidi (MidiCntrState& state)
    {
        juce::MidiBuffer host;
        exchangeNow (state, host, 512, 44100);
        std::vector<Bytes> out;
        for (const auto m : host)
            out.emplace_back (m.data, m.data + m.numBytes);
        return out;
    }

    std::vector<juce::String> labels (const VekGrid& grid)
    {
        std::vector<juce::String> out;
        for (int r = 0; r < grid.rowCount; ++r)
            out.push_back (grid.getRowLabel (r));
        return out;
    }

    int categoryOf (MidiCntrState& state, int bank, int slot)
    {
        return state.getSynthBank (bank)->getByte (slot * 256 + programCategoryOffset);
    }
}

//==============================================================================
TEST (BankPage, LayoutAtTheDesignSize)
{
    Page f;
    auto& page = f.page;

    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 1191, 656));
    EXPECT_EQ (page.frameBounds, (std::array<int, 4> { 33, 165, 1125, 485 }));

    const struct { VekBut* button; int x, y; } placed[] = {
        { page.bankAButton.get(), 220, 205 }, { page.bankBButton.get(), 220, 241 }, { page.bankCButton.get(), 220, 277 },
        { page.fileButton.get(), 320, 169 },  { page.midiButton.get(), 398, 169 },  { page.presetsButton.get(), 476, 169 },
        { page.categoryButtons[0].get(), 700, 205 }, { page.categoryButtons[27].get(), 934, 421 },
        { page.okButton.get(), 934, 603 },
    };
    for (const auto& p : placed)
    {
        SCOPED_TRACE (p.button->caption);
        EXPECT_EQ (p.button->getBounds(), juce::Rectangle<int> (p.x, p.y, 70, 18));
        EXPECT_EQ (p.button->style, (int) VekButStyle::orangeTab);
    }

    EXPECT_EQ (page.useLoadedDataSwitch->getPosition(), juce::Point<int> (564, 175));
    EXPECT_EQ (page.grid->getBounds(), juce::Rectangle<int> (320, 205, 350, 416));
    EXPECT_EQ (page.grid->getVisibleRows(), 16);
    EXPECT_EQ (page.grid->getRowsWidth(), 294);
    EXPECT_EQ (page.grid->scrollBarWidth, 32);

    // Categories: "-----", then the names, 26 and 27 never shown.
    EXPECT_EQ (page.categoryButtons[0]->caption, "-----");
    EXPECT_EQ (page.categoryButtons[1]->caption, ParDes::getCategoryName (1));
    EXPECT_EQ (page.categoryButtons[25]->caption, ParDes::getCategoryName (25));
    for (int i = 0; i < BankComp::numCategoryButtons; ++i)
        EXPECT_EQ (page.categoryButtons[(size_t) i]->isVisible(), i < 26) << i;

    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('a')));
}

TEST (BankPage, ButtonsAndSwitchReachMainCompOrTheGrid)
{
    Page f;

    for (auto* button : { f.page.fileButton.get(), f.page.midiButton.get(), f.page.presetsButton.get() })
    {
        button->notifyListeners();
        f.settle();
    }
    EXPECT_EQ (f.take(), (std::vector<int> { bankCommandFileMenu, bankCommandTransferMenu, bankCommandPresetsMenu }));

    // The switch flips its own LED; MainComp flips the engine's flag.
    f.page.useLoadedDataSwitch->mouseDown (mouseAt (*f.page.useLoadedDataSwitch, 5, 5));
    f.settle();
    EXPECT_EQ (f.take(), (std::vector<int> { bankCommandUseLoadedData }));
    EXPECT_TRUE (f.page.useLoadedDataSwitch->isOn);
    EXPECT_FALSE (f.state().useLoadedData);

    // OK is MainComp's alone; a category button shows its category.
    f.page.okButton->notifyListeners();
    f.page.categoryButtons[7]->notifyListeners();
    f.settle();
    EXPECT_TRUE (f.take().empty());
    EXPECT_EQ (f.grid().viewMode, 1);
    EXPECT_EQ (f.grid().viewValue, 7);
    EXPECT_TRUE (f.state().drainEvents().isEmpty());
}

//==============================================================================
TEST (BankPage, ViewsByBankAndByCategory)
{
    Page f;
    auto& grid = f.grid();
    setCategories (f.state(), { { 2, 127 }, { 0, 5 }, { 1, 40 }, { 0, 0 } }, 9);
    f.state().getSynthBank (1)->setProgramName (40, "Forty In B");

    // A bank: its 128 slots in order, labelled with the bank's letter.
    grid.setView (0, 1);
    ASSERT_EQ (grid.rowCount, 128);
    EXPECT_EQ (grid.getRowLabel (0), "B:001");
    EXPECT_EQ (grid.getRowLabel (127), "B:128");
    EXPECT_EQ (grid.getRowName (40), "Forty In B      ");
    EXPECT_EQ (grid.getRowCategoryName (40), ParDes::getCategoryName (9));

    // A category: bank A first, then B and C, each in slot order.
    grid.setView (1, 9);
    EXPECT_EQ (labels (grid), (std::vector<juce::String> { "A:001", "A:006", "B:041", "C:128" }));
    EXPECT_EQ (grid.getRowName (2), "Forty In B      ");

    // Banks without a mirror, a category nobody has and an unknown mode are empty.
    for (auto [mode, value] : { std::pair { 0, 3 }, { 0, -1 }, { 1, 20 }, { 2, 0 } })
    {
        SCOPED_TRACE (juce::String (mode) + "/" + juce::String (value));
        grid.setView (mode, value);
        EXPECT_EQ (grid.rowCount, 0);
        EXPECT_TRUE (grid.slotList.isEmpty());
        EXPECT_EQ (grid.getRowLabel (0), "A:001");   // a row outside the view reads as 0
    }
}

TEST (BankPage, AnEmptyOrShortViewSelectsOnlyRowsItShows)
{
    Page f;
    auto& grid = f.grid();
    setCategories (f.state(), { { 1, 3 }, { 2, 4 } }, 11);
    const auto before = copyMirrors (f.state());

    // Empty view: nothing under any click, a row to select is never clamped
    // into an inverted range.
    grid.setView (1, 20);
    f.page.menuPresenter = [&f] (juce::PopupMenu, std::function<void (int)> onResult) { ++f.menusShown; onResult (6); };
    f.clickShownRow (0, 100);
    f.clickShownRow (0, 250, rightButton);
    f.clickShownRow (0, 20, rightButton);
    grid.selectRow (5);
    EXPECT_EQ (grid.firstVisibleRow, 0);
    EXPECT_EQ (grid.selectedRow, 5);

    // Two rows: clicks under them, on the scroll strip or at x 0 hit nothing.
    grid.setView (1, 11);
    f.clickShownRow (2, 100);
    f.clickShownRow (9, 250, rightButton);
    f.clickShownRow (2, 20, rightButton);
    f.click (0, 10);
    f.click (330, 10);
    EXPECT_EQ (grid.selectedRow, -1);

    EXPECT_EQ (f.menusShown, 0);
    EXPECT_TRUE (f.take().empty());
    EXPECT_TRUE (f.tp.output->take().empty());
    EXPECT_TRUE (hostEntries (f.state()).empty());
    EXPECT_TRUE (differences (before, copyMirrors (f.state())).empty());

    // A row it shows is selected.
    f.clickShownRow (1, 100);
    EXPECT_EQ (grid.selectedRow, 1);
    EXPECT_EQ (grid.selectedBank, 2);
    EXPECT_EQ (grid.selectedProgram, 4);
}

//==============================================================================
// A click on a row makes that program current on the synth and in the host.
// The VST3 host hears of it through its bank and program parameters; the
// VST2 host through bank select and program change on the plug-in's output.
TEST (BankPage, SelectingARowSelectsTheProgramOnTheSynthAndInTheHost)
{
    for (bool vst2 : { false, true })
    {
        SCOPED_TRACE (vst2 ? "vst2" : "vst3");
        Page f (vst2, false);
        MophoEmulator synth;
        synth.connect (*f.state().ports, f.state());
        auto& grid = f.grid();

        grid.setView (0, 1);
        wheel (grid, -1.0f, 5);                  // rows 5.. are shown
        ASSERT_EQ (grid.firstVisibleRow, 5);
        f.state().drainEvents();
        f.state().drainHostQueue();

        f.clickShownRow (2);
        EXPECT_EQ (grid.selectedRow, 7);
        EXPECT_EQ (grid.lastEvent, gridRowSelected);
        EXPECT_EQ (f.state().currentBank.load(), 1);
        EXPECT_EQ (f.state().currentSlot.load(), 7);
        EXPECT_EQ (f.tp.presets().getEditBuffer(), f.state().getSynthBank (1)->getProgram (7));
        EXPECT_EQ (typesOf (f.state().drainEvents()), (std::vector<int> { editBufferChanged }));

        ASSERT_TRUE (synth.waitUntilIdle());
        EXPECT_EQ (channelMessages (synth.getReceived()), (std::vector<Bytes> { { 0xb0, 32, 1 }, { 0xc0, 7 } }));

        if (vst2)
        {
            EXPECT_TRUE (hostEntries (f.state()).empty());
            EXPECT_EQ (hostMidi (f.state()), (std::vector<Bytes> { { 0xb0, 32, 1 }, { 0xc0, 7 } }));
        }
        else
        {
            EXPECT_EQ (hostEntries (f.state()), (std::vector<int> { HostParameterIndex::bank * 65536 + 1,
                                                                     HostParameterIndex::program * 65536 + 7 }));
            EXPECT_TRUE (hostMidi (f.state()).empty());
        }

        EXPECT_TRUE (f.take().empty());
    }
}

TEST (BankPage, UseLoadedDataOnlyLoadsTheEditBuffer)
{
    Page f (false, false);
    MophoEmulator synth;
    synth.connect (*f.state().ports, f.state());
    f.state().useLoadedData = true;
    f.state().currentBank = 0;
    f.state().currentSlot = 3;
    f.state().getSynthBank (2)->setProgramName (60, "Loaded Only");

    f.grid().setView (0, 2);
    f.grid().setScrollValue (50);
    f.clickShownRow (10);

    EXPECT_EQ (f.tp.presets().getEditBufferName(), "Loaded Only     ");
    EXPECT_EQ (f.tp.presets().getEditBuffer(), f.state().getSynthBank (2)->getProgram (60));
    const auto events = f.state().drainEvents();
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0], ModelEvents::make (editBufferChanged, 0, 0, 0));

    EXPECT_EQ (f.state().currentBank.load(), 0);
    EXPECT_EQ (f.state().currentSlot.load(), 3);
    ASSERT_TRUE (synth.waitUntilIdle());
    EXPECT_TRUE (synth.getReceived().empty());
    EXPECT_TRUE (hostEntries (f.state()).empty());
    EXPECT_TRUE (hostMidi (f.state()).empty());
}

TEST (BankPage, ABankButtonKeepsTheSlotNumberAndShowsTheBankFromTheTop)
{
    Page f;
    f.state().currentBank = 0;
    f.state().currentSlot = 9;
    f.grid().setView (0, 0);
    f.grid().selectRow (60);

    f.page.bankCButton->notifyListeners();
    f.settle();

    std::vector<Bytes> sent;
    for (auto& m : f.tp.output->takeMessages())
        sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    EXPECT_EQ (sent, (std::vector<Bytes> { { 0xb0, 32, 2 }, { 0xc0, 9 } }));
    EXPECT_EQ (f.state().currentBank.load(), 2);
    EXPECT_EQ (f.tp.presets().getEditBuffer(), f.state().getSynthBank (2)->getProgram (9));
    EXPECT_EQ (hostEntries (f.state()), (std::vector<int> { HostParameterIndex::bank * 65536 + 2,
                                                             HostParameterIndex::program * 65536 + 9 }));

    EXPECT_EQ (f.grid().viewMode, 0);
    EXPECT_EQ (f.grid().viewValue, 2);
    EXPECT_EQ (f.grid().firstVisibleRow, 0);
    EXPECT_EQ (f.grid().selectedRow, -1);

    // A bank without a mirror selects nothing.
    f.grid().showBank (3);
    EXPECT_TRUE (f.tp.output->take().empty());
    EXPECT_EQ (f.grid().rowCount, 0);
    EXPECT_EQ (f.state().currentBank.load(), 2);
}

//==============================================================================
// A right-click reports by column: the program menu (MainComp's) for the
// label and name columns, the category menu (the page's) from the category
// column on. Either way the row under the click is selected first, and
// nothing is sent to the synth.
TEST (BankPage, RightClickOpensTheMenuOfItsColumn)
{
    const struct { int x; int command; bool categoryMenu; } cases[] = {
        { 30, bankCommandProgramMenu, false }, { 120, bankCommandProgramMenu, false },
        { 160, bankCommandProgramMenu, false }, { 50, 0, true }, { 200, 0, true }, { 300, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        Page f;
        f.grid().setView (0, 1);
        f.clickShownRow (4, c.x, rightButton);

        EXPECT_EQ (f.grid().selectedRow, 4);
        EXPECT_EQ (f.grid().selectedBank, 1);
        EXPECT_EQ (f.grid().selectedProgram, 4);
        EXPECT_EQ (f.menusShown, c.categoryMenu ? 1 : 0);
        EXPECT_EQ (f.take(), c.categoryMenu ? std::vector<int>() : std::vector<int> { c.command });
        EXPECT_TRUE (f.tp.output->take().empty());
        EXPECT_TRUE (hostEntries (f.state()).empty());
    }
}

// The category menu's choice changes byte 117 of the right-clicked program in
// its own mirror and nothing else: not another bank, not the edit buffer, no
// event and nothing sent.
TEST (BankPage, TheCategoryMenuWritesOneByteOfTheRightMirror)
{
    Page f;
    auto& grid = f.grid();
    setCategories (f.state(), { { 0, 127 }, { 1, 127 }, { 2, 127 }, { 2, 0 } }, 9);
    const auto editBuffer = f.tp.presets().getEditBufferRecord();

    struct Case { const char* view; int mode, value, shownRow, bank, slot; };
    const Case cases[] = {
        { "bank B", 0, 1, 3, 1, 3 },
        { "category over three banks, bank C", 1, 9, 3, 2, 127 },
        { "category over three banks, bank A", 1, 9, 0, 0, 127 },
    };

    int category = 12;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.view);
        grid.setView (c.mode, c.value);
        const int rowsBefore = grid.rowCount;
        const auto before = copyMirrors (f.state());
        f.state().drainEvents();

        f.menuAnswer = category + 1;     // item id = category + 1
        f.clickShownRow (c.shownRow, 200, rightButton);

        EXPECT_EQ (differences (before, copyMirrors (f.state())),
                   (std::vector<std::pair<int, int>> { { c.bank, c.slot * 256 + programCategoryOffset } }));
        EXPECT_EQ (categoryOf (f.state(), c.bank, c.slot), category);
        EXPECT_EQ (grid.getRowCategoryName (grid.selectedRow), ParDes::getCategoryName (category));

        // The view keeps the row until it is set again.
        EXPECT_EQ (grid.rowCount, rowsBefore);
        EXPECT_TRUE (f.state().drainEvents().isEmpty());
        EXPECT_EQ (f.tp.presets().getEditBufferRecord(), editBuffer);
        EXPECT_TRUE (f.tp.output->take().empty());
        ++category;
    }

    grid.setView (1, 9);
    EXPECT_EQ (labels (grid), (std::vector<juce::String> { "B:128", "C:001" }));

    // A dismissed menu writes nothing.
    const auto before = copyMirrors (f.state());
    f.menuAnswer = 0;
    f.clickShownRow (0, 200, rightButton);
    EXPECT_TRUE (differences (before, copyMirrors (f.state())).empty());
}

TEST (BankPage, ACategoryGoesToTheProgramRightClickedEvenWhenTheViewMovedOn)
{
    Page f;
    std::function<void (int)> pending;
    f.page.menuPresenter = [&pending] (juce::PopupMenu, std::function<void (int)> onResult) { pending = std::move (onResult); };

    setCategories (f.state(), {}, 0);
    f.grid().setView (0, 2);
    f.clickShownRow (6, 250, rightButton);
    ASSERT_NE (pending, nullptr);

    // The menu is open while the user shows another bank and selects there.
    f.grid().setView (0, 0);
    f.clickShownRow (1);
    const auto before = copyMirrors (f.state());
    pending (21);

    EXPECT_EQ (differences (before, copyMirrors (f.state())),
               (std::vector<std::pair<int, int>> { { 2, 6 * 256 + programCategoryOffset } }));
}

TEST (BankPage, TheCategoryWriteNeverGrowsAMirror)
{
    Page f;
    auto& mirror = *f.state().getSynthBank (1);

    // A mirror that holds only its first two programs, as after a partial load.
    Bank_Program partial ("partial");
    partial.setProgram (0, juce::Array<juce::uint8> (mirror.getProgram (0)));
    partial.setProgram (1, juce::Array<juce::uint8> (mirror.getProgram (1)));
    f.state().synthBanks[1] = &partial;
    const auto before = copyMirrors (f.state());

    for (auto [bank, slot, category] : { std::tuple { 1, 2, 4 }, { 1, 127, 4 }, { 1, -1, 4 }, { 1, 128, 4 },
                                         { 3, 0, 4 }, { -1, 0, 4 }, { 1, 0, 26 }, { 1, 0, -1 } })
    {
        SCOPED_TRACE (juce::String (bank) + ":" + juce::String (slot) + " -> " + juce::String (category));
        f.page.applyCategoryChoice (bank, slot, category);
        EXPECT_TRUE (differences (before, copyMirrors (f.state())).empty());
    }

    f.page.applyCategoryChoice (1, 1, 4);
    EXPECT_EQ (partial.getNumBytes(), 512);
    EXPECT_EQ (categoryOf (f.state(), 1, 1), 4);
    f.state().synthBanks[1] = &mirror;
}

//==============================================================================
TEST (BankGrid, ScrollingStaysInsideTheView)
{
    Page f;
    auto& grid = f.grid();
    grid.setView (0, 0);
    ASSERT_EQ (grid.getMaxFirstRow(), 112);

    // The wheel: up at the top stays, down stops at the last full page.
    wheel (grid, 1.0f, 3);
    EXPECT_EQ (grid.firstVisibleRow, 0);
    EXPECT_EQ (grid.scrollValue, 0);
    wheel (grid, -1.0f, 200);
    EXPECT_EQ (grid.firstVisibleRow, 112);
    EXPECT_EQ (grid.scrollValue, 112);
    wheel (grid, 1.0f);
    EXPECT_EQ (grid.firstVisibleRow, 111);

    // A wheel event above the grid is ignored.
    juce::MouseWheelDetails up {};
    up.deltaY = 1.0f;
    grid.mouseWheelMove (mouseAt (grid, 100, -3), up);
    EXPECT_EQ (grid.firstVisibleRow, 111);

    // The thumb: dragged past either end of the track it stops at the limits.
    const int stripX = grid.getWidth() - 10;
    grid.mouseDown (mouseAt (grid, stripX, 100));
    EXPECT_TRUE (grid.thumbDragging);
    for (auto [y, expected] : { std::pair { 5000, 112 }, { -200, 0 }, { 31 + 192, 55 }, { 31 + 385, 112 } })
    {
        SCOPED_TRACE (y);
        grid.mouseDrag (mouseAt (grid, stripX, y));
        EXPECT_EQ (grid.firstVisibleRow, expected);
        EXPECT_EQ (grid.scrollValue, expected);
    }

    // Dragging from a row past the top or bottom edge moves one row a step.
    grid.setScrollValue (0);
    grid.mouseDown (mouseAt (grid, 100, 10));
    EXPECT_TRUE (grid.rowDragging);
    grid.mouseDrag (mouseAt (grid, 100, -5));
    EXPECT_EQ (grid.firstVisibleRow, 0);
    for (int i = 0; i < 200; ++i)
        grid.mouseDrag (mouseAt (grid, 100, 500));
    EXPECT_EQ (grid.firstVisibleRow, 112);
    grid.mouseDrag (mouseAt (grid, 100, -5));
    EXPECT_EQ (grid.firstVisibleRow, 111);

    // Selecting a late row brings it as near the top as the view allows.
    for (auto [row, first] : { std::pair { 40, 40 }, { 127, 112 }, { 200, 112 }, { -1, 112 } })
    {
        grid.selectRow (row);
        EXPECT_EQ (grid.firstVisibleRow, first) << row;
    }
}

TEST (BankGrid, AShortViewNeverScrolls)
{
    Page f;
    auto& grid = f.grid();
    setCategories (f.state(), { { 0, 1 }, { 1, 2 }, { 2, 3 } }, 5);
    grid.setView (1, 5);
    ASSERT_EQ (grid.rowCount, 3);

    wheel (grid, -1.0f, 5);
    EXPECT_EQ (grid.firstVisibleRow, 0);
    EXPECT_EQ (grid.scrollValue, 0);

    const int stripX = grid.getWidth() - 10;
    grid.mouseDown (mouseAt (grid, stripX, 10));
    grid.mouseDrag (mouseAt (grid, stripX, 400));
    EXPECT_EQ (grid.firstVisibleRow, 0);
    EXPECT_EQ (grid.scrollValue, 0);

    grid.mouseDown (mouseAt (grid, 100, 10));
    grid.mouseDrag (mouseAt (grid, 100, 600));
    EXPECT_EQ (grid.firstVisibleRow, 0);
    grid.selectRow (2);
    EXPECT_EQ (grid.firstVisibleRow, 0);
}

// The last wheel request is remembered across a change of view: asking for it
// again right after stores it but does not move the rows; the next step does.
TEST (BankGrid, ARepeatedScrollRequestAfterAViewChangeWaitsOneStep)
{
    Page f;
    auto& grid = f.grid();
    grid.setView (0, 0);
    wheel (grid, -1.0f);
    ASSERT_EQ (grid.lastScrollRequest, 1);

    grid.setView (0, 1);
    wheel (grid, -1.0f);
    EXPECT_EQ (grid.scrollValue, 1);
    EXPECT_EQ (grid.firstVisibleRow, 0);
    wheel (grid, -1.0f);
    EXPECT_EQ (grid.firstVisibleRow, 2);
}

// Before its owner lays it out the grid has no size; nothing it does then may
// divide by zero or read outside its lists.
TEST (BankGrid, AGridWithoutSizeIsSafe)
{
    TestProcessor p;
    VekGrid grid (p.state());
    EXPECT_EQ (grid.rowHeight, 26);
    EXPECT_EQ (grid.thumbLength, 31);

    grid.applyOwnerSettings();
    grid.setView (0, 0);
    grid.selectRow (127);
    EXPECT_EQ (grid.firstVisibleRow, 127);

    juce::Image image (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    grid.paint (g);
    grid.mouseDown (mouseAt (grid, -5, 3));
    grid.mouseDrag (mouseAt (grid, 0, 400));
    wheel (grid, -1.0f);

    // A thumb exactly as tall as the grid leaves no track to travel.
    grid.setBounds (0, 0, 350, 31);
    grid.paint (g);
    grid.mouseDown (mouseAt (grid, 340, 5));
    grid.mouseDrag (mouseAt (grid, 340, 30));
    EXPECT_EQ (grid.getVisibleRows(), 1);
    EXPECT_EQ (grid.firstVisibleRow, 127);
    EXPECT_EQ (grid.selectedRow, 127);
}

//==============================================================================
// The editor with the bank page open, painted headless at the design size and
// at 0.85: <build>/gallery/bank-page-<w>x<h>.png (a bank view scrolled to the
// current slot) and bank-page-category-<w>.png (a category view).
TEST (BankPageGallery, PaintsThePageAtBothSizes)
{
    // On black, as the editor window paints behind MainComp.
    auto snapshot = [] (MainComp& comp)
    {
        juce::Image image (juce::Image::RGB, comp.getWidth(), comp.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (comp.createComponentSnapshot (comp.getLocalBounds(), true, 1.0f), 0, 0);
        return image;
    };

    for (int width : { 1191, 1012 })
    {
        SCOPED_TRACE (width);
        HeadlessEditor editor;
        editor.state().currentBank = 1;
        editor.state().currentSlot = 20;
        auto& comp = editor.open (width);
        const int height = comp.getHeight();
        comp.buttonPressed (topBarBank);

        auto& page = *comp.bankPage;
        ASSERT_TRUE (page.isVisible());
        page.grid->selectRow (20);
        EXPECT_EQ (page.grid->getHeight() % 26, 0);
        EXPECT_EQ (page.grid->getBounds().getBottom(), page.okButton->getBottom());

        auto image = snapshot (comp);
        ASSERT_TRUE (writeGalleryPng (image, "bank-page-" + juce::String (width) + "x" + juce::String (height) + ".png"));

        // The selected row's band is drawn where its row is shown.
        const auto gridTopLeft = page.grid->getScreenPosition() - comp.getScreenPosition();
        const auto band = image.getPixelAt (gridTopLeft.x + 290, gridTopLeft.y + 13);
        const auto plain = image.getPixelAt (gridTopLeft.x + 290, gridTopLeft.y + 26 + 13);
        EXPECT_NE (band.getARGB(), plain.getARGB());

        page.categoryButtons[1]->notifyListeners();
        page.grid->selectRow (1);
        image = snapshot (comp);
        ASSERT_TRUE (writeGalleryPng (image, "bank-page-category-" + juce::String (width) + ".png"));
    }
}
