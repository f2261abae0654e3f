#include "core/ParDes.h"
#include "editor/VekCont.h"
#include "support/GuiTestHelpers.h"
#include "support/SentMidi.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// A parameter control on a headless processor: what the user does to it
// against what reaches the processor, the host and the synth's MIDI output.
namespace
{
    void drag (VekCont& c, juce::Point<int> from, juce::Point<int> to)
    {
        c.mouseDown (mouseAt (c, from.x, from.y));
        c.mouseDrag (mouseAt (c, to.x, to.y));
        c.mouseUp (mouseAt (c, to.x, to.y));
    }

    // What the host hears of the processor's parameters.
    struct GestureLog final : public juce::AudioProcessorListener
    {
        explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureLog() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { changes.push_back (i); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { begins.push_back (i); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override   { ends.push_back (i); }

        juce::AudioProcessor& processor;
        std::vector<int> changes, begins, ends;
    };

    struct RightClickLog final : public VekContListener
    {
        void vekContEvent (int code, int param, int group) override { events.push_back ({ code, param, group }); }
        std::vector<std::array<int, 3>> events;
    };

    // A control set up like its row of the front panel.
    struct Fixture
    {
        explicit Fixture (int param, int style, int x, int y, int w, int h, int group = 0)
        {
            const auto& t = p.state().getTables();
            control = std::make_unique<VekCont> (p.processor.get());
            control->setup (param, "Test", x, y, w, h, t.getMin (param), t.getMax (param), style, t.getDisplayType (param));
            control->group = group;
        }

        // What the owner page does when the value comes back.
        void show (int value)
        {
            control->setValueAndText (value, juce::String (value));
        }

        TestProcessor p;
        std::unique_ptr<VekCont> control;
    };
}

TEST (ParameterControl, KnobFrameReachesFullClockwiseAtEveryMaximum)
{
    struct Case { int value, min, max, frame; };
    const Case cases[] =
    {
        { 30, 30, 250, 0 }, { 250, 30, 250, 56 },        // tempo
        { 0, 0, 127, 0 }, { 64, 0, 127, 28 }, { 127, 0, 127, 56 },
        { 254, 0, 254, 56 }, { 127, 0, 254, 28 },        // bipolar amounts, centre
        { 1, 0, 1, 56 }, { 22, 0, 22, 56 },
        { 5, 5, 5, 0 },                                  // no range at all
    };

    for (const auto& c : cases)
        EXPECT_EQ (VekCont::knobFrameFor (c.value, c.min, c.max), c.frame) << c.value << " in " << c.min << ".." << c.max;
}

TEST (ParameterControl, ShowsValuesInsideItsRangeAndOnlyOnChange)
{
    Fixture f (101, VekContStyle::knob, 1062, 27, 65, 64);   // tempo, 30..250
    auto& c = *f.control;

    c.setValueAndText (400, "400");
    EXPECT_EQ (c.shownValue, 250);
    EXPECT_EQ (c.knobFrame, 56);
    c.setValueAndText (-5, "low");
    EXPECT_EQ (c.shownValue, 30);
    EXPECT_EQ (c.knobFrame, 0);

    // The same value again keeps the old text; after forgetting it always takes effect.
    c.setValueAndText (30, "other");
    EXPECT_EQ (c.valueText, "low");
    c.shownValue = -1;
    c.setValueAndText (30, "other");
    EXPECT_EQ (c.valueText, "other");

    // While inactive the repaint waits for reactivation.
    c.setActive (false);
    c.setValueAndText (100, "100");
    EXPECT_TRUE (c.repaintPending);
    c.setActive (true);
    EXPECT_FALSE (c.repaintPending);

    EXPECT_TRUE (f.p.output->take().empty());
}

TEST (ParameterControl, KnobDragSendsNrpnAndKeepsTheGestureOpen)
{
    Fixture f (21, VekContStyle::knob, 107, 205, 65, 64);    // resonance, NRPN 16
    f.show (64);

    GestureLog log (*f.p);

    // Right and up both raise: +10 - (-5) = +15.
    drag (*f.control, { 30, 20 }, { 40, 15 });
    EXPECT_EQ (controllersSent (f.p), nrpn (16, 79));
    EXPECT_EQ (f.p.presets().getEditByte (21), 79);
    EXPECT_EQ (f.control->shownValue, 64) << "the display waits for the event to come back";
    EXPECT_EQ (log.changes, std::vector<int> { 21 }) << "the host is told";
    EXPECT_EQ (log.begins, std::vector<int> { 21 });
    EXPECT_TRUE (log.ends.empty());
    EXPECT_EQ (f.p->getTimerInterval(), 200);

    f.p->timerCallback();
    EXPECT_EQ (log.ends, std::vector<int> { 21 });

    // A long drag stops at the top; down and left lower the value.
    drag (*f.control, { 30, 20 }, { 300, -300 });
    EXPECT_EQ (controllersSent (f.p), (Controllers { { 38, 127 } }));
    drag (*f.control, { 30, 20 }, { 25, 30 });
    EXPECT_EQ (controllersSent (f.p), (Controllers { { 38, 49 } }));
}

TEST (ParameterControl, ShortRangesNeedFifteenPixelsPerStep)
{
    Fixture f (14, VekContStyle::knob, 432, 106, 65, 64);    // osc slop, 0..5, NRPN 12
    f.show (0);

    drag (*f.control, { 20, 20 }, { 34, 20 });
    EXPECT_TRUE (f.p.output->take().empty());

    drag (*f.control, { 20, 20 }, { 35, 5 });
    EXPECT_EQ (controllersSent (f.p), nrpn (12, 2));
}

TEST (ParameterControl, NothingOutsideTheRangeIsEverSent)
{
    // Tempo at its lowest: dragging or wheeling further down sends nothing.
    {
        Fixture f (101, VekContStyle::knob, 1062, 27, 65, 64);
        f.show (30);
        drag (*f.control, { 20, 20 }, { 0, 200 });
        wheelAt (*f.control, 5, 5, -1.0f);
        EXPECT_TRUE (f.p.output->take().empty());

        // Before any value arrived the control shows nothing (0): the first
        // wheel step goes to the minimum, not below it.
        f.control->shownValue = 0;
        wheelAt (*f.control, 5, 5, 1.0f);
        EXPECT_EQ (f.p.presets().getEditByte (101), 30);
    }

    // The modulation sources reach 22 ("Peak Hold"), and stop there.
    {
        Fixture f (71, VekContStyle::menuField, 620, 204, 115, 32, 3);
        f.show (21);
        wheelAt (*f.control, 5, 5, 1.0f);
        EXPECT_EQ (f.p.presets().getEditByte (71), 22);
        f.show (22);
        f.p.output->take();
        wheelAt (*f.control, 5, 5, 1.0f);
        EXPECT_TRUE (f.p.output->take().empty());
    }

    // A value that never came from the synth range (a corrupt program) is
    // shown clamped, and a drag starts from there.
    {
        Fixture f (24, VekContStyle::knob, 42, 274, 65, 45);
        f.show (200);
        EXPECT_EQ (f.control->shownValue, 1);
    }
}

TEST (ParameterControl, WheelStepsByOne)
{
    struct Case { int param, style, shown; float delta; int sent; };    // sent -1: nothing
    const Case cases[] =
    {
        { 12, VekContStyle::ledSwitch, 1, 1.0f, -1 },      // lamp on, up: nothing
        { 12, VekContStyle::ledSwitch, 1, -1.0f, 0 },
        { 20, VekContStyle::knob, 164, 1.0f, -1 },         // filter frequency at its top
        { 20, VekContStyle::knob, 100, 0.5f, 101 },
        { 20, VekContStyle::knob, 100, -0.5f, 99 },
        { 20, VekContStyle::knob, 100, 0.0f, -1 },
        { 13, VekContStyle::menuField, 3, 1.0f, -1 },      // glide mode 0..3
    };

    for (const auto& c : cases)
    {
        Fixture f (c.param, c.style, 10, 30, 65, 64);
        f.show (c.shown);
        f.p.output->take();
        wheelAt (*f.control, 5, 5, c.delta);

        auto sent = controllersSent (f.p);
        if (c.sent < 0)
            EXPECT_TRUE (sent.empty()) << c.param << " " << c.delta;
        else
            EXPECT_EQ (sent, nrpn (f.p.state().getNrpn (c.param), c.sent)) << c.param << " " << c.delta;
    }
}

TEST (ParameterControl, LampSwitchesToggleOnlyOnTheirLamp)
{
    // Beside-caption lamp (Sync, 105 wide): presses left of x 25 toggle.
    {
        Fixture f (12, VekContStyle::ledSwitch, 155, 20, 105, 20);
        f.show (0);
        click (*f.control, 25, 10);
        EXPECT_TRUE (f.p.output->take().empty());
        click (*f.control, 24, 10);
        EXPECT_EQ (controllersSent (f.p), nrpn (10, 1));

        f.show (1);
        click (*f.control, 3, 10);
        EXPECT_EQ (controllersSent (f.p), (Controllers { { 38, 0 } }));
    }

    // Centred lamp (4 Pole, 65 wide): the band strictly between 22 and 42.
    {
        Fixture f (24, VekContStyle::centredLedSwitch, 42, 274, 65, 45);
        f.show (0);
        for (int x : { 22, 42, 5, 60 })
            click (*f.control, x, 8);
        EXPECT_TRUE (f.p.output->take().empty());
        click (*f.control, 23, 8);
        EXPECT_EQ (controllersSent (f.p), nrpn (19, 1));
        click (*f.control, 41, 8);      // still shows 0 until the event comes back
        EXPECT_TRUE (f.p.output->take().empty());
    }

    // The band scales with the control.
    {
        Fixture f (24, VekContStyle::centredLedSwitch, 42, 274, 65, 45);
        f.show (0);
        f.control->setScale (1.5f);
        click (*f.control, 34, 8);      // 22 * 1.5 = 33
        EXPECT_EQ (controllersSent (f.p), nrpn (19, 1));
    }
}

TEST (ParameterControl, RightClickReportsTheSectionAndChangesNothing)
{
    const int styles[] = { VekContStyle::knob, VekContStyle::menuField, VekContStyle::ledSwitch, VekContStyle::centredLedSwitch };

    for (int style : styles)
    {
        Fixture f (4, style, 367, 68, 65, 32, 7);
        RightClickLog first, second;
        f.control->addListener (&first);
        f.control->addListener (&second);
        f.control->addListener (&first);
        f.show (0);

        f.control->mouseDown (mouseAt (*f.control, 32, 8, rightButton));
        f.control->mouseDrag (mouseAt (*f.control, 60, -40, rightButton));
        f.control->mouseUp (mouseAt (*f.control, 60, -40, rightButton));

        EXPECT_EQ (first.events, (std::vector<std::array<int, 3>> { { 100, 4, 7 } })) << style;
        EXPECT_EQ (second.events.size(), 1u);
        EXPECT_EQ (f.control->shownValue, 0);
        EXPECT_TRUE (f.p.output->take().empty()) << style;
    }
}

TEST (ParameterControl, ValueMenuListsTheRangeWithoutUnusedTexts)
{
    // Play Sw Mode 0..2 has words for 0 and 1 only.
    Fixture pushIt (98, VekContStyle::menuField, 1051, 275, 95, 32, 8);
    const auto menu = pushIt.control->buildValueMenu();
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text });
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    EXPECT_EQ (items, (std::vector<std::pair<int, juce::String>> { { 1, "NORMAL" }, { 2, "TOGGLE" } }));

