// A byte vector whose resize leaves new bytes uninitialised: the recolouring
// plan sizes its output buffer for every table and then writes every byte,
// so zero-filling it first would be a wasted pass over a whole image.
//
// A large buffer is the output file of a big image, patched at thousands of
// scattered places for every table right after the previous write has pushed
// it out of the caches. With 4 KB pages most of those patches also miss the
// address translation cache, so on Linux a large buffer is aligned to 2 MB
// and asked to be backed by 2 MB pages, where the system allows them.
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

/// An allocator that default-initialises (for bytes: leaves alone) what
/// resize adds, and value-initialises only when asked for explicitly.
/// Blocks of kLargeBlock bytes or more are placed on 2 MB pages on Linux.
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
        if (!IsLarge(count)) {
            return std::allocator<T>::allocate(count);
        }
        if (count > (static_cast<std::size_t>(-1) - kHugePage) / sizeof(T)) {
            throw std::bad_alloc();
        }
        const std::size_t bytes = RoundedBytes(count);
        void* block = std::aligned_alloc(kHugePage, bytes);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // Only advice: where 2 MB pages are off, the block keeps 4 KB pages.
        madvise(block, bytes, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        if (IsLarge(count)) {
            std::free(block);
        } else {
            std::allocator<T>::deallocate(block, count);
        }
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
    static bool IsLarge(std::size_t count) { return count >= kLargeBlock / sizeof(T); }
    // aligned_alloc takes whole multiples of the alignment.
    static std::size_t RoundedBytes(std::size_t count)
    {
        return (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
    }
};

using ByteBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
