#pragma once

// What the library window, its two pages and their dialogs build and do
// alike: the tooltip line, the command buttons and their places, the page's
// background, the one-line name editor, and the dialogs that cover a page
// while they are open and are moved off it when they close.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

#include "librarian/LibBut.h"

namespace PageParts
{
    // Command buttons are 100 x 34.
    constexpr int buttonWidth = 100;
    constexpr int buttonHeight = 34;

    //==============================================================================
    // The tooltip line: Arial 15, light text on the page, read-only, 400 x 24,
    // shown on the owner.
    void addTooltipLine (juce::Label& line, juce::Component& owner);

    // The line shows the hovered button's tooltip; nothing without a line or
    // a button.
    void showTooltipOf (juce::Label* line, const LibBut* button);

    // The mouse left the button: the line is emptied.
    void clearTooltip (juce::Label* line);

    //==============================================================================
    // A command button (12-point caption, 100 x 34) with its tooltip, shown on
    // the page and reporting to the listener; `buttons` owns it.
    LibBut* addCommandButton (juce::OwnedArray<LibBut>& buttons, juce::Component& page, const char* caption,
                              int id, const char* tooltip, LibButListener* listener);

    // Button i is shown when wanted[i]; a button already right is not touched.
    void showWantedButtons (const juce::OwnedArray<LibBut>& buttons, std::initializer_list<bool> wanted);

    // A button at its place (100 x 34), repainted.
    void placeButton (LibBut& button, int x, int y);

    // Buttons side by side from left to right, 20 apart, the row centred on
    // a dialog that wide.
    void placeButtonRow (std::initializer_list<LibBut*> buttons, int dialogWidth, int y);

    //==============================================================================
    // The page's background with the dark rule along its top.
    void paintPageBackground (juce::Graphics& g, juce::Colour background, int width);

    // A dialog's one-line text editor in Arial 16, shown on the dialog.
    void addNameEditor (juce::TextEditor& editor, juce::Component& dialog);

    //==============================================================================
    // The page's dialog, made hidden on first use and answering the listener.
    template <typename Dialog, typename Listener, typename... Args>
    Dialog& makeDialog (std::unique_ptr<Dialog>& dialog, juce::Component& page, Listener* listener, Args&&... args)
    {
        if (dialog == nullptr)
        {
            dialog = std::make_unique<Dialog> (std::forward<Args> (args)...);
            page.addChildComponent (dialog.get());
            dialog->addListener (listener);
        }

        return *dialog;
    }

    // The dialog covers the whole page, shown in front of everything on it.
    void showDialogOver (juce::Component& dialog, const juce::Component& page);

    // The dialog is hidden and moved off the page; nothing without a dialog.
    void hideDialog (juce::Component* dialog);
}
