#pragma once

// How the LIBRARY list and the PRESET BANK list draw: each row on a rounded
// pill with its number (from 1), a name and a category name, the selected row
// lighter and bold; right of the rows a rounded scroll track with the thumb.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Sizes and colours of the rows.
struct PillRowLook
{
    juce::Colour background { 0xff373535 };
    int rowHeight = 34;
    int numberFontSize = 14;
    int nameFontSize = 15;
    int categoryFontSize = 12;
    juce::Colour number { 0xffaaaaaa }, name { 0xffcccccc }, category { 0xffbbbbbb };
    juce::Colour selectedNumber { 0xffeeeeee }, selectedName { 0xffffffff }, selectedCategory { 0xffffffff };
};

namespace PillRows
{
    // Paints the shown rows from the first one, each with its origin at the
    // top left of its place (row i of the view at y = i * rowHeight); rows
    // past the end of the list are left out.
    void paintShownRows (juce::Graphics& g, int firstRow, int shown, int rowCount, int rowHeight,
                         const std::function<void (juce::Graphics&, int row)>& paintRow);

    // One row, drawn from (0, 0): the background, a pill `width` wide and the
    // look's row height less 8 tall, the row's number, the name and the
    // category name ending 20 pixels before the row area's width.
    void drawRow (juce::Graphics& g, int width, int rowAreaWidth, const PillRowLook& look, bool selected,
                  int row, const juce::String& name, const juce::String& categoryName);

    // The scroll track right of the row area, the strip's full height.
    // Returns the x at which the thumb stands.
    int drawTrack (juce::Graphics& g, int rowAreaWidth, int stripWidth, int height);

    // The thumb at its place, fully opaque; nothing for an invalid image.
    void drawThumb (juce::Graphics& g, const juce::Image& thumb, int x, int top);
}
