#pragma once
#include "config/InteractiveObjectTrigger.h"
#include "core/Vector.h"

class ITriggerOwner;

// Fires for each watched object strictly closer to a point than a distance.
class DistanceTrigger : public InteractiveObjectTrigger {
public:
    // A new trigger at the point, distance -1, chance 1, not running and
    // watching nothing, owned by the given root; null (and an error logged)
    // when there is no root to own it.
    static DistanceTrigger* Create(ITriggerOwner* pOwner, const float3& vPoint);

    explicit DistanceTrigger(const float3& vPoint) : m_vPoint(vPoint) {}
    ~DistanceTrigger() override;

    // False for every object while the distance is 0 or less.
    bool Test(ITriggerTarget* pObject) override;

    void setDistance(float fDistance) noexcept { m_fDistance = fDistance; }
    float getDistance() const noexcept { return m_fDistance; }
    const float3& getPoint() const noexcept { return m_vPoint; }

private:
    float3 m_vPoint;
    float m_fDistance = -1.0f;
};
