#include "core/FileDialogPanel.h"

#include <utility>

namespace
{
    constexpr int boxWidth = 600, boxHeight = 500;
    constexpr int titleHeight = 34, buttonRowHeight = 46, buttonHeight = 26, margin = 10;
    const juce::Colour shade (0x66000000);
}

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
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    okButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { cancel(); };

    replaceQuestion.setJustificationType (juce::Justification::centredLeft);
    replaceQuestion.setMinimumHorizontalScale (0.5f);
    addChildComponent (replaceQuestion);
    addChildComponent (replaceButton);
    addChildComponent (keepButton);
    replaceButton.onClick = [this] { answerReplace (true); };
    keepButton.onClick = [this] { answerReplace (false); };

    selectionChanged();
}

FileDialogPanel::~FileDialogPanel()
{
    browser.removeListener (this);
}

juce::Rectangle<int> FileDialogPanel::getBoxArea() const
{
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (boxWidth, getWidth()),
                                                   juce::jmin (boxHeight, getHeight()));
}

void FileDialogPanel::paint (juce::Graphics& g)
{
    const auto box = getBoxArea();

    g.saveState();
    g.excludeClipRegion (box);
    g.fillAll (shade);
    g.restoreState();

    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (box);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (box);

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    g.drawText (title, box.withHeight (titleHeight).reduced (margin, 0), juce::Justification::centredLeft, true);
}

void FileDialogPanel::resized()
{
    auto area = getBoxArea().reduced (margin, 0);
    area.removeFromTop (titleHeight);
    auto row = area.removeFromBottom (buttonRowHeight).withSizeKeepingCentre (area.getWidth(), buttonHeight);
    browser.setBounds (area);

    // From the right: OK (or Replace), Cancel, then the question.
    const auto placeFromRight = [&row] (std::initializer_list<juce::TextButton*> oneSlot)
    {
        int width = 0;
        for (auto* button : oneSlot)
        {
            button->changeWidthToFitText (buttonHeight);
            width = juce::jmax (width, button->getWidth());
        }

        const auto slot = row.removeFromRight (width);
        for (auto* button : oneSlot)
            button->setBounds (slot.withLeft (slot.getRight() - button->getWidth()));

        row.removeFromRight (12);
    };

    placeFromRight ({ &okButton, &replaceButton });
    placeFromRight ({ &cancelButton, &keepButton });
    replaceQuestion.setBounds (row);
}

void FileDialogPanel::parentSizeChanged()
{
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
    browser.setEnabled (! show);
}

void FileDialogPanel::finish (const juce::File& file)
{
    if (std::exchange (finished, true))
        return;

    setVisible (false);

    // The owner may delete this panel in the callback.
    if (auto callback = std::move (onClosed))
        callback (file);
}
