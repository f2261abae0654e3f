#include "controls/VekBut.h"
#include "editor/Global_Container.h"
#include "editor/MIDI_Setup.h"
#include "editor/MainComp.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"
#include "support/MophoEmulator.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // A page on a headless engine whose output records what is sent.
    struct Page
    {
        Page() : page (&tp.state())
        {
            tp.state().synthFound = true;
            page.setBounds (38, 285, 750, 310);
        }

        GlbCont& row (int index) { return *page.rows[(size_t) index]; }
        juce::uint8& byte (int index) { return tp.state().globals[(size_t) index]; }

        TestProcessor tp;
        Global_Container page;
    };

    struct MenuRecordingRow : public GlbCont
    {
        using GlbCont::GlbCont;
        void showValueMenu() override { ++menus; }
        int menus = 0;
    };
}

//==============================================================================
// Every row, set from the page, sends the NRPN of the synth's global table
// with its value; the byte of the globals block follows.
TEST (GlobalsPage, EveryRowSendsItsNrpnToTheSynth)
{
    TestProcessor tp;
    tp.state().synthFound = true;
    MophoEmulator synth;
    synth.connect (*tp.state().ports, tp.state());

    const int nrpnOfGlobal[GlbCont::numRows] = { 384, 385, 386, 388, 390, 391, 394, 395, 406,
                                                 387, 389, 400, 404, 397, 396, 393, 399, 398 };

    Global_Container page (&tp.state());

    for (int i = 0; i < GlbCont::numRows; ++i)
    {
        SCOPED_TRACE (GlbCont::rowInfo (i).caption);
        auto& row = *page.rows[(size_t) i];
        const int v = row.maxValue;   // every row's byte starts at 0

        row.setValue (v);
        EXPECT_EQ (tp.state().globals[(size_t) i], v);
        ASSERT_TRUE (synth.waitUntilIdle());
        EXPECT_EQ (synth.getNrpnValue (nrpnOfGlobal[i]), v);
        EXPECT_EQ (synth.getGlobal (i), v);
    }
}

// A globals dump from the synth fills the block; each row then shows the
// synth's value, also one beyond its own range.
TEST (GlobalsPage, RowsFollowAGlobalsDumpFromTheSynth)
{
    TestProcessor tp;
    tp.state().synthFound = true;
    MophoEmulator synth;

    const juce::uint8 values[GlbCont::numRows] = { 24, 0, 16, 3, 2, 3, 1, 0, 1, 6, 1, 1, 2, 3, 5, 1, 3, 0 };
    for (int i = 0; i < GlbCont::numRows; ++i)
        synth.setGlobal (i, values[i]);

    synth.connect (*tp.state().ports, tp.state());

    MainComp comp (tp.processor.get());
    comp.setSize (1191, 700);
    comp.showMidiSetup (true);
    comp.midiSetup->globalsButton->notifyListeners();   // opens the page and asks the synth
    ASSERT_TRUE (synth.waitUntilIdle());
    comp.handleUpdateNowIfNeeded();

    ASSERT_TRUE (tp.state().globalsReceived);
    auto& page = *comp.midiSetup->globalsPage;

    const char* expected[GlbCont::numRows] = { "12", "-50", "CHANNEL 16", "EXT + SEND", "OFF", "OFF", "ON", "OFF",
                                               "MIDI THRU", "OUT 16", "ON", "MONO", "JUMP", "ARP LATCH CL",
                                               "LP F. HALFf", "ON", "CURVE 4", "CURVE 1" };

    for (int i = 0; i < GlbCont::numRows; ++i)
    {
        SCOPED_TRACE (i);
        auto& row = *page.rows[(size_t) i];
        EXPECT_EQ (row.getValue(), values[i]);
        EXPECT_EQ (GlbCont::valueText (row.displayType, row.getValue()), expected[i]);
    }

    // A global edited on the synth's panel reaches its row.
    synth.editParameter (389, 0);
    ASSERT_TRUE (synth.waitUntilIdle());
    comp.handleUpdateNowIfNeeded();
    EXPECT_EQ (page.rows[10]->getValue(), 0);
}

