// A byte vector whose resize leaves new bytes uninitialised: the recolouring
// plan sizes its output buffer for every table and then writes every byte,
// so zero-filling it first would be a wasted pass over a whole image.
//
// A large buffer is the output file of a big image, patched at thousands of
// scattered places for every table right after the previous write has pushed
// it out of the caches. With 4 KB pages most of those patches also miss the
// address translation cache, so on Linux a large buffer is aligned to 2 MB
// and asked to be backed by 2 MB pages, where the system allows them. Its
// pages are then taken from the system 2 MB at a time as they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#define TINTBROOK_HUGE_PAGES 1
#else
#define TINTBROOK_HUGE_PAGES 0
#endif

/// An allocator that default-initialises (for bytes: leaves alone) what
/// resize adds, and value-initialises only when asked for explicitly.
/// On Linux, blocks of kLargeBlock bytes or more are placed on 2 MB pages.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    static constexpr std::size_t kLargeBlock = std::size_t{4} << 20;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
#if TINTBROOK_HUGE_PAGES
        if (IsLarge(count)) {
            return AllocateOnHugePages(count);
        }
#endif
        return std::allocator<T>::allocate(count);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
#if TINTBROOK_HUGE_PAGES
        if (IsLarge(count)) {
            std::free(block);
            return;
        }
#endif
        std::allocator<T>::deallocate(block, count);
    }

    template <typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

private:
#if TINTBROOK_HUGE_PAGES
    static bool IsLarge(std::size_t count) { return count >= kLargeBlock / sizeof(T); }

    static T* AllocateOnHugePages(std::size_t count)
    {
        if (count > (static_cast<std::size_t>(-1) - kHugePage) / sizeof(T)) {
            throw std::bad_alloc();
        }
        // aligned_alloc takes whole multiples of the alignment.
        const std::size_t bytes = (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
        void* block = std::aligned_alloc(kHugePage, bytes);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        // Only advice: where 2 MB pages are off, the block keeps 4 KB pages.
        madvise(block, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }
#endif
};

using ByteBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
