/*
 * Carries a person through the water as a queue of timed steps: a placing step and then a swim, or
 * a single corpse step. The entry commands clear the queue, push their steps and call StartQueue,
 * which begins the current one. BeginStep sets up the mover and the animation, while EndStep
 * places the mover or sets the time at which the owner may be removed. Swimming off or dying also
 * moves a visible canopy from the person's stuff to the scene root, and Update then lowers it
 * until it is released.
 */
#include "crew/CDriftController.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <iterator>

namespace {

constexpr const char* kDriftStateNames[] = {"DC_SWIM_AWAY", "DC_SWIM_ON_PLACE", "DC_DEAD",
                                            "DC_CORPSE",    "DC_DYING",         "GS_UNKNOWN"};
// The table is indexed by State, so a state added without a name stops the build. The entries must
// also keep the enum's order, which this does not check.
static_assert(std::size(kDriftStateNames) == CDriftController::kStateCount);

constexpr uint32_t kDriftBodyMeshes = 6;
constexpr uint32_t kDriftPlayFlags = 8;

float DriftNow() { return CurrentFrame().fGameTime; }
// Draws from 0 to 32767 map onto 0 to 1, both ends included.
float DriftDraw() { return float(os::Random::Next()) / 32767.0f; }

} // namespace

void CDriftController::RegisterKind() { CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &Make); }

CHumanAIController* CDriftController::Make() { return new CDriftController(); }

CDriftController::~CDriftController() = default;

void CDriftController::Transfer(EdaxArchive& ar)
{
    RecordField(ar, idle_ani, "idle_ani");
    RecordField(ar, swim_ani, "swim_ani");
    RecordField(ar, death_ani, "death_ani");
    RecordField(ar, corpse_ani, "corpse_ani");
    RecordField(ar, water_level, "water_level", EDAX_F_KEEP);
    RecordField(ar, drifting_time, "drifting_time", EDAX_F_KEEP);
    RecordField(ar, swim_speed, "swim_speed", EDAX_F_KEEP);
}

void CDriftController::LoadXml(XmlDocument& doc)
{
    // The load has to come first because the scaling works on the value it leaves in swim_speed. A
    // speed of 2.0 becomes 1.5 for a draw of 0 and 2.5 for a draw of 1.
    CHumanAIController::LoadXml(doc);
    // Swimmers of one file do not keep pace with one another.
    swim_speed *= 0.75f + 0.5f * DriftDraw();
}

StringA CDriftController::StateName(int32_t nState)
{
    return StateNameFrom(kDriftStateNames, std::size(kDriftStateNames), nState);
}

StringA CDriftController::GetStateName() const { return StateName(m_eState); }
StringA CDriftController::GetDescription() const { return StateName(m_eState); }

SCALED_ANI CDriftController::PickAni(const LIST<SCALED_ANI>& list)
{
    // A file without the list plays nothing rather than divide by its count.
    return list.IsEmpty() ? SCALED_ANI() : PickRandom(list);
}

// Only builds the step; nothing moves until it is pushed and begun. Its length is drifting_time,
// after which EndStep makes the swimmer due for removal.
CONTROLLER_ACTION CDriftController::SwimStep(const float3& vcDirection) const
{
    CONTROLLER_ACTION step;
    step.state = DC_SWIM_AWAY;
    step.animation = PickAni(swim_ani);
    step.blend = kSwimBlend;
    step.stepDuration = drifting_time;
    step.vector = vcDirection;
    return step;
}

void CDriftController::StartQueue()
{
    SetActive(1);
    // BeginStep receives a copy, so the duration, offset and shift it alters do not reach the
    // action that GetCurrentAction points to.
    if (CONTROLLER_ACTION* pCurrent = GetCurrentAction()) {
        CONTROLLER_ACTION step = *pCurrent;
        BeginStep(&step);
    }
}

