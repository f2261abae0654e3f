#include "EmbedderFocus.h"

#include "editor/ClickFocus.h"
#include "librarian/WindowPlatform.h"

EmbedderFocus::EmbedderFocus (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
}

EmbedderFocus::~EmbedderFocus()
{
    editor.removeMouseListener (this);
}

void EmbedderFocus::mouseDown (const juce::MouseEvent& e)
{
    // Only for what takes typing: a menu the click opens is a window of its
    // own, which the host taking the focus for the editor would leave without
    // its keys.
    if (ClickFocus::typingTargetOf (e.eventComponent) != nullptr)
        WindowPlatform::askEmbedderForKeyboardFocus (editor);
}
