/*
 * Builds the MIDI setup page and its latency block. MIDI_Setup paints the port boxes, captions and
 * hints itself and holds child controls for the SysEx size, three switches, OK and GLOBALS. Each
 * user choice becomes a command: changeCode and changeValue are set and a change message is sent
 * for the listener to read. The owner fills the page through setPortLists, setPortState,
 * setSwitches and setStatusText, and places it with layoutPage. GLOBALS opens or closes a
 * Global_Container over the instructions, whose close box shuts it later through a timer;
 * MIDI_Sync keeps one delay per sample rate.
 */
#include "MIDI_Setup.h"

#include "controls/Check_But.h"
#include "controls/RateSlider.h"
#include "controls/SkinFonts.h"
#include "controls/VekBut.h"
#include "controls/VekLabel.h"
#include "core/MenuHelper.h"
#include "core/MidiCntrState.h"

namespace
{
    const juce::Colour panelFill    { 0xdd15222a };
    const juce::Colour panelOutline { 0xdd457089 };
    const juce::Colour captionText  { 0xfff3f3f3 };
    const juce::Colour hintText     { 0xff888888 };
    const juce::Colour noDeviceText { 0xffffa31a };

    const char* const instructions =
        "  Mopho global settings should be set manually as follows:\n\n"
        "  MIDI Channel = All channels\n"
        "  MIDI sysex send/receive = ON\n"
        "  MIDI Controller Send = ON\n"
        "  MIDI Controller Receive = ON\n"
        "  Parameter send = NRPN\n"
        "  Parameter Receive = ALL\n"
        "  MIDI Out select = OUT\n";

    // The rounded, outlined panel used for the port panel and for the instructions.
    void drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (panelFill);
        g.fillRoundedRectangle (area, 10.0f);
        g.setColour (panelOutline);
        g.drawRoundedRectangle (area, 10.0f, 3.0f);
    }

    // drawSingleLineText puts the text's baseline at y, so the y values passed in paint are
    // baselines, not tops.
    void drawText (juce::Graphics& g, const juce::String& text, int x, int baseline, float size, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (arialFont (size));
        g.drawSingleLineText (text, x, baseline);
    }

    // A port box: the name on display and a lamp that is lit while the port is open.
    void drawPortBox (juce::Graphics& g, int y, const juce::String& name, bool open)
    {
        // The box is 290 by 24 at x 60; mouseDown treats presses at x 61..349 as inside it.
        g.setColour (juce::Colour (0xff282626));
        g.fillRect (60, y, 290, 24);
        g.setColour (juce::Colour (0xfffbffff));
        g.drawRect (60, y, 290, 24, 1);

        drawText (g, name, 64, y + 16, 14.0f, juce::Colours::white);

        // The lamp is 10 by 8 at the box's right end, centred in its height. When open it is red
        // with a dark outline; when closed it is dark with a black outline.
        const auto lamp = juce::Rectangle<float> (330.0f, (float) y + 8.0f, 10.0f, 8.0f);
        g.setColour (open ? juce::Colour (0xffff0000) : juce::Colour (0xff432d24));
        g.fillRect (lamp);
        g.setColour (open ? juce::Colour (0xff432d24) : juce::Colours::black);
        g.drawRoundedRectangle (lamp, 2.0f, 1.0f);
    }
}

//==============================================================================
MIDI_Sync::MIDI_Sync()
    : rateLabel (std::make_unique<VekLabel>()),
      delaySlider (std::make_unique<RateSlider>()),
      delayLabel (std::make_unique<juce::Label>())
{
    rateLabel->setup ({}, "Arial", 12.0f, juce::Justification::centred);
    rateLabel->frameMode = 2;
    rateLabel->backgroundColour = juce::Colour (0xff282828);
    rateLabel->outlineColour = juce::Colour (0xff575757);
    rateLabel->setOpaque (true);
    rateLabel->setBounds (76, 30, 60, 14);
    addAndMakeVisible (*rateLabel);
    // The label is listened to, but changeListenerCallback acts only on the delay slider.
    rateLabel->addChangeListener (this);

    delayLabel->setText ("Delay:", juce::dontSendNotification);
    delayLabel->setFont (arialFont (12.0f));
    delayLabel->setJustificationType (juce::Justification::centredLeft);
    delayLabel->setEditable (false);
    delayLabel->setColour (juce::Label::textColourId, captionText);
    delayLabel->setBounds (26, 48, 150, 24);
    addAndMakeVisible (*delayLabel);

    // The slider's top of 1000 matches the limit setValues puts on the delay it shows.
    delaySlider->maxValue = 1000;
    delaySlider->setBounds (76, 50, 200, 18);
    addAndMakeVisible (*delaySlider);
    delaySlider->addChangeListener (this);

    setSize (400, 200);
}