void CDriftController::StartDrift(const float4x3& mxStart, const float3& vcVelocity)
{
    // Kept in members because the placing step uses them only when it ends, in EndStep.
    m_mxStart = mxStart;
    m_vcStartVelocity = vcVelocity;
    m_actions.Clear();
    CONTROLLER_ACTION place;
    place.state = kPlaceState;
    // The placing step takes no time of its own; it stands ahead of the swim so that the mover is
    // in position before a target is computed from it.
    place.stepDuration = 0.0f;
    PushAction(place);
    PushAction(SwimStep(mxStart.Row(2)));
    StartQueue();
}

void CDriftController::TakeOver(const float4x3& mxStart, const float3& vcVelocity) { StartDrift(mxStart, vcVelocity); }

void CDriftController::Swim(const float3& vcDirection)
{
    DetachCanopy();
    m_actions.Clear();
    PushAction(SwimStep(vcDirection));
    StartQueue();
}

void CDriftController::DieInWater()
{
    // Does nothing when the canopy is absent, hidden or already given up, so repeated calls are
    // harmless.
    DetachCanopy();
    m_actions.Clear();
    CONTROLLER_ACTION step;
    step.state = DC_CORPSE;
    step.animation = PickAni(corpse_ani);
    // The float time comes before the corpse lifetime that EndStep adds. A death at 100 s with a
    // lifetime of 30 s ends the step at about 110 s and sets removal for about 140 s.
    step.stepDuration = kCorpseFloatTime;
    PushAction(step);
    StartQueue();
}

int32_t CDriftController::OnHit(HUMAN_HIT*)
{
    // Any hit is fatal here, and its details are not read.
    DieInWater();
    return 1;
}

void CDriftController::Update()
{
    SinkCanopy();
    CHumanAIController::Update();
}

void CDriftController::BeginStep(CONTROLLER_ACTION* pAction)
{
    // Both states are recorded before the owner check, so they stay correct without an owner.
    // Beginning the same state twice makes them equal.
    m_ePrevState = m_eState;
    m_eState = pAction->state;
    StartStepClock(*pAction);
    if (!m_pOwner)
        return;
    HUMAN_MOVER* pMover = m_pOwner->GetMover();
    if (m_eState == DC_SWIM_AWAY) {
        // Height is dropped so that the swimmer keeps level; the direction therefore needs a
        // horizontal part to normalise.
        float3 d = pAction->vector;
        d.y = 0.0f;
        d = Normalize(d);
        // Ranges from 0.8 to 1.5 and drives both speed and stroke. At 1.5 a 3 s stroke lasts 2 s
        // and starts up to 0.6 s in.
        const float f = 0.8f + DriftDraw() * 0.7f;
        // A faster stroke plays its animation faster, each from its own phase.
        CHumanMesh* pMesh = m_pOwner->GetMainMesh();
        if (pMesh && !pAction->animation.ani.IsEmpty() && pMesh->GetMesh() && pMesh->GetMesh()->FindAnimation(pAction->animation.ani) >= 0) {
            pAction->animation.duration /= f;
            pAction->animation.offset = DriftDraw() * pAction->animation.duration * 0.3f;
            pAction->startShift = pAction->animation.offset;
        }
        if (pMover) {
            pMover->m_fSpeed = swim_speed * f;
            // The target is meant to stay out of reach: with the defaults the fastest swimmer
            // covers 2.0 * 1.25 * 1.5 * 120 = 450 of the 1000 units.
            pMover->SwimTo(pMover->m_vcPos + d * kSwimReach + CurrentFrame().vcOrigin);
        }
        // In the water the capsule floats free and the mover follows it.
        m_pOwner->DetachPhysicsBody();
    } else if (m_eState == DC_CORPSE) {
        // A swim may have left the mover heading for its distant target, so it is stopped before
        // it is set floating.
        if (pMover) {
            pMover->Stop();
            pMover->m_bFloating = 1;
        }
        m_pOwner->DetachPhysicsBody();
    }
    // The placing step has no animation and passes through here without playing one. Subtracting
    // startShift dates the start back, so the stroke begins partway through.
    if (!pAction->animation.ani.IsEmpty())
        m_pOwner->PlayMeshScaledAni(pAction->animation, kDriftBodyMeshes, kDriftPlayFlags,
                                    DriftNow() - pAction->startShift, pAction->blend);
}

