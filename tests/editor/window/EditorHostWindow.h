#pragma once

// What the real-window test hosts share on Linux: the message loop and the
// editor's window of EditorWindow.h, and the screen read back from the X
// server.

#include "EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace editorhost
{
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
