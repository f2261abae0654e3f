/*
 * Drives components under test with synthetic mouse and wheel events, paints them into images for
 * pixel checks, and writes pictures to the build's gallery folder. Most helpers call a component's
 * own handlers directly, with events built by mouseEvent. pressAt and clickAt first hit-test a
 * root component to choose the receiver and convert the point into its coordinates.
 * showFocusedOnDesktop and clickOnScreen use a real window: the window must already be on the
 * desktop before clickOnScreen, which asserts it has a peer.
 */
#include "support/GuiTestHelpers.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Uses one instant as both the event time and the mouse-down time, the position as the
    // mouse-down position, and a click count of 1. `dragged` marks it as a move made with a button
    // held.
    juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos, juce::ModifierKeys mods, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();

        // `target` is both the event component and the originator, so positions are read in its
        // own coordinates.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &target, &target, now, pos, now, 1, dragged);
    }
}

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods)
{
    return mouseEvent (target, local, mods, false);
}

juce::MouseEvent dragAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods)
{
    return mouseEvent (target, local, mods, true);
}

void click (juce::Component& target, int x, int y, juce::ModifierKeys mods)
{
    // Both events go straight to the target's handlers with no hit test, so a child over the point
    // does not take them.
    target.mouseDown (mouseAt (target, x, y, mods));
    target.mouseUp (mouseAt (target, x, y, mods));
}

juce::Component* pressAt (juce::Component& root, juce::Point<int> at, juce::ModifierKeys mods)
{
    // This finds the deepest visible child that claims the point, or `root` itself, or nullptr
    // when the point lies outside `root`.
    auto* target = root.getComponentAt (at);
    if (target != nullptr)
        target->mouseDown (mouseAt (*target, target->getLocalPoint (&root, at), mods));
    return target;
}

juce::Component* clickAt (juce::Component& root, juce::Point<int> at)
{
    auto* target = root.getComponentAt (at);
    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (&root, at);
    // Press and release carry the default left button.
    target->mouseDown (mouseAt (*target, local));
    target->mouseUp (mouseAt (*target, local));
    return target;
}

bool haveDisplay()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return true;

    // Only whether the variable is set is checked, not its value.
    if (std::getenv ("TARSIVO_REQUIRE_DISPLAY") != nullptr)
        ADD_FAILURE() << "no display, in a run that exists to give this test one";

    return false;
}

bool showFocusedOnDesktop (juce::Component& window)
{
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    // Polls the message loop for at most 5000 ms until the window shows and its peer has the
    // keyboard focus.
    return pumpUntil ([&] { return window.isShowing() && window.getPeer()->isFocused(); }, 5000);
}

void clickOnScreen (juce::Component& window, juce::Point<int> at, juce::ModifierKeys button)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr) << "the window is not on the desktop";

    // The real pointer goes there too: JUCE asks the window system where the
    // mouse is when it decides whether a button is still under it.
    juce::Desktop::setMousePosition (window.localPointToGlobal (at));

    // Each event goes to the peer at the same point in window coordinates, stamped with the
    // current time, so JUCE itself finds the component under it.
    const auto send = [peer, position = at.toFloat()] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    send ({});        // the move onto the point
    send (button);    // the press
    send ({});        // the release
}

void wheelAt (juce::Component& target, juce::Point<float> local, float deltaY)
{
    // Every other wheel field stays zero, so there is no horizontal movement.
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    target.mouseWheelMove (mouseAt (target, local), details);
}

//==============================================================================
juce::Image paintToImage (juce::Component& c, juce::Colour background)
{
    // The image starts cleared to transparent and is a software image, so its pixels can be read
    // back directly.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    // Passing true paints the component at full opacity, whatever alpha it has.
    c.paintEntireComponent (g, true);
    return image;
}

void paintAt (juce::Graphics& g, juce::Component& c, juce::Point<int> origin)
{
    // Restores the origin and clip on return, so drawing made afterwards onto the larger picture
    // is unaffected.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin);
    g.reduceClipRegion (c.getLocalBounds());
    c.paintEntireComponent (g, true);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // Clipping keeps getPixelAt inside the image; an area wholly outside it counts 0.
    area = area.getIntersection (image.getBounds());
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;

    return n;
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Unlike countPixels, the area is used as given, so callers keep it within both images.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

juce::File galleryFile (const juce::String& name)
{
    return juce::File (TARSIVO_BINARY_DIR).getChildFile ("gallery").getChildFile (name);
}

bool writeGalleryPng (const juce::Image& image, const juce::String& name)
{
    const auto file = galleryFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so without this deletion a smaller new picture
    // would leave old bytes after it.
    file.deleteFile();

    juce::FileOutputStream out (file);
    // False if the file could not be opened or the PNG could not be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

//==============================================================================
std::vector<juce::String> menuTexts (const juce::PopupMenu& menu, std::vector<int>* ids)
{
    std::vector<juce::String> texts;

    // Without the recursive flag the iterator visits only the top-level items, not the contents of
    // submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.push_back (it.getItem().text);
        if (ids != nullptr)
            ids->push_back (it.getItem().itemID);
    }

    return texts;
}
