// Opens the plug-in's editor from the Windows VST3 module in a real desktop
// window, sizes it to each requested size, copies the window's pixels with GDI
// and writes them as PNGs; then closes everything. One line per step, non-zero
// exit on any failure.
//
//   editor_window_shot_win --file <inner DLL of Mopho VST.vst3> --out <folder>
//                          [--size 1191x700 ...]
//
// writes <folder>/editor-win-<W>x<H>.png for each size.
//
// The pixels come from the window itself, not from JUCE's component snapshot:
// a hosted VST3 editor draws into a child window the plug-in creates with its
// own copy of JUCE, which the host's components cannot paint. JUCE 7.0.5's
// Windows VST3 hosting wants the inner DLL, not the bundle folder.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iostream>
#include <set>

#include "EditorWindow.h"

namespace
{
    using editorhost::runMessages;
    using editorhost::EditorWindow;

    HWND windowHandle (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (HWND) peer->getNativeHandle() : nullptr;
    }

    // JUCE on Windows hands its repaints to the system only on a vertical
    // blank, which it waits for through DXGI. Wine's DXGI cannot wait for one,
    // so under Wine a JUCE window paints only when the system asks it to, as
    // when it first shows; a window made smaller would keep the old picture.
    // Asking every window to paint itself whole shows what it holds now.
    void repaintNow (juce::Component& window)
    {
        if (auto hwnd = windowHandle (window))
            RedrawWindow (hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    // The client area of the window as it shows, child windows included.
    juce::Image grabWindow (juce::Component& window)
    {
        auto hwnd = windowHandle (window);

        if (hwnd == nullptr)
            return {};

        RECT client {};

        if (! GetClientRect (hwnd, &client) || client.right <= 0 || client.bottom <= 0)
            return {};

        const int width = client.right, height = client.bottom;

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;   // rows top to bottom
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        juce::Image result;
        auto windowDC = GetDC (hwnd);
        auto memoryDC = CreateCompatibleDC (windowDC);
        void* bits = nullptr;
        auto bitmap = CreateDIBSection (windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

        if (memoryDC != nullptr && bitmap != nullptr && bits != nullptr)
        {
            auto old = SelectObject (memoryDC, bitmap);

            if (BitBlt (memoryDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY | CAPTUREBLT))
            {
                GdiFlush();
                result = juce::Image (juce::Image::RGB, width, height, false);
                juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
                const auto* row = static_cast<const juce::uint8*> (bits);

                // A 32-bit DIB holds blue, green, red and an unused byte.
                for (int y = 0; y < height; ++y, row += width * 4)
                    for (int x = 0; x < width; ++x)
                        pixels.setPixelColour (x, y, juce::Colour (row[x * 4 + 2], row[x * 4 + 1], row[x * 4]));
            }

            SelectObject (memoryDC, old);
        }

        if (bitmap != nullptr)   DeleteObject (bitmap);
        if (memoryDC != nullptr) DeleteDC (memoryDC);
        ReleaseDC (hwnd, windowDC);
        return result;
    }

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

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const auto key = juce::String::fromUTF8 (argv[i]), value = juce::String::fromUTF8 (argv[i + 1]);

        if (key == "--file")        file = value;
        else if (key == "--out")    outFolder = juce::File (value);
        else if (key == "--size")   sizes.add ({ value.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                                 value.fromFirstOccurrenceOf ("x", false, false).getIntValue() });
    }

    if (sizes.isEmpty())
    {
        sizes.add ({ 1191, 700 });
        sizes.add ({ 1012, 595 });
    }

    if (file.isEmpty() || outFolder == juce::File())
    {
        std::cerr << "usage: editor_window_shot_win --file <module DLL> --out <folder> [--size WxH ...]" << std::endl;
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
    auto plugin = formats.createPluginInstance (*types[0], 44100.0, 512, error);

    if (! report.check (plugin != nullptr, "instance created " + error))
        return 1;

    plugin->prepareToPlay (44100.0, 512);

    {
        auto window = std::make_unique<EditorWindow>();
        auto* editor = plugin->createEditorIfNeeded();

        if (! report.check (editor != nullptr, "editor created"))
            return 1;

        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        window->toFront (true);
        runMessages (1500);
        report.check (window->isShowing() && window->getPeer() != nullptr, "window on screen");

        for (auto size : sizes)
        {
            const auto name = juce::String (size.x) + "x" + juce::String (size.y);
            editor->setSize (size.x, size.y);
            runMessages (1000);
            repaintNow (*window);
            runMessages (300);

            report.check (editor->getWidth() == size.x && editor->getHeight() == size.y,
                          "editor at " + name + " (is " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + ")");

            const auto shot = grabWindow (*window);
            const int colours = countColours (shot);

            if (report.check (shot.getWidth() == size.x && shot.getHeight() == size.y && colours > 20,
                              "window grabbed at " + name + " (is " + juce::String (shot.getWidth()) + "x"
                                  + juce::String (shot.getHeight()) + ") with " + juce::String (colours) + " colours"))
            {
                auto target = outFolder.getChildFile ("editor-win-" + name + ".png");
                target.deleteFile();
                juce::FileOutputStream out (target);
                juce::PNGImageFormat png;
                report.check (out.openedOk() && png.writeImageToStream (shot, out), "wrote " + target.getFullPathName());
            }
        }

        // Closing as a host does: the window lets go of the editor, which is deleted.
        window->clearContentComponent();
        window.reset();
        delete editor;
        runMessages (300);
        report.check (plugin->getActiveEditor() == nullptr, "editor closed");
    }

    plugin->releaseResources();
    plugin.reset();
    runMessages (200);

    std::cout << "editor-shot: " << report.passed << " passed, " << report.failed << " failed" << std::endl;
    return report.failed == 0 ? 0 : 1;
}
