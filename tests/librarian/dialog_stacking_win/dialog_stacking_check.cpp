// The library window is always-on-top; Windows' file dialogs open without an
// owner window. This program opens the library window (the real one, on the
// desktop, brought forward as the editor does) and the PRESET BANK page's
// "Load FX Preset Bank" dialog through FileMan, then checks the stacking order
// of the top-level windows while the dialog is open and after it is closed.
// Prints one line per check and exits 1 when any failed.
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/FileMan.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "librarian/Lib_Manager_Win.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    int failures = 0;

    void check (bool ok, const juce::String& what)
    {
        std::printf ("dialog-stacking: %s: %s\n", ok ? "PASS" : "FAIL", what.toRawUTF8());
        if (! ok)
            ++failures;
    }

    bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        return done();
    }

    // 0 for the window at the top of the whole desktop, then downwards.
    int stackPosition (HWND window)
    {
        int position = 0;
        for (HWND w = GetTopWindow (nullptr); w != nullptr; w = GetWindow (w, GW_HWNDNEXT), ++position)
            if (w == window)
                return position;
        return -1;
    }

    bool isTopmost (HWND window)
    {
        return (GetWindowLongPtrW (window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }

    HWND findDialog()
    {
        HWND dialog = FindWindowW (nullptr, L"Load FX Preset Bank");
        return dialog != nullptr && IsWindowVisible (dialog) ? dialog : nullptr;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;

    const auto settings = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tarsivo-dialog-stacking");
    settings.deleteRecursively();
    settings.createDirectory();
    setSettingsFolderOverride (settings);

    {
        NuvrelAudioProcessor processor (nullptr, false);

        // As the editor opens the library: on the desktop, 1000 x 620, brought forward.
        Lib_Manager_Win window (&processor);
        window.getContent()->setSize (1000, 620);
        window.centreWithSize (1000, 620);
        window.setAlwaysOnTop (false);
        window.setAlwaysOnTop (true);
        window.setVisible (true);
        pumpUntil ([] { return false; }, 300);

        auto* library = static_cast<HWND> (window.getWindowHandle());
        check (library != nullptr && isTopmost (library), "the library window is always-on-top");

        FileMan files;
        juce::File chosen;
        int calls = 0;
        files.chooseFile (fileLoadPresetBank, window.getContent(), [&] (const juce::File& f) { ++calls; chosen = f; });

        HWND dialog = nullptr;
        check (pumpUntil ([&] { return (dialog = findDialog()) != nullptr; }, 10000), "the system's dialog opened");

        if (dialog != nullptr)
        {
            pumpUntil ([] { return false; }, 300);
            const int dialogAt = stackPosition (dialog), libraryAt = stackPosition (library);
            std::printf ("dialog-stacking: dialog at %d, library window at %d from the top\n", dialogAt, libraryAt);
            check (dialogAt >= 0 && libraryAt >= 0 && dialogAt < libraryAt, "the dialog is above the library window");
            check (! isTopmost (library), "the library window is not always-on-top while the dialog is open");

            PostMessageW (dialog, WM_CLOSE, 0, 0);
            check (pumpUntil ([&] { return calls > 0; }, 10000) && chosen == juce::File(), "closing the dialog cancels it");
            check (isTopmost (library) && window.isAlwaysOnTop(), "the library window is always-on-top again");
        }

        window.setVisible (false);
    }

    setSettingsFolderOverride ({});
    settings.deleteRecursively();

    std::printf ("dialog-stacking: %s\n", failures == 0 ? "all checks passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
