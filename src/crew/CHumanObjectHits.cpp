// How hits reach a person and how one is judged: the active controller says
// whether it kills; death tells the crew, bleeds, and leaves a rag doll or a
// torn corpse.
#include "crew/CHumanObject.h"

#include "crew/CGroundController.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanMesh.h"
#include "crew/IHumanCrew.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "physics/PhysActor.h"
#include "physics/RagDoll.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "weapons/WeaponServices.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBloodEffect = "ClashBlood";
constexpr uint32_t kImmortalCrewOption = 0x80;
// A blast of power 100 shoots a person closer than 8.5 units, reaches him as a distant blast
// closer than 10, and misses him from there on.
constexpr float kCloseBlastFactor = 0.085f;
constexpr float kDistantBlastFactor = 0.1f;
constexpr float kLeastBlastPower = 15.0f;
constexpr float kDistantBlastForce = 2.0f;
constexpr float kImpulseLimit = 100.0f;
constexpr float kImpulseFloorSq = 0.01f;
constexpr float kImpulseSpread = 10.0f;
constexpr float kRagDollPush = 20.0f;
constexpr int32_t kRagDollBlood = 5;
constexpr int32_t kHipsBlood = 1;

// The values are separate bits, but the code here compares them with ==, so a hit carries exactly
// one type.
enum HitType : int32_t { kStruck = 2, kShot = 4, kDistantBlast = 8, kKilled = 16, kScriptKill = 32, kImpulse = 64 };

float HumanHitNow()
{
    return CurrentFrame().fGameTime;
}

float UnitDraw()
{
    return float(os::Random::Next()) / float(os::Random::kMax);
}

// Fills in only the type and the time; Kill and Suicide send it on like this, with the other
// fields at their defaults.
HUMAN_HIT MakeHit(int32_t nType)
{
    HUMAN_HIT hit;
    hit.type = nType;
    hit.time = HumanHitNow();
    return hit;
}

// The blood effect under the mesh, at the node or as a plain child.
void StartBlood(CHumanMesh& mesh, const float3& vcAt, int nNode, int32_t nCount)
{
    CRootObject* pRoot = CRootObject::Current();
    CParticleEmitter* pBlood = pRoot ? StartParticleEffectAt(kBloodEffect, vcAt, pRoot) : nullptr;
    if (!pBlood)
        return;
    pBlood->SetLocalMatrix(float4x3::Identity());
    // A negative node means that no body part was found, and the blood then hangs on the mesh as a
    // whole.
    if (nNode >= 0)
        mesh.AttachChildToLocatorId(pBlood, nNode);
    else
        mesh.AttachChild(pBlood);
    pBlood->Start(-1.0f, nCount, true);
}

} // namespace

// ---- the sources ------------------------------------------------------------------------

void CHumanObject::HitByBullet(const float3& vcDirection)
{
    // Immunity is asked in the methods for bullets, blasts and projectiles, not in JudgeHit, so
    // Kill and Suicide pass over it.
    if (IsDead() || m_bHidden || (CurrentGameOptions().dwComplexity & kImmortalCrewOption) || IsImmune())
        return;
    HUMAN_HIT hit = MakeHit(kShot);
    hit.position = GetPosition();
    hit.vector = vcDirection;
    ProcessHit(hit);
}

void CHumanObject::OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint)
{
    (void)vcPoint;
    if (!pExplosion)
        return;
    // The explosion may not be an interactive object at all; the cast then gives null and the
    // blast counts as unlocked.
    const auto* pObject = dynamic_cast<const CAbstractInteractiveObject*>(pExplosion);
    OnBlast(pExplosion->GetCentre(), pExplosion->GetPower(), pObject && pObject->IsDamageLocked());
}

void CHumanObject::OnBlast(const float3& vcCentre, float fPower, bool bLocked)
{
    if (IsDead() || m_bHidden || bLocked || IsImmune() || fPower < kLeastBlastPower)
        return;
    const float3 vcPosition = GetPosition();
    const float fDistance = Length(vcPosition - vcCentre);
    // Written as a negated "less than" so that a distance that is not a number is refused too.
    if (!(fDistance < kDistantBlastFactor * fPower))
        return;
    // With power 20, a person 1.5 units away is inside 1.7 and counts as shot; at 1.9 he gets a
    // distant blast with force 2; at 2.0 he was already turned away above.
    const bool bClose = fDistance < kCloseBlastFactor * fPower;
    HUMAN_HIT hit = MakeHit(bClose ? kShot : kDistantBlast);
    hit.position = vcPosition;
    hit.vector = vcPosition - vcCentre;
    hit.force = bClose ? 0.0f : kDistantBlastForce;
    ProcessHit(hit);
}