    // The modulation sources list all 23, up to "Peak Hold".
    Fixture source (71, VekContStyle::menuField, 620, 204, 115, 32, 3);
    EXPECT_EQ (source.control->buildValueMenu().getNumItems(), 23);

    // A range that starts above 0 lists nothing below its start.
    Fixture tempo (101, VekContStyle::menuField, 1062, 27, 65, 32, 6);
    const auto tempoMenu = tempo.control->buildValueMenu();
    EXPECT_EQ (tempoMenu.getNumItems(), 221);
    juce::PopupMenu::MenuItemIterator first (tempoMenu);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().itemID, 31);
}

TEST (ParameterControl, MenuChoiceSendsAndEndsTheGesture)
{
    Fixture f (13, VekContStyle::menuField, 387, 33, 100, 32, 7);    // glide mode, NRPN 11
    f.show (0);
    GestureLog log (*f.p);

    f.control->applyMenuChoice (0);      // dismissed
    f.control->applyMenuChoice (5);      // value 4: beyond 0..3
    f.control->applyMenuChoice (-3);
    EXPECT_TRUE (f.p.output->take().empty());

    f.control->applyMenuChoice (3);
    EXPECT_EQ (controllersSent (f.p), nrpn (11, 2));
    EXPECT_EQ (f.p.presets().getEditByte (13), 2);
    EXPECT_EQ (log.changes, std::vector<int> { 13 });
    EXPECT_EQ (log.begins, std::vector<int> { 13 });
    EXPECT_EQ (log.ends, std::vector<int> { 13 }) << "a menu choice is one whole gesture";
}

