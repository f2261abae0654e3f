/*
 * Tests the listener list that VekBut notifies, the VekBut push button in each of its looks, and
 * the font and image lookups, all without putting anything on the desktop. Gesture copies JUCE's
 * mouse routing: it picks the child under a point once, at the press, and sends any drag and the
 * release to that same child. If that child was deleted in between, it sends nothing. Recorder and
 * Counter are listeners that log or count what they receive, and makeButton builds a visible,
 * laid-out button that hit tests can find. The later deletion tests depend on the order pinned
 * down early on: change listeners are called before button listeners, and each list is walked from
 * its newest entry.
 */
#include "controls/ControlListeners.h"
#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "controls/VekBut.h"
#include "core/VekResor.h"
#include "support/GuiTestHelpers.h"

#include <TarsivoResources.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Components are never put on the desktop: mouse handlers get synthetic events,
// routed to whatever child the hit test finds at the point, as JUCE would.
namespace
{
    // The mouse gesture JUCE would deliver: the press goes to the component under
    // the point, drags and the release go to that same component.
    class Gesture
    {
    public:
        Gesture (juce::Component& rootToUse, juce::Point<int> at) : root (rootToUse)
        {
            // getComponentAt descends into visible children that pass the hit test, or returns
            // null on a miss. For a look with an inner button, the press therefore lands on that
            // inner button and not on the VekBut itself.
            target = root.getComponentAt (at);
            if (target != nullptr)
                target->mouseDown (mouseAt (*target, target->getLocalPoint (&root, at)));
        }

        void dragTo (juce::Point<int> at)
        {
            // The SafePointer reads null once a callback has deleted the target, so a drag or
            // release after a self-closing press does nothing.
            if (target != nullptr)
                target->mouseDrag (dragAt (*target, target->getLocalPoint (&root, at)));
        }

        void releaseAt (juce::Point<int> at)
        {
            if (target != nullptr)
                target->mouseUp (mouseAt (*target, target->getLocalPoint (&root, at)));
        }

        // This is public so a test can check that the component that took the press went away with
        // its panel.
        juce::Component::SafePointer<juce::Component> target;

    private:
        juce::Component& root;
    };

    struct Recorder : public vekbutListener,
                      public vekbutChangeListener
    {
        Recorder (std::vector<std::string>& logToUse, std::string nameToUse)
            : log (logToUse), name (std::move (nameToUse)) {}

        // Each entry names the listener and what it received, so one shared log shows the order
        // across both listener kinds.
        void buttonPressed (int buttonId) override   { log.push_back (name + ":pressed " + std::to_string (buttonId)); }
        void vekButChanged (VekBut* source) override { log.push_back (name + ":changed " + source->caption.toStdString()); }

        std::vector<std::string>& log;
        std::string name;
    };

    struct Counter : public vekbutListener
    {
        void buttonPressed (int) override { ++count; }
        int count = 0;
    };

    std::unique_ptr<VekBut> makeButton (VekButStyle style, int w = 50, int h = 18)
    {
        // Caption "OK" and id 42 are the values that appear in Recorder's log entries.
        auto button = std::make_unique<VekBut> ("OK", 42, style);
        // JUCE's getComponentAt returns null for a hidden component, which would leave Gesture
        // with no target.
        button->setVisible (true);
        // setup places the button and, for looks that have one, creates the inner button. Until it
        // runs, the bounds are empty.
        button->setup (0, 0, w, h, true);
        return button;
    }
}

