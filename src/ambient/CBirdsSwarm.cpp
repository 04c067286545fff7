/*
 * Patrol points are the swarm's place plus a drawn offset plus the current migration offset, so
 * one migration shifts every point picked after it.
 */
#include "ambient/CBirdsSwarm.h"

#include "ambient/CGarbageSwarm.h"

const char CBirdsSwarm::TYPEID[] = "CBirdsSwarm::TYPEID";

float3 CBirdsSwarm::PatrolPoint() const
{
    float3 vcOffset;
    float fHeight = 0.0f;
    DrawPatrolOffset(vcOffset, fHeight);
    const float3 vcBase = m_mxTransform.Translation();
    return {vcBase.x + vcOffset.x + m_vcMigration.x, vcBase.y + fHeight + m_vcMigration.y,
            vcBase.z + vcOffset.z + m_vcMigration.z};
}

void CBirdsSwarm::StartMigration()
{
    // Replaces the old offset instead of adding to it, so repeated migrations do not add up.
    m_vcMigration = ambient::RandomHorizontalOffset(m_fMigrationRad);
    RetargetUnits();
}
