/*
 * Helpers that set up and place the library window's shared parts: each sets fixed fonts, colours
 * or sizes on a JUCE component and, where an owner is given, adds it there. Dialogs are shown by
 * covering the page and are hidden by moving them off it.
 */
#include "librarian/PageParts.h"

#include "controls/SkinFonts.h"

namespace PageParts
{
    void addTooltipLine (juce::Label& line, juce::Component& owner)
    {
        line.setFont (arialFont (15.0f));
        line.setJustificationType (juce::Justification::centredLeft);
        line.setEditable (false, false, false);
        line.setColour (juce::Label::textColourId, juce::Colour (0xffcebdbd));
        line.setSize (400, 24);
        owner.addAndMakeVisible (line);
    }

    void showTooltipOf (juce::Label* line, const LibBut* button)
    {
        // Either pointer may be null, for example when the hovered control is not a LibBut, and
        // then the line keeps its text.
        if (line != nullptr && button != nullptr)
            line->setText (button->tooltipText, juce::dontSendNotification);
    }

    void clearTooltip (juce::Label* line)
    {
        if (line != nullptr)
            line->setText ({}, juce::dontSendNotification);
    }

    //==============================================================================
    LibBut* addCommandButton (juce::OwnedArray<LibBut>& buttons, juce::Component& page, const char* caption,
                              int id, const char* tooltip, LibButListener* listener)
    {
        // The OwnedArray takes ownership; the page only displays the button.
        auto* button = buttons.add (new LibBut (caption, id, 12.0f));
        button->tooltipText = tooltip;
        button->setSize (buttonWidth, buttonHeight);
        page.addAndMakeVisible (button);
        button->addListener (listener);
        return button;
    }

    void showWantedButtons (const juce::OwnedArray<LibBut>& buttons, std::initializer_list<bool> wanted)
    {
        int i = 0;

        for (const bool shown : wanted)
        {
            // OwnedArray's operator[] returns nullptr past its end, so a wanted list longer than
            // the buttons is skipped safely.
            auto* button = buttons[i++];

            // Visibility is changed only when it differs, which avoids needless relayout and
            // repaints.
            if (button != nullptr && button->isVisible() != shown)
                button->setVisible (shown);
        }
    }

    void placeButton (LibBut& button, int x, int y)
    {
        button.setBounds (x, y, buttonWidth, buttonHeight);
        button.repaint();
    }

    void placeButtonRow (std::initializer_list<LibBut*> buttons, int dialogWidth, int y)
    {
        constexpr int pitch = buttonWidth + 20;
        // With three buttons the pitch is 120 and the row is 340 wide; on a 500-wide dialog they
        // start at 80, 200 and 320.
        const int rowWidth = (int) buttons.size() * pitch - 20;
        int x = (dialogWidth - rowWidth) / 2;

        for (auto* button : buttons)
        {
            button->setBounds (x, y, buttonWidth, buttonHeight);
            x += pitch;
        }
    }

    //==============================================================================
    void paintPageBackground (juce::Graphics& g, juce::Colour background, int width)
    {
        g.fillAll (background);
        g.setColour (juce::Colour (0xff0a0a0a));
        // The dark rule is 2 pixels tall at y 4, across the given width rather than the
        // component's.
        g.fillRect (0, 4, width, 2);
    }

    void addNameEditor (juce::TextEditor& editor, juce::Component& dialog)
    {
        editor.setMultiLine (false);
        editor.setFont (arialFont (16.0f));
        dialog.addAndMakeVisible (editor);
    }

    //==============================================================================
    void showDialogOver (juce::Component& dialog, const juce::Component& page)
    {
        dialog.setBounds (page.getLocalBounds());
        dialog.setVisible (true);
        // toFront(false) brings the dialog forward without taking keyboard focus.
        dialog.toFront (false);
    }

    void hideDialog (juce::Component* dialog)
    {
        if (dialog == nullptr)
            return;

        dialog->setVisible (false);
        // The dialog also gets a small rectangle outside the page, so it no longer covers the
        // page's area.
        dialog->setBounds (-100, -100, 50, 50);
    }
}