TEST (ParameterControl, MenuOpensFromTheBoxAndIgnoresADeletedControl)
{
    std::vector<std::function<void (int)>> opened;
    VekCont::menuPresenter = [&] (juce::PopupMenu menu, std::function<void (int)> done)
    {
        EXPECT_EQ (menu.getNumItems(), 4);
        opened.push_back (std::move (done));
    };

    {
        Fixture f (13, VekContStyle::menuField, 387, 33, 100, 32, 7);
        f.show (0);

        click (*f.control, 50, 18);          // the caption under the box
        EXPECT_TRUE (opened.empty());
        click (*f.control, 50, 17);
        ASSERT_EQ (opened.size(), 1u);
        opened[0] (2);
        EXPECT_EQ (controllersSent (f.p), nrpn (11, 1));

        // A knob never opens a menu.
        Fixture k (21, VekContStyle::knob, 107, 205, 65, 64);
        click (*k.control, 30, 5);
        EXPECT_EQ (opened.size(), 1u);

        // The control goes away while its menu is open: the late choice is dropped.
        click (*f.control, 50, 5);
        ASSERT_EQ (opened.size(), 2u);
        f.control.reset();
        opened[1] (4);
        EXPECT_TRUE (f.p.output->take().empty());
    }

    VekCont::menuPresenter = nullptr;
}

