#pragma once

#include "core/ModelEvent.h"

#include <vector>

// Reading the engine's posted events (from drainEvents(), an EventCollector
// or an EventWaiter) by their type.

template <typename Events = std::vector<ModelEvent>>
std::vector<int> typesOf (const Events& events)
{
    std::vector<int> types;
    for (auto e : events)
        types.push_back (ModelEvents::typeOf (e));
    return types;
}

template <typename Events = std::vector<ModelEvent>>
int countOf (const Events& events, int type)
{
    int n = 0;
    for (auto e : events)
        n += ModelEvents::typeOf (e) == type ? 1 : 0;
    return n;
}
