/*
 * Makes the water effects of an aircraft part: a single splash when its entry point crosses the
 * surface, and foam from points that skim it. Loading prepares the burst emitter and sounds,
 * attaching resolves the locators on the part's mesh and hangs the foam emitters there, and each
 * update compares present positions with those of the update before. The remembered entry height
 * and point positions therefore carry the state from one update to the next.
 */
#include "aircraft/CFoamEmy.h"

#include "aircraft/AircraftEffects.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/SPlaneManual.h"
#include "config/FrameValues.h"
#include "edax/MemberKey.h"
#include "physics/PhysActor.h"
#include "sound/SoundEngine.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"

#include <cmath>

void CFoamEmy::SEmyPoint::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    MemberField(ar, m_sLocator, "m_sLocator");
    MemberField(ar, m_sWaterParticleEmitter, "m_sWaterParticleEmitter");
    MemberField(ar, m_sGroundParticleEmitter, "m_sGroundParticleEmitter");
    MemberField(ar, m_fRate, "m_fRate");
}

// The pointer holds a general object, so the cast gives null both for an empty pointer and for an
// object of another type; callers must test it.
CParticleEmitter* CFoamEmy::SEmyPoint::GetEmitter() const
{
    return dynamic_cast<CParticleEmitter*>(m_emitter.Get());
}

CFoamEmy::~CFoamEmy() = default;

void CFoamEmy::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_vecEmyPoint, "m_vecEmyPoint");
    MemberField(ar, m_fSpeedK, "m_fSpeedK");
    MemberField(ar, m_fSpeedExp, "m_fSpeedExp");
    MemberField(ar, m_fSpeedExpK, "m_fSpeedExpK");
    MemberField(ar, m_fStressK, "m_fStressK");
    MemberField(ar, m_fStressExp, "m_fStressExp");
    MemberField(ar, m_fStressExpK, "m_fStressExpK");
    MemberField(ar, m_fTopTrash, "m_fTopTrash");
    MemberField(ar, m_fBottomTrash, "m_fBottomTrash");
    MemberField(ar, m_fVelocityThreshold, "m_fVelocityThreshold");
    MemberField(ar, m_fDelay, "m_fDelay");
    MemberField(ar, m_sWaterBoomEffect, "m_sWaterBoomEffect");
    MemberField(ar, m_sWaterBoomParticleEffect, "m_sWaterBoomParticleEffect");
    MemberField(ar, m_sWaterBoomLocator, "m_sWaterBoomLocator");
    MemberField(ar, m_fWaterBoomVelocityThreshold, "m_fWaterBoomVelocityThreshold");
    MemberField(ar, m_vcWaterBoomScale, "m_vcWaterBoomScale");
    MemberField(ar, m_vecWaterBoomSound, "m_vecWaterBoomSound");
    MemberField(ar, m_fSoundNearDistance, "m_fSoundNearDistance");
}

CParticleEmitter* CFoamEmy::GetBurst() const
{
    return dynamic_cast<CParticleEmitter*>(m_burst.Get());
}

void CFoamEmy::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    // Kept squared so that the entry test can compare it with a squared velocity and needs no
    // square root.
    m_fThresholdSq = m_fWaterBoomVelocityThreshold * m_fWaterBoomVelocityThreshold;
    // Written as a negated test so that a NaN scale also becomes 1.
    if (!(m_vcWaterBoomScale.x > 0.0f))
        m_vcWaterBoomScale.x = 1.0f;
    if (!(m_vcWaterBoomScale.y > 0.0f))
        m_vcWaterBoomScale.y = 1.0f;
    if (CParticleEmitter* pBurst = aircrafteffects::MakeEmitter(m_sWaterBoomParticleEffect)) {
        // The burst hangs under the scene root, not the part, so it stays where the splash was
        // while the part moves on. Without a root it has no place and is released at once.
        if (CAbstract3DObject* pRoot = aircrafteffects::SceneRoot()) {
            pRoot->AttachChild(pBurst);
            pBurst->m_fNumberMultiplier = pBurst->m_fVelocityMultiplier = pBurst->m_fResistanceMultiplier = 1.0f;
            m_burst.Reset(pBurst);
        } else {
            pBurst->Release();
        }
    }
    if (SoundEngine* pEngine = SoundEngine::Instance())
        for (const StringA& sFile : m_vecWaterBoomSound)
            if (!sFile.IsEmpty())
                pEngine->Preload(sFile);
    // A height of 0 makes the first crossing test fail, since its product is 0; the first update
    // only records where the entry point is.
    m_fLastEntryHeight = 0.0f;
    m_bEntryDone = false;
}

void CFoamEmy::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    CGameObject* pMesh = part.GetMesh();
    for (uint32_t i = m_vecEmyPoint.GetSize(); i-- > 0;) {
        SEmyPoint& point = m_vecEmyPoint[i];
        point.m_nNode = pMesh ? pMesh->FindNode(point.m_sLocator) : -1;
        point.m_mxNode = pMesh ? CAirPlane::CPart::MeshNodeFrame(*pMesh, point.m_nNode) : float4x3::Identity();
        // A node is found only when there is a mesh, so passing this test also guarantees that
        // pMesh is not null below.
        if (point.m_sWaterParticleEmitter.IsEmpty() || point.m_nNode < 0)
            continue;
        if (CParticleEmitter* pEmitter = aircrafteffects::MakeEmitter(point.m_sWaterParticleEmitter)) {
            pMesh->AttachChildToLocatorId(pEmitter, point.m_nNode);
            pEmitter->m_fNumberMultiplier = 10.0f;
            pEmitter->m_fVelocityMultiplier = pEmitter->m_fResistanceMultiplier = 1.0f;
            point.m_emitter.Reset(pEmitter);
        }
    }
    m_mxEntry = float4x3::Identity();
    if (pMesh && !m_sWaterBoomEffect.IsEmpty() && !m_sWaterBoomLocator.IsEmpty())
        m_mxEntry = CAirPlane::CPart::MeshNodeFrame(*pMesh, pMesh->FindNode(m_sWaterBoomLocator));
}