void CHumanObject::OnProjectileContact(const float3& vcPoint, const float3& vcVelocity, float fEnergy, bool bLocked)
{
    if (bLocked || IsDead() || m_bHidden || IsImmune())
        return;
    HUMAN_HIT hit = MakeHit(kStruck);
    hit.position = vcPoint;
    hit.vector = vcVelocity;
    hit.force = fEnergy;
    // Behind: on or behind the plane through him across his forward axis.
    const float4x3 mx = GetWorldMatrix();
    const float3 n = Cross(mx.Row(0), mx.Row(1));
    const float fForward = Dot(n, mx.Row(2));
    // The sign keeps a mirrored matrix from swapping front and back, and the tiny floor prevents a
    // division by zero when the axes are flat. With unit axes, a point 0.5 behind the plane gives
    // -0.5 and sets the flag; so does exactly 0.
    const float s = (fForward < 0.0f ? -1.0f : 1.0f) / std::max(std::fabs(fForward), 1e-20f);
    hit.behind = s * (Dot(n, vcPoint) - Dot(n, mx.Translation())) <= 0.0f ? 1 : 0;
    ProcessHit(hit);
}

void CHumanObject::Kill()
{
    if (m_bHidden)
        return;
    ProcessHit(MakeHit(kKilled));
}

// Makes no tests of its own, but JudgeHit still drops the hit for the dead, the hidden, immortal
// crews and non-private people in a network game.
void CHumanObject::Suicide()
{
    ProcessHit(MakeHit(kScriptKill));
}

// Applies the hull first, then blasts, then strikes. Each source method asks again whether he is
// dead, so once one event kills him the rest of the record has no effect.
void CHumanObject::ApplyBodyEvents()
{
    if (m_bodyEvents.IsEmpty())
        return;
    // Taken whole first: a hit below may queue nothing, but the record is
    // this person's alone and the physics step does not run meanwhile.
    const HumanBodyEvents events = m_bodyEvents;
    m_bodyEvents.Clear();
    if (events.bHull) {
        if (!IsDead() && !m_bHidden)
            ProcessHit(MakeHit(kKilled));
        // A man falling onto a hull bleeds there and goes at once.
        if (m_pAirController && m_pAirController->IsActive()) {
            CRootObject* pRoot = CRootObject::Current();
            if (CParticleEmitter* pBlood = pRoot ? StartParticleEffectAt(kBloodEffect, GetPosition(), pRoot) : nullptr) {
                float4x3 mx = float4x3::Identity();
                const CPhysActor* pCapsule = GetCapsule();
                // Global positions become matrix translations by subtracting the frame's origin.
                // The effect hangs on the root, not on the person, because he is about to be
                // removed.
                mx.SetTranslation((pCapsule ? pCapsule->GetGlobalPosition() : GetPosition()) - CurrentFrame().vcOrigin);
                pBlood->SetLocalMatrix(mx);
                pRoot->AttachChild(pBlood);
                pBlood->Start(-1.0f, 1, true);
            }
            // Update removes him only when this time is strictly less than its own, so he goes on
            // a later frame, and only if he has a crew.
            m_fRemoveTime = HumanHitNow();
        }
    }
    for (int32_t i = 0; i < events.nBlasts; ++i)
        OnBlast(events.blasts[i].vcCentre, events.blasts[i].fPower, events.blasts[i].bLocked);
    for (int32_t i = 0; i < events.nStrikes; ++i)
        OnProjectileContact(events.strikes[i].vcPoint, events.strikes[i].vcVelocity, events.strikes[i].fEnergy,
                            events.strikes[i].bLocked);
}

// ---- judging ----------------------------------------------------------------------------

void CHumanObject::ProcessHit(const HUMAN_HIT& hit)
{
    // A new hit starts at attempt 0; Update calls JudgeHit directly with the stored count for one
    // that is offered again.
    JudgeHit(hit, 0);
}

void CHumanObject::JudgeHit(const HUMAN_HIT& hit, int32_t nAttempt)
{
    if (m_bHidden || IsDead())
        return;
    if (CurrentGameOptions().dwComplexity & kImmortalCrewOption)
        return;
    const int32_t nNetwork = WeaponServices::Get().GetNetworkMode();
    // In a network game officers survive every hit; asked before the
    // controller, which would already start the dying.
    if (nNetwork != WeaponServices::kSinglePlay && !m_bPrivate)
        return;
    // The controller gets a copy it may change; both the retry and Die use the hit as it arrived.
    HUMAN_HIT judged = hit;
    CHumanAIController* pController = GetActiveController();
    // Without an active controller nothing can confirm the kill, so he survives.
    const bool bKilled = pController && pController->OnHit(&judged) != 0;
    if (!bKilled) {
        // A client offers a refused hit again on the next frames, a few times.
        if (nNetwork == WeaponServices::kClient && nAttempt < kMaxHitRetries) {
            // There is one slot, so a later refused hit replaces a waiting one. Update clears the
            // pending flag before judging, which lets a second refusal set it again. A hit is
            // offered at most kMaxHitRetries + 1 times.
            m_hit = hit;
            m_bHitPending = 1;
            m_nHitAttempts = nAttempt + 1;
        }
        return;
    }
    m_nHitAttempts = 0;
    // Marked before the signal and Die, so that listeners and the crew already find him dead.
    m_bDead = true;
    signalDeath.emit();
    Die(hit);
}

