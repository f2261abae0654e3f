#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define TARSIVO_SANITIZER_ALLOCATOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define TARSIVO_SANITIZER_ALLOCATOR 1
 #endif
#endif

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t count = 0;
}

void AllocationCounter::begin()        { count = 0; counting = true; }
std::size_t AllocationCounter::end()   { counting = false; return count; }

#if TARSIVO_SANITIZER_ALLOCATOR

// AddressSanitizer and ThreadSanitizer bring their own operator new and delete;
// replacing them here would hide mismatched new/delete pairs from the
// sanitizer. Their allocator calls a hook for every allocation instead (malloc
// and realloc included, which a real-time path must not call either).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t)
    {
        if (counting)
            ++count;
    }

    void onFree (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree);
}

#else

namespace
{
    void* allocate (std::size_t size)
    {
        if (counting)
            ++count;
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                  { return allocate (size); }
void* operator new[] (std::size_t size)                                { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept  { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }

#endif
