/*
 * Builds the category buttons and their count labels, and reports which button was pressed. Each
 * StBut signals through a change message. changeListenerCallback maps the sender back to its index
 * and calls notifyChosen, which passes the index to every CatListener. The owner calls
 * layoutButtons once and writes the labels.
 */
#include "librarian/CatContainer.h"

#include "core/ParDes.h"

CatContainer::CatContainer()
{
    for (int i = 0; i < numButtons; ++i)
    {
        // A button's id equals its index, so index and category number match.
        auto* button = buttons.add (new StBut ({}, i));
        addAndMakeVisible (button);

        auto* label = countLabels.add (new SimpleLabel (12.0f, backgroundColour, juce::Font::plain,
                                                        juce::Justification::centred));
        addAndMakeVisible (label);
    }

    for (auto* button : buttons)
        button->addChangeListener (this);

    // Runs up to index 26 as well; the captions of buttons 0 and 26 are replaced just below.
    for (int i = 0; i < numButtons; ++i)
        buttons[i]->caption = ParDes::getCategoryName (i).toUpperCase();

    // Category 0 means "not assigned"; its button reads as a blank line.
    buttons[0]->caption = "-----";
    buttons[listAll]->caption = "LIST ALL";

    for (auto* button : buttons)
    {
        button->setup();
        button->setVisible (true);
    }

    for (auto* label : countLabels)
    {
        label->setSize (100, 18);
        label->setVisible (true);
    }

    // Forty-odd children that rarely change: painting them from one cached
    // image keeps the page's repaints cheap.
    setBufferedToImage (true);
}

CatContainer::~CatContainer()
{
    for (auto* button : buttons)
        button->removeChangeListener (this);
}

void CatContainer::addListener (CatListener* listener)    { listeners.add (listener); }
void CatContainer::removeListener (CatListener* listener) { listeners.remove (listener); }

void CatContainer::layoutButtons()
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = buttons[i];
        // For example, i = 5 goes to (110, 46). Categories 0..25 fill rows 0..6, and LIST ALL
        // takes column 3 of row 6.
        const auto position = i < listAll ? juce::Point<int> (110 * (i % 4), 46 * (i / 4))
                                          : juce::Point<int> (330, 276);

        button->setTopLeftPosition (position);
        // Each label sits 18 pixels under its button, matching the button height.
        countLabels[i]->setTopLeftPosition (position.translated (0, 18));
    }
}

void CatContainer::notifyChosen (int category)
{
    listeners.call (this, [category] (CatListener& l) { l.categoryChosen (category); });
}

void CatContainer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A linear search by pointer; a sender that is not one of the buttons is ignored.
    for (int i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i] == source)
        {
            notifyChosen (i);
            return;
        }
    }
}

void CatContainer::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}