//==============================================================================
TEST (ListenerArray, AddsOnceAndNotifiesLastAddedFirst)
{
    std::vector<std::string> log;
    Recorder a (log, "A"), b (log, "B");
    ListenerArray<vekbutListener> array;

    array.add (&a);
    array.add (&b);
    // The repeated add of a and the null pointer are both ignored, which leaves two entries.
    array.add (&a);
    array.add (nullptr);
    EXPECT_EQ (array.size(), 2);

    juce::Component source;
    // The walk starts from the newest entry: b was added after a, so B logs first.
    EXPECT_TRUE (array.call (&source, [] (vekbutListener& l) { l.buttonPressed (1); }));
    EXPECT_EQ (log, (std::vector<std::string> { "B:pressed 1", "A:pressed 1" }));

    array.remove (&b);
    log.clear();
    array.call (&source, [] (vekbutListener& l) { l.buttonPressed (2); });
    EXPECT_EQ (log, (std::vector<std::string> { "A:pressed 2" }));

    ListenerArray<vekbutListener> empty;
    // An empty array also reports true.
    EXPECT_TRUE (empty.call (&source, [] (vekbutListener& l) { l.buttonPressed (3); }));
}

TEST (ListenerArray, CallbacksMayAddOrRemoveListenersWhileNotifying)
{
    // A listener that changes the array from inside its callback: the walk goes
    // on over what is left and never calls an entry twice.
    struct Mutator : public vekbutListener
    {
        std::function<void()> action;
        int count = 0;
        void buttonPressed (int) override { ++count; if (action) action(); }
    };

    ListenerArray<vekbutListener> array;
    Mutator first, second, third, late;
    array.add (&first);
    array.add (&second);
    array.add (&third);

    // late is appended while the walk is running. This pass does not reach it, but the next pass
    // does.
    third.action = [&] { array.add (&late); };          // appended behind the walk
    // The walk order is third, second, first. When second runs, third has already been called,
    // second removes itself during its own call, and first is still reached.
    second.action = [&] { array.remove (&third); array.remove (&second); };

    juce::Component source;
    array.call (&source, [] (vekbutListener& l) { l.buttonPressed (0); });
    EXPECT_EQ (third.count, 1);
    EXPECT_EQ (second.count, 1);
    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (late.count, 0);

    // Only first and late remain, and late, being newer, runs first.
    array.call (&source, [] (vekbutListener& l) { l.buttonPressed (0); });
    EXPECT_EQ (late.count, 1);
    EXPECT_EQ (first.count, 2);
    EXPECT_EQ (second.count, 1);
    EXPECT_EQ (third.count, 1);
}

//==============================================================================
TEST (VekBut, ChangeListenersComeBeforeButtonListenersLastAddedFirst)
{
    std::vector<std::string> log;
    Recorder a (log, "A"), b (log, "B"), c (log, "C"), d (log, "D");

    auto button = makeButton (VekButStyle::plain);
    // The button listeners end up as a, c and the change listeners as b, d; each repeated add is
    // dropped.
    button->addListener (&a);
    button->addChangeListener (&b);
    button->addListener (&c);
    button->addChangeListener (&d);
    button->addListener (&a);
    button->addChangeListener (&d);

    // The plain look fires on the press, so the release adds nothing and each listener appears
    // once.
    Gesture (*button, { 25, 9 }).releaseAt ({ 25, 9 });

    // D then B, the change listeners newest first, come before C then A, the button listeners
    // newest first.
    EXPECT_EQ (log, (std::vector<std::string> { "D:changed OK", "B:changed OK", "C:pressed 42", "A:pressed 42" }));
}

