/*
 * Checks the top bar: the layout, ids and captions of its tab buttons, how clicks reach listeners
 * by id, its two framed labels, and the menu icon's change messages. Each bar is built with a null
 * owner and made visible, and it is tested in place by hit-testing points or calling mouse
 * handlers directly.
 */
#include "controls/AppBar.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    struct IdLog : public vekbutListener
    {
        // Records the id each pressed button reports, in the order of the clicks.
        void buttonPressed (int buttonId) override { ids.push_back (buttonId); }
        std::vector<int> ids;
    };

    std::unique_ptr<AppBar> makeBar()
    {
        auto bar = std::make_unique<AppBar> (nullptr);
        // A component that is not visible returns nothing from hit tests, so clickAt would find no
        // button without this.
        bar->setVisible (true);
        return bar;
    }
}

TEST (AppBar, ButtonsHaveTheirIdsCaptionsBoundsAndVisibility)
{
    auto bar = makeBar();
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, 1024, 23));
    EXPECT_TRUE (bar->isOpaque());

    struct Row
    {
        VekBut* button;
        const char* caption;
        int id;
        juce::Rectangle<int> bounds;
        bool shown;
    };

    // PREF shares EDIT's x of 235 but sits at y -100 and is hidden.
    const Row rows[] = {
        { bar->bankButton.get(),  "BANK",  99,  { 130, 2, 50, 18 },    true },
        { bar->fileButton.get(),  "FILE",  75,  { 184, 2, 50, 18 },    true },
        { bar->editButton.get(),  "EDIT",  73,  { 235, 2, 50, 18 },    true },
        { bar->midiButton.get(),  "MIDI",  77,  { 76, 2, 50, 18 },     true },
        { bar->prefButton.get(),  "PREF",  730, { 235, -100, 50, 18 }, false },
        { bar->sendButton.get(),  "Send",  701, { 289, 2, 50, 18 },    true },
        { bar->recvButton.get(),  "Recv",  71,  { 340, 2, 50, 18 },    true },
        { bar->writeButton.get(), "WRITE", 969, { 394, 2, 50, 18 },    true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.caption);
        ASSERT_NE (row.button, nullptr);
        EXPECT_EQ (row.button->getParentComponent(), bar.get());
        EXPECT_EQ (row.button->caption, row.caption);
        EXPECT_EQ (row.button->id, row.id);
        EXPECT_EQ (row.button->style, (int) VekButStyle::orangeTab);
        EXPECT_EQ (row.button->getBounds(), row.bounds);
        EXPECT_EQ (row.button->isVisible(), row.shown);
        ASSERT_NE (row.button->innerButton, nullptr);
        // The inner button is 6 pixels taller than its 18-pixel tab, reaching 3 above and 3 below
        // it.
        EXPECT_EQ (row.button->innerButton->getBounds(), juce::Rectangle<int> (0, -3, 50, 24));
    }

    // The icon starts at (-4, -4), so it overhangs the bar's top-left corner.
    EXPECT_EQ (bar->libraryButton->getBounds(), juce::Rectangle<int> (-4, -4, 36, 36));
    EXPECT_TRUE (bar->libraryButton->isVisible());
}

TEST (AppBar, ClicksReachTheOwnerByIdAndPrefIsNeverHit)
{
    auto bar = makeBar();
    IdLog log;

    // PREF gets a listener too, so its absence from the log shows that it is never hit.
    for (auto* button : { bar->bankButton.get(), bar->fileButton.get(), bar->editButton.get(), bar->midiButton.get(),
                          bar->prefButton.get(), bar->sendButton.get(), bar->recvButton.get(), bar->writeButton.get() })
        button->addListener (&log);

    // The middle of each visible button, left to right; EDIT answers at x 235,
    // where the hidden PREF button also sits.
    for (int x : { 100, 155, 209, 260, 314, 365, 419 })
        clickAt (*bar, { x, 11 });

    // The clicks fall in MIDI (76 to 125), BANK, FILE, EDIT, Send, Recv and WRITE in that order,
    // so ids follow screen order, not declaration order.
    EXPECT_EQ (log.ids, (std::vector<int> { 77, 99, 75, 73, 701, 71, 969 }));
}

TEST (AppBar, LabelsAreFramedOpaqueAndEmpty)
{
    auto bar = makeBar();

    // The channel label uses frame mode 2: a grey outline around a black fill.
    auto& channel = *bar->channelLabel;
    EXPECT_EQ (channel.getBounds(), juce::Rectangle<int> (511, 3, 62, 15));
    EXPECT_TRUE (channel.isVisible());
    EXPECT_TRUE (channel.isOpaque());
    EXPECT_TRUE (channel.text.isEmpty());
    EXPECT_EQ (channel.frameMode, 2);
    EXPECT_EQ (channel.backgroundColour.getARGB(), 0xff000000u);
    EXPECT_EQ (channel.outlineColour.getARGB(), 0xff9f9f9fu);
    EXPECT_EQ (channel.textColour.getARGB(), 0xffffffffu);
    EXPECT_EQ (channel.fontHeight, 12.0f);
    EXPECT_EQ (channel.justification, juce::Justification::centred);

    // The status label uses frame mode 1: a plain amber fill with left-aligned text.
    auto& status = *bar->statusLabel;
    EXPECT_EQ (status.getBounds(), juce::Rectangle<int> (582, 2, 600, 15));
    EXPECT_TRUE (status.isVisible());
    EXPECT_TRUE (status.isOpaque());
    EXPECT_TRUE (status.text.isEmpty());
    EXPECT_EQ (status.frameMode, 1);
    EXPECT_EQ (status.backgroundColour.getARGB(), 0xffdca202u);
    EXPECT_EQ (status.fontHeight, 13.0f);
    EXPECT_TRUE ((status.justification & juce::Justification::left) != 0);
}

TEST (AppBar, MenuIconSendsAChangeMessageOnReleaseWhereverItIs)
{
    auto bar = makeBar();
    auto& icon = *bar->libraryButton;
    ChangeLog changes;
    icon.addChangeListener (&changes);

    // A press alone sends nothing.
    icon.mouseDown (mouseAt (icon, 18, 18));
    icon.dispatchPendingMessages();
    EXPECT_TRUE (changes.sources.empty());

    icon.mouseUp (mouseAt (icon, 18, 18));
    icon.dispatchPendingMessages();
    // Every release sends a message, even far outside the icon, so two releases give two messages.
    icon.mouseUp (mouseAt (icon, 300, 90));            // released far outside
    icon.dispatchPendingMessages();

    EXPECT_EQ (changes.sources, (std::vector<juce::ChangeBroadcaster*> { &icon, &icon }));

    // The bar's corner, where the icon overhangs it, is the icon's.
    EXPECT_EQ (bar->getComponentAt (juce::Point<int> { 0, 0 }), &icon);
    icon.removeChangeListener (&changes);
}
