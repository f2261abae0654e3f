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
    // Constant-initialised, so reading them inside malloc never allocates.
    thread_local bool counting = false;
    thread_local std::size_t count = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++count;
    }
}

void AllocationCounter::begin()        { count = 0; counting = true; }
std::size_t AllocationCounter::end()   { counting = false; return count; }

#if TARSIVO_SANITIZER_ALLOCATOR

// AddressSanitizer and ThreadSanitizer bring their own allocator; replacing
// malloc or operator new here would hide mismatched pairs from the sanitizer.
// Their allocator calls a hook for every allocation instead (operator new,
// malloc, calloc and realloc alike).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
    void onFree (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree);
}

#else

// The C allocator itself, replaced as glibc allows a program to (its own
// malloc, calloc, realloc and free, forwarding to glibc's). JUCE's containers
// (HeapBlock, MidiBuffer, Array) grow through malloc and realloc, and the
// standard library's operator new ends in malloc too, so every heap call of
// the thread is counted once.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void __libc_free (void*) noexcept;

    void* malloc (std::size_t size) noexcept                 { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) noexcept { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* block, std::size_t size) noexcept   { noteAllocation(); return __libc_realloc (block, size); }
    void free (void* block) noexcept                         { __libc_free (block); }
}

#endif