TEST (VekBut, FiringTableOfEachLook)
{
    // Button 50 x 18. The grey look's inner button ends 2 rows above the bottom,
    // so rows 16 and 17 belong to the VekBut itself; the orange looks' inner
    // button covers everything.
    struct Case
    {
        VekButStyle style;
        int pressY;
        bool dragOff;       // the press is dragged off the button and released there
        int afterPress;
        int afterRelease;
    };

    // Plain fires on the press, whatever happens next. The orange looks' inner button spans rows
    // -3..20, so rows 0 and 17 hit it; it fires on a release over the button and not at all when
    // dragged off. In the grey look, rows 9 and 15 hit the inner button and fire on release, while
    // rows 16 and 17 hit the VekBut and fire on the press, like plain.
    const Case cases[] = {
        { VekButStyle::plain,     9,  false, 1, 1 },
        { VekButStyle::plain,     9,  true,  1, 1 },
        { VekButStyle::orangeTab, 9,  false, 0, 1 },
        { VekButStyle::orangeTab, 17, false, 0, 1 },
        { VekButStyle::orangeTab, 9,  true,  0, 0 },
        { VekButStyle::orange,    9,  false, 0, 1 },
        { VekButStyle::orange,    0,  false, 0, 1 },
        { VekButStyle::orange,    9,  true,  0, 0 },
        { VekButStyle::grey,      9,  false, 0, 1 },
        { VekButStyle::grey,      15, false, 0, 1 },
        { VekButStyle::grey,      16, false, 1, 1 },
        { VekButStyle::grey,      17, false, 1, 1 },
        { VekButStyle::grey,      9,  true,  0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("look " + std::to_string ((int) c.style) + " at y " + std::to_string (c.pressY)
                      + (c.dragOff ? " dragged off" : ""));

        auto button = makeButton (c.style);
        Counter counter;
        button->addListener (&counter);

        Gesture gesture (*button, { 25, c.pressY });
        EXPECT_EQ (counter.count, c.afterPress);

        // Row 60 lies well below the 18-row button, so the release lands off it.
        const juce::Point<int> releasePoint = c.dragOff ? juce::Point<int> { 25, 60 } : juce::Point<int> { 25, c.pressY };
        if (c.dragOff)
            gesture.dragTo (releasePoint);

        gesture.releaseAt (releasePoint);
        EXPECT_EQ (counter.count, c.afterRelease);
    }
}

TEST (VekBut, PlainLookFiresOnEveryPressAndShowsPressedUntilRelease)
{
    auto button = makeButton (VekButStyle::plain);
    Counter counter;
    button->addListener (&counter);

    for (int press = 1; press <= 3; ++press)
    {
        // The pressed flag is raised on mouseDown and cleared on mouseUp. The count rises once per
        // press and never on the release.
        button->mouseDown (mouseAt (*button, 10, 10));
        EXPECT_TRUE (button->pressed);
        EXPECT_EQ (counter.count, press);

        button->mouseUp (mouseAt (*button, 10, 10));
        EXPECT_FALSE (button->pressed);
        EXPECT_EQ (counter.count, press);
    }
}

TEST (VekBut, SetupMakesTheInnerButtonOncePerLook)
{
    struct Case
    {
        VekButStyle style;
        bool hasInner;
        juce::Rectangle<int> innerBounds;   // for setup (5, 6, 50, 18)
        juce::uint32 innerColour;
        juce::uint32 caption;
        float fontHeight;
    };

    // Inner bounds are relative to the VekBut. The orange looks run from 3 rows above the button
    // to 3 below it (-3 + 24 = 21). The grey look starts 5 rows above and ends at row 16 (-5 +
    // 21), which leaves rows 16 and 17 uncovered.
    const Case cases[] = {
        { VekButStyle::plain,     false, {},                 0,          0xffffffff, 13.0f },
        { VekButStyle::orangeTab, true,  { 0, -3, 50, 24 },  0xffc87003, 0xff000000, 12.0f },
        { VekButStyle::orange,    true,  { 0, -3, 50, 24 },  0xffc87003, 0xff000000, 12.0f },
        { VekButStyle::grey,      true,  { 0, -5, 50, 21 },  0xff5a6163, 0xffffffff, 13.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("look " + std::to_string ((int) c.style));

        VekBut button ("X", 1, c.style);
        // Construction alone creates no inner button and places nothing; setup does both.
        EXPECT_EQ (button.innerButton, nullptr);
        EXPECT_TRUE (button.getBounds().isEmpty());

        button.setup (5, 6, 50, 18, true);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 50, 18));
        EXPECT_EQ (button.captionColour.getARGB(), c.caption);
        EXPECT_EQ (button.fontHeight, c.fontHeight);
        EXPECT_EQ (button.innerButton != nullptr, c.hasInner);

        if (! c.hasInner)
        {
            // With no inner button, the plain look uses these two colours of its own.
            EXPECT_EQ (button.normalColour.getARGB(), 0xff202d31u);
            EXPECT_EQ (button.pressedColour.getARGB(), 0xff040405u);
            continue;
        }

        auto* inner = button.innerButton.get();
        EXPECT_EQ (inner->getBounds(), c.innerBounds);
        EXPECT_EQ (inner->findColour (juce::TextButton::buttonColourId).getARGB(), c.innerColour);
        EXPECT_TRUE (inner->isConnectedOnLeft() && inner->isConnectedOnRight());
        EXPECT_TRUE (inner->getButtonText().isEmpty());
        EXPECT_TRUE (inner->isVisible());

        // Resizing the VekBut leaves the inner button alone.
        button.setBounds (0, 0, 80, 30);
        EXPECT_EQ (inner->getBounds(), c.innerBounds);

        // A second setup reuses the inner button and only moves it.
        button.setup (0, 0, 70, 20, false);
        EXPECT_EQ (button.innerButton.get(), inner);
        EXPECT_EQ (button.getNumChildComponents(), 1);
        // With its last argument false, setup resizes the inner button to 70 wide but leaves the
        // VekBut at the 80 x 30 set just before.
        EXPECT_EQ (inner->getWidth(), 70);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 80, 30));

        // Still one click, one notification.
        button.setVisible (true);
        Counter counter;
        button.addListener (&counter);
        // Point (20, 8) falls inside every look's inner button, so both the press and the release
        // go to the inner button.
        Gesture (button, { 20, 8 }).releaseAt ({ 20, 8 });
        EXPECT_EQ (counter.count, 1);
    }
}

