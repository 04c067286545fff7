#include "platform/os/Random.h"

#include <atomic>

namespace os {

namespace {

std::atomic<uint32_t> s_state{1};

constexpr uint32_t Step(uint32_t x) noexcept { return x * 214013u + 2531011u; }

} // namespace

void Random::Seed(uint32_t seed) noexcept
{
    s_state.store(seed, std::memory_order_relaxed);
}

int Random::Next() noexcept
{
    // A compare-exchange loop keeps the shared state race-free: every caller
    // takes exactly one step of the one sequence.
    uint32_t x = s_state.load(std::memory_order_relaxed);
    uint32_t next = Step(x);
    while (!s_state.compare_exchange_weak(x, next, std::memory_order_relaxed))
        next = Step(x);
    return static_cast<int>((next >> 16) & kMax);
}

} // namespace os
