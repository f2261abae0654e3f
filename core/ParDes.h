#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Words for the Mopho Keyboard's program parameters: host names, value texts,
// program category names, and the pop-up look and category menus. Holds no
// state; every member is static, so an object (if one is made) is just a
// handle to the same functions.
class ParDes
{
public:
    static constexpr int numCategories = 26;

    // The host's name of a program-parameter index; empty for the indices
    // without a name and for anything outside 0..183.
    static juce::String getParameterName (int index);

    // A value worded as the display type asks (see DisplayType).
    static juce::String getValueText (int displayType, int value);

    // Library category 0..25; empty otherwise.
    static juce::String getCategoryName (int category);

    // A new look for pop-up menus: black background, white text, grey highlight.
    static std::unique_ptr<juce::LookAndFeel_V2> createPopupLookAndFeel();

    // One item per category 0..25: id = category + 1, the category's name.
    static juce::PopupMenu buildCategoryMenu();

    // A category menu result id mapped to the category 0..25, or -1 when
    // dismissed (0) or not a category item.
    static int categoryFromMenuResult (int itemId) noexcept;

    // Shows the category menu at the mouse position without blocking; later
    // calls onChosen with the category 0..25 or -1 when dismissed. Nothing is
    // called if the owner has been deleted by then.
    static void showCategoryMenu (juce::Component* owner, std::function<void (int category)> onChosen);

    // Shows the category menu attached to the target without blocking; later
    // calls onChosen with the item id 1..26 (category + 1) or 0 when
    // dismissed. Nothing is called if the target has been deleted by then.
    static void showCategoryMenuAt (juce::Component* target, std::function<void (int itemId)> onChosen);
};
