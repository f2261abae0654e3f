// tarsivo_skingen <output folder>: draws every skin image of the plug-in and writes
// it there as a PNG. The output is checked in under resources/skin and must come
// out byte for byte the same on every run.

#include "SkinArt.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <vector>

namespace
{
    std::vector<skingen::SkinImage> allImages()
    {
        std::vector<skingen::SkinImage> images;
        for (auto group : { skingen::keyboardImages(), skingen::buttonImages(), skingen::labelImages(), skingen::panelImages(),
                            skingen::keyboardStripImages(), skingen::sequencerImages(), skingen::settingsImages(),
                            skingen::bankImages(), skingen::libraryImages() })
            images.insert (images.end(), group.begin(), group.end());
        return images;
    }

    juce::Image render (const skingen::SkinImage& entry)
    {
        // The software renderer on a software image gives the same pixels on every run.
        juce::Image image (entry.hasAlpha ? juce::Image::ARGB : juce::Image::RGB,
                           entry.width, entry.height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        entry.draw (g, entry.width, entry.height);
        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;

        return format.writeImageToStream (image, png)
            && file.replaceWithData (png.getData(), png.getDataSize());
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tarsivo_skingen <output folder>\n";
        return 2;
    }

    // Drawing creates JUCE singletons (the typeface cache); this tears them down cleanly.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& entry : allImages())
    {
        const auto file = folder.getChildFile (entry.fileName);

        if (! writePng (render (entry), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
