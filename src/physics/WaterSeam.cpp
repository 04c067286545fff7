/*
 * Keeps one process-wide atomic pointer to the current water object, without owning it; the object
 * must unregister before it dies.
 */
#include "physics/WaterSeam.h"

#include <atomic>

namespace {
std::atomic<WaterSeam*> s_pCurrentWater{nullptr};
} // namespace

WaterSeam* WaterSeam::Current() { return s_pCurrentWater.load(std::memory_order_acquire); }

void WaterSeam::Register(WaterSeam* pWater) { s_pCurrentWater.store(pWater, std::memory_order_release); }

void WaterSeam::Unregister(WaterSeam* pWater)
{
    WaterSeam* pExpected = pWater;
    // Clears the pointer only if it still holds pWater: when B has registered after A,
    // unregistering A leaves B current.
    s_pCurrentWater.compare_exchange_strong(pExpected, nullptr);
}

float WaterSeam::CurrentHeightBound()
{
    const WaterSeam* pWater = Current();
    return pWater && pWater->IsInitialized() ? pWater->GetHeightBound() : 0.0f;
}
