/*
 * Builds the editor's fixed 1024 x 23 top bar and the three-stripe icon at its left end. The
 * constructor creates each child, places it in absolute pixels and owns it through a unique_ptr
 * member. Every tab button comes from makeButton as a 50 x 18 orange tab carrying its id, and the
 * icon reports a release by change message.
 */
#include "AppBar.h"

AppSetBarBut::AppSetBarBut (MidiCntrState* stateToKeep)
    : state (stateToKeep)
{
    setSize (36, 36);
}

void AppSetBarBut::mouseUp (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void AppSetBarBut::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    // Three 20 x 3 stripes, 6 pixels apart; with the icon placed at (-4, -4) they land at bar rows
    // 4, 10 and 16, and the last ends at 19, inside the 23-pixel bar.
    g.fillRect (8, 8, 20, 3);
    g.fillRect (8, 14, 20, 3);
    g.fillRect (8, 20, 20, 3);
}

AppBar::AppBar (MidiCntrState* stateToKeep)
    : state (stateToKeep)
{
    setOpaque (true);

    libraryButton = std::make_unique<AppSetBarBut> (state);
    addAndMakeVisible (*libraryButton);
    // The negative offset pulls the 36 x 36 icon up and left, so its stripes sit 4 pixels in from
    // the bar's left and top edges.
    libraryButton->setBounds (-4, -4, 36, 36);

    bankButton  = makeButton ("BANK",  topBarBank,  130, 2, true);
    fileButton  = makeButton ("FILE",  topBarFile,  184, 2, true);
    editButton  = makeButton ("EDIT",  topBarEdit,  235, 2, true);
    midiButton  = makeButton ("MIDI",  topBarMidi,  76,  2, true);
    // This button is added hidden and placed above the bar, so it neither shows nor takes clicks
    // where EDIT sits.
    prefButton  = makeButton ("PREF",  topBarPref,  235, -100, false);
    sendButton  = makeButton ("Send",  topBarSend,  289, 2, true);
    recvButton  = makeButton ("Recv",  topBarRecv,  340, 2, true);
    writeButton = makeButton ("WRITE", topBarWrite, 394, 2, true);

    channelLabel = std::make_unique<VekLabel>();
    channelLabel->setup ({}, "Arial", 12.0f, juce::Justification::centred);
    channelLabel->frameMode = 2;
    channelLabel->backgroundColour = juce::Colour (0xff000000);
    channelLabel->outlineColour = juce::Colour (0xff9f9f9f);
    channelLabel->setOpaque (true);
    addAndMakeVisible (*channelLabel);
    channelLabel->setBounds (511, 3, 62, 15);

    statusLabel = std::make_unique<VekLabel>();
    statusLabel->setup ({}, "Arial", 13.0f, juce::Justification::centredLeft);
    statusLabel->frameMode = 1;
    statusLabel->backgroundColour = juce::Colour (barColour);
    statusLabel->setOpaque (true);
    addAndMakeVisible (*statusLabel);
    // To the bar's right end: off-line, it names the port that is in trouble.
    statusLabel->setBounds (582, 2, 600, 15);

    setSize (1024, barHeight);
}

AppBar::~AppBar() = default;

std::unique_ptr<VekBut> AppBar::makeButton (const char* caption, int id, int x, int y, bool shown)
{
    auto button = std::make_unique<VekBut> (caption, id, VekButStyle::orangeTab);

    // A child added hidden is still the bar's child, and it appears once it is made visible.
    if (shown)
        addAndMakeVisible (*button);
    else
        addChildComponent (*button);

    button->setup (x, y, 50, 18, true);
    return button;
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (barColour));
}