void CHumanObject::Die(const HUMAN_HIT& hit)
{
    CHumanAIController* pGround = m_pGroundController.get();
    // A ground controller that is active beneath another one is reset here, so that it does not go
    // on walking a dead man.
    if (pGround && pGround->IsActive() && pGround != GetActiveController()) {
        m_hit = hit;
        m_hit.time = HumanHitNow();
        if (auto* pWalker = dynamic_cast<CGroundController*>(pGround))
            pWalker->Reset();
    }
    OnCompanionsDeath();
    if (m_pCrew)
        m_pCrew->OnMemberKilled(*this, &hit);
    // A boat crew member struck by a projectile falls whole, as does anyone hit by an impulse.
    // Everyone else is dismembered, and only a struck one bleeds at the hips first.
    if ((hit.type == kStruck && m_pCrew && m_pCrew->IsBoatCrew()) || hit.type == kImpulse) {
        FallAsRagDoll(hit);
        return;
    }
    if (hit.type == kStruck)
        BleedAtHips();
    if (m_pMesh)
        m_pMesh->Dismember(int(os::Random::Next() % 3) + 1);
}

void CHumanObject::FallAsRagDoll(const HUMAN_HIT& hit)
{
    // A doll that already exists is reused; if none can be made, there is neither push nor blood.
    if (!m_pRagDoll)
        ActivateRagDoll();
    CRagDoll* pDoll = m_pRagDoll;
    if (!pDoll)
        return;
    const float fLength = Length(hit.vector);
    // A zero vector keeps a zero direction instead of dividing by zero.
    const float3 d = fLength > 0.0f ? hit.vector * (1.0f / fLength) : float3{};
    // One unit back along the flight, so that the pick below starts before the point of impact.
    const float3 p = hit.position - d;
    int nBloodNode = -1;
    if (hit.type == kImpulse) {
        float3 vcImpulse = hit.vector * hit.force;
        const float fSq = LengthSq(vcImpulse);
        // Squares are compared to save a root. A vector of length 50 with force 4 gives 200, which
        // is scaled by 100 / 200 down to 100, keeping its direction.
        if (fSq > kImpulseFloorSq && fSq > kImpulseLimit * kImpulseLimit)
            vcImpulse = vcImpulse * (kImpulseLimit / std::sqrt(fSq));
        for (uint32_t i = 0; i < pDoll->GetActorCount(); ++i) {
            // Drawn anew for each body part, up to 5 either way on each axis, so the parts do not
            // all move alike.
            const float3 vcSpread{(UnitDraw() - 0.5f) * kImpulseSpread, (UnitDraw() - 0.5f) * kImpulseSpread,
                                  (UnitDraw() - 0.5f) * kImpulseSpread};
            if (CPhysActor* pActor = pDoll->GetActor(i))
                pActor->AddForce(vcImpulse + vcSpread, rigid::ForceMode::SmoothImpulse);
        }
    } else if (hit.type == kStruck) {
        const int nActor = pDoll->PickActor(p, d);
        if (CPhysActor* pActor = nActor >= 0 ? pDoll->GetActor(uint32_t(nActor)) : nullptr) {
            // Scaled by mass so that light and heavy parts gain the same speed: mass 5 gets 100,
            // mass 10 gets 200.
            pActor->AddForceAtPos(d * (pActor->GetMass() * kRagDollPush), p, rigid::ForceMode::SmoothImpulse);
            nBloodNode = pDoll->GetNodeForActor(nActor);
        }
    }
    if (m_pActiveMesh)
        StartBlood(*m_pActiveMesh, GetPosition(), nBloodNode, kRagDollBlood);
}

void CHumanObject::BleedAtHips()
{
    if (!m_pActiveMesh)
        return;
    const int nHips = m_pActiveMesh->FindNode("Hips");
    // A mesh without this node does not bleed here, unlike the rag doll, which falls back to the
    // whole mesh.
    if (nHips >= 0)
        StartBlood(*m_pActiveMesh, GetPosition(), nHips, kHipsBlood);
}
