#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations (operator new, malloc, calloc and realloc) made
// by the current thread while a scope is open, so a test can prove that a
// real-time path allocates nothing.
namespace AllocationCounter
{
    void begin();
    std::size_t end();
}
