// A byte vector whose resize leaves new bytes uninitialised: the recolouring
// plan sizes its output buffer for every table and then writes every byte,
// so zero-filling it first would be a wasted pass over a whole image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// An allocator that default-initialises (for bytes: leaves alone) what
/// resize adds, and value-initialises only when asked for explicitly.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept
    {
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
};

using ByteBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
