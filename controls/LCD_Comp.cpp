/*
 * Draws the program display and reports which of its three fields a press lands in. The setters
 * only store text and repaint. paint places everything in 180 x 43 design pixels multiplied by
 * scale, so setPositionAndScale has to set scale for both the drawing and mouseDown's field
 * borders to match the component's size.
 */
#include "LCD_Comp.h"

#include "SkinFonts.h"
#include "SkinImages.h"

namespace
{
    // "A:001" .. "C:128": the bank letter and the program number counted from 1.
    juce::String makeSlotText (int bank, int program)
    {
        // Bank 0 gives 'A' and program 0 gives "001"; bank 2 with program 127 gives "C:128".
        return juce::String::charToString ((juce::juce_wchar) ('A' + bank))
             + ":" + juce::String (program + 1).paddedLeft ('0', 3);
    }
}

LCD_Comp::LCD_Comp (MidiCntrState* s)
    : glassImage (getSkinImage ("lcd_glass.png")),
      screenImage (getSkinImage ("lcd_screen.png")),
      state (s)
{
    // Marks the stored state as used so the compiler does not warn about it.
    juce::ignoreUnused (state);
    setSize (180, 43);
}

void LCD_Comp::setSlot (int bank, int program)
{
    slotText = makeSlotText (bank, program);
    repaint();
}

void LCD_Comp::setCategory (int, const juce::String& newCategoryName)
{
    categoryName = newCategoryName;
    repaint();
}

void LCD_Comp::showProgram (int bank, int program, int, const juce::String& newName, const juce::String& newCategoryName)
{
    slotText = makeSlotText (bank, program);
    name = newName;
    categoryName = newCategoryName;
    repaint();
}

void LCD_Comp::setPositionAndScale (int x, int y, float newScale)
{
    // At scale 1.5 this gives 270 x 64, because the int cast drops the half pixel.
    setBounds (x, y, (int) (180.0f * newScale), (int) (43.0f * newScale));
    scale = newScale;
    repaint();
}

void LCD_Comp::mouseDown (const juce::MouseEvent& e)
{
    // The boundary row belongs to the top fields.
    if ((float) e.y > 22.0f * scale)
        clickArea = lcdNameArea;
    else if ((float) e.x > 62.0f * scale)
        clickArea = lcdCategoryArea;
    else
        clickArea = lcdSlotArea;

    sendChangeMessage();
}

void LCD_Comp::paint (juce::Graphics& g)
{
    // Maps a design coordinate to pixels, truncating the same way the bounds do.
    const auto s = [this] (float v) { return (int) (v * scale); };

    g.fillAll (juce::Colour (0xffffffff));

    g.drawImage (screenImage, 0, 0, s (180.0f), s (43.0f),
                 0, 0, screenImage.getWidth(), screenImage.getHeight());

    g.setColour (juce::Colour (0xff202020));
    g.setFont (arialFont (13.0f * scale));
    g.drawText (slotText, s (10.0f), s (5.0f), s (104.0f), s (14.0f), juce::Justification::left, true);
    g.drawText (categoryName, s (62.0f), s (5.0f), s (108.0f), s (13.0f), juce::Justification::left, true);

    g.setColour (juce::Colour (0xff101010));
    g.setFont (arialFont (18.0f * scale, juce::Font::bold));
    g.drawText (name, s (10.0f), s (22.0f), s (170.0f), s (12.0f), juce::Justification::left, true);

    // The opacity applies to the glass image drawn next, so the text shows through it.
    g.setOpacity (0.5f);
    g.drawImage (glassImage, 0, 0, s (180.0f), s (43.0f),
                 0, 0, glassImage.getWidth(), glassImage.getHeight());
}
