#include "core/ObjectIdCounter.h"

namespace {

// Objects are created on worker threads too (loading, network), so the
// counter is atomic.
std::atomic<uint32_t> s_dwNext{ObjectIdCounter::kFirstId};

} // namespace

uint32_t ObjectIdCounter::Next() noexcept
{
    return s_dwNext.fetch_add(1, std::memory_order_relaxed);
}

uint32_t ObjectIdCounter::Peek() noexcept
{
    return s_dwNext.load(std::memory_order_relaxed);
}

void ObjectIdCounter::Restart(uint32_t dwValue) noexcept
{
    s_dwNext.store(dwValue, std::memory_order_relaxed);
}
