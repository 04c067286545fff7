// A shell's tracer: added for the time of day, carried along each step and
// released when the shell ends.
#include "weapons/CBullet.h"

#include "weapons/CTracerManager.h"

namespace {

// Day, dusk or night; the environment does not tell the time of day yet,
// so shells fly with their day tracers.
constexpr uint32_t kTimeOfDay = 0;

} // namespace

void CBullet::AddTracer(bool bTracerShot, float fStartTime)
{
    if (!m_pAmmo)
        return;
    CTracerManager* pTracers = CTracerManager::GetInstance();
    if (!pTracers)
        return;
    const int32_t hTracer = pTracers->AddTracer(m_pAmmo->tracers[kTimeOfDay], bTracerShot, fStartTime);
    if (hTracer == -1)
        return;
    m_hTracer = hTracer;
    MoveTracer();
}

void CBullet::MoveTracer()
{
    if (m_hTracer == -1)
        return;
    if (CTracerManager* pTracers = CTracerManager::Existing())
        pTracers->SetTracerPosition(m_hTracer, m_vcPosition);
}

void CBullet::EndTracer(float fTime)
{
    if (m_hTracer == -1)
        return;
    if (!m_bInWater && m_pAmmo)
        CAmmoTypeManager::GetInstance()->PlayClashSound(CAmmoTypeManager::kExplosion, *m_pAmmo, m_vcPosition);
    // A manager that ended with its scene took the tracer with it.
    MoveTracer();
    if (CTracerManager* pTracers = CTracerManager::Existing())
        pTracers->ReleaseTracer(m_hTracer, fTime);
    m_hTracer = -1;
}
