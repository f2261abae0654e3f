#include "ClickFocus.h"

#include "controls/KeyPlayer.h"

ClickFocus::ClickFocus()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
}

ClickFocus::~ClickFocus()
{
    setClicked (nullptr);

    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

bool ClickFocus::takesTyping (const juce::Component& c)
{
    if (auto* text = dynamic_cast<const juce::TextEditor*> (&c))
        return ! text->isReadOnly();

    return dynamic_cast<const KeyPlayClass*> (&c) != nullptr;
}

juce::Component* ClickFocus::typingTargetOf (juce::Component* c)
{
    if (c == nullptr || ! c->getMouseClickGrabsKeyboardFocus())
        return nullptr;

    // A click focuses the nearest component that wants the focus (a text
    // field's inner parts pass it to the field).
    while (c != nullptr && ! c->getWantsKeyboardFocus())
        c = c->getParentComponent();

    return c != nullptr && takesTyping (*c) ? c : nullptr;
}

void ClickFocus::setClicked (juce::Component* target)
{
    if (clicked != nullptr)
        clicked->removeKeyListener (this);

    clicked = target;

    if (clicked != nullptr)
        clicked->addKeyListener (this);
}

void ClickFocus::mouseDown (const juce::MouseEvent& e)
{
    // Every click anywhere replaces the last one, so a focus moved by the
    // user's next action is never taken back.
    auto* target = typingTargetOf (e.eventComponent);
    setClicked (target != nullptr && ! target->isCurrentlyBlockedByAnotherModalComponent() ? target : nullptr);
}

bool ClickFocus::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // The keys reached the clicked component: from here on the focus is the
    // user's to move (a tab key, a shortcut).
    setClicked (nullptr);
    return false;
}

void ClickFocus::globalFocusChanged (juce::Component* focused)
{
    if (clicked == nullptr || focused == nullptr || focused == clicked.getComponent() || ! clicked->isShowing())
        return;

    // Only inside the clicked component's own window while it has the
    // system's focus: a click into another application is left alone.
    auto* peer = clicked->getPeer();

    if (peer == nullptr || focused->getPeer() != peer || ! peer->isFocused())
        return;

    clicked->grabKeyboardFocus();
}
