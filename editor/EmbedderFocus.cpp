#include "EmbedderFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ClickFocus.h"
#include "librarian/WindowPlatform.h"

EmbedderFocus::EmbedderFocus (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
    editor.addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EmbedderFocus::~EmbedderFocus()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeKeyListener (this);
    editor.removeMouseListener (this);
}

namespace
{
    constexpr int intervalMs = 50, clickWatchMs = 2000;
}

void EmbedderFocus::mouseDown (const juce::MouseEvent& e)
{
    // Only for what takes typing: a menu the click opens is a window of its
    // own, which the host taking the focus for the editor would leave without
    // its keys.
    clicked = ClickFocus::typingTargetOf (e.eventComponent);

    if (clicked == nullptr)
        return;

    WindowPlatform::askEmbedderForKeyboardFocus (editor);
    checksLeft = clickWatchMs / intervalMs;
    startTimer (intervalMs);
}

void EmbedderFocus::timerCallback()
{
    if (clicked != nullptr && (takeBackFromHost (clicked) || --checksLeft <= 0))
        clicked = nullptr;

    if (kept != nullptr && ! kept->isShowing())
        kept = nullptr;

    takeBackFromHost (kept);

    if (clicked == nullptr && kept == nullptr)
        stopTimer();
}

bool EmbedderFocus::isKeptBox (juce::Component& c) const
{
    if (dynamic_cast<juce::TextEditor*> (&c) == nullptr || ! ClickFocus::takesTyping (c))
        return false;

    auto* top = c.getTopLevelComponent();
    return top == &editor || (top->isOnDesktop() && dynamic_cast<juce::AudioProcessorEditor*> (top) == nullptr);
}

void EmbedderFocus::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && isKeptBox (*focused))
    {
        kept = focused;
        startTimer (intervalMs);

        // A dialog that gives its box the focus after a click on a menu item
        // gets no click into a text field: the host must be asked all the
        // same, or its answer to that click goes to its key proxy.
        if (focused->getTopLevelComponent() == &editor)
            WindowPlatform::askEmbedderForKeyboardFocus (editor);

        return;
    }

    // The user moved the focus on within the box's own window (a list, a
    // button): the box no longer keeps it.
    if (focused != nullptr && kept != nullptr && focused->getPeer() == kept->getPeer())
    {
        kept = nullptr;
        return;
    }

    takeBackFromHost (kept);
}

bool EmbedderFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Nothing focused while keys reach the editor: its window lost the focus
    // to the host's window holding it, and the mouse is over the editor.
    auto* box = kept.getComponent();

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || box == nullptr
        || ! box->isShowing() || box->getTopLevelComponent() != &editor)
        return false;

    if (auto* peer = editor.getPeer())
        peer->grabFocus();

    box->grabKeyboardFocus();
    return box->keyPressed (key);
}

bool EmbedderFocus::takeBackFromHost (juce::Component* target)
{
    if (target == nullptr || ! target->isShowing())
        return false;

    auto& window = *target->getTopLevelComponent();

    if (! window.getScreenBounds().contains (juce::Desktop::getMousePosition())
        || ! WindowPlatform::hostHasFocusAwayFrom (editor, window))
        return false;

    if (target == clicked.getComponent())
        clicked = nullptr;

    // JUCE may still count the target as focused and then asks the window
    // system for nothing: the window takes the X focus itself.
    if (auto* peer = window.getPeer())
        peer->grabFocus();

    target->grabKeyboardFocus();
    return true;
}
