/*
 * Keeps the pointer to the current replica maker; null brings back the default, which makes no
 * replicas.
 */
#include "weapons/ProjectileReplicas.h"

namespace {
ProjectileReplicas s_defaultReplicas;
ProjectileReplicas* s_pReplicas = &s_defaultReplicas;
} // namespace

ProjectileReplicas& ProjectileReplicas::Get() noexcept
{
    return *s_pReplicas;
}

void ProjectileReplicas::Set(ProjectileReplicas* pReplicas) noexcept
{
    s_pReplicas = pReplicas ? pReplicas : &s_defaultReplicas;
}
