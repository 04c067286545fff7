/*
 * Patrol points take x and z around the swarm's place but y straight from the drawn height.
 */
#include "ambient/CDolphinsSwarm.h"

const char CDolphinsSwarm::TYPEID[] = "CDolphinsSwarm::TYPEID";

float3 CDolphinsSwarm::PatrolPoint() const
{
    float3 vcOffset;
    float fHeight = 0.0f;
    DrawPatrolOffset(vcOffset, fHeight);
    const float3 vcBase = m_mxTransform.Translation();
    return {vcBase.x + vcOffset.x, fHeight, vcBase.z + vcOffset.z};
}