TEST (GlobalsPage, ValueTexts)
{
    struct Row { int type, value; const char* text; };
    const Row rows[] = {
        { 1, 0, "-12" },  { 1, 24, "12" },  { 2, 0, "-50" },  { 2, 100, "50" },
        { 3, 0, "ALL CHANNELS" },  { 3, 1, "CHANNEL 1" },  { 3, 16, "CHANNEL 16" },  { 3, 17, "" },
        { 4, 1, "INT + SEND" },  { 6, 2, "OFF" },  { 7, 0, "ALL" },  { 8, 1, "ON" },  { 10, 0, "MIDI OUT" },
        { 11, 1, "PASSTHRU" },  { 12, 4, "LP FILTER" },  { 12, 6, "6" },  { 16, 0, "STEREO" },
        { 50, 0, "CURVE 1" },  { 51, 3, "CURVE 4" },  { 52, 2, "OUT 4" },  { 71, 1, "SUST CLOSED" },
        { 71, 9, "9" },  { 99, 7, "7" },  { 8, -3, "-3" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (GlbCont::valueText (row.type, row.value), row.text) << row.type << " / " << row.value;
}

// Values are limited to the row's range before they are stored or sent; an
// unchanged value sends nothing.
TEST (GlobalsPage, SettingLimitsTheValueAndSendsOnlyChanges)
{
    Page p;
    auto& channel = p.row (2);

    channel.setValue (16);
    EXPECT_EQ (takeNrpns (*p.tp.output), (std::vector<std::pair<int, int>> { { 386, 16 } }));

    // Wheel up at the top, or a value above it, stays and sends nothing.
    wheelAt (channel, 5, 5, 1.0f);
    channel.setValue (40);
    EXPECT_EQ (p.byte (2), 16);
    EXPECT_TRUE (takeNrpns (*p.tp.output).empty());

    wheelAt (channel, 5, 5, -1.0f);
    EXPECT_EQ (p.byte (2), 15);
    channel.setValue (-5);
    EXPECT_EQ (p.byte (2), 0);
    EXPECT_EQ (takeNrpns (*p.tp.output), (std::vector<std::pair<int, int>> { { 386, 15 }, { 386, 0 } }));

    // With the output closed the byte is still stored.
    p.tp.state().ports->setOutput (nullptr);
    channel.setValue (3);
    EXPECT_EQ (p.byte (2), 3);
}

// Switches toggle on the press: 1 -> 0 -> 1; a value the switch cannot show
// (from the synth) goes to 0 and shows no switch image.
TEST (GlobalsPage, SwitchesToggleOnThePress)
{
    Page p;
    auto& local = p.row (10);
    p.byte (10) = 1;

    local.mouseDown (mouseAt (local, 5, 5));
    EXPECT_EQ (p.byte (10), 0);
    local.mouseDown (mouseAt (local, 5, 5));
    EXPECT_EQ (p.byte (10), 1);
    EXPECT_EQ (takeNrpns (*p.tp.output), (std::vector<std::pair<int, int>> { { 389, 0 }, { 389, 1 } }));

    auto& pressure = p.row (15);
    p.byte (15) = 2;
    const auto blank = paintToImage (pressure);
    ASSERT_EQ (countPixels (blank, blank.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    pressure.mouseDown (mouseAt (pressure, 5, 5));
    EXPECT_EQ (p.byte (15), 0);
    EXPECT_EQ (takeNrpns (*p.tp.output), (std::vector<std::pair<int, int>> { { 393, 0 } }));
}

// Knobs: right and up raise, left and down lower; 15 pixels a step for a
// small range, 2 for a large one.
TEST (GlobalsPage, KnobDragsStepByRange)
{
    Page p;

    struct Row { int index, start, dx, dy, result; };
    const Row rows[] = {
        { 0, 12, 14, 0, 12 },  { 0, 12, 15, 0, 13 },  { 0, 12, 0, -30, 14 },  { 0, 12, -45, 0, 9 },
        { 0, 12, 300, 0, 24 }, { 0, 12, 0, 400, 0 },
        { 1, 50, 1, 0, 50 },   { 1, 50, 2, 0, 51 },   { 1, 50, 0, 9, 46 },    { 1, 50, 20, -20, 70 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.index) + ": " + juce::String (row.dx) + ", " + juce::String (row.dy));
        auto& knob = p.row (row.index);
        p.byte (row.index) = (juce::uint8) row.start;

        knob.mouseDown (mouseAt (knob, 30, 30));
        knob.mouseDrag (dragAt (knob, 30 + row.dx, 30 + row.dy));
        knob.mouseUp (mouseAt (knob, 30 + row.dx, 30 + row.dy));
        EXPECT_EQ (p.byte (row.index), row.result);
        EXPECT_FALSE (knob.dragging);

        // A drag after the release changes nothing.
        knob.mouseDrag (dragAt (knob, 0, 0));
        EXPECT_EQ (p.byte (row.index), row.result);
    }
}

TEST (GlobalsPage, KnobFrames)
{
    struct Row { int value, max, frame; };
    const Row rows[] = { { 0, 24, 0 }, { 24, 24, 56 }, { 12, 24, 28 }, { 50, 100, 28 }, { 1, 100, 1 },
                         { 3, 100, 2 }, { -5, 24, 0 }, { 90, 24, 60 } };

    for (const auto& row : rows)
        EXPECT_EQ (GlbCont::knobFrameFor (row.value, row.max), row.frame) << row.value << " of " << row.max;
}

// A menu field opens its menu on the release of a press on it; the menu
// leaves out empty texts and offers nothing above the row's range.
TEST (GlobalsPage, MenuFieldsOfferTheirTexts)
{
    TestProcessor tp;
    MenuRecordingRow field (&tp.state());
    field.setup (2);

    field.mouseDown (mouseAt (field, 5, 5));
    EXPECT_EQ (field.menus, 0);
    field.mouseUp (mouseAt (field, 5, 5));
    EXPECT_EQ (field.menus, 1);
    field.mouseUp (mouseAt (field, 5, 5));   // a release without its press
    EXPECT_EQ (field.menus, 1);

    std::vector<int> ids;
    const auto channels = menuTexts (field.buildValueMenu(), &ids);
    ASSERT_EQ (channels.size(), 17u);
    EXPECT_EQ (channels.front(), "ALL CHANNELS");
    EXPECT_EQ (channels.back(), "CHANNEL 16");
    EXPECT_EQ (ids.front(), 1);
    EXPECT_EQ (ids.back(), 17);

    field.applyMenuChoice (6);
    EXPECT_EQ (tp.state().globals[2], 5);
    field.applyMenuChoice (0);   // dismissed
    EXPECT_EQ (tp.state().globals[2], 5);

    // The pedal shows "LP F. HALFf" from the synth but offers only its range.
    GlbCont pedal (&tp.state());
    pedal.setup (14);
    EXPECT_EQ (menuTexts (pedal.buildValueMenu()),
               (std::vector<juce::String> { "FOOT CNTRL", "BREATH", "EXPRESSION", "VOLUME" }));
}

// The close box answers presses with width - 27 < x < width - 10 and
// 9 <= y <= 24, telling every listener, last added first.
TEST (GlobalsPage, CloseBoxTellsTheListeners)
{
    Page p;
    const int w = p.page.getWidth();

    struct Listener : Global_Listener
    {
        Listener (std::vector<int>& o, int i) : order (o), id (i) {}
        void globalEvent (int code, int value) override { order.push_back (id * 10000 + code + value); }
        std::vector<int>& order;
        int id;
    };

    std::vector<int> order;
    Listener first (order, 1), second (order, 2);
    p.page.addListener (&first);
    p.page.addListener (&second);
    p.page.addListener (&first);

    struct Case { int x, y; bool closes; };
    const Case cases[] = { { w - 27, 15, false }, { w - 20, 25, false }, { w - 10, 15, false },
                           { w - 20, 8, false },  { w - 20, 15, true },  { w - 26, 9, true }, { w - 11, 24, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        order.clear();
        p.page.mouseDown (mouseAt (p.page, c.x, c.y));

        if (c.closes)
            EXPECT_EQ (order, (std::vector<int> { 2 * 10000 + globalsPageClose, 1 * 10000 + globalsPageClose }));
        else
            EXPECT_TRUE (order.empty());
    }

    p.page.removeListener (&second);
    p.page.removeListener (&first);
    order.clear();
    p.page.mouseDown (mouseAt (p.page, w - 20, 15));
    EXPECT_TRUE (order.empty());
}

//==============================================================================
// "GLOBALS" opens the page (after a globals request) in place of the
// instructions and closes it again.
TEST (GlobalsPage, GlobalsButtonOpensAndClosesIt)
{
    TestProcessor tp;
    tp.state().synthFound = true;
    MIDI_Setup setup (&tp.state());
    setup.layoutPage (1191, 700);
    tp.output->take();

    setup.globalsButton->notifyListeners();
    ASSERT_NE (setup.globalsPage, nullptr);
    EXPECT_TRUE (setup.globalsShown);
    EXPECT_EQ (setup.globalsPage->getBounds(), juce::Rectangle<int> (38, 285, 750, 310));
    EXPECT_TRUE (setup.globalsPage->isAlwaysOnTop());
    EXPECT_FALSE (setup.instructionsLabel->isVisible());
    EXPECT_TRUE (setup.globalsPage->listeners.contains (&setup));
    EXPECT_EQ (tp.output->take().size(), 1u);   // the globals request

    setup.globalsButton->notifyListeners();
    EXPECT_EQ (setup.globalsPage, nullptr);
    EXPECT_FALSE (setup.globalsShown);
    EXPECT_TRUE (setup.instructionsLabel->isVisible());

    // Refreshing a closed page is safe.
    setup.refreshGlobalRow (3);
    setup.refreshGlobalsPage();
}

// The close box closes the page 100 ms later, outside its own mouse handler.
TEST (GlobalsPage, CloseBoxClosesThePageAfterItsDelay)
{
    TestProcessor tp;
    MIDI_Setup setup (&tp.state());
    setup.openGlobalsPage();
    const int w = setup.globalsPage->getWidth();

    setup.globalsPage->mouseDown (mouseAt (*setup.globalsPage, w - 20, 15));
    EXPECT_NE (setup.globalsPage, nullptr);
    EXPECT_TRUE (setup.isTimerRunning());

    ASSERT_TRUE (pumpUntil ([&] { return setup.globalsPage == nullptr; }));
    EXPECT_FALSE (setup.globalsShown);
    EXPECT_FALSE (setup.isTimerRunning());
}

// Opened and closed quickly twice in a row: a close still pending from the
// first page never closes the second, and a tick without a page does nothing.
TEST (GlobalsPage, QuickCloseAndReopenTwiceKeepsTheNewPage)
{
    TestProcessor tp;
    MIDI_Setup setup (&tp.state());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        setup.openGlobalsPage();
        const int w = setup.globalsPage->getWidth();

        // Close box, then GLOBALS before the delay ran out: closed at once, and
        // the pending close is dropped.
        setup.globalsPage->mouseDown (mouseAt (*setup.globalsPage, w - 20, 15));
        setup.globalsButton->notifyListeners();
        EXPECT_EQ (setup.globalsPage, nullptr);
        EXPECT_FALSE (setup.isTimerRunning());

        // Reopened at once: it outlives the old delay.
        setup.globalsButton->notifyListeners();
        ASSERT_NE (setup.globalsPage, nullptr);
        auto* reopened = setup.globalsPage.get();
        pumpFor (MIDI_Setup::globalsCloseDelayMs + 100);
        EXPECT_EQ (setup.globalsPage.get(), reopened);

        // A close box pressed and the page reopened through openGlobalsPage.
        setup.globalsPage->mouseDown (mouseAt (*setup.globalsPage, w - 20, 15));
        setup.closeGlobalsPage();
        setup.openGlobalsPage();
        reopened = setup.globalsPage.get();
        pumpFor (MIDI_Setup::globalsCloseDelayMs + 100);
        EXPECT_EQ (setup.globalsPage.get(), reopened);

        setup.closeGlobalsPage();
    }

    // A stray tick with no page open.
    setup.timerCallback();
    EXPECT_EQ (setup.globalsPage, nullptr);
    EXPECT_TRUE (setup.instructionsLabel->isVisible());
}

// The MIDI page deleted while a close is pending: nothing fires afterwards.
TEST (GlobalsPage, MidiPageGoneWhileACloseIsPending)
{
    TestProcessor tp;
    auto setup = std::make_unique<MIDI_Setup> (&tp.state());
    setup->openGlobalsPage();
    const int w = setup->globalsPage->getWidth();
    setup->globalsPage->mouseDown (mouseAt (*setup->globalsPage, w - 20, 15));
    setup.reset();

    pumpFor (MIDI_Setup::globalsCloseDelayMs + 100);
    SUCCEED();
}

//==============================================================================
TEST (Gallery, GlobalsPage)
{
    const juce::uint8 values[GlbCont::numRows] = { 14, 63, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 2, 0, 2, 1 };

    for (const int width : { 1191, 1012 })
    {
        HeadlessEditor editor;
        auto& comp = editor.open (width);
        comp.showMidiSetup (true);
        comp.midiSetup->openGlobalsPage();

        for (int i = 0; i < GlbCont::numRows; ++i)
            editor.state().globals[(size_t) i] = values[i];

        editor.state().postEvent (globalsReceived, 0, 0, 0);
        comp.handleUpdateNowIfNeeded();

        const auto picture = paintToImage (comp);
        EXPECT_TRUE (writeGalleryPng (picture, "globals_page_" + juce::String (width) + ".png"));

        // The knobs, a switch and a field three times enlarged, pixel for pixel.
        if (width == 1191)
        {
            const auto area = juce::Rectangle<int> (80, 340, 420, 110);
            juce::Image zoom (juce::Image::ARGB, area.getWidth() * 3, area.getHeight() * 3, true);
            juce::Graphics g (zoom);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (picture, 0, 0, zoom.getWidth(), zoom.getHeight(),
                         area.getX(), area.getY(), area.getWidth(), area.getHeight());
            EXPECT_TRUE (writeGalleryPng (zoom, "globals_page_zoom.png"));
        }
    }
}
