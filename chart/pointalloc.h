#pragma once
// Allocator for point storage. Large blocks are aligned to 2 MiB and marked
// for transparent huge pages: filling tens of megabytes of fresh memory one
// 4 KiB page fault at a time costs far more than reading the file they come
// from.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

template <class T> struct LargePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // from half a huge page up, rounding up to a whole one wastes little
    static constexpr std::size_t kThreshold = kHugePage / 2;

    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        void* p = nullptr;
        if (bytes >= kThreshold) {
            // whole huge pages only: a partly advised one is never used
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            p = std::aligned_alloc(kHugePage, rounded);
            if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
        } else {
            p = std::malloc(bytes ? bytes : 1);
        }
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};