TEST (ParameterControl, ScaleAndPositionTruncateTheBaseRectangle)
{
    Fixture f (0, VekContStyle::knob, 42, 42, 65, 64);
    EXPECT_EQ (f.control->getBounds(), juce::Rectangle<int> (42, 26, 65, 64));

    f.control->setScale (1012.0f / 1191.0f);
    EXPECT_EQ (f.control->getBounds(), juce::Rectangle<int> (35, 22, 55, 54));

    f.control->setScale (1.5f);
    f.control->setPosition (11, 42);
    EXPECT_EQ (f.control->getBounds(), juce::Rectangle<int> (16, 39, 97, 96));
}

TEST (ParameterControl, ControlWithoutARowTakesNoInput)
{
    TestProcessor p;
    VekCont c (p.processor.get());
    c.setBounds (0, 0, 50, 50);
    click (c, 10, 10);
    wheelAt (c, 5, 5, 1.0f);
    c.setValueFromUser (3);
    c.toggleValue();
    EXPECT_TRUE (p.output->take().empty());
}

TEST (Gallery, ParameterControls)
{
    TestProcessor p;
    constexpr float zoom = 3.0f;
    juce::Image sheet (juce::Image::ARGB, 1100, 340, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3c4146));

    const auto place = [&] (VekCont& c, int x, int y) { paintAt (g, c, { x, y }); };

    const auto make = [&] (int param, int style, int w, int h, int value)
    {
        const auto& t = p.state().getTables();
        auto c = std::make_unique<VekCont> (p.processor.get());
        c->setup (param, ParDes::getParameterName (param).substring (0, 12), 0, 16, w, h,
                  t.getMin (param), t.getMax (param), style, t.getDisplayType (param));
        c->setBackgroundFill (juce::Colour (0xff3c4146));
        c->setScale (zoom);
        c->shownValue = -1;
        c->setValueAndText (value, ParDes::getValueText (t.getDisplayType (param), value));
        return c;
    };

    // A knob at its bottom, middle and top: the top must reach full clockwise.
    int x = 10;
    juce::Rectangle<int> knobAt[3];
    int i = 0;
    for (int value : { 0, 64, 127 })
    {
        auto knob = make (21, VekContStyle::knob, 65, 64, value);
        place (*knob, x, 10);
        knobAt[i++] = knob->getBounds().withPosition (x, 10);
        x += knob->getWidth() + 10;
    }

    auto lampOff = make (12, VekContStyle::ledSwitch, 105, 20, 0);
    auto lampOn = make (12, VekContStyle::ledSwitch, 105, 20, 1);
    auto centred = make (24, VekContStyle::centredLedSwitch, 65, 45, 1);
    auto field = make (73, VekContStyle::menuField, 115, 32, 6);     // the longest destination text
    auto narrow = make (103, VekContStyle::menuField, 81, 32, 12);   // "3 Oct Up/Down" in the narrowest field
    place (*lampOff, 10, 220);
    place (*lampOn, 340, 220);
    place (*centred, 660, 200);
    place (*field, 10, 270);
    place (*narrow, 800, 230);

    ASSERT_TRUE (writeGalleryPng (sheet, "parameter_controls.png"));

    // Just short of where the arc ends fully clockwise (143 of 150 degrees,
    // radius 14 around the knob's centre, clear of the tip): amber only at the
    // top of the range, and only when the top frame is the full sweep.
    const auto arcEnd = [&] (const juce::Rectangle<int>& at)
    {
        const float cx = (float) (65 / 2) + 14.0f * 0.6018f;
        const float cy = 16.0f + 14.0f * 0.7986f;
        return sheet.getPixelAt (at.getX() + (int) (cx * zoom), at.getY() + (int) (cy * zoom));
    };
    const auto isAmber = [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getBlue() < 0x60; };
    EXPECT_TRUE (isAmber (arcEnd (knobAt[2])));
    EXPECT_FALSE (isAmber (arcEnd (knobAt[1])));
    EXPECT_FALSE (isAmber (arcEnd (knobAt[0])));
}
