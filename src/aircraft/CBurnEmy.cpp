/*
 * Runs the particle effects of a damaged or torn-off aircraft part. LoadXml settles the settings,
 * AttachToPart builds the fire and smoke emitters from the effect names, and after that Update and
 * OnSeparated only start and stop them, with m_bBurning and m_bSmoking remembering what is on. The
 * explosion is different: its emitter is made at the moment it is needed and belongs to the scene,
 * not to the part. Without a part, Update and OnSeparated do nothing.
 */
#include "aircraft/CBurnEmy.h"

#include "aircraft/AircraftEffects.h"
#include "aircraft/CAirPlanePart.h"
#include "edax/MemberKey.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// The finite test comes first because clamp would let NaN through. 1.7 becomes 1 and -0.2 becomes
// 0, but infinity becomes 0, not 1.
float Probability(float f) noexcept
{
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

} // namespace

CBurnEmy::~CBurnEmy() = default;

void CBurnEmy::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_sEmitter, "m_sEmitter");
    MemberField(ar, m_sSmokeEmitter, "m_sSmokeEmitter");
    MemberField(ar, m_sSmokeOnWaterEmitter, "m_sSmokeOnWaterEmitter");
    MemberField(ar, m_sExplosionEmy, "m_sExplosionEmy");
    MemberField(ar, m_sLocator, "m_sLocator");
    MemberField(ar, m_fDensity, "m_fDensity");
    MemberField(ar, m_fIgnitionProbability, "m_fIgnitionProbability");
    MemberField(ar, m_fExplosionProbability, "m_fExplosionProbability");
}

void CBurnEmy::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    m_fIgnitionProbability = Probability(m_fIgnitionProbability);
    m_fExplosionProbability = Probability(m_fExplosionProbability);
    m_bBurning = false;
    m_bSmoking = false;
}

// Looked up on each use, since the scene may have let the emitter go; callers must expect null.
CParticleEmitter* CBurnEmy::GetFire() const
{
    return dynamic_cast<CParticleEmitter*>(m_fire.Get());
}

CParticleEmitter* CBurnEmy::GetSmoke() const
{
    return dynamic_cast<CParticleEmitter*>(m_smoke.Get());
}

CParticleEmitter* CBurnEmy::GetSmokeOnWater() const
{
    return dynamic_cast<CParticleEmitter*>(m_smokeOnWater.Get());
}

CParticleEmitter* CBurnEmy::MakeOnPart(const StringA& sEffect)
{
    CParticleEmitter* pEmitter = aircrafteffects::MakeEmitter(sEffect);
    if (pEmitter && m_pPart)
        aircrafteffects::HangOnPart(*m_pPart, *pEmitter, m_sLocator);
    return pEmitter;
}

void CBurnEmy::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    // Without a mesh or a locator name the node frame keeps its identity default, so LocatorHeight
    // measures at the part's own origin.
    if (CGameObject* pMesh = part.GetMesh(); pMesh && !m_sLocator.IsEmpty()) {
        m_nLocator = pMesh->FindNode(m_sLocator);
        m_mxLocatorNode = CAirPlane::CPart::MeshNodeFrame(*pMesh, m_nLocator);
    }
    if (!m_sSmokeOnWaterEmitter.IsEmpty())
        m_smokeOnWater.Reset(MakeOnPart(m_sSmokeOnWaterEmitter));
    // Smoke depends on fire: when no fire effect is named, a smoke effect is ignored and Update
    // never smokes.
    if (!m_sEmitter.IsEmpty()) {
        m_fire.Reset(MakeOnPart(m_sEmitter));
        if (!m_sSmokeEmitter.IsEmpty())
            m_smoke.Reset(MakeOnPart(m_sSmokeEmitter));
    }
}

// Accepts null, so callers can pass a getter's result straight in.
void CBurnEmy::StartEmitter(CParticleEmitter* pEmitter) const
{
    if (!pEmitter)
        return;
    pEmitter->m_fNumberMultiplier = m_fDensity;
    pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
}

float CBurnEmy::LocatorHeight(const float4x3& mxPartWorld) const
{
    return TransformPoint(m_mxLocatorNode.Translation(), mxPartWorld).y;
}

bool CBurnEmy::Update(const float4x3& mxPartWorld)
{
    if (!m_pPart)
        return true;
    if (CParticleEmitter* pSmoke = GetSmoke()) {
        // Exactly half does not count as hurt: of 100 hit points, 49 turns the smoke on and 50
        // turns it off. The flag limits the work to the crossing instead of restarting the emitter
        // every frame.
        const bool bHurt = m_pPart->GetHP() < m_pPart->GetInitialHP() * 0.5f;
        if (bHurt && !m_bSmoking) {
            m_bSmoking = true;
            if (m_pPart->GetHeight() > kLowHeight)
                StartEmitter(pSmoke);
        } else if (!bHurt && m_bSmoking) {
            pSmoke->Stop();
            m_bSmoking = false;
        }
    }
    if (m_bBurning && LocatorHeight(mxPartWorld) < 0.0f) {
        // Under water: out.
        if (!IsDead()) {
            m_bBurning = false;
            m_bSmoking = false;
        }
        // A dead component keeps its flags, so this branch runs again on later updates while it
        // stays under.
        for (CParticleEmitter* p : {GetFire(), GetSmoke(), GetSmokeOnWater()})
            if (p)
                p->Stop();
    }
    return true;
}

void CBurnEmy::OnSeparated()
{
    if (m_bBurning || !m_pPart)
        return;
    // With ignition 0.5 and explosion 0.2, a draw of 0.3 only sets the part burning, while 0.1
    // does both. The less likely event therefore never comes without the other, unless its effect
    // is unnamed or the part was already burning.
    const float r = float(os::Random::Next()) / float(os::Random::kMax);
    if (m_fIgnitionProbability > r) {
        m_bBurning = true;
        StartEmitter(m_pPart->GetHeight() > kLowHeight ? GetFire() : GetSmokeOnWater());
    }
    if (!m_sExplosionEmy.IsEmpty() && m_fExplosionProbability > r)
        Explode();
}

// Relies on OnSeparated having checked m_pPart. The sound belongs to the main part alone and plays
// even if no emitter could be made.
void CBurnEmy::Explode()
{
    CParticleEmitter* pEmitter = aircrafteffects::MakeEmitter(m_sExplosionEmy);
    CAirPlane* pAirPlane = m_pPart->GetAirPlane();
    if (pAirPlane && pAirPlane->GetMainPart() == m_pPart)
        aircrafteffects::PlayOneOf(pAirPlane->GetExplosionSounds(), pAirPlane->GetPosition(),
                                   pAirPlane->GetSoundNearDistance());
    if (!pEmitter)
        return;
    CAbstract3DObject* pRoot = aircrafteffects::SceneRoot();
    if (!pRoot) {
        // With no scene to take the emitter over, it has to be released here or it would leak.
        pEmitter->Release();
        return;
    }
    // Placed under the scene root with the part's matrix of this moment, so the explosion stays
    // where it happened while the part falls on.
    pEmitter->SetLocalMatrix(m_pPart->GetWorldMatrixRelative());
    pRoot->AttachChild(pEmitter);
    pEmitter->Start(-1.0f, 1, true);
}
