#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The interfaces through which the custom controls report user actions to the
// component that owns them, and the listener array every control keeps.

class VekBut;
class WinMovCan;

// A VekBut was pressed; buttonId is the id given to its constructor.
class vekbutListener
{
public:
    virtual ~vekbutListener() {}
    virtual void buttonPressed (int buttonId) = 0;
};

// A VekBut was pressed; the source lets one listener serve many buttons.
class vekbutChangeListener
{
public:
    virtual ~vekbutChangeListener() {}
    virtual void vekButChanged (VekBut* source) = 0;
};

// A window tool was clicked (122 = close; the editor also knows 120 minimise
// and 121 full screen).
class winToolListener
{
public:
    virtual ~winToolListener() {}
    virtual void winToolClicked (WinMovCan* source, int toolCode) = 0;
};

// Mouse actions on the computer-keyboard strip, in the coordinates of the
// strip's parent.
class KeyPlayListener
{
public:
    virtual ~KeyPlayListener() {}
    virtual void keyPlayMouseDown (int x, int y) = 0;
    virtual void keyPlayMouseUp (int x, int y) = 0;
    virtual void keyPlayMouseDrag (int x, int y) = 0;
};

// Raw, unowned listener pointers of one control.
//
// Adding is add-if-absent under a lock; notifying walks the array from the last
// entry to the first without holding it, so a callback may add listeners.
// A callback may also close the panel the control sits on: call() stops as soon
// as the source component is gone and touches nothing of the array afterwards,
// because the array is a member of the deleted control.
template <typename ListenerType>
class ListenerArray
{
public:
    // Uses a lock of its own.
    ListenerArray() : lock (ownLock) {}

    // Shares the given lock (a control with several arrays guards them with one).
    explicit ListenerArray (juce::CriticalSection& sharedLock) : lock (sharedLock) {}

    ListenerArray (const ListenerArray&) = delete;
    ListenerArray& operator= (const ListenerArray&) = delete;

    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.removeAllInstancesOf (listener);
    }

    bool contains (ListenerType* listener) const
    {
        const juce::ScopedLock sl (lock);
        return listeners.contains (listener);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return listeners.size();
    }

    // Calls fn (listener&) on every listener, last added first. When source is
    // given and gets deleted by a callback, the remaining listeners are skipped.
    // Returns false when the walk stopped because the source was deleted.
    template <typename Callback>
    bool call (juce::Component* source, Callback&& fn)
    {
        const juce::Component::SafePointer<juce::Component> alive (source);
        const bool watching = source != nullptr;

        for (int i = size(); --i >= 0;)
        {
            ListenerType* listener = nullptr;

            {
                const juce::ScopedLock sl (lock);

                // A callback may have removed entries; carry on from what is left.
                if (i >= listeners.size())
                    i = listeners.size() - 1;

                if (i < 0)
                    break;

                listener = listeners.getUnchecked (i);
            }

            fn (*listener);

            if (watching && alive == nullptr)
                return false;
        }

        return true;
    }

private:
    juce::CriticalSection ownLock;
    juce::CriticalSection& lock;
    juce::Array<ListenerType*> listeners;
};
