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
    stopTimer();
    editor.removeMouseListener (this);
}

void EmbedderFocus::mouseDown (const juce::MouseEvent& e)
{
    // Only for what takes typing: a menu the click opens is a window of its
    // own, which the host taking the focus for the editor would leave without
    // its keys.
    clicked = ClickFocus::typingTargetOf (e.eventComponent);

    if (clicked == nullptr)
    {
        stopTimer();
        return;
    }

    WindowPlatform::askEmbedderForKeyboardFocus (editor);

    constexpr int intervalMs = 50, watchMs = 2000;
    checksLeft = watchMs / intervalMs;
    startTimer (intervalMs);
}

void EmbedderFocus::timerCallback()
{
    if (takeBackFromHost() || --checksLeft <= 0 || clicked == nullptr)
    {
        clicked = nullptr;
        stopTimer();
    }
}

bool EmbedderFocus::takeBackFromHost()
{
    if (clicked == nullptr || ! clicked->isShowing()
        || ! editor.getScreenBounds().contains (juce::Desktop::getMousePosition())
        || ! WindowPlatform::focusIsOnWindowHolding (editor))
        return false;

    auto* target = clicked.getComponent();
    clicked = nullptr;

    // JUCE may still count the clicked part as focused and then asks the
    // window system for nothing: the window takes the X focus itself.
    if (auto* peer = editor.getPeer())
        peer->grabFocus();

    target->grabKeyboardFocus();
    return true;
}