bool CFoamEmy::Update(const float4x3& mxPartWorld)
{
    // Both helpers below use the part without testing it.
    if (!m_pPart)
        return true;
    if (!m_sWaterBoomEffect.IsEmpty())
        UpdateEntry(mxPartWorld);
    UpdateFoam();
    return true;
}

void CFoamEmy::UpdateEntry(const float4x3& mxPartWorld)
{
    // The entry locator is carried by the part's world pose, so a tilted part splashes where that
    // point meets the water, not at its own origin.
    const float3 vcEntry = TransformPoint(m_mxEntry.Translation(), mxPartWorld);
    const float y = vcEntry.y;
    const CAirPlane* pAirPlane = m_pPart->GetAirPlane();
    // Crossed the surface since the last update, either way.
    if (y * m_fLastEntryHeight < 0.0f && !m_pPart->IsOnWater() && !m_bEntryDone &&
        LengthSq(m_pPart->GetVelocity()) > m_fThresholdSq && !(pAirPlane && pAirPlane->IsCarried()))
        Splash(vcEntry);
    // Recorded even when no splash came, so a crossing that was too slow is not tested again on
    // the next update.
    m_fLastEntryHeight = y;
}

void CFoamEmy::Splash(const float3& vcAt)
{
    // Set here and not in PlayWaterBoom, so a splash requested from outside does not use up the
    // part's own entry.
    m_bEntryDone = true;
    PlayWaterBoom(vcAt);
}

void CFoamEmy::PlayWaterBoom(const float3& vcAt)
{
    if (!m_pPart)
        return;
    const float3 vcPart = m_pPart->GetPosition();
    aircrafteffects::PlayOneOf(m_vecWaterBoomSound, vcPart, m_fSoundNearDistance);
    if (CWaterObject* pWater = CWaterObject::GetCurrent()) {
        // The x scale serves both horizontal axes and y the height: a scale of 2 and 3 gives 2, 3,
        // 2.
        const float3 vcScale{m_vcWaterBoomScale.x, m_vcWaterBoomScale.y, m_vcWaterBoomScale.x};
        pWater->PlayWaterEffect(m_sWaterBoomEffect, float2{vcAt.x, vcAt.z}, &vcScale, -1.0f, -1.0f, false,
                                float3x3::Identity());
    }
    CParticleEmitter* pBurst = GetBurst();
    if (!pBurst)
        return;
    // Turned to the way the part moves over the water; straight ahead when
    // it hardly moves.
    float3 v;
    // The body's velocity is preferred; the part's own stands in when there is none to be had.
    if (!m_pPart->GetActorVelocity(v))
        v = m_pPart->GetVelocity();
    const float fFlat = std::sqrt(v.x * v.x + v.z * v.z);
    // Motion along z gives a yaw of 0 and motion along positive x about 1.57. Below 0.1 the
    // direction would be mostly noise.
    const float fYaw = fFlat < 0.1f ? 0.0f : std::atan2(v.x, v.z);
    pBurst->SetLocalMatrix(MatrixFromAngles(fYaw, 0.0f, 0.0f, m_pPart->GetWorldMatrixRelative().Translation()));
    pBurst->Start(-1.0f, 1, true);
}

float CFoamEmy::ReferenceSpeed() const
{
    const CAirPlane* pAirPlane = m_pPart->GetAirPlane();
    const SPlaneManual* pManual = pAirPlane ? pAirPlane->GetManual() : nullptr;
    float fRef = pAirPlane ? (pManual ? pManual->m_fSpeed : 0.0f) : Length(m_pPart->GetVelocity());
    // The floor of 1 keeps the division in UpdateFoam from blowing up when the reference speed is
    // 0 or tiny.
    return fRef < 1.0f ? 1.0f : fRef;
}

void CFoamEmy::UpdateFoam()
{
    const float fStep = CurrentFrame().fStep;
    const float3 vcPart = m_pPart->GetPosition();
    for (uint32_t i = m_vecEmyPoint.GetSize(); i-- > 0;) {
        SEmyPoint& point = m_vecEmyPoint[i];
        if (point.m_sWaterParticleEmitter.IsEmpty())
            continue;
        const float3 p = vcPart + point.m_mxNode.Translation();
        // A zero vector means no position is recorded yet; starting from the present one gives
        // speed 0 instead of a huge first jump.
        if (point.m_vcLast == float3{})
            point.m_vcLast = p;
        if (CParticleEmitter* pEmitter = point.GetEmitter()) {
            // The speed comes from the distance moved since the last update; a step of 0 counts as
            // standing still, which also stops running foam.
            const float s = fStep > 0.0f ? Length(p - point.m_vcLast) / fStep : 0.0f;
            if (std::fabs(p.y) < kSkimHeight && s > kFoamSpeed) {
                // At speed 12, reference speed 50 and rate 5 this gives (12 - 2) / 50 * 5 = 1. It
                // is refreshed on each update, while Start is called only for an emitter at rest.
                pEmitter->m_fNumberMultiplier = (s - kFoamSpeed) / ReferenceSpeed() * point.m_fRate;
                if (!pEmitter->IsActive())
                    pEmitter->Start(-1.0f, CParticleEmitter::kEndless, false);
            } else if (pEmitter->IsActive()) {
                pEmitter->Stop();
            }
        }
        point.m_vcLast = p;
    }
}
