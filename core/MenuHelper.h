#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Pop-up menus are shown without blocking: a modal loop is unsafe inside a
// host. The result arrives later, on the message thread, after the menu
// window is gone.
//
// A menu opens inside the window of the control it belongs to, as a child
// component of the plug-in's own part of it (menuHome), not as a window of
// its own: on X11 JUCE closes a menu window that is not focused, and a host
// built on JUCE moves the X input focus to its own window for each click, so
// on a busy machine a menu window could close as soon as it opened. Inside
// the plug-in's window it has no window of its own in that race; JUCE keeps
// such a menu inside that window (it scrolls or takes more columns where it
// would not fit). JUCE still closes any menu when the plug-in's window loses
// the focus, and a JUCE host takes the focus for its own window a moment
// after some clicks: a menu closed that way (nothing chosen, the plug-in no
// longer focused, the pointer still on its window, within a second of
// opening) is shown again once, after the window has taken the focus back.
// Where a component shows its menus: empty means MenuHelper::showMenuAsync.
// Tests set it to receive the menu and answer it without a display.
using MenuPresenter = std::function<void (juce::PopupMenu, std::function<void (int)>)>;

namespace MenuHelper
{
    // The component a menu of this control opens in: the plug-in's editor
    // that holds the control, or else the control's top-level window (the
    // library window). Never the host's component around the editor: JUCE's
    // VST2 wrapper deletes all of its children when it closes the editor,
    // and a menu among them would be deleted a second time by JUCE's own
    // menu callback.
    juce::Component* menuHome (juce::Component* control);

    // The options with the menu placed inside the home (menuHome) of its
    // target component (or, for a menu at the mouse, of its owner). Options
    // that already name a parent, or whose component is on no desktop window,
    // are kept as they are.
    juce::PopupMenu::Options insideWindow (juce::PopupMenu::Options options, juce::Component* owner);

    // Closes every menu shown through showMenuAsync that opened inside this
    // component or belongs to a control in it, before the component goes (the
    // editor, the library window): the menu closes as on the user's Escape,
    // submenus included, and is taken out of the component, so that nothing
    // the host or the component deletes takes it along; JUCE deletes it
    // later, on its own. No result reaches its callback and it is not shown
    // again. Message thread only.
    void closeMenusIn (juce::Component& area);

    // Whether a menu that closed with this result was closed by the host
    // taking the focus rather than by the user, and is to be shown again. A
    // mouse button pressed while it was open is the user's dismissal (a click
    // on its button closes it), whoever held the focus then.
    constexpr juce::uint32 focusTheftWindowMs = 1000;
    bool closedByFocusTheft (int result, juce::uint32 msOpen, bool foreground, bool pointerOnWindow,
                             bool clickedWhileOpen, int reopensLeft);

    // Shows the menu with the pop-up look (ParDes::createPopupLookAndFeel) and
    // later calls onResult with the chosen item id, or 0 when dismissed; the
    // menu opens inside its window (insideWindow). When
    // an owner is given, onResult is skipped if the owner was deleted while
    // the menu was open. The look lives until the result is delivered. A menu
    // at a target component asked for by the very press that closed that
    // component's open menu is not shown (its onResult gets 0, later): a
    // click on the button of an open menu closes it, however JUCE routes it.
    void showMenuAsync (juce::PopupMenu menu,
                        juce::PopupMenu::Options options,
                        juce::Component* owner,
                        std::function<void (int)> onResult);

    // The callback that showMenuAsync hands to JUCE, reachable so that the
    // owner check and the release of the look can be exercised without a
    // display: it drops the look, then calls onResult unless the owner (if
    // one was given) has been deleted. Only the first call has an effect.
    std::function<void (int)> makeMenuCallback (juce::Component* owner,
                                                std::shared_ptr<juce::LookAndFeel> look,
                                                std::function<void (int)> onResult);
}
