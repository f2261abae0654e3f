#pragma once

#include <juce_graphics/juce_graphics.h>

// The controls are designed around "Arial". Where the system has no Arial
// (Linux), the metric-compatible Liberation Sans stands in, so text widths
// match the design.

// The typeface that stands for "Arial" on this system (looked up once).
const juce::String& arialTypefaceName();

// Maps a typeface name a control was given to the one to use: "Arial" (any
// case) becomes arialTypefaceName(), every other name is kept.
juce::String skinTypefaceName (const juce::String& requestedName);

// "Arial" at the given height in pixels with juce::Font style flags.
juce::Font arialFont (float height, int styleFlags = juce::Font::plain);
