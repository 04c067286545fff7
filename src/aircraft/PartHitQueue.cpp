/*
 * Appends hits in arrival order to two lists that Drain later walks and clears; clearing keeps a
 * vector's capacity, so the reserved room serves again.
 */
#include "aircraft/PartHitQueue.h"

#include "world/CAbstractInteractiveObject.h"

namespace {
// Room for a salvo without growing during the frame.
constexpr size_t kReserved = 4;
} // namespace

PartHitQueue::PartHitQueue()
{
    m_explosions.reserve(kReserved);
    m_projectiles.reserve(kReserved);
}

void PartHitQueue::AddExplosion(CAbstractInteractiveObject* pExplosion, const float3& vcPoint)
{
    // The ObjectPtr is resolved again in Drain, which skips an explosion it can't reach.
    m_explosions.push_back(ExplosionHit{ObjectPtr(pExplosion), vcPoint});
}

void PartHitQueue::AddProjectile(bool bFinned, CAbstract3DObject* pShooter, float fMass, const float3& vcVelocity,
                                 const float3& vcPoint)
{
    m_projectiles.emplace_back(bFinned, pShooter, fMass, vcVelocity, vcPoint);
}
