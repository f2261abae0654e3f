/*
 * Builds the pop-up menu look and the category menu, and hands the menu to
 * MenuHelper::showMenuAsync so it is shown without blocking. Each item carries the id category +
 * 1, leaving 0 for a dismissed menu. showCategoryMenu turns the result back into a category with
 * categoryFromMenuResult, while showCategoryMenuAt passes the raw item id on.
 */
#include "ParDes.h"
#include "MenuHelper.h"

std::unique_ptr<juce::LookAndFeel_V2> ParDes::createPopupLookAndFeel()
{
    auto look = std::make_unique<juce::LookAndFeel_V2>();

    look->setColour (juce::PopupMenu::backgroundColourId,            juce::Colour (0xff000000));
    look->setColour (juce::PopupMenu::textColourId,                  juce::Colour (0xffffffff));
    look->setColour (juce::PopupMenu::headerTextColourId,            juce::Colour (0xffffffff));
    look->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff808080));
    look->setColour (juce::PopupMenu::highlightedTextColourId,       juce::Colour (0xffffffff));

    return look;
}

juce::PopupMenu ParDes::buildCategoryMenu()
{
    juce::PopupMenu menu;

    // The ids are shifted by one because JUCE menus need non-zero ids and report 0 when dismissed.
    for (int category = 0; category < numCategories; ++category)
        menu.addItem (category + 1, getCategoryName (category), true, false);

    return menu;
}

int ParDes::categoryFromMenuResult (int itemId) noexcept
{
    // For example, 1 gives 0 and 26 gives 25, while 0 (dismissed) and 27 both give -1.
    return (itemId >= 1 && itemId <= numCategories) ? itemId - 1 : -1;
}

void ParDes::showCategoryMenu (juce::Component* owner, std::function<void (int category)> onChosen)
{
    MenuHelper::showMenuAsync (buildCategoryMenu(), juce::PopupMenu::Options(), owner,
                               [onChosen = std::move (onChosen)] (int itemId)
                               {
                                   // An empty std::function is skipped here rather than called,
                                   // since calling one would throw.
                                   if (onChosen != nullptr)
                                       onChosen (categoryFromMenuResult (itemId));
                               });
}

void ParDes::showCategoryMenuAt (juce::Component* target, std::function<void (int itemId)> onChosen)
{
    // The target serves both as the menu's anchor and as the owner whose lifetime MenuHelper
    // watches.
    MenuHelper::showMenuAsync (buildCategoryMenu(), juce::PopupMenu::Options().withTargetComponent (target), target,
                               std::move (onChosen));
}
