#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ControlListeners.h"
#include "controls/SimpleLabel.h"
#include "controls/StBut.h"

// A category button was released: 0..25 a category, 26 "LIST ALL".
class CatListener
{
public:
    virtual ~CatListener() = default;
    virtual void categoryChosen (int category) = 0;
};

// The 26 category buttons of the LIBRARY page plus "LIST ALL", each with a
// count label under it that the page writes.
class CatContainer : public juce::Component,
                     public juce::ChangeListener
{
public:
    static constexpr int listAll = 26;
    static constexpr int numButtons = 27;

    CatContainer();
    ~CatContainer() override;

    // Adding ignores a listener already present.
    void addListener (CatListener* listener);
    void removeListener (CatListener* listener);

    // Places the buttons in rows of four and each count label under its
    // button; the owner calls it once after construction.
    void layoutButtons();

    // categoryChosen (category) to every listener, last first.
    void notifyChosen (int category);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override {}

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::OwnedArray<StBut> buttons;          // ids 0..26
    juce::OwnedArray<SimpleLabel> countLabels;
    juce::Colour backgroundColour { 0xff373535 };

private:
    ListenerArray<CatListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatContainer)
};
