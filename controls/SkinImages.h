#pragma once

#include <juce_graphics/juce_graphics.h>

// A skin image compiled into the plug-in, by its file name under resources/skin
// (for example "white_key.png"). Decoded once while any plug-in instance lives
// (SkinImageStore) and shared by every control that asks for it. An unknown
// name gives a null image.
juce::Image getSkinImage (const char* pngName);
