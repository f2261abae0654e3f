/*
 * Builds a centred progress panel over the whole editor: a grey track, a blue bar that grows over
 * it, a label and a cancel button, all placed from panelX and panelY. After construction only
 * setProgress changes anything, resizing the bar and replacing the label's text.
 */
#include "ProgBar.h"

#include "SkinFonts.h"

namespace
{
    std::unique_ptr<juce::TextButton> makeBarButton (juce::Colour colour)
    {
        // The text is cleared so the button shows only as a coloured rectangle.
        auto button = std::make_unique<juce::TextButton> ("new button");
        button->setButtonText ({});
        button->setColour (juce::TextButton::buttonColourId, colour);
        return button;
    }
}

// For a 1191 x 600 editor the panel starts at x 395, y 280.
ProgBar::ProgBar (int width, int height)
    : panelX ((width - 400) / 2),
      panelY ((height - 40) / 2)
{
    const int px = panelX;
    const int py = panelY;

    cancelButton = std::make_unique<VekBut> ("CANCEL", cancelId, VekButStyle::grey);
    addAndMakeVisible (*cancelButton);
    cancelButton->setup (px + 319, py + 40, 60, 24, true);

    progressLabel = std::make_unique<juce::Label> (juce::String(), "-");
    progressLabel->setFont (arialFont (18.0f, juce::Font::bold));
    progressLabel->setJustificationType (juce::Justification::centred);
    progressLabel->setEditable (false, false, false);
    progressLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    addAndMakeVisible (*progressLabel);
    progressLabel->setBounds (px, py + 40, 88, 24);

    track = makeBarButton (juce::Colour (0xff767681));
    addAndMakeVisible (*track);
    track->setBounds (px, py, 384, 24);

    bar = makeBarButton (juce::Colour (0xff37a6c8));
    // A flat right edge keeps the bar's growing end square against the track.
    bar->setConnectedEdges (juce::Button::ConnectedOnRight);
    addAndMakeVisible (*bar);
    bar->setBounds (px, py, 0, 24);

    setBounds (0, 0, width, height);
}

ProgBar::~ProgBar() = default;

void ProgBar::setProgress (int newValue, const juce::String& newText)
{
    value = juce::jmax (minValue, juce::jmin (newValue, maxValue));
    progressLabel->setText (newText, juce::dontSendNotification);
    text = newText;
    // The width is value x 3, capped at 381: 127 gives 381 and 50 gives 150. The bar keeps its
    // left edge.
    bar->setBounds (bar->getX(), bar->getY(), juce::jmin (value * 3, 381), 24);
}

void ProgBar::paint (juce::Graphics& g)
{
    // The editor shows through, darkened.
    g.fillAll (juce::Colour (0x55000000));

    g.setColour (juce::Colour (0xff050606));
    // Dark rounded backings behind the track and the label.
    g.fillRoundedRectangle (juce::Rectangle<int> (panelX, panelY, 384, 24).toFloat(), 10.0f);
    g.fillRoundedRectangle (progressLabel->getBounds().toFloat(), 5.0f);
}
