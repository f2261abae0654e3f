#include "MsgCont.h"

#include "SkinFonts.h"

MsgCont::MsgCont (const juce::String& text, int width, int height)
    : boxX ((width - 460) / 2),
      boxY ((height - 100) / 2)
{
    const int bx = boxX;
    const int by = boxY;

    cancelButton = std::make_unique<VekBut> ("CANCEL", cancelId, VekButStyle::grey);
    addAndMakeVisible (*cancelButton);
    cancelButton->setup (bx + 280, by + 64, 60, 24, true);

    okButton = std::make_unique<VekBut> ("OK", okId, VekButStyle::grey);
    addAndMakeVisible (*okButton);
    okButton->setup (bx + 368, by + 64, 60, 24, true);

    textLabel = std::make_unique<juce::Label> (juce::String(), text);
    textLabel->setFont (arialFont (18.0f));
    textLabel->setJustificationType (juce::Justification::centred);
    textLabel->setEditable (false, false, false);
    textLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    addAndMakeVisible (*textLabel);
    textLabel->setBounds (bx, by + 10, 460, 24);

    setBounds (0, 0, width, height);
    cancelButton->setVisible (false);
}

MsgCont::~MsgCont() = default;

void MsgCont::paint (juce::Graphics& g)
{
    const auto box = juce::Rectangle<int> (boxX, boxY, 460, 100).toFloat();

    g.fillAll (juce::Colour (0x55000000));

    g.setColour (juce::Colour (0x56000000));
    g.fillRoundedRectangle (box.translated (10.0f, 10.0f), 10.0f);

    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (box, 10.0f);

    g.setColour (juce::Colour (0xff777777));
    g.drawRoundedRectangle (box, 10.0f, 2.0f);
}
