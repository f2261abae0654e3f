#pragma once

#include "core/MidiCntrState.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Listens to the engine as an open editor would and lets a test wait, with a
// bound, for events that other threads (the MIDI input) post.
class EventWaiter final : public MidiCntrStateListener
{
public:
    explicit EventWaiter (MidiCntrState& s) : state (s) { state.addListener (this); }
    ~EventWaiter() override { state.removeListener (this); }

    // Called under the engine's lock: only counts and wakes the waiter.
    void midiStateChanged (MidiCntrState*) override
    {
        {
            std::lock_guard<std::mutex> lk (m);
            ++posts;
        }
        cv.notify_all();
    }

    // Collects events until `done` holds for all collected so far; false when
    // the timeout ran out first.
    bool waitUntil (const std::function<bool (const std::vector<ModelEvent>&)>& done, int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        for (;;)
        {
            std::uint64_t seen;
            {
                std::lock_guard<std::mutex> lk (m);
                seen = posts;
            }

            collect(); // takes the engine's lock, so never while holding m
            if (done (events))
                return true;

            std::unique_lock<std::mutex> lk (m);
            if (! cv.wait_until (lk, deadline, [&] { return posts != seen; }))
            {
                lk.unlock();
                collect();
                return done (events);
            }
        }
    }

    bool waitFor (int type, int timeoutMs = 10000)
    {
        return waitUntil ([type] (const std::vector<ModelEvent>& all)
                          {
                              for (auto e : all)
                                  if (ModelEvents::typeOf (e) == type)
                                      return true;
                              return false;
                          }, timeoutMs);
    }

    // Everything collected so far (and anything still queued), emptied.
    std::vector<ModelEvent> take()
    {
        collect();
        auto all = std::move (events);
        events.clear();
        return all;
    }

    void collect()
    {
        for (auto e : state.drainEvents())
            events.push_back (e);
    }

    MidiCntrState& state;
    std::vector<ModelEvent> events;

private:
    std::mutex m;
    std::condition_variable cv;
    std::uint64_t posts = 0;
};