TEST (VekBut, PanelDeletedFromItsOwnButtonsCallbackStopsCleanly)
{
    // A message box or progress overlay closed from its own button: whatever
    // listener deletes the panel, no listener after it is called and nothing of
    // the deleted button is touched again (checked by the AddressSanitizer build).
    struct Panel : public juce::Component
    {
        explicit Panel (VekButStyle style)
        {
            button = std::make_unique<VekBut> ("OK", 1211, style);
            addAndMakeVisible (*button);
            // The button covers panel rows 10..33. Row 33 is in the grey look's strip below its
            // inner button.
            button->setup (10, 10, 60, 24, true);
            setBounds (0, 0, 100, 50);
            setVisible (true);
        }

        std::unique_ptr<VekBut> button;
    };

    struct Closer : public vekbutListener,
                    public vekbutChangeListener
    {
        // This points at the test's owning pointer, so resetting it deletes the panel together
        // with the button whose callback is running.
        std::unique_ptr<Panel>* panel = nullptr;
        void buttonPressed (int) override          { panel->reset(); }
        void vekButChanged (VekBut*) override      { panel->reset(); }
    };

    struct Late : public vekbutListener,
                  public vekbutChangeListener
    {
        int calls = 0;
        void buttonPressed (int) override     { ++calls; }
        void vekButChanged (VekBut*) override { ++calls; }
    };

    struct Case
    {
        VekButStyle style;
        int pressY;            // in panel coordinates; the button spans rows 10..33
        bool closeOnChange;    // else the panel is closed from buttonPressed
    };

    // Plain and grey row 33 fire on the press, so the panel is gone inside the Gesture
    // constructor. Grey row 20 and the orange tab fire on the release.
    const Case cases[] = {
        { VekButStyle::plain,     20, true },
        { VekButStyle::plain,     20, false },
        { VekButStyle::grey,      20, true },
        { VekButStyle::grey,      33, true },    // the strip below the inner button
        { VekButStyle::grey,      33, false },
        { VekButStyle::orangeTab, 20, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("look " + std::to_string ((int) c.style) + " at y " + std::to_string (c.pressY)
                      + (c.closeOnChange ? " closed on change" : " closed on press"));

        auto panel = std::make_unique<Panel> (c.style);
        Closer closer;
        closer.panel = &panel;
        Late late;

        // Added before the closer, so called after it.
        panel->button->addListener (&late);

        // When closing on change, the change list is late, closer. closer runs first and deletes
        // the panel, so late gets nothing: 0 calls. When closing on press, the change pass reaches
        // late (1 call), and then the button list late, closer runs closer first.
        if (c.closeOnChange)
        {
            panel->button->addChangeListener (&late);
            panel->button->addChangeListener (&closer);
        }
        else
        {
            panel->button->addChangeListener (&late);
            panel->button->addListener (&closer);
        }

        Gesture gesture (*panel, { 30, c.pressY });

        // Gesture keeps the panel as its root by reference, so the release is sent only while the
        // panel still exists.
        if (panel != nullptr)
            gesture.releaseAt ({ 30, c.pressY });

        EXPECT_EQ (panel, nullptr);
        // The press went to the VekBut or to its inner button, and both were deleted with the
        // panel.
        EXPECT_EQ (gesture.target, nullptr);
        EXPECT_EQ (late.calls, c.closeOnChange ? 0 : 1);
    }
}

//==============================================================================
TEST (SkinHelpers, ArialResolvesToAnInstalledMetricCompatibleFace)
{
    const auto names = juce::Font::findAllTypefaceNames();
    const auto& chosen = arialTypefaceName();

    // Whichever face is chosen must be installed.
    EXPECT_TRUE (names.contains (chosen)) << chosen;

    // When Arial is missing and Liberation Sans is present, that face is the expected choice.
    if (! names.contains ("Arial") && names.contains ("Liberation Sans"))
    {
        EXPECT_EQ (chosen, "Liberation Sans");
    }

    const auto bold = arialFont (18.0f, juce::Font::bold);
    EXPECT_EQ (bold.getTypefaceName(), chosen);
    EXPECT_FLOAT_EQ (bold.getHeight(), 18.0f);
    EXPECT_TRUE (bold.isBold());

    // The lower-case "arial" maps to the chosen face, and other names pass through unchanged.
    EXPECT_EQ (skinTypefaceName ("arial"), chosen);
    EXPECT_EQ (skinTypefaceName ("Courier"), "Courier");
}

TEST (SkinHelpers, SkinImagesComeFromTheEmbeddedPngsAndAreShared)
{
    juce::ImagePixelData::Ptr firstPixels;
    {
        // As while a plug-in instance lives: its engine holds the store.
        const juce::SharedResourcePointer<SkinImageStore> instance;

        // The image is looked up by its embedded file name, dot included.
        const auto key = getSkinImage ("white_key.png");
        ASSERT_TRUE (key.isValid());
        EXPECT_EQ (key.getWidth(), 25);
        EXPECT_EQ (key.getHeight(), 152);

        // Decoded once: a second fetch shares the same pixels.
        EXPECT_EQ (getSkinImage ("white_key.png").getPixelData(), key.getPixelData());
        // Holding the pixel data keeps the first decode alive, so a later decode cannot reuse its
        // address and the inequality below has meaning.
        firstPixels = key.getPixelData();

        // Not through JUCE's image cache, whose timer would outlive the last
        // instance and be torn down off the message thread.
        EXPECT_TRUE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) TarsivoResources::white_key_png).isNull());
    }

    // The store went with its last holder: nothing is kept past the instances.
    EXPECT_NE (getSkinImage ("white_key.png").getPixelData(), firstPixels.get());

    EXPECT_FALSE (getSkinImage ("no_such_image.png").isValid());
    // The underscore form used by the resource symbol is refused, as are unknown names and a null
    // pointer.
    EXPECT_FALSE (getSkinImage ("white_key_png").isValid());
    EXPECT_FALSE (getSkinImage (nullptr).isValid());
}
