#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Components under test are normally not put on the desktop: their handlers
// get synthetic mouse events, queued messages are dispatched by hand (see
// MessagePump.h) and what they draw is painted into an image. Tests that need
// a real window or menu check haveDisplay() and put theirs on the screen.

//==============================================================================
// The mouse buttons a synthetic event can carry.
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };

// A press, release or move at a point of `target` (in its own coordinates),
// delivered to `target` itself.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods = leftButton);

// The same event as it comes once the mouse has moved with a button held.
juce::MouseEvent dragAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods = leftButton);

// The same at whole-pixel points.
inline juce::MouseEvent mouseAt (juce::Component& t, juce::Point<int> p, juce::ModifierKeys m = leftButton) { return mouseAt (t, p.toFloat(), m); }
inline juce::MouseEvent mouseAt (juce::Component& t, int x, int y, juce::ModifierKeys m = leftButton)       { return mouseAt (t, juce::Point<int> (x, y), m); }
inline juce::MouseEvent dragAt (juce::Component& t, juce::Point<int> p, juce::ModifierKeys m = leftButton)  { return dragAt (t, p.toFloat(), m); }
inline juce::MouseEvent dragAt (juce::Component& t, int x, int y, juce::ModifierKeys m = leftButton)        { return dragAt (t, juce::Point<int> (x, y), m); }

// A press and its release at a point of `target`.
void click (juce::Component& target, int x, int y, juce::ModifierKeys mods = leftButton);

// A press at a point of `root`, delivered where JUCE would deliver it: to the
// component the hit test finds there. Returns that component (or nullptr).
juce::Component* pressAt (juce::Component& root, juce::Point<int> at, juce::ModifierKeys mods = leftButton);

// A press and its release at a point of `root`, both to the component there.
juce::Component* clickAt (juce::Component& root, juce::Point<int> at);

// Whether there is a screen to open windows and menus on. Tests that need one
// skip without it, except where the run exists to give them one (the
// environment has TARSIVO_REQUIRE_DISPLAY): there a missing screen is a
// failure, so a test that can never run does not pass as skipped.
bool haveDisplay();

// Puts `window` on the desktop at its bounds, in front of the others, and
// runs the message loop until it shows with the keyboard focus (at most 5 s);
// whether it does.
bool showFocusedOnDesktop (juce::Component& window);

// A click as the window system delivers it: the pointer moves to `at` (in the
// coordinates of `window`, which must be on the desktop), presses `button` and
// releases it. JUCE finds the component under the pointer, as for a user's
// click: a component stacked over the target, or one that does not take the
// click, shows in the result.
void clickOnScreen (juce::Component& window, juce::Point<int> at, juce::ModifierKeys button = leftButton);

// A wheel turn by deltaY (positive: away from the user) with the mouse over
// a point of `target`.
void wheelAt (juce::Component& target, juce::Point<float> local, float deltaY);

inline void wheelAt (juce::Component& target, int x, int y, float deltaY)
{
    wheelAt (target, juce::Point<int> (x, y).toFloat(), deltaY);
}

// The first component of type T at or below `c`, depth first; nullptr if none.
template <typename T>
T* findComponent (juce::Component& c)
{
    if (auto* found = dynamic_cast<T*> (&c))
        return found;

    for (auto* child : c.getChildren())
        if (auto* found = findComponent<T> (*child))
            return found;

    return nullptr;
}

//==============================================================================
// What the component and its children draw, on a cleared ARGB image, or on
// `background` when one is given (as the window behind would show).
juce::Image paintToImage (juce::Component& c, juce::Colour background = {});

// Paints the component and its children at `origin` of a larger picture,
// clipped to its bounds as its parent would clip it.
void paintAt (juce::Graphics& g, juce::Component& c, juce::Point<int> origin);

// How many pixels of the area (clipped to the image) pass `test`.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test);

// Whether two images have the same pixels over the area.
bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

// Pictures for a person to look at go to <build>/gallery/<name>.
juce::File galleryFile (const juce::String& name);

// Writes the image as <build>/gallery/<name>, replacing an older one; whether
// it was written.
bool writeGalleryPng (const juce::Image& image, const juce::String& name);

//==============================================================================
// Records the sources of the change messages it receives.
struct ChangeLog : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster* source) override { sources.push_back (source); }

    // Delivers what the broadcaster has pending and returns how many arrived.
    int deliver (juce::ChangeBroadcaster& b)
    {
        const auto before = sources.size();
        b.dispatchPendingMessages();
        return (int) (sources.size() - before);
    }

    int count() const { return (int) sources.size(); }

    std::vector<juce::ChangeBroadcaster*> sources;
};

// The texts of a menu's items in order (and their ids, when asked for).
std::vector<juce::String> menuTexts (const juce::PopupMenu& menu, std::vector<int>* ids = nullptr);
