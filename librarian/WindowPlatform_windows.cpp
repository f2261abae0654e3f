#include "WindowPlatform.h"

#if JUCE_WINDOWS

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

// An owned window stays above its owner and goes with it when it is
// minimised; a dialog the system or the host opens later comes above both.
// The editor is a child window inside the host's window: its owner is that
// window's root, the host's top-level window.
bool WindowPlatform::keepAboveTopLevelOf (juce::Component& window, juce::Component& anchor)
{
    auto* own = static_cast<HWND> (window.getWindowHandle());
    auto* anchorTop = anchor.getTopLevelComponent();
    auto* anchorWindow = anchorTop != nullptr ? static_cast<HWND> (anchorTop->getWindowHandle()) : nullptr;

    if (own == nullptr || anchorWindow == nullptr)
        return false;

    auto* owner = GetAncestor (anchorWindow, GA_ROOT);

    if (owner == nullptr || owner == own)
        return false;

    SetWindowLongPtrW (own, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR> (owner));
    return true;
}

// A Windows host gives a child window the focus it takes on a click; no
// embedding protocol to speak.
bool WindowPlatform::askEmbedderForKeyboardFocus (juce::Component&)
{
    return false;
}

bool WindowPlatform::hostHasFocusAwayFrom (juce::Component&, juce::Component&)
{
    return false;
}

bool WindowPlatform::showsUnderPointer (juce::Component&)
{
    return false;
}

#endif
