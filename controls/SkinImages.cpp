/*
 * Looks a skin image up by file name among the resources compiled into the binary, and hands its
 * bytes to SkinImageStore for decoding.
 */
#include "SkinImages.h"

#include "core/VekResor.h"

#include <TarsivoResources.h>

#include <cstring>

juce::Image getSkinImage (const char* pngName)
{
    if (pngName == nullptr)
        return {};

    for (int i = 0; i < TarsivoResources::namedResourceListSize; ++i)
    {
        // Exact, case-sensitive match. The first entry with that name decides, even when its data
        // turns out empty.
        if (std::strcmp (TarsivoResources::originalFilenames[i], pngName) != 0)
            continue;

        int size = 0;
        const auto* data = TarsivoResources::getNamedResource (TarsivoResources::namedResourceList[i], size);

        if (data == nullptr || size <= 0)
            return {};

        return SkinImageStore::decode (data, size);
    }

    return {};
}
