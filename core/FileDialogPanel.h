#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// JUCE's own file browser, shown inside the plug-in's window where the system
// has no file dialog (Linux without zenity or kdialog). JUCE's dialog box for
// it enters JUCE's modal state, and a host that closes the editor meanwhile
// then loses the plug-in: JUCE's VST2 wrapper keeps an editor with a modal
// component alive past the host's window, and its next look at that window
// ends the host on an X error. This panel is an ordinary child, as the
// editor's other overlays are: it covers its parent, so that clicks do not
// reach what is under it, and goes with it. Message thread only.
class FileDialogPanel : public juce::Component,
                        private juce::FileBrowserListener
{
public:
    // browserFlags as for juce::FileBrowserComponent; in save mode the user is
    // asked before an existing file is chosen.
    FileDialogPanel (const juce::String& title, const juce::File& start,
                     const juce::String& wildcards, int browserFlags);
    ~FileDialogPanel() override;

    // Called once, with the chosen file or File() when the dialog was
    // cancelled. The panel hides itself first; its owner deletes it later.
    std::function<void (const juce::File&)> onClosed;

    // OK: the file named in the browser, after the question in save mode
    // when it exists. Nothing happens without a valid name.
    void accept();
    void cancel();

    // The question shown before an existing file is replaced: replace it, or
    // go back to the browser.
    bool isAskingToReplace() const noexcept { return replaceQuestion.isVisible(); }
    void answerReplace (bool replace);

    // The box in the middle of the panel: 600 x 500, or the panel's size
    // where that is smaller.
    juce::Rectangle<int> getBoxArea() const;

    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

    // The focus given to the panel goes on to the name box, with its text
    // selected: a user types a name at once, as in every save dialog, and an
    // open dialog takes a typed name too (Return opens the file, as in the
    // system's own dialogs). Only where the box takes no typing does the
    // panel keep it, for Return and Escape.
    void focusGained (FocusChangeType) override;

    // Return is OK only where the dialog has the focus, so it goes where the
    // letters of a name go: a shortcut of the OK button would take it from
    // the whole window, and with the focus left on something behind the
    // panel (a button of the editor) the letters would be lost and Return
    // save under the name offered.
    bool keyPressed (const juce::KeyPress&) override;

private:
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    void finish (const juce::File& file);
    void showReplaceQuestion (bool show);

    // The browser's "file:" box, or nullptr where it takes no typing.
    juce::TextEditor* getNameBox() const;
    void focusNameBox();

    juce::String title;
    bool warnBeforeReplacing = false;
    bool finished = false;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextButton okButton, cancelButton;
    juce::Label replaceQuestion;
    juce::TextButton replaceButton, keepButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDialogPanel)
};
