#include "MenuHelper.h"
#include "ParDes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace MenuHelper
{
    juce::Component* menuHome (juce::Component* control)
    {
        if (control == nullptr)
            return nullptr;

        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (control))
            return editor;

        if (auto* editor = control->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;

        return control->getTopLevelComponent();
    }

    juce::PopupMenu::Options insideWindow (juce::PopupMenu::Options options, juce::Component* owner)
    {
        if (options.getParentComponent() != nullptr)
            return options;

        auto* anchor = options.getTargetComponent() != nullptr ? options.getTargetComponent() : owner;
        auto* home = menuHome (anchor);

        return home != nullptr && home->getTopLevelComponent()->isOnDesktop() ? options.withParentComponent (home)
                                                                              : options;
    }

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

    bool closedByFocusTheft (int result, juce::uint32 msOpen, bool foreground, bool pointerOnWindow,
                             bool clickedWhileOpen, int reopensLeft)
    {
        return result == 0 && reopensLeft > 0 && ! foreground && pointerOnWindow && ! clickedWhileOpen
            && msOpen <= focusTheftWindowMs;
    }

    namespace
    {
        constexpr int focusPollMs = 20;
        constexpr int focusPolls = 25;
        constexpr juce::uint32 pressStillGoingMs = 1000;   // a click's release comes well within it

        struct Request
        {
            juce::PopupMenu menu;
            juce::PopupMenu::Options options;
            juce::Component::SafePointer<juce::Component> owner, target, window;
            bool hadOwner = false, hadTarget = false;
            std::function<void (int)> onResult;
            int reopensLeft = 1;

            // JUCE's window of the current showing (none while the menu waits
            // to be shown again), and whether closeMenusIn has closed it.
            juce::Component::SafePointer<juce::Component> menuWindow;
            bool closed = false;

            // The last press when the current showing began, which may be the
            // one that opened it: only a later one is a press while it was
            // open. (A press's time is the X server's, offset, so it cannot be
            // compared with the clock.)
            juce::Time pressAtOpening;
        };

        juce::Time lastPress()
        {
            return juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
        }

        // The press that last closed a menu of a control, while the same press
        // may still be on its way to that control.
        struct Dismissal
        {
            juce::Component::SafePointer<juce::Component> control;
            juce::Time press;
            juce::uint32 at = 0;
        };

        Dismissal& lastDismissal()
        {
            static Dismissal dismissal;
            return dismissal;
        }

        // The menus shown and not yet answered: a request lives as long as
        // JUCE holds its callback (or a timer its showing again).
        std::vector<std::weak_ptr<Request>>& openMenus()
        {
            static std::vector<std::weak_ptr<Request>> menus;
            menus.erase (std::remove_if (menus.begin(), menus.end(), [] (const auto& m) { return m.expired(); }),
                         menus.end());
            return menus;
        }

        void show (std::shared_ptr<Request> request);

        void giveUp (const Request& r)
        {
            if (! r.closed && r.onResult != nullptr && (! r.hadOwner || r.owner != nullptr))
                r.onResult (0);
        }

        bool stillThere (const Request& r)
        {
            return (! r.hadOwner || r.owner != nullptr) && (! r.hadTarget || r.target != nullptr) && r.window != nullptr;
        }

        // Takes the X focus back for the window the user clicked, then shows
        // the menu again once the focus has come back (or gives up).
        void reopenWithFocus (std::shared_ptr<Request> request, int pollsLeft)
        {
            if (request->closed)
                return;

            if (! stillThere (*request))
            {
                giveUp (*request);
                return;
            }

            if (juce::Process::isForegroundProcess())
            {
                show (std::move (request));
                return;
            }

            if (pollsLeft == focusPolls)
                if (auto* peer = request->window->getPeer())
                    peer->grabFocus();

            if (pollsLeft <= 0)
            {
                giveUp (*request);
                return;
            }

            juce::Timer::callAfterDelay (focusPollMs, [request, pollsLeft] { reopenWithFocus (request, pollsLeft - 1); });
        }

        void show (std::shared_ptr<Request> request)
        {
            std::shared_ptr<juce::LookAndFeel> look (ParDes::createPopupLookAndFeel());
            auto menu = request->menu;
            menu.setLookAndFeel (look.get());

            const auto opened = juce::Time::getMillisecondCounter();
            request->pressAtOpening = lastPress();
            auto deliver = makeMenuCallback (request->owner.getComponent(), std::move (look), request->onResult);

            const auto* modalBefore = juce::Component::getCurrentlyModalComponent();

            menu.showMenuAsync (request->options, [request, opened, deliver] (int result) mutable
            {
                // Closed with its window: what it would act on is going or gone.
                if (request->closed)
                    return;

                // The mouse source sees every press in the plug-in's windows,
                // the one that dismissed this menu too.
                const bool clickedWhileOpen = lastPress() != request->pressAtOpening;

                if (result == 0 && clickedWhileOpen && request->hadTarget)
                    lastDismissal() = { request->target, lastPress(), juce::Time::getMillisecondCounter() };

                auto* window = request->window.getComponent();
                const bool pointerOnWindow = window != nullptr && window->isOnDesktop() && window->getScreenBounds().contains (
                                                 juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());

                if (stillThere (*request)
                    && closedByFocusTheft (result, juce::Time::getMillisecondCounter() - opened,
                                           juce::Process::isForegroundProcess(), pointerOnWindow, clickedWhileOpen,
                                           request->reopensLeft))
                {
                    deliver = nullptr;   // drops this showing's look
                    --request->reopensLeft;
                    reopenWithFocus (request, focusPolls);
                    return;
                }

                deliver (result);
            });

            // JUCE's menu window is the modal component it has just added (none
            // for a menu without items).
            auto* modalAfter = juce::Component::getCurrentlyModalComponent();
            request->menuWindow = modalAfter != modalBefore ? modalAfter : nullptr;
        }

        // Whether a menu for this control is asked for by the press that has
        // just closed the control's open menu. JUCE lets a press through to the
        // control under it when it closes a menu at once (it means to do so
        // only away from the menu's own button, but it asks where the pointer
        // is now, not where the press was), and the button then asks for its
        // menu again, although a press on the button of an open menu closes it.
        bool askedByThePressThatClosedIt (const juce::Component* control)
        {
            const auto press = lastPress();

            for (const auto& m : openMenus())
                if (auto r = m.lock())
                    if (! r->closed && r->hadTarget && r->target == control && r->menuWindow != nullptr
                        && r->pressAtOpening != press)
                        return true;   // still open, its answer on its way

            const auto& d = lastDismissal();
            return d.control == control && d.press == press
                && juce::Time::getMillisecondCounter() - d.at < pressStillGoingMs;
        }

        bool holds (const juce::Component& area, const juce::Component* c)
        {
            return c != nullptr && (c == &area || area.isParentOf (c));
        }
    }

    void closeMenusIn (juce::Component& area)
    {
        for (const auto& m : std::vector<std::weak_ptr<Request>> (openMenus()))
        {
            auto request = m.lock();

            if (request == nullptr || request->closed)
                continue;

            auto* shownIn = request->menuWindow != nullptr ? request->menuWindow->getParentComponent() : nullptr;

            if (! (holds (area, shownIn) || holds (area, request->owner) || holds (area, request->target)
                   || holds (area, request->window)))
                continue;

            request->closed = true;
            request->onResult = nullptr;

            if (auto* window = request->menuWindow.getComponent())
            {
                // As the user's Escape: its submenus go, it leaves the modal state and hides.
                window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

                if (auto* parent = window->getParentComponent())
                    parent->removeChildComponent (window);
            }
        }
    }

    void showMenuAsync (juce::PopupMenu menu,
                        juce::PopupMenu::Options options,
                        juce::Component* owner,
                        std::function<void (int)> onResult)
    {
        auto request = std::make_shared<Request>();
        request->options = insideWindow (std::move (options), owner);
        request->menu = std::move (menu);
        request->owner = owner;
        request->hadOwner = owner != nullptr;
        request->target = request->options.getTargetComponent();
        request->hadTarget = request->target != nullptr;
        request->onResult = std::move (onResult);

        if (auto* anchor = request->hadTarget ? request->target.getComponent() : owner)
            request->window = anchor->getTopLevelComponent();

        if (request->hadTarget && askedByThePressThatClosedIt (request->target))
        {
            // As a menu dismissed: the answer comes later, never from here.
            juce::MessageManager::callAsync ([request] { giveUp (*request); });
            return;
        }

        openMenus().push_back (request);

        show (std::move (request));
    }
}
