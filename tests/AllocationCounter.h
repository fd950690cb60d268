#pragma once

#include <cstddef>

/** Counts heap allocations and frees made by the current thread while a scope is open.
    The test binary routes malloc, calloc, realloc and free (and so operator new and delete)
    through these counters. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;

    /** False where a sanitizer owns the allocator and the counters cannot be installed. */
    static bool isAvailable() noexcept;
};
