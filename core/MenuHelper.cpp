#include "MenuHelper.h"
#include "ParDes.h"

namespace MenuHelper
{
    std::function<void (int)> makeMenuCallback (juce::Component* owner,
                                                std::shared_ptr<juce::LookAndFeel> look,
                                                std::function<void (int)> onResult)
    {
        struct State
        {
            juce::Component::SafePointer<juce::Component> owner;
            bool hadOwner = false;
            std::shared_ptr<juce::LookAndFeel> look;
            std::function<void (int)> onResult;
        };

        auto state = std::make_shared<State>();
        state->owner = owner;
        state->hadOwner = owner != nullptr;
        state->look = std::move (look);
        state->onResult = std::move (onResult);

        return [state] (int result)
        {
            // JUCE deletes the menu window before calling back, so nothing
            // uses the look any more.
            state->look.reset();

            auto callback = std::move (state->onResult);
            state->onResult = nullptr;

            if (callback == nullptr)
                return;

            if (state->hadOwner && state->owner == nullptr)
                return;

            callback (result);
        };
    }

    void showMenuAsync (juce::PopupMenu menu,
                        juce::PopupMenu::Options options,
                        juce::Component* owner,
                        std::function<void (int)> onResult)
    {
        std::shared_ptr<juce::LookAndFeel> look (ParDes::createPopupLookAndFeel());
        menu.setLookAndFeel (look.get());

        menu.showMenuAsync (options, makeMenuCallback (owner, std::move (look), std::move (onResult)));
    }
}
