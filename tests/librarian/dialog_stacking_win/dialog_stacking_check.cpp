// The library window is owned by the top-level window that holds the editor,
// not topmost; Windows' file dialogs open without an owner window. This
// program embeds an editor stand-in in a host window, as the plug-in wrappers
// do, opens the real library window over it as the editor does, and through
// FileMan, with the window's content as owner, the "Load FX Preset Bank"
// dialog that its PRESET BANK page opens; then it checks the order of the
// top-level windows while the dialog is open and after it is closed. Prints
// one line per check and exits 1 when any failed.
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/FileMan.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "librarian/Lib_Manager_Win.h"
#include "support/CheckLines.h"
#include "support/MessagePump.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace
{
    CheckLines lines ("dialog-stacking");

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

        // The host's window, and the editor inside it as a child window.
        juce::Component host, editor;
        host.setBounds (40, 40, 1191, 700);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        editor.setBounds (0, 0, 1191, 700);
        editor.addToDesktop (0, host.getWindowHandle());
        editor.setVisible (true);
        pumpFor (300);

        // As the editor opens the library: on the desktop, 1000 x 620, over the editor.
        Lib_Manager_Win window (&processor);
        window.getContent()->setSize (1000, 620);
        window.centreWithSize (1000, 620);
        window.showAbove (editor);
        pumpFor (300);

        auto* library = static_cast<HWND> (window.getWindowHandle());
        auto* hostWindow = static_cast<HWND> (host.getWindowHandle());
        lines.check (library != nullptr && ! isTopmost (library), "the library window is not topmost");
        lines.check (library != nullptr && GetWindow (library, GW_OWNER) == hostWindow, "the host's window owns the library window");

        // The host's window brought forward: its owned window stays above it.
        host.toFront (true);
        pumpFor (300);
        lines.check (stackPosition (library) >= 0 && stackPosition (library) < stackPosition (hostWindow),
                     "the library window stays above the host's window");

        FileMan files;
        juce::File chosen;
        int calls = 0;
        files.chooseFile (fileLoadPresetBank, window.getContent(), [&] (const juce::File& f) { ++calls; chosen = f; });

        HWND dialog = nullptr;
        lines.check (pumpUntil ([&] { return (dialog = findDialog()) != nullptr; }, 10000), "the system's dialog opened");

        if (dialog != nullptr)
        {
            pumpFor (300);
            const int dialogAt = stackPosition (dialog), libraryAt = stackPosition (library);
            lines.note ("dialog at " + juce::String (dialogAt) + ", library window at " + juce::String (libraryAt) + " from the top");
            lines.check (dialogAt >= 0 && libraryAt >= 0 && dialogAt < libraryAt, "the dialog is above the library window");

            PostMessageW (dialog, WM_CLOSE, 0, 0);
            lines.check (pumpUntil ([&] { return calls > 0; }, 10000) && chosen == juce::File(), "closing the dialog cancels it");
            lines.check (window.getWindowHandle() == library && ! isTopmost (library), "the library window is the same window, still not topmost");
        }

        window.setVisible (false);
    }

    setSettingsFolderOverride ({});
    settings.deleteRecursively();

    return lines.finish();
}
