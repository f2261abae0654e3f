#include "controls/AppBar.h"
#include "controls/SkinFonts.h"
#include "controls/VekBut.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Paints the buttons and the top bar in each of their states into one picture
// for a person to look at: <build>/gallery/buttons.png. Only a few pixels are
// checked here, not the artwork.
namespace
{
    constexpr juce::uint32 galleryBackground = 0xff2a2b2e;

    struct Tile
    {
        juce::String title;
        std::function<std::unique_ptr<juce::Component>()> make;
        juce::Point<int> origin;      // where the tile's component lands in the gallery
        juce::Rectangle<int> bounds;  // filled in when painted
    };

    void caption (juce::Graphics& g, const juce::String& text, int x, int y)
    {
        g.setColour (juce::Colour (0xffb8b8b8));
        g.setFont (arialFont (11.0f));
        g.drawText (text, x, y, 300, 14, juce::Justification::centredLeft, true);
    }

    std::unique_ptr<VekBut> button (const char* text, VekButStyle style, int w, int h)
    {
        auto b = std::make_unique<VekBut> (text, 1, style);
        b->setVisible (true);
        b->setup (0, 0, w, h, true);
        return b;
    }

    std::unique_ptr<juce::Component> pressedPlain()
    {
        auto b = button ("SEQUENCER", VekButStyle::plain, 90, 22);
        b->pressed = true;
        return b;
    }

    std::unique_ptr<juce::Component> withInnerState (std::unique_ptr<VekBut> b, juce::Button::ButtonState state)
    {
        b->innerButton->setState (state);
        return b;
    }

    juce::uint32 argbAt (const juce::Image& image, juce::Point<int> p)
    {
        return image.getPixelAt (p.x, p.y).getARGB();
    }
}