MIDI_Sync::~MIDI_Sync()
{
    // Both broadcasters drop this listener before the members are destroyed.
    delaySlider->removeChangeListener (this);
    rateLabel->removeChangeListener (this);
}

juce::String MIDI_Sync::rateName (int index)
{
    // Indices 0..5 give a rate name; any other index gives an empty text and a blank label.
    static const char* const names[] = { "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz" };
    return juce::isPositiveAndBelow (index, (int) std::size (names)) ? juce::String (names[index]) : juce::String();
}

void MIDI_Sync::setValues (int newLatencyMode, int newRateIndex, const juce::Array<int>& newDelays)
{
    latencyMode = newLatencyMode;
    rateIndex = newRateIndex;
    // The delay list is held by value, so later slider edits change this block's list only.
    delays = newDelays;

    rateLabel->setText (rateName (rateIndex));

    // Shows the current rate's entry, limited to 0..1000; a rate with no entry shows 0. Example:
    // rate index 1 with delays {10, 2000} shows 1000.
    const int shown = juce::isPositiveAndBelow (rateIndex, delays.size())
                          ? juce::jlimit (0, 1000, delays[rateIndex]) : 0;
    delaySlider->setValueQuietly (shown);
}

void MIDI_Sync::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != delaySlider.get())
        return;

    // The edit is stored only when the rate has an entry, but the change message is sent either
    // way.
    if (juce::isPositiveAndBelow (rateIndex, delays.size()))
        delays.set (rateIndex, delaySlider->value);

    sendChangeMessage();
}

void MIDI_Sync::paint (juce::Graphics& g)
{
    drawText (g, "Latency settings:", 20, 14, 12.0f, captionText);
    drawText (g, "S.Rate: ", 30, 41, 12.0f, captionText);
}

