#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "controls/ControlListeners.h"
#include "librarian/LibBut.h"

// What a dialog was opened for; the pages give it to TextInputCont::setUp and
// get it back with the answer.
enum TextDialogKind : int
{
    textDialogMessage = 0,              // a message with a single button
    textDialogAppendOrSave = 256,       // type 5 "Append Programs?", type 6 "Save the Current Library?"
    textDialogSaveBeforeClear = 768,    // "Save Current Library?" before CLEAR ALL
    textDialogDelete = 1024,
    textDialogRename = 1280,
    textDialogProgramName = 1536,       // the name of the program ADD CURRENT adds
    textDialogPresetRename = 1203       // PRESET BANK page; type = preset number
};

// The answers of a TextInputCont; every call is made last listener first.
class textmsgListener
{
public:
    virtual ~textmsgListener() = default;
    virtual void textOk (int kind, int type) = 0;
    virtual void textNo (int kind, int type) = 0;
    virtual void textCancel (int kind, int type) = 0;
};

// The question / text-entry dialog of the library window's pages: a message,
// an optional one-line text editor, an optional category field (a press on it
// opens the category menu) and up to three buttons (OK, NO, Cancel) whose
// captions the owner chooses; an empty caption hides its button. The dialog
// never hides itself: its owner hides it in each answer.
class TextInputCont : public juce::Component,
                      public LibButListener,
                      public juce::ChangeBroadcaster
{
public:
    static constexpr int buttonWidth = 100;
    static constexpr int buttonHeight = 34;

    // Built at 600 x 400 with the OK button shown.
    TextInputCont();
    ~TextInputCont() override;

    // Adding ignores a listener already present.
    void addListener (textmsgListener* listener);
    void removeListener (textmsgListener* listener);

    // The message, the editor's text, the three captions (empty hides the
    // button), the category (0..25 shows the category field, -1 hides it),
    // the kind and the type; then lays the dialog out. The owner shows or
    // hides the text editor and sets the bounds before calling it.
    void setUp (const juce::String& message, const juce::String& editorText,
                const juce::String& cancelCaption, const juce::String& okCaption,
                const juce::String& noCaption, int category, int kind, int type);

    // The text editor's text, and the category chosen in the field (-1: none).
    juce::String getText() const;
    int getCategory() const noexcept        { return category; }
    int getKind() const noexcept            { return kind; }
    int getType() const noexcept            { return type; }
    bool isCategoryFieldShown() const noexcept { return categoryShown; }

    // The category field as painted (centred on the dialog's width).
    juce::Rectangle<int> getCategoryArea() const;

    // An answer of the category menu: items 1..26 choose category item - 1;
    // anything else (0 = dismissed) changes nothing.
    void applyCategoryMenuItem (int itemId);

    // Shows the category menu at the target and later hands its item (0 when
    // dismissed) to the callback. ParDes::showCategoryMenuAt unless replaced
    // (tests record the request instead of opening a window).
    std::function<void (juce::Component* target, std::function<void (int itemId)>)> showCategoryMenu;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    void libButClicked (LibBut* source, int id) override;
    void libButEntered (LibBut*, int) override {}
    void libButExited (LibBut*, int) override {}

    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<LibBut> okButton;       // "OK", 1201
    std::unique_ptr<LibBut> cancelButton;   // "Cancel", 1202
    std::unique_ptr<LibBut> noButton;       // "NO", 1200
    juce::Label messageLabel;

    juce::Colour backgroundColour { 0xff191919 };
    juce::String categoryText;

private:
    ListenerArray<textmsgListener> listeners;
    juce::Rectangle<int> categoryArea { 0, 0, 150, 30 };
    bool categoryShown = false;
    int category = -1;
    int kind = textDialogMessage;
    int type = 0;
    float categoryFontHeight = 15.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputCont)
};