void CDriftController::EndStep(CONTROLLER_ACTION* pAction)
{
    if (!m_pOwner)
        return;
    switch (pAction->state) {
    // A swimmer is due for removal at once, while a corpse stays for its lifetime.
    case DC_SWIM_AWAY: m_pOwner->SetRemoveTime(DriftNow()); break;
    case DC_CORPSE: m_pOwner->SetRemoveTime(DriftNow() + m_pOwner->GetCorpseLifetime()); break;
    case kPlaceState:
        m_pOwner->SetControlMode(CHumanObject::kDrift);
        // Fetched after the switch to drift mode, and the start is applied only if there is a
        // mover.
        if (HUMAN_MOVER* pMover = m_pOwner->GetMover()) {
            pMover->SetPosition(m_mxStart.Translation());
            pMover->SetFacing(m_mxStart.Row(2));
            pMover->m_vcVelocity = m_vcStartVelocity;
        }
        break;
    default: break;
    }
}

// ---- the canopy left on the water ------------------------------------------------------------

void CDriftController::DetachCanopy()
{
    if (!m_pOwner)
        return;
    CStuffList& stuff = m_pOwner->Stuff();
    const int32_t nItem = stuff.FindIndexByName(kCanopyItem);
    if (nItem < 0 || !stuff.IsVisible(uint32_t(nItem)))
        return;
    CGameObject* pCanopy = stuff.GetObject(uint32_t(nItem));
    CRootObject* pRoot = CRootObject::Current();
    // Checked before anything is changed, so without a scene root the canopy stays where it was.
    if (!pCanopy || !pRoot)
        return;
    // The root's children are placed relative to the world origin.
    float4x3 mxWorld = pCanopy->GetWorldMatrix();
    mxWorld.SetTranslation(mxWorld.Translation() - CurrentFrame().vcOrigin);
    // The world matrix was read before this point because detaching removes the parent's share of
    // the transform.
    if (CAbstract3DObject* pParent = pCanopy->GetParent())
        pParent->DetachChild(pCanopy);
    pCanopy->SetLocalMatrix(mxWorld);
    pRoot->AttachChild(pCanopy);
    PlayAnimationDesc play;
    play.fStart = DriftNow();
    play.fDuration = kCanopyWaterAniLength;
    play.pszName = kCanopyWaterAni;
    pCanopy->PlayAnimation(play);
    // The list gives it up: from now on the scene owns it.
    stuff.EraseAt(uint32_t(nItem));
    // An earlier canopy may still be sinking and only one is tracked. It must go before the new
    // one is stored, or the new one would be released instead.
    ReleaseCanopy();
    m_pCanopy = pCanopy;
}

void CDriftController::SinkCanopy()
{
    CAbstract3DObject* pCanopy = m_pCanopy.Get();
    if (!pCanopy)
        return;
    float4x3 mx = pCanopy->GetLocalMatrix();
    float3 t = mx.Translation();
    // Scaled by the frame step, so the rate does not depend on frame rate: from height 0 it takes
    // 20 s at 0.25 per second to pass -5.
    t.y -= kCanopySinkRate * CurrentFrame().fStep;
    mx.SetTranslation(t);
    pCanopy->SetLocalMatrix(mx);
    if (t.y < kCanopyGoneDepth)
        ReleaseCanopy();
}

void CDriftController::ReleaseCanopy()
{
    if (CAbstract3DObject* pCanopy = m_pCanopy.Get()) {
        // The handle is cleared and the parent let go before Release, so neither still refers to
        // the canopy when it is given up.
        m_pCanopy.Reset();
        if (CAbstract3DObject* pParent = pCanopy->GetParent())
            pParent->DetachChild(pCanopy);
        pCanopy->Release();
    }
}