//==============================================================================
MIDI_Setup::MIDI_Setup (MidiCntrState* state)
    : midiState (state)
{
    // The SysEx size label opens the size menu when it broadcasts a change, and its text is set
    // right away from the port file's choice.
    sysexSizeLabel = std::make_unique<VekLabel>();
    sysexSizeLabel->setup ({}, "Arial", 12.0f, juce::Justification::centred);
    sysexSizeLabel->frameMode = 2;
    sysexSizeLabel->backgroundColour = juce::Colour (0xff000000);
    sysexSizeLabel->outlineColour = juce::Colour (0xff9f9f9f);
    sysexSizeLabel->setOpaque (true);
    sysexSizeLabel->setBounds (190, 172, 100, 16);
    sysexSizeLabel->addChangeListener (this);
    addAndMakeVisible (*sysexSizeLabel);
    showSysexSizeText();

    // These positions hold until layoutPage places the buttons, status text, switches and latency
    // block again.
    okButton = std::make_unique<VekBut> ("OK", 1111, VekButStyle::grey);
    okButton->setup (326, 200, 74, 18, true);
    okButton->addChangeListener (this);
    addAndMakeVisible (*okButton);

    globalsButton = std::make_unique<VekBut> ("GLOBALS", 999, VekButStyle::grey);
    globalsButton->setup (326, 140, 74, 36, true);
    globalsButton->addChangeListener (this);
    addAndMakeVisible (*globalsButton);

    statusLabel = std::make_unique<VekLabel>();
    statusLabel->setup ("------", "Arial", 13.0f, juce::Justification::centred);
    statusLabel->setBounds (0, 2, 400, 14);
    addAndMakeVisible (*statusLabel);

    clockCheck = std::make_unique<Check_But>();
    clockCheck->setup ("Clock ON/OFF", 200, 100, 14.0f);
    thruHostCheck = std::make_unique<Check_But>();
    thruHostCheck->setup ("THRU: Host -> MIDI Out Port", 195, 300, 13.0f);
    thruPortCheck = std::make_unique<Check_But>();
    thruPortCheck->setup ("THRU: MIDI In Port -> Host", 225, 300, 13.0f);

    // All three switches share the caption colour and report to changeListenerCallback, which
    // tells them apart by source.
    for (auto* check : { clockCheck.get(), thruHostCheck.get(), thruPortCheck.get() })
    {
        check->captionColour = captionText;
        check->addChangeListener (this);
        addAndMakeVisible (*check);
    }

    instructionsLabel = std::make_unique<juce::Label>();
    instructionsLabel->setText (instructions, juce::dontSendNotification);
    instructionsLabel->setFont (arialFont (14.0f));
    instructionsLabel->setJustificationType (juce::Justification::centredLeft);
    instructionsLabel->setEditable (false);
    instructionsLabel->setColour (juce::Label::textColourId, juce::Colour (0xffdddddd));
    addAndMakeVisible (*instructionsLabel);

    syncBlock = std::make_unique<MIDI_Sync>();
    addAndMakeVisible (*syncBlock);

    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup()
{
    // The timer is stopped first so a pending close cannot run during destruction, and the page is
    // unlisted before it is destroyed.
    stopTimer();

    if (globalsPage != nullptr)
        globalsPage->removeListener (this);

    globalsPage.reset();
}

//==============================================================================
void MIDI_Setup::setPortLists (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    // "NONE" is always entry 0, so port index 0 means no port and device k of the given list
    // becomes index k + 1. Example: inputs {A, B} become {NONE, A, B}.
    inputNames = juce::StringArray ("NONE");
    inputNames.addArray (inputs);
    outputNames = juce::StringArray ("NONE");
    outputNames.addArray (outputs);
    repaint();
}

void MIDI_Setup::setPortState (int newSelectedInput, int newSelectedOutput, bool newInputOpen, bool newOutputOpen)
{
    selectedInput = newSelectedInput;
    selectedOutput = newSelectedOutput;
    inputOpen = newInputOpen;
    outputOpen = newOutputOpen;
    // Only the port panel's rectangle is repainted.
    repaint (40, 20, 750, 250);
}

void MIDI_Setup::setSwitches (bool clock, bool thruHost, bool thruPort)
{
    // Setting the flags sends no change message, so state coming from the owner is never sent back
    // as a command.
    clockCheck->checked = clock;
    thruHostCheck->checked = thruHost;
    thruPortCheck->checked = thruPort;

    for (auto* check : { clockCheck.get(), thruHostCheck.get(), thruPortCheck.get() })
        check->repaint();
}

void MIDI_Setup::setStatusText (const juce::String& text)
{
    statusLabel->setText (text);
}

void MIDI_Setup::layoutPage (int width, int height)
{
    // The instructions sit below the port panel; openGlobalsPage puts the globals page over this
    // area.
    instructionsLabel->setBounds (40, 310, 750, 160);
    // setup, not setBounds: the grey buttons' inner button follows the new size.
    okButton->setup (690, 240, 74, 18, true);
    globalsButton->setup (690, 200, 74, 18, true);
    statusLabel->setBounds (40, 30, 749, 14);   // the panel's width: off-line, it names a port in trouble
    clockCheck->setBounds (60, 220, 300, 18);
    thruHostCheck->setBounds (390, 108, 300, 18);
    thruPortCheck->setBounds (390, 84, 300, 18);
    syncBlock->setBounds (373, 184, 300, 80);
    syncBlock->setVisible (true);

    // The page sits 23 pixels below its parent's top, at the size the owner gives.
    setBounds (0, 23, width, height);
    setVisible (true);
}

//==============================================================================
void MIDI_Setup::openGlobalsPage()
{
    // A close still pending from an earlier page must not reach this one.
    stopTimer();

    // A page that is already open stays as it is, so the request and the page are made once per
    // opening.
    if (globalsPage != nullptr)
        return;

    if (midiState != nullptr)
        midiState->requestGlobals();

    globalsShown = true;
    // While the globals page covers the area, the instructions are hidden and paint leaves out
    // their panel.
    instructionsLabel->setVisible (false);

    globalsPage = std::make_unique<Global_Container> (midiState);
    addAndMakeVisible (*globalsPage);
    globalsPage->setBounds (38, 285, 750, 310);
    globalsPage->addListener (this);
    // Kept on top so the page stays over the page's other child controls.
    globalsPage->setAlwaysOnTop (true);
    repaint();
}

void MIDI_Setup::closeGlobalsPage()
{
    stopTimer();
    globalsShown = false;

    if (globalsPage != nullptr)
    {
        globalsPage->removeListener (this);
        globalsPage.reset();
    }

    instructionsLabel->setVisible (true);
    repaint();
}

void MIDI_Setup::refreshGlobalRow (int globalIndex)
{
    // Refreshes happen only while the page exists and is shown; otherwise the call is ignored.
    if (globalsShown && globalsPage != nullptr)
        globalsPage->refreshRow (globalIndex);
}

void MIDI_Setup::refreshGlobalsPage()
{
    if (globalsShown && globalsPage != nullptr)
        globalsPage->repaint();
}

void MIDI_Setup::globalEvent (int code, int)
{
    // Deferred: the page is still inside its own mouse handler.
    if (code == globalsPageClose)
        startTimer (globalsCloseDelayMs);
}

void MIDI_Setup::timerCallback()
{
    // Stopped first so the close runs once; if the page is already gone, for example closed by
    // GLOBALS, there is nothing to do.
    stopTimer();

    if (globalsPage == nullptr)
        return;

    closeGlobalsPage();
}

//==============================================================================
juce::PopupMenu MIDI_Setup::buildPortMenu (int code) const
{
    // Any code other than midiSetupInputPort uses the output list.
    const auto& names = code == midiSetupInputPort ? inputNames : outputNames;
    juce::PopupMenu menu;

    // Ids are index + 1 because 0 means the menu was dismissed; applyPortChoice takes the one off
    // again.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, false);

    return menu;
}

void MIDI_Setup::showPortMenu (int code)
{
    const auto& names = code == midiSetupInputPort ? inputNames : outputNames;
    // With only "NONE" there is nothing to choose, so no menu opens.
    if (names.size() < 2)
        return;

    MenuHelper::showMenuAsync (buildPortMenu (code),
                               juce::PopupMenu::Options().withMousePosition(),
                               this,
                               [this, code] (int id) { applyPortChoice (code, id); });
}

void MIDI_Setup::applyPortChoice (int code, int menuId)
{
    const auto& names = code == midiSetupInputPort ? inputNames : outputNames;
    const int index = menuId - 1;

    // A dismissed menu (0) or an index past the list is ignored. Otherwise the selection shows at
    // once and is sent with its list index, which is 0 for NONE.
    if (menuId <= 0 || index >= names.size())
        return;

    if (code == midiSetupInputPort)
        selectedInput = index;
    else
        selectedOutput = index;

    repaint (40, 20, 750, 250);
    sendCommand (code, index);
}

juce::PopupMenu MIDI_Setup::buildSysexSizeMenu() const
{
    juce::PopupMenu menu;
    // Id 1 stands for choice 0 and id 2 for choice 1, since applySysexSizeChoice subtracts one.
    menu.addItem (1, "256", true, false);
    menu.addItem (2, "SySex Size", true, false);
    return menu;
}

void MIDI_Setup::showSysexSizeMenu()
{
    MenuHelper::showMenuAsync (buildSysexSizeMenu(),
                               juce::PopupMenu::Options().withTargetComponent (sysexSizeLabel.get()),
                               this,
                               [this] (int id) { applySysexSizeChoice (id); });
}

void MIDI_Setup::applySysexSizeChoice (int menuId)
{
    // Kept in the port file when the page closes; nothing is sent.
    if (menuId > 0 && midiState != nullptr && midiState->ports != nullptr)
        midiState->ports->sysexSizeChoice = menuId - 1;

    showSysexSizeText();
}

void MIDI_Setup::showSysexSizeText()
{
    // Choice 1 shows "SySex Size"; any other choice, or a missing state or port file, shows "256".
    const bool large = midiState != nullptr && midiState->ports != nullptr && midiState->ports->sysexSizeChoice == 1;
    sysexSizeLabel->setText (large ? "SySex Size" : "256");
}

//==============================================================================
void MIDI_Setup::sendCommand (int code, int value)
{
    // The listener reads changeCode and changeValue when the change message reaches it.
    changeCode = code;
    changeValue = value;
    sendChangeMessage();
}

void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change from the SysEx label opens its menu; each switch sends its own command with 1 for
    // checked and 0 for unchecked.
    if (source == sysexSizeLabel.get())
        showSysexSizeMenu();
    else if (source == clockCheck.get())
        sendCommand (midiSetupClock, clockCheck->checked ? 1 : 0);
    else if (source == thruHostCheck.get())
        sendCommand (midiSetupThruHostToPort, thruHostCheck->checked ? 1 : 0);
    else if (source == thruPortCheck.get())
        sendCommand (midiSetupThruPortToHost, thruPortCheck->checked ? 1 : 0);
}

