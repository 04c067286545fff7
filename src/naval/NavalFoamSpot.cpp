/*
 * Ties a spot to one playing water effect; replacing, stopping or losing it goes through Forget,
 * which clears pointers and connections together.
 */
#include "naval/NavalFoamSpot.h"

#include "water/WaterObject.h"

#include <utility>

void NavalFoamSpot::Follow(CWaterObject& water, WATER_EFFECT& effect, sigc::connection connFrame,
                           sigc::connection connEnd)
{
    Stop();
    m_pWater = &water;
    m_pEffect = &effect;
    m_connFrame = std::move(connFrame);
    m_connEnd = std::move(connEnd);
}

void NavalFoamSpot::Forget() noexcept
{
    m_connFrame.disconnect();
    m_connEnd.disconnect();
    m_pEffect = nullptr;
    m_pWater = nullptr;
}

void NavalFoamSpot::Stop()
{
    // A live frame connection means the effect, and so its sea, still exist.
    WATER_EFFECT* pEffect = GetEffect();
    CWaterObject* pWater = m_pWater;
    // Both pointers are copied out first because this clears them. Disconnecting before the
    // removal keeps the callbacks from running during it.
    Forget();
    if (pEffect && pWater)
        pWater->StopWaterEffect(pEffect);
}
