/*
 * A question and text-entry dialog that a library page owns and reuses. The constructor builds the
 * editor, the three buttons and the message label once, and setUp refills them for each use. OK,
 * NO and Cancel report to the textmsgListeners with the kind and type stored by the last setUp.
 * The category field is painted rather than being a child component. A press inside it opens the
 * menu through the replaceable showCategoryMenu, and the menu's answer comes back through
 * applyCategoryMenuItem.
 */
#include "librarian/TextInputCont.h"

#include "controls/SkinFonts.h"
#include "core/ParDes.h"
#include "librarian/PageParts.h"

TextInputCont::TextInputCont()
    : textEditor (std::make_unique<juce::TextEditor>()),
      okButton (std::make_unique<LibBut> ("OK", libButOk, 12.0f)),
      cancelButton (std::make_unique<LibBut> ("Cancel", libButCancel, 12.0f)),
      noButton (std::make_unique<LibBut> ("NO", libButNo, 12.0f))
{
    // This is the default presenter; it may be replaced, and mouseDown checks for null before
    // calling it.
    showCategoryMenu = [] (juce::Component* target, std::function<void (int)> onChosen)
    {
        ParDes::showCategoryMenuAt (target, std::move (onChosen));
    };

    PageParts::addNameEditor (*textEditor, *this);

    // All three buttons are added hidden and only OK is then shown, so a fresh dialog is a
    // one-button message. setUp later shows exactly the buttons whose captions are not empty.
    for (auto* button : { okButton.get(), cancelButton.get(), noButton.get() })
    {
        button->setSize (buttonWidth, buttonHeight);
        button->addListener (this);
        addChildComponent (button);
    }
    okButton->setVisible (true);

    messageLabel.setFont (arialFont (24.0f));
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setEditable (false, false, false);
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (messageLabel);

    setSize (600, 400);
}

TextInputCont::~TextInputCont() = default;

void TextInputCont::addListener (textmsgListener* listener)    { listeners.add (listener); }
void TextInputCont::removeListener (textmsgListener* listener) { listeners.remove (listener); }

//==============================================================================
void TextInputCont::setUp (const juce::String& message, const juce::String& editorText,
                           const juce::String& cancelCaption, const juce::String& okCaption,
                           const juce::String& noCaption, int categoryToShow, int kindToUse, int typeToUse)
{
    messageLabel.setText (message, juce::dontSendNotification);
    textEditor->setText (editorText, false);

    kind = kindToUse;
    type = typeToUse;
    category = categoryToShow;

    // Any negative category hides the field. A category of 0 or above shows it with that
    // category's name in upper case.
    categoryShown = category >= 0;
    categoryText = categoryShown ? ParDes::getCategoryName (category).toUpperCase() : juce::String();

    const auto setCaption = [] (LibBut& button, const juce::String& text)
    {
        button.caption = text;
        button.setVisible (text.isNotEmpty());
        button.repaint();
    };

    setCaption (*cancelButton, cancelCaption);
    setCaption (*okButton, okCaption);
    setCaption (*noButton, noCaption);

    // resized is called directly because the bounds may be unchanged while button visibility and
    // the category field have changed; it places the button row for the new set of buttons.
    resized();
    repaint();
}

juce::String TextInputCont::getText() const
{
    return textEditor->getText();
}

juce::Rectangle<int> TextInputCont::getCategoryArea() const
{
    // Only the size and y of categoryArea are used. x is recomputed on each call, so the field
    // stays centred: with a width of 600 and a 280-wide area, x = 160.
    return categoryArea.withX ((getWidth() - categoryArea.getWidth()) / 2);
}

void TextInputCont::applyCategoryMenuItem (int itemId)
{
    // Menu items are 1-based: item 1 chooses category 0.
    if (itemId < 1 || itemId > ParDes::numCategories)
        return;

    category = itemId - 1;
    categoryText = ParDes::getCategoryName (category).toUpperCase();
    // Only the field is repainted, since nothing else depends on the category.
    repaint (getCategoryArea());
}

//==============================================================================
void TextInputCont::resized()
{
    const int w = getWidth();

    textEditor->setBounds ((w - 280) / 2, 64, 280, 24);
    messageLabel.setBounds (20, 24, w - 40, 30);

    // Without the category field the buttons sit at y 116. With it they move down to 136, below
    // the 30-pixel field at y 94.
    int buttonY = 116;
    if (categoryShown)
    {
        categoryArea = { (w - 280) / 2, 94, 280, 30 };
        buttonY = 136;
    }

    // The two-button row is used whenever NO is hidden, whatever Cancel's visibility is.
    if (noButton->isVisible())
        PageParts::placeButtonRow ({ okButton.get(), noButton.get(), cancelButton.get() }, w, buttonY);
    else
        PageParts::placeButtonRow ({ okButton.get(), cancelButton.get() }, w, buttonY);

    for (auto* button : { okButton.get(), noButton.get(), cancelButton.get() })
        button->repaint();
}

void TextInputCont::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (! categoryShown)
        return;

    const auto field = getCategoryArea();
    g.setColour (juce::Colour (0xff272527));
    g.fillRect (field);
    g.setColour (juce::Colour (0xfff2f0f0));
    g.setFont (arialFont (categoryFontHeight));
    g.drawText (categoryText, field, juce::Justification::centred, true);
}

void TextInputCont::mouseDown (const juce::MouseEvent& e)
{
    if (! categoryShown || showCategoryMenu == nullptr)
        return;

    const auto field = getCategoryArea();
    const auto p = e.getPosition();

    // Strictly inside: the field's edges do not open the menu.
    if (p.x <= field.getX() || p.x >= field.getRight() || p.y <= field.getY() || p.y >= field.getBottom())
        return;

    // The SafePointer guards the asynchronous answer: if the dialog is deleted before the menu
    // closes, the callback does nothing.
    juce::Component::SafePointer<TextInputCont> safeThis (this);
    // The menu is anchored at the text editor, not at the field that was pressed.
    showCategoryMenu (textEditor.get(), [safeThis] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->applyCategoryMenuItem (itemId);
    });
}

void TextInputCont::libButClicked (LibBut*, int id)
{
    // The values are copied before the calls, and the lambdas capture them by value, so every
    // listener receives the kind and type as they were at the click, even if a listener calls
    // setUp again.
    const int k = kind, t = type;

    switch (id)
    {
        case libButOk:
            listeners.call (this, [k, t] (textmsgListener& l) { l.textOk (k, t); });
            break;

        case libButNo:
            listeners.call (this, [k, t] (textmsgListener& l) { l.textNo (k, t); });
            break;

        case libButCancel:
            listeners.call (this, [k, t] (textmsgListener& l) { l.textCancel (k, t); });
            break;

        default:
            break;
    }
}
