#include "controls/KeyPlayer.h"
#include "editor/ClickFocus.h"

#include <gtest/gtest.h>

// Which click keeps the focus where it put it: the components that take
// typing, reached from whatever part of them was clicked; nothing else, so a
// button or a grid never takes the focus back from a field opened after it.
TEST (ClickFocus, OnlyTextFieldsAndTheKeyboardPlayerKeepAClickedFocus)
{
    juce::TextEditor field, readOnly;
    readOnly.setReadOnly (true);
    KeyPlayClass player (nullptr, KeyPlayClass::modeKeyboardStrip);
    juce::TextButton button ("OK");
    juce::Component plain;

    juce::Component* fieldPart = field.getChildComponent (0);
    ASSERT_NE (fieldPart, nullptr);

    struct Case { const char* name; juce::Component* clicked; juce::Component* expected; };
    const Case cases[] = {
        { "text field",              &field,    &field },
        { "inside a text field",     fieldPart, &field },
        { "read-only text field",    &readOnly, nullptr },
        { "keyboard player",         &player,   &player },
        { "button",                  &button,   nullptr },
        { "component without focus", &plain,    nullptr },
        { "nothing",                 nullptr,   nullptr },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ClickFocus::typingTargetOf (c.clicked), c.expected) << c.name;

    // A component that asks not to take the focus on a click keeps none.
    field.setMouseClickGrabsKeyboardFocus (false);
    EXPECT_EQ (ClickFocus::typingTargetOf (&field), nullptr);
}
