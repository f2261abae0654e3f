/*
 * Resolves "Arial" once to a typeface this system has, and builds names and fonts from that
 * choice.
 */
#include "SkinFonts.h"

namespace
{
    juce::String findArialStandIn()
    {
        const auto names = juce::Font::findAllTypefaceNames();

        // Tried in order, ignoring case: the first installed name wins. A system with neither name
        // gets the default sans-serif face.
        for (auto* candidate : { "Arial", "Liberation Sans" })
            if (names.contains (candidate, true))
                return candidate;

        return juce::Font::getDefaultSansSerifFontName();
    }
}

const juce::String& arialTypefaceName()
{
    // Function-local static: the typeface list is scanned on the first call only.
    static const juce::String name = findArialStandIn();
    return name;
}

juce::String skinTypefaceName (const juce::String& requestedName)
{
    return requestedName.equalsIgnoreCase ("Arial") ? arialTypefaceName() : requestedName;
}

juce::Font arialFont (float height, int styleFlags)
{
    return juce::Font (arialTypefaceName(), height, styleFlags);
}
