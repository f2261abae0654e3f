/*
 * An in-window file browser: a FileBrowserComponent with OK and Cancel in a centred box, drawn
 * over a shade that covers the whole parent. Changes of selection enable or disable OK. OK, Return
 * and a double-click all go through accept(), which in save mode, for a file that exists, swaps
 * the button row for a replace question; answerReplace then either finishes or sends the user back
 * to the name box. Every path ends in finish(), which hides the panel and hands onClosed the file,
 * or File() for a cancel.
 */
#include "core/FileDialogPanel.h"

#include <utility>

namespace
{
    // The measures of JUCE's own FileChooserDialogBox, so that the browser
    // looks and sits as it does there.
    constexpr int boxWidth = 600, boxHeight = 500;
    // 26 + 20 = 46 px for the strip under the browser, which resized() trims by 10 px above and
    // below for the buttons.
    constexpr int border = 1, headerHeight = 43, buttonHeight = 26, buttonRowHeight = buttonHeight + 20;
    constexpr int buttonGap = 16;
    // Translucent black (ARGB, alpha 0x66), painted only around the box.
    const juce::Colour shade (0x66000000);
}

// okButton takes its label from browser, and browser keeps a pointer to filter, so the header must
// declare filter, then browser, then the buttons in that order.
FileDialogPanel::FileDialogPanel (const juce::String& titleText, const juce::File& start,
                                  const juce::String& wildcards, int browserFlags)
    : title (titleText),
      warnBeforeReplacing ((browserFlags & juce::FileBrowserComponent::saveMode) != 0),
      filter (wildcards, "*", {}),
      browser (browserFlags, start, &filter, nullptr),
      okButton (browser.getActionVerb()),
      cancelButton ("Cancel"),
      replaceButton ("Replace"),
      keepButton ("Cancel")
{
    setName (titleText);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (browser);
    browser.addListener (this);

    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    okButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { cancel(); };

    replaceQuestion.setJustificationType (juce::Justification::centredLeft);
    replaceQuestion.setMinimumHorizontalScale (0.5f);
    // The question and its two buttons start hidden; showReplaceQuestion swaps them with OK and
    // Cancel.
    addChildComponent (replaceQuestion);
    addChildComponent (replaceButton);
    addChildComponent (keepButton);
    replaceButton.onClick = [this] { answerReplace (true); };
    keepButton.onClick = [this] { answerReplace (false); };

    // The box takes Escape, which would otherwise never reach Cancel.
    if (auto* box = getNameBox())
        box->onEscapeKey = [this] { cancel(); };

    // OK starts enabled only if the start file is already valid.
    selectionChanged();
}

FileDialogPanel::~FileDialogPanel()
{
    browser.removeListener (this);
}

juce::Rectangle<int> FileDialogPanel::getBoxArea() const
{
    // In an 800 x 600 parent the box is 600 x 500 at (100, 50); in a 400 x 300 parent it is the
    // whole panel.
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (boxWidth, getWidth()),
                                                   juce::jmin (boxHeight, getHeight()));
}

void FileDialogPanel::paint (juce::Graphics& g)
{
    const auto box = getBoxArea();

    // Cutting the box out of the clip keeps the shade around it only; restoreState lifts the cut
    // before the box itself is filled.
    g.saveState();
    g.excludeClipRegion (box);
    g.fillAll (shade);
    g.restoreState();

    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (box);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (box, border);

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    g.drawText (title, box.reduced (border).withHeight (headerHeight).reduced (6), juce::Justification::centredTop, true);
}

void FileDialogPanel::resized()
{
    auto area = getBoxArea().reduced (border);
    area.removeFromTop (headerHeight);
    // The browser gets everything under the header except the last 46 px.
    browser.setBounds (area.removeFromTop (area.getHeight() - buttonRowHeight));
    const auto buttonRow = area.reduced (16, 10);

    // From the right, as in JUCE's dialog: OK, Cancel; in their place while
    // it is asked, Replace, Cancel and the question.
    const auto layRow = [buttonRow] (juce::TextButton& right, juce::TextButton& left)
    {
        // Each button is sized to its text at height 26 and takes its width plus 16 from the
        // right, then another 16 as a gap. What is left is returned, so the replace pair sits
        // exactly where OK and Cancel sit, and the question fills the rest.
        auto row = buttonRow;
        for (auto* button : { &right, &left })
        {
            button->changeWidthToFitText (buttonHeight);
            button->setBounds (row.removeFromRight (button->getWidth() + buttonGap));
            row.removeFromRight (buttonGap);
        }
        return row;
    };

    layRow (okButton, cancelButton);
    replaceQuestion.setBounds (layRow (replaceButton, keepButton));
}

juce::TextEditor* FileDialogPanel::getNameBox() const
{
    // JUCE's browser keeps its "file:" box private; it is its only text field
    // among its own children.
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            return box->isReadOnly() ? nullptr : box;

    return nullptr;
}

bool FileDialogPanel::keyPressed (const juce::KeyPress& key)
{
    // Return reaches the panel from what has the focus inside it (the panel
    // itself where the name box takes no typing); the name box and the file
    // list answer it themselves.
    if (! key.isKeyCode (juce::KeyPress::returnKey) || isAskingToReplace())
        return false;

    accept();
    return true;
}

void FileDialogPanel::focusGained (FocusChangeType)
{
    focusNameBox();
}

void FileDialogPanel::focusNameBox()
{
    auto* box = getNameBox();

    // A disabled box stays unfocused, which includes the time the browser is disabled for the
    // question.
    if (box == nullptr || ! box->isEnabled() || ! box->isShowing())
        return;

    box->grabKeyboardFocus();
    box->selectAll();
}

void FileDialogPanel::parentSizeChanged()
{
    // Follows the parent's size so that the panel keeps covering it.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void FileDialogPanel::selectionChanged()
{
    okButton.setEnabled (browser.currentFileIsValid());
}

void FileDialogPanel::fileDoubleClicked (const juce::File&)
{
    accept();
}

void FileDialogPanel::accept()
{
    // After finish, later clicks or keys do nothing.
    if (finished || ! browser.currentFileIsValid())
        return;

    const auto file = browser.getSelectedFile (0);

    if (warnBeforeReplacing && file.exists())
    {
        replaceQuestion.setText ("\"" + file.getFileName() + "\" exists. Replace it?", juce::dontSendNotification);
        showReplaceQuestion (true);
        return;
    }

    finish (file);
}

void FileDialogPanel::answerReplace (bool replace)
{
    if (! isAskingToReplace())
        return;

    showReplaceQuestion (false);

    if (replace)
        finish (browser.getSelectedFile (0));
    else
        focusNameBox();   // for another name
}

void FileDialogPanel::cancel()
{
    finish ({});
}

void FileDialogPanel::showReplaceQuestion (bool show)
{
    replaceQuestion.setVisible (show);
    replaceButton.setVisible (show);
    keepButton.setVisible (show);
    okButton.setVisible (! show);
    cancelButton.setVisible (! show);
    // Disabling the browser stops the name from changing while the question is open.
    browser.setEnabled (! show);
}

void FileDialogPanel::finish (const juce::File& file)
{
    // exchange returns the old flag, so every call after the first returns here and onClosed runs
    // at most once.
    if (std::exchange (finished, true))
        return;

    // Moving onClosed into a local first keeps the function alive even if the owner deletes the
    // panel during the call.
    setVisible (false);

    // The owner may delete this panel in the callback.
    if (auto callback = std::move (onClosed))
        callback (file);
}