TEST (Gallery, ButtonsAndTopBar)
{
    const int width = 1040;
    const int height = 180;
    juce::Image gallery (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (gallery);
    g.fillAll (juce::Colour (galleryBackground));

    // The top bar with its labels written as the editor writes them.
    AppBar bar (nullptr);
    bar.setVisible (true);
    bar.channelLabel->setText ("Chan: 1");
    bar.statusLabel->setText ("Mopho Keyboard on line");
    const juce::Point<int> barOrigin { 8, 22 };
    caption (g, "top bar", 8, 4);
    paintAt (g, bar, barOrigin);

    // The same bar with the BANK tab held down and the status off line.
    AppBar barDown (nullptr);
    barDown.setVisible (true);
    barDown.bankButton->innerButton->setState (juce::Button::buttonDown);
    barDown.fileButton->innerButton->setState (juce::Button::buttonOver);
    barDown.channelLabel->setText ("Chan: 16");
    barDown.statusLabel->setText ("Mopho Keyboard off line");
    const juce::Point<int> barDownOrigin { 8, 68 };
    caption (g, "top bar: BANK down, FILE hovered", 8, 50);
    paintAt (g, barDown, barDownOrigin);

    std::vector<Tile> tiles = {
        { "5 plain",           [] { return std::unique_ptr<juce::Component> (button ("SEQUENCER", VekButStyle::plain, 90, 22)); }, {}, {} },
        { "5 pressed",         [] { return pressedPlain(); }, {}, {} },
        { "130 tab",           [] { return std::unique_ptr<juce::Component> (button ("BANK", VekButStyle::orangeTab, 50, 18)); }, {}, {} },
        { "130 hover",         [] { return withInnerState (button ("BANK", VekButStyle::orangeTab, 50, 18), juce::Button::buttonOver); }, {}, {} },
        { "130 down",          [] { return withInnerState (button ("BANK", VekButStyle::orangeTab, 50, 18), juce::Button::buttonDown); }, {}, {} },
        { "135 orange",        [] { return std::unique_ptr<juce::Component> (button ("WRITE", VekButStyle::orange, 70, 24)); }, {}, {} },
        { "135 down",          [] { return withInnerState (button ("WRITE", VekButStyle::orange, 70, 24), juce::Button::buttonDown); }, {}, {} },
        { "140 grey",          [] { return std::unique_ptr<juce::Component> (button ("CANCEL", VekButStyle::grey, 60, 24)); }, {}, {} },
        { "140 down",          [] { return withInnerState (button ("CANCEL", VekButStyle::grey, 60, 24), juce::Button::buttonDown); }, {}, {} },
        { "menu icon",         [] { return std::unique_ptr<juce::Component> (std::make_unique<AppSetBarBut> (nullptr)); }, {}, {} },
    };

    std::vector<std::unique_ptr<juce::Component>> keep;
    int x = 8;
    const int tileTop = 130;

    for (auto& tile : tiles)
    {
        auto c = tile.make();
        caption (g, tile.title, x, tileTop - 18);

        // The menu icon draws only its bars; show it on the bar's amber.
        if (dynamic_cast<AppSetBarBut*> (c.get()) != nullptr)
        {
            g.setColour (juce::Colour (AppBar::barColour));
            g.fillRect (x, tileTop, c->getWidth(), c->getHeight());
        }

        tile.origin = { x, tileTop };
        tile.bounds = c->getLocalBounds() + tile.origin;
        paintAt (g, *c, tile.origin);
        x += juce::jmax (c->getWidth(), 80) + 18;
        keep.push_back (std::move (c));
    }

    ASSERT_TRUE (writeGalleryPng (gallery, "buttons.png"));
    EXPECT_GT (galleryFile ("buttons.png").getSize(), 0);

    auto isBright = [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f; };
    auto isDark   = [] (juce::Colour c) { return c.getBrightness() < 0.2f; };

    // The bar's amber fill to the right of the status label, and the status text on it.
    EXPECT_EQ (argbAt (gallery, barOrigin + juce::Point<int> { 1000, 12 }), 0xffdca202u);
    EXPECT_GT (countPixels (gallery, bar.statusLabel->getBounds() + barOrigin, isBright), 30);

    // Channel label: grey outline, black inside, white text.
    EXPECT_EQ (argbAt (gallery, barOrigin + juce::Point<int> { 511, 10 }), 0xff9f9f9fu);
    EXPECT_EQ (argbAt (gallery, barOrigin + juce::Point<int> { 513, 4 }), 0xff000000u);
    EXPECT_GT (countPixels (gallery, bar.channelLabel->getBounds() + barOrigin, isBright), 20);

    // The tabs: black caption and the hard black bottom row on the orange.
    const auto bank = bar.bankButton->getBounds() + barOrigin;
    EXPECT_GT (countPixels (gallery, bank.withTrimmedBottom (1), isDark), 20);
    EXPECT_EQ (countPixels (gallery, bank.withTrimmedTop (bank.getHeight() - 1), isDark), bank.getWidth());
    const auto orange = gallery.getPixelAt (bank.getX() + 3, bank.getY() + 3);
    EXPECT_GT (orange.getRed(), 150);
    EXPECT_GT (orange.getRed(), orange.getGreen());
    EXPECT_GT (orange.getGreen(), orange.getBlue());

    // Plain look: body colour, black edges, white caption; pressed body darker.
    const auto plain = tiles[0].bounds;
    EXPECT_EQ (argbAt (gallery, plain.getPosition() + juce::Point<int> { 3, 3 }), 0xff202d31u);
    EXPECT_EQ (argbAt (gallery, plain.getPosition() + juce::Point<int> { 40, 0 }), 0xff000000u);
    EXPECT_EQ (argbAt (gallery, plain.getPosition() + juce::Point<int> { 40, plain.getHeight() - 1 }), 0xff000000u);
    EXPECT_GT (countPixels (gallery, plain, isBright), 30);
    EXPECT_EQ (argbAt (gallery, tiles[1].bounds.getPosition() + juce::Point<int> { 3, 3 }), 0xff040405u);

    // Grey look: white caption on grey; the 2-pixel strip below the inner button
    // shows what lies under the button.
    const auto grey = tiles[7].bounds;
    EXPECT_GT (countPixels (gallery, grey, isBright), 30);
    EXPECT_EQ (argbAt (gallery, grey.getBottomLeft() + juce::Point<int> { 20, -1 }), galleryBackground);

    // Menu icon: black bars on amber.
    const auto icon = tiles[9].bounds.getPosition();
    EXPECT_EQ (argbAt (gallery, icon + juce::Point<int> { 18, 9 }), 0xff000000u);
    EXPECT_EQ (argbAt (gallery, icon + juce::Point<int> { 18, 12 }), 0xffdca202u);
}
