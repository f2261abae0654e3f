#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Pop-up menus are shown without blocking: a modal loop is unsafe inside a
// host. The result arrives later, on the message thread, after the menu
// window is gone.
// Where a component shows its menus: empty means MenuHelper::showMenuAsync.
// Tests set it to receive the menu and answer it without a display.
using MenuPresenter = std::function<void (juce::PopupMenu, std::function<void (int)>)>;

namespace MenuHelper
{
    // Shows the menu with the pop-up look (ParDes::createPopupLookAndFeel) and
    // later calls onResult with the chosen item id, or 0 when dismissed. When
    // an owner is given, onResult is skipped if the owner was deleted while
    // the menu was open. The look lives until the result is delivered.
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
