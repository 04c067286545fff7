/*
 * Keeps the replica maker in use, beginning with a default that makes nothing and going back to it
 * on null.
 */
#include "aircraft/AirPlaneReplicas.h"

namespace {
AirPlaneReplicas s_defaultAirReplicas;
AirPlaneReplicas* s_pAirReplicas = &s_defaultAirReplicas;
} // namespace

AirPlaneReplicas& AirPlaneReplicas::Get() noexcept
{
    return *s_pAirReplicas;
}

void AirPlaneReplicas::Set(AirPlaneReplicas* pReplicas) noexcept
{
    s_pAirReplicas = pReplicas ? pReplicas : &s_defaultAirReplicas;
}
