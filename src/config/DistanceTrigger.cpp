/*
 * Gives a new trigger to its owner and tests targets by comparing squared distances, which needs
 * no square root.
 */
#include "config/DistanceTrigger.h"

#include "config/TriggerList.h"

DistanceTrigger* DistanceTrigger::Create(ITriggerOwner* pOwner, const float3& vPoint)
{
    return static_cast<DistanceTrigger*>(GiveTriggerTo(pOwner, std::make_unique<DistanceTrigger>(vPoint)));
}

DistanceTrigger::~DistanceTrigger() = default;

bool DistanceTrigger::Test(ITriggerTarget* pObject)
{
    // The negated comparison also rejects a NaN distance.
    if (!pObject || !(m_fDistance > 0.0f))
        return false;
    const float3 vDelta = pObject->GetPosition() - m_vPoint;
    const float fSquared = vDelta.x * vDelta.x + vDelta.y * vDelta.y + vDelta.z * vDelta.z;
    // With distance 5, an offset of (3, 4, 0) gives 25 < 25, so false.
    return fSquared < m_fDistance * m_fDistance;
}
