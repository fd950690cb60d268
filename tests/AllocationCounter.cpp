/*
 * Counts, per thread, the heap allocations and frees made while an AllocationCounter is alive.
 * Replacement C allocator functions bump the counters and then forward to glibc's internal entry
 * points. The constructor switches counting on and the destructor switches it off. Under
 * AddressSanitizer or ThreadSanitizer the replacements are compiled out and isAvailable reports
 * false, since those tools bring their own allocator.
 */
#include "AllocationCounter.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LUSK_ALLOCATION_HOOKS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define LUSK_ALLOCATION_HOOKS 0
 #endif
#endif

#ifndef LUSK_ALLOCATION_HOOKS
 // A build with no sanitizer detected gets the counting hooks.
 #define LUSK_ALLOCATION_HOOKS 1
#endif

namespace
{
// Thread-local, so allocations on other threads never touch the counts of the thread that opened
// the scope.
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;
} // namespace

// Zeroes both counts before counting starts, so readings cover only what happened since the latest
// constructor on this thread.
AllocationCounter::AllocationCounter()
{
    allocationCount = 0;
    freeCount = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::allocations() const noexcept { return allocationCount; }
std::size_t AllocationCounter::frees() const noexcept { return freeCount; }
bool AllocationCounter::isAvailable() noexcept { return LUSK_ALLOCATION_HOOKS != 0; }

#if LUSK_ALLOCATION_HOOKS
// glibc's own entry points; the definitions below interpose on the C library's allocator for
// the whole test binary (operator new and delete end up here too).
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    if (counting)
        ++allocationCount;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocationCount;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, std::size_t size)
{
    if (counting)
        ++allocationCount;
    return __libc_realloc (pointer, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    if (counting)
        ++allocationCount;
    return __libc_memalign (alignment, size);
}

// Goes through memalign, so each aligned_alloc call is counted once, there.
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }

// Also goes through memalign for its single count, and turns a null result into the error return
// that posix_memalign uses instead of returning the pointer.
extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

// Freeing a null pointer releases nothing, so it is passed on but not counted.
extern "C" void free (void* pointer)
{
    if (counting && pointer != nullptr)
        ++freeCount;
    __libc_free (pointer);
}
#endif
