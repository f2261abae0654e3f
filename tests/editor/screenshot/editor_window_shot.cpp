// Opens the plug-in's editor from the built VST3 module in a real desktop
// window, sizes it to each requested size, grabs the window's pixels from the
// X server and writes them as PNGs; then closes everything. One line per step,
// non-zero exit on any failure.
//
//   editor_window_shot --file <module.vst3> --out <folder> [--size 1191x700 ...]

#include <juce_audio_processors/juce_audio_processors.h>

#include "../window/EditorHostWindow.h"

#include <iostream>
#include <set>

namespace
{
    using namespace editorhost;

    // Samples every third pixel in each direction and counts the distinct ARGB values, so a blank
    // or single-colour grab scores low; a 1191x700 image gives 397 by 234 samples.
    int countColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;

        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert (image.getPixelAt (x, y).getARGB());

        return (int) colours.size();
    }

    struct Report
    {
        // Counts and prints each step, and returns the result so callers can stop early or gate a
        // follow-up step on it.
        bool check (bool ok, const juce::String& what)
        {
            (ok ? passed : failed)++;
            std::cout << (ok ? "PASS " : "FAIL ") << what << std::endl;
            return ok;
        }

        int passed = 0, failed = 0;
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::String file;
    juce::File outFolder;
    juce::Array<juce::Point<int>> sizes;

    // Arguments are read in key and value pairs, so an unknown key skips its value and a trailing
    // key with no value is ignored; a size without "x" parses as that width and height 0, which
    // then fails the size checks.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);

        if (key == "--file")      file = value;
        else if (key == "--out")  outFolder = juce::File (value);
        else if (key == "--size") sizes.add ({ value.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                               value.fromFirstOccurrenceOf ("x", false, false).getIntValue() });
    }

    // The two default sizes apply only when no --size was given at all.
    if (sizes.isEmpty())
    {
        sizes.add ({ 1191, 700 });
        sizes.add ({ 1012, 595 });
    }

    // Exit code 2 marks bad usage, apart from 1 for a failed check.
    if (file.isEmpty() || outFolder == juce::File())
    {
        std::cerr << "usage: editor_window_shot --file <module.vst3> --out <folder> [--size WxH ...]" << std::endl;
        return 2;
    }

    outFolder.createDirectory();
    Report report;

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> types;
    vst3.findAllTypesForFile (types, file);

    if (! report.check (! types.isEmpty(), "module lists a plug-in"))
        return 1;

    juce::String error;
    // Only the first plug-in type the module reports is instantiated.
    auto plugin = formats.createPluginInstance (*types[0], 44100.0, 512, error);

    if (! report.check (plugin != nullptr, "instance created " + error))
        return 1;

    plugin->prepareToPlay (44100.0, 512);

    {
        auto window = std::make_unique<EditorWindow>();
        auto* editor = plugin->createEditorIfNeeded();

        if (! report.check (editor != nullptr, "editor created"))
            return 1;

        // The window does not own the editor, so it is deleted by hand at the end; true resizes
        // the window to fit it.
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        runMessages (1500);
        report.check (window->isShowing() && window->getPeer() != nullptr, "window on screen");

        for (auto size : sizes)
        {
            const auto name = juce::String (size.x) + "x" + juce::String (size.y);
            editor->setSize (size.x, size.y);
            runMessages (1200);

            report.check (editor->getWidth() == size.x && editor->getHeight() == size.y,
                          "editor at " + name + " (is " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + ")");

            const auto shot = grabScreen (window->getScreenBounds());
            const int colours = countColours (shot);

            // The PNG is written only when the grab has the requested size and more than 20
            // sampled colours.
            if (report.check (shot.getWidth() == size.x && shot.getHeight() == size.y && colours > 20,
                              "window grabbed at " + name + " with " + juce::String (colours) + " colours"))
            {
                auto target = outFolder.getChildFile ("editor-" + name + ".png");
                // juce::FileOutputStream appends to an existing file, so the old PNG is removed
                // first.
                target.deleteFile();
                juce::FileOutputStream out (target);
                juce::PNGImageFormat png;
                report.check (out.openedOk() && png.writeImageToStream (shot, out), "wrote " + target.getFullPathName());
            }
        }

        // Closing as a host does: the window lets go of the editor, which is deleted.
        window->clearContentComponent();
        window.reset();
        // The window lets go of the editor before it is deleted, so the window never holds a
        // deleted component.
        delete editor;
        runMessages (300);
        // The processor reports no active editor once the editor is gone.
        report.check (plugin->getActiveEditor() == nullptr, "editor closed");
    }

    plugin->releaseResources();
    plugin.reset();
    runMessages (200);

    std::cout << "editor-shot: " << report.passed << " passed, " << report.failed << " failed" << std::endl;
    // Any failed check gives exit code 1, even when later steps still ran.
    return report.failed == 0 ? 0 : 1;
}
