#pragma once

// What the real-window test hosts share on Linux: the message loop run by
// hand, a frameless window for the editor, and the screen read back from the
// X server.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace editorhost
{
    // Runs the message loop for a while, so windows map and paint; the
    // plug-in's windows get their events from this same loop.
    inline void runMessages (int ms, const std::function<void()>& eachTurn = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (eachTurn != nullptr)
                eachTurn();

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
        }
    }

    // A frameless window whose client area is the editor and nothing else.
    struct EditorWindow final : public juce::DocumentWindow
    {
        EditorWindow() : juce::DocumentWindow ("Mopho VST", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
        }

        juce::BorderSize<int> getBorderThickness() override        { return {}; }
        juce::BorderSize<int> getContentComponentBorder() override { return {}; }
        void closeButtonPressed() override {}
    };

    // What the X server shows in a rectangle of the screen, whichever window
    // it belongs to (a menu over the editor, say).
    inline juce::Image grabScreen (juce::Rectangle<int> area)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};

        juce::Image result;
        XSync (display, False);

        if (auto* xImage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                      (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, xImage->width, xImage->height, false);
            juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < xImage->height; ++y)
                for (int x = 0; x < xImage->width; ++x)
                {
                    const auto p = XGetPixel (xImage, x, y);
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                               (juce::uint8) ((p >> 8) & 0xff),
                                                               (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (xImage);
        }

        XCloseDisplay (display);
        return result;
    }
}
