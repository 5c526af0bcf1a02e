// A small deterministic random source for the workload generator: the same
// seed gives the same workloads on every machine and compiler, which the
// standard library's distributions do not promise.
#pragma once

#include <cstdint>

/// SplitMix64: 64-bit state, one multiply-xorshift mix per draw.
class CRandom {
public:
    explicit CRandom(std::uint64_t seed) : m_state(seed) {}

    /// Returns the next 64 random bits.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Returns a number from 0 to `bound` - 1. REQUIRES: bound > 0.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
    /// Returns true with probability `percent` / 100.
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

private:
    std::uint64_t m_state;
};
