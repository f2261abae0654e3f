#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// Which field of the program display was clicked.
enum LcdClickArea
{
    lcdSlotArea = 1,        // the bank:number field, top left
    lcdNameArea = 2,        // the program name, lower part
    lcdCategoryArea = 3     // the category field, top right
};

// The program display in the style of the synthesizer's LCD: bank:number,
// category and program name on a screen picture under a glass picture. A press
// stores the field in clickArea and sends a change message.
class LCD_Comp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    // 180 x 43 at scale 1; the state is not used by the display.
    explicit LCD_Comp (MidiCntrState* state);

    void setSlot (int bank, int program);
    void setCategory (int category, const juce::String& categoryName);
    void showProgram (int bank, int program, int category, const juce::String& name, const juce::String& categoryName);

    // Bounds (x, y, int (180 * scale), int (43 * scale)); owners laying out the
    // 1191-pixel design pass the base position already scaled.
    void setPositionAndScale (int x, int y, float scale);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    float scale = 1.0f;
    juce::String name;
    juce::String slotText;
    juce::String categoryName;
    int clickArea = 0;
    juce::Image glassImage;     // 210 x 66, drawn over everything at half opacity
    juce::Image screenImage;    // 164 x 43, stretched to the display

private:
    MidiCntrState* state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};
