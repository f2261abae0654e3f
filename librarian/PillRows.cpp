/*
 * Drawing for both program lists. paintShownRows walks the visible rows and hands each one a
 * graphics context moved to that row's top, and drawRow paints a single row from (0, 0). drawTrack
 * and drawThumb draw the scroll strip to the right of the rows, and drawTrack returns the x where
 * the thumb belongs.
 */
#include "librarian/PillRows.h"

#include "controls/SkinFonts.h"

namespace PillRows
{
    void paintShownRows (juce::Graphics& g, int firstRow, int shown, int rowCount, int rowHeight,
                         const std::function<void (juce::Graphics&, int row)>& paintRow)
    {
        for (int i = 0; i < shown; ++i)
        {
            const int r = firstRow + i;
            // Rows are consecutive, so the first one past the list ends the loop.
            if (! juce::isPositiveAndBelow (r, rowCount))
                break;

            // The saved state undoes setOrigin after each row, so offsets do not add up from row
            // to row.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, i * rowHeight);
            paintRow (g, r);
        }
    }

    void drawRow (juce::Graphics& g, int width, int rowAreaWidth, const PillRowLook& look, bool selected,
                  int row, const juce::String& name, const juce::String& categoryName)
    {
        g.fillAll (look.background);

        // The pill is inset 4 pixels top and bottom: with rowHeight 34 it spans y 4 to 30.
        const auto pill = juce::Rectangle<float> (0.0f, 4.0f, (float) width, (float) (look.rowHeight - 8));
        g.setColour (juce::Colour (selected ? 0xff7b7f95 : 0xff3b3b43));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (pill, 4.0f, 2.0f);

        const int style = selected ? juce::Font::bold : juce::Font::plain;

        g.setFont (arialFont ((float) look.numberFontSize, style));
        g.setColour (selected ? look.selectedNumber : look.number);
        // The baselines depend on the number font size: at 14, the number sits at y 18 and the
        // name at y 22.
        g.drawSingleLineText (juce::String (row + 1), 7, look.numberFontSize + 4);

        g.setFont (arialFont ((float) look.nameFontSize, style));
        g.setColour (selected ? look.selectedName : look.name);
        g.drawSingleLineText (name, 44, look.numberFontSize + 8);

        g.setFont (arialFont ((float) look.categoryFontSize, style));
        g.setColour (selected ? look.selectedCategory : look.category);
        // The category box starts at numberFontSize - 8 (6 at size 14), is 20 tall, and is
        // right-aligned so the text ends 20 pixels short of the row area.
        g.drawText (categoryName, juce::Rectangle<int> (0, look.numberFontSize - 8, rowAreaWidth - 20, 20),
                    juce::Justification::bottomRight, true);
    }

    int drawTrack (juce::Graphics& g, int rowAreaWidth, int stripWidth, int height)
    {
        // With a 36-pixel strip, the track starts 2 pixels right of the rows and is 24 wide.
        const int x0 = rowAreaWidth + stripWidth / 18;
        const auto track = juce::Rectangle<float> ((float) (x0 + 1), 0.0f, (float) (stripWidth - 12), (float) height);

        g.setColour (juce::Colour (0x50323030));
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (juce::Colour (0x5a4b4f57));
        g.drawRoundedRectangle (track, 3.0f, 2.1f);
        return x0;
    }

    void drawThumb (juce::Graphics& g, const juce::Image& thumb, int x, int top)
    {
        if (! thumb.isValid())
            return;

        g.setOpacity (1.0f);
        g.drawImageAt (thumb, x, top);
    }
}
