#include "controls/AppBar.h"
#include "controls/VekLabel.h"
#include "editor/EditorPanel.h"
#include "editor/MainComp.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    // Runs whatever the message loop has queued (async updates included).
    void pumpMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }
}

// The MIDI input and audio threads post while the editor drains on the message
// thread; the editor is deleted mid-stream and the threads go on posting.
// Nothing may reach the deleted editor: not a listener call, not an update
// already on its way (run under a sanitizer, this is where it would show).
TEST (EditorThreads, PostersKeepGoingWhileTheEditorDrainsAndIsDeleted)
{
    TestProcessor tp;
    auto& state = tp.state();
    state.synthFound = true;

    auto comp = std::make_unique<MainComp> (tp.processor.get());

    std::atomic<bool> stop { false };
    std::atomic<int> posted { 0 };
    std::vector<std::thread> posters;

    for (int t = 0; t < 2; ++t)
    {
        posters.emplace_back ([&, t]
        {
            for (int i = 0; ! stop; ++i)
            {
                if (t == 0)
                    state.postEvent (parameterChanged, 0, 3, (std::uint32_t) (i & 0x7f));
                else if ((i & 1) == 0)
                    state.postEvent (i % 3 == 0 ? globalsReceived : globalsRequested, 0, 0, 0);
                else
                    state.postCommand ((std::uint32_t) i);

                ++posted;

                // Bursts at about the pace a MIDI cable allows.
                if ((i & 31) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    }

    const auto waitForPosts = [&] (int more)
    {
        const int target = posted + more;
        while (posted < target)
            std::this_thread::yield();
    };

    for (int round = 0; round < 30; ++round)
    {
        waitForPosts (100);
        pumpMessages();
        comp->handleUpdateNowIfNeeded();
    }

    // The editor drained what came: its views show values the threads posted.
    const auto status = comp->appBar->statusLabel->text;
    EXPECT_TRUE (status == "OFF-LINE" || status == "DSI:  MOPHO KBD ON-LINE");

    // Deleted with an update pending and posts still arriving.
    waitForPosts (100);
    comp.reset();
    waitForPosts (1000);
    pumpMessages();

    stop = true;
    for (auto& t : posters)
        t.join();

    pumpMessages();

    // The next editor takes over the listener lists.
    MainComp next (tp.processor.get());
    state.postEvent (parameterChanged, 0, 3, 55);
    next.handleUpdateNowIfNeeded();
    EXPECT_EQ (next.editorPanel->getControl (3)->shownValue, 55);
}
