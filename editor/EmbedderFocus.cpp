#include "EmbedderFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ClickFocus.h"
#include "librarian/WindowPlatform.h"

EmbedderFocus::EmbedderFocus (juce::Component& editorToWatch, WindowTest ownsWindowTest)
    : editor (editorToWatch),
      ownsWindow (std::move (ownsWindowTest))
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
}

EmbedderFocus::~EmbedderFocus()
{
    stopTimer();
    setKept (nullptr);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

namespace
{
    constexpr int intervalMs = 50, clickWatchMs = 2000;

    // Whether the box can take typing and nothing of its window lies over
    // its middle: a panel the editor put over it (a message, a progress bar)
    // has the user's eyes and keys instead.
    bool showsInItsWindow (juce::Component& box)
    {
        if (! box.isShowing() || ! box.isEnabled())
            return false;

        auto& window = *box.getTopLevelComponent();
        auto* seen = window.getComponentAt (window.getLocalPoint (&box, box.getLocalBounds().getCentre()));
        return seen == &box || box.isParentOf (seen);
    }
}

void EmbedderFocus::mouseDown (const juce::MouseEvent& e)
{
    // A press in the kept box's window may move the focus on from the box.
    // One in another window (the other instance's) moves it to that window,
    // and JUCE's handing it back later is nothing the user did here.
    if (kept != nullptr && e.eventComponent->getTopLevelComponent() == kept->getTopLevelComponent())
        userActed = true;

    if (e.eventComponent != &editor && ! editor.isParentOf (e.eventComponent))
        return;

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

    // A box gone or hidden (its dialog closed) no longer keeps its window's keys.
    if (kept == nullptr || ! kept->isShowing())
        setKept (nullptr);

    takeBackFromHost (kept);

    if (clicked == nullptr && kept == nullptr)
        stopTimer();
}

bool EmbedderFocus::isKeptBox (juce::Component& c) const
{
    if (dynamic_cast<juce::TextEditor*> (&c) == nullptr || ! ClickFocus::takesTyping (c))
        return false;

    // The editor's window is the top-level component the plug-in's wrapper
    // holds it in. Another instance's windows are desktop windows as well,
    // in the same process and the same JUCE: their boxes are that
    // instance's to keep.
    auto* top = c.getTopLevelComponent();
    return top == editor.getTopLevelComponent() || (ownsWindow != nullptr && ownsWindow (*top));
}

void EmbedderFocus::setKept (juce::Component* box)
{
    kept = box;
    auto* window = box != nullptr ? box->getTopLevelComponent() : nullptr;

    if (window == keptWindow.getComponent())
        return;

    if (keptWindow != nullptr)
        keptWindow->removeKeyListener (this);

    keptWindow = window;

    if (window != nullptr)
        window->addKeyListener (this);
}

void EmbedderFocus::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && isKeptBox (*focused))
    {
        setKept (focused);
        userActed = false;
        startTimer (intervalMs);

        // A dialog that gives its box the focus after a click on a menu item
        // gets no click into a text field: the host must be asked all the
        // same, or its answer to that click goes to its key proxy. (Only an
        // editor that is a window of its own can ask; inside a host's window
        // the box is taken back as the host's answer comes.)
        if (focused->getTopLevelComponent() == &editor)
            WindowPlatform::askEmbedderForKeyboardFocus (editor);

        return;
    }

    if (focused != nullptr && kept != nullptr && focused->getPeer() == kept->getPeer())
    {
        // Nothing the user did moved it: JUCE gave the window's focus, as the
        // window took the X focus again, to what it had when the window last
        // lost it, which is not the box when the box took the focus from
        // another window meanwhile (the other instance's, its editor's).
        if (! userActed && showsInItsWindow (*kept))
        {
            kept->grabKeyboardFocus();
            return;
        }

        // The user moved the focus on within the box's own window (a list,
        // a button), or a panel over the box took it: the box no longer
        // keeps it.
        setKept (nullptr);
        return;
    }

    takeBackFromHost (kept);
}

bool EmbedderFocus::keyPressed (const juce::KeyPress& key, juce::Component* window)
{
    // A key the focused component left alone (Tab, a shortcut) may move the
    // focus on from the kept box.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        userActed = true;

    // Nothing focused while keys reach the box's window: its window lost the
    // focus (to the host's window, to the root window), and the X server
    // hands the keys to the window under the mouse. Listened to on that
    // window only, so the keys came to the window the box is in.
    auto* box = kept.getComponent();

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || box == nullptr
        || ! box->isShowing() || window != box->getTopLevelComponent())
        return false;

    // Handed to the box without moving the focus: taking it would have the
    // box select all its text (as boxes that select all when focused do)
    // when its window sees the focus arrive, after the first letters.
    return box->keyPressed (key);
}

bool EmbedderFocus::takeBackFromHost (juce::Component* target)
{
    if (target == nullptr || ! target->isShowing())
        return false;

    auto& window = *target->getTopLevelComponent();

    if (! WindowPlatform::hostHasFocusAwayFrom (editor, window) || ! WindowPlatform::showsUnderPointer (window))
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
