#include "WindowPlatform.h"

#if ! (JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS)

// No tie on this platform: the library window is an ordinary window.
bool WindowPlatform::keepAboveTopLevelOf (juce::Component&, juce::Component&)
{
    return false;
}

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