void MIDI_Setup::vekButChanged (VekBut* source)
{
    if (source == okButton.get())
    {
        // OK sets only the code, so changeValue keeps the value of the previous command.
        changeCode = midiSetupOk;
        sendChangeMessage();
    }
    else if (source == globalsButton.get())
    {
        // GLOBALS toggles the page according to globalsShown.
        if (globalsShown)
            closeGlobalsPage();
        else
            openGlobalsPage();
    }
}

void MIDI_Setup::mouseDown (const juce::MouseEvent& e)
{
    // Presses outside x 61..349, the width of the port boxes, are ignored.
    if (e.x < 61 || e.x > 349)
        return;

    // The input box takes rows 81..103 and the output box rows 131..153; the ranges don't overlap,
    // so a press opens at most one menu.
    if (e.y > 80 && e.y < 104)
        showPortMenu (midiSetupInputPort);

    if (e.y >= 131 && e.y <= 153)
        showPortMenu (midiSetupOutputPort);
}

void MIDI_Setup::paint (juce::Graphics& g)
{
    // Darkens the editor underneath.
    g.fillAll (juce::Colour (0x88000000));

    if (instructionsLabel->isVisible())
    {
        const auto b = instructionsLabel->getBounds();
        // The instructions panel is one pixel narrower than the label, like the 749-wide port
        // panel.
        drawPanel (g, juce::Rectangle<int> (b.getX(), b.getY(), b.getWidth() - 1, b.getHeight()).toFloat());
    }

    // The port panel: the same rectangle that setPortState and applyPortChoice repaint.
    drawPanel (g, { 40.0f, 20.0f, 749.0f, 250.0f });

    drawText (g, "MIDI In Port", 60, 74, 14.0f, captionText);
    drawText (g, "MIDI Out Port", 60, 124, 14.0f, captionText);
    drawText (g, "SysEx Buffer Size:", 60, 184, 14.0f, captionText);
    drawText (g, "Change only if receiving causes an error (Receiving SysEx).", 60, 204, 12.0f, hintText);

    // Only "NONE" to offer: say why, beside the port's caption.
    if (hasNoInputDevice())
        drawText (g, "No MIDI input device is connected.", 160, 74, 12.0f, noDeviceText);
    if (hasNoOutputDevice())
        drawText (g, "No MIDI output device is connected.", 160, 124, 12.0f, noDeviceText);

    // The page draws the switches' captions itself, in its own coordinates.
    clockCheck->paintCaption (g);
    thruHostCheck->paintCaption (g);
    thruPortCheck->paintCaption (g);

    // StringArray's [] gives an empty string for an index out of range, so a selection past the
    // list shows an empty box.
    drawPortBox (g, 80, inputNames[selectedInput], inputOpen);
    drawPortBox (g, 130, outputNames[selectedOutput], outputOpen);
}
