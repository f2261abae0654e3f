/*
 * Builds the rename box's three children once, in the constructor: a 24-row text field across the
 * full 180-pixel width, with Cancel at the left and OK at the right of the strip below it. The
 * field starts out holding the given text.
 */
#include "RenameCnt.h"

#include "SkinFonts.h"

RenameCnt::RenameCnt (int x, int y, const juce::String& text)
{
    okButton = std::make_unique<VekBut> ("OK", okId, VekButStyle::grey);
    addAndMakeVisible (*okButton);
    // OK's left edge at 130 plus its width of 50 meets the box's right edge at 180. Row 26 leaves
    // two empty rows below the 24-row field.
    okButton->setup (130, 26, 50, 18, true);

    cancelButton = std::make_unique<VekBut> ("Cancel", cancelId, VekButStyle::grey);
    addAndMakeVisible (*cancelButton);
    cancelButton->setup (0, 26, 50, 18, true);

    editor = std::make_unique<juce::TextEditor>();
    editor->setMultiLine (false, false);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (false);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (true);
    editor->setSelectAllWhenFocused (true);
    editor->setFont (arialFont (14.0f));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40ffffff));
    // Program names on the synth are 16 characters.
    editor->setInputRestrictions (maxLength);
    // The false means presetting the text sends no text-change message to the editor's listeners.
    editor->setText (text, false);
    addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 180, 24);

    setBounds (x, y, 180, 43);
}

RenameCnt::~RenameCnt() = default;

void RenameCnt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff221414));
}
