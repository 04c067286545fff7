/*
 * Carries a person through the air, from a jump, a blast or a parachute drop down to the water, as
 * a queue of steps. An entry command stores position, direction and velocity, refills m_actions
 * and calls BeginCurrent, which starts the first step through BeginStep. UpdateStep then watches
 * the mover's height against the water, makes the splash and finishes the step at the diving
 * depth. EndStep either prepares the mover for what follows or hands the person to the drift
 * controller through HandToDrift. The splash emitter is made ahead of time in SetOwner and waits
 * in m_pReadySplash until it is used or released.
 */
#include "crew/CAirController.h"

#include "crew/CDriftController.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleServices.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <iterator>

namespace {

constexpr const char* kAirStateNames[] = {
    "AC_JUMP_FALL",      "AC_BLOWUP",         "AC_PARASHUTE_JUMP", "AC_PARASHUTE_FREEFALL", "AC_PARASHUTE_PREOPEN",
    "AC_PARASHUTE_OPEN", "AC_PARASHUTE_FALL", "AC_PARASHUTE_END",  "AC_PARASHUTE_DEATH"};
// Names are looked up by state number, so the table must follow the order of the states. The
// assert catches a missing name but not two that are swapped.
static_assert(std::size(kAirStateNames) == CAirController::kStateCount);

constexpr uint32_t kAirBodyMeshes = 6;
constexpr uint32_t kAirPlayFlags = 8;
// Steps of this length do not wait for an animation or a timer: UpdateStep finishes them when the
// mover is deep enough in the water.
constexpr float kOpenEndedStep = CHumanAIController::kOpenEnded;

float AirNow() { return CurrentFrame().fGameTime; }
float AirDraw() { return float(os::Random::Next()) / 32767.0f; }

} // namespace

void CAirController::RegisterKind() { CHumanObject::SetControllerMaker(CHumanObject::kAirController, &Make); }

CHumanAIController* CAirController::Make() { return new CAirController(); }

CAirController::~CAirController()
{
    // Covers only a splash that was prepared and never used. MakeSplash empties this pointer
    // before it starts or releases the emitter, so nothing is released twice.
    if (CParticleEmitter* pSplash = m_pReadySplash) {
        m_pReadySplash = nullptr;
        pSplash->Release();
    }
}

void CAirController::SetOwner(CHumanObject* pOwner)
{
    CHumanAIController::SetOwner(pOwner);
    PrepareSplash();
}

void CAirController::PrepareSplash()
{
    // People are built with their vessel, while the mission loads.
    CRootObject* pRoot = CRootObject::Current();
    // One emitter at most waits, and none is made again after the splash has happened. With no
    // effect name or no scene yet nothing is prepared, and MakeSplash tries to start the effect at
    // the moment of impact instead.
    if (m_pReadySplash || m_bSplashed || splash_emitter.IsEmpty() || !pRoot)
        return;
    ParticleServices& services = ParticleServices::Get();
    if (const ParticleEffectDesc* pEffect = services.FindEffect(splash_emitter))
        m_pReadySplash = services.CreateEmitter(pRoot, pEffect, 0);
}

void CAirController::Transfer(EdaxArchive& ar)
{
    RecordField(ar, jump_fall_ani, "jump_fall_ani");
    RecordField(ar, blowup_ani, "blowup_ani");
    RecordField(ar, parashute_jump_ani, "parashute_jump_ani");
    RecordField(ar, parashute_freefall_ani, "parashute_freefall_ani");
    RecordField(ar, parashute_preopen_ani, "parashute_preopen_ani");
    RecordField(ar, parashute_open_ani, "parashute_open_ani");
    RecordField(ar, parashute_fall_ani, "parashute_fall_ani");
    RecordField(ar, parashute_end_ani, "parashute_end_ani");
    RecordField(ar, parashute_death_ani, "parashute_death_ani");
    RecordField(ar, human_air_resist_coeff, "human_air_resist_coeff", EDAX_F_KEEP);
    RecordField(ar, parashute_air_resist_coeff, "parashute_air_resist_coeff", EDAX_F_KEEP);
    RecordField(ar, parashute_ang_resist_coeff, "parashute_ang_resist_coeff", EDAX_F_KEEP);
    RecordField(ar, parashute_min_alt, "parashute_min_alt", EDAX_F_KEEP);
    RecordField(ar, parashute_max_alt, "parashute_max_alt", EDAX_F_KEEP);
    RecordField(ar, parashute_length, "parashute_length", EDAX_F_KEEP);
    RecordField(ar, parashute_max_open_time, "parashute_max_open_time", EDAX_F_KEEP);
    RecordField(ar, parashute_min_open_time, "parashute_min_open_time", EDAX_F_KEEP);
    RecordField(ar, max_diving_depth, "max_diving_depth", EDAX_F_KEEP);
    RecordField(ar, splash_emitter, "splash_emitter");
}

StringA CAirController::StateName(int32_t nState)
{
    return StateNameFrom(kAirStateNames, std::size(kAirStateNames), nState);
}

StringA CAirController::GetStateName() const { return StateName(m_eState); }
StringA CAirController::GetDescription() const { return StateName(m_eState); }

CONTROLLER_ACTION CAirController::Step(int32_t nState, const SCALED_ANI& ani, float fDuration, const float3& vcVector)
{
    // What the vector means depends on the state: BeginStep takes it as the spin for AC_BLOWUP and
    // as the flight velocity for AC_PARASHUTE_FREEFALL, and does not read it for the others.
    CONTROLLER_ACTION step;
    step.state = nState;
    step.animation = ani;
    step.stepDuration = fDuration;
    step.vector = vcVector;
    return step;
}

void CAirController::BeginCurrent()
{
    if (CONTROLLER_ACTION* pCurrent = GetCurrentAction()) {
        // BeginStep gets a copy, so anything it changes in the step stays out of the queue. An
        // empty queue begins nothing.
        CONTROLLER_ACTION step = *pCurrent;
        BeginStep(&step);
    }
}

void CAirController::PlaceMover(const float3& vcPos, const float3& vcFacing) const
{
    if (HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr) {
        pMover->SetPosition(vcPos);
        pMover->SetFacing(vcFacing);
    }
}

// ---- entry commands -----------------------------------------------------------------------

void CAirController::JumpOut(const float3& vcPos, const float3& vcForward, const float3& vcVelocity, int32_t nIndex)
{
    m_vcPosition = vcPos;
    m_vcDirection = vcForward;
    m_vcVelocity = vcVelocity;
    // A jump the list has no fall for falls without an animation.
    SCALED_ANI ani;
    if (nIndex >= 0 && uint32_t(nIndex) < jump_fall_ani.GetSize())
        ani = ListItemAt(jump_fall_ani, uint32_t(nIndex));
    // The old steps must go first, or BeginCurrent would start one of them instead of the fall.
    m_actions.Clear();
    PushAction(Step(AC_JUMP_FALL, ani, kOpenEndedStep, vcVelocity));
    SetActive(1);
    BeginCurrent();
}

void CAirController::BlowUpLaunch(const float3& vcPos, const float3& vcForward, const float3& vcVelocity,
                                  const float3& vcSpin)
{
    m_vcPosition = vcPos;
    m_vcDirection = vcForward;
    m_vcVelocity = vcVelocity;
    m_actions.Clear();
    // The step's vector carries the spin here; the launch velocity reaches the mover through
    // m_vcVelocity.
    PushAction(Step(AC_BLOWUP, blowup_ani, kOpenEndedStep, vcSpin));
    BeginCurrent();
    SetActive(1);
    // BeginStep switches to air control by itself only for AC_JUMP_FALL, so a blast has to do it
    // here.
    if (m_pOwner)
        m_pOwner->SetControlMode(CHumanObject::kAir);
}

void CAirController::TakeOver(const float4x3& mxStart, const float3& vcVelocity)
{
    // The spin axis is square to the body's second row and to the flight, so he tumbles along his
    // path: row (0,1,0) and velocity (0,0,5) give (1,0,0). Speed does not change the spin's size.
    // A zero velocity has no direction to normalise and gives no spin.
    const float3 vcSpin = LengthSq(vcVelocity) > 0.0f ? Cross(mxStart.Row(1), Normalize(vcVelocity)) : float3{};
    BlowUpLaunch(mxStart.Translation(), mxStart.Row(2), vcVelocity, vcSpin);
}

void CAirController::StartParachuteJump(const float3& vcPos, const float3& vcForward, const float3& vcVelocity)
{
    m_vcPosition = vcPos;
    m_vcDirection = vcForward;
    m_vcVelocity = vcVelocity;
    // BeginStep does not place the mover for AC_PARASHUTE_JUMP as it does for the other two
    // launches, so it happens here.
    PlaceMover(vcPos, vcForward);
    if (m_pOwner)
        m_pOwner->SetControlMode(CHumanObject::kAir);
    SetActive(1);
    float fOpenAfter = kOpenEndedStep;
    const int32_t nCanopy = m_pOwner ? m_pOwner->Stuff().FindIndexByName(kCanopyItem) : -1;
    if (nCanopy >= 0) {
        // The canopy is far larger than the body it hangs on: it must not be culled with him.
        if (CGameObject* pCanopy = m_pOwner->Stuff().GetObject(uint32_t(nCanopy))) {
            AABB box = pCanopy->GetOwnBox();
            box.m_vcMin = box.m_vcMin * kCanopyBoundsScale;
            box.m_vcMax = box.m_vcMax * kCanopyBoundsScale;
            pCanopy->SetOwnBox(box);
        }
        // A random moment between the two open times: with 2 and 5 seconds, a draw of 0.5 ends the
        // free fall after 3.5.
        fOpenAfter = parashute_min_open_time + AirDraw() * (parashute_max_open_time - parashute_min_open_time);
    }
    // Both the item and enough height at the start are needed. Otherwise the free fall becomes
    // open-ended and is the last step, which is how EndStep knows that it must hand over to
    // drifting itself.
    const bool bCanopy = nCanopy >= 0 && vcPos.y >= kCanopyMinHeight;
    if (!bCanopy)
        fOpenAfter = kOpenEndedStep;
    m_actions.Clear();
    // The velocity has no effect during this step; the mover receives it when
    // AC_PARASHUTE_FREEFALL begins.
    PushAction(Step(AC_PARASHUTE_JUMP, parashute_jump_ani, parashute_jump_ani.duration, vcVelocity));
    PushAction(Step(AC_PARASHUTE_FREEFALL, parashute_freefall_ani, fOpenAfter, vcVelocity));
    if (bCanopy) {
        PushAction(Step(AC_PARASHUTE_PREOPEN, parashute_preopen_ani, parashute_preopen_ani.duration, vcVelocity));
        PushAction(Step(AC_PARASHUTE_OPEN, parashute_open_ani, parashute_open_ani.duration, vcVelocity));
        PushAction(Step(AC_PARASHUTE_FALL, parashute_fall_ani, kOpenEndedStep, vcVelocity));
    }
    BeginCurrent();
}

int32_t CAirController::OnHit(HUMAN_HIT*)
{
    // Whatever the hit was, the rest of the jump is dropped, including a canopy still to open.
    // BeginStep leaves the mover alone for this state, so he keeps falling with the motion and
    // drag he had, and the end of the step hands him to the drift controller.
    SetActive(1);
    m_actions.Clear();
    PushAction(Step(AC_PARASHUTE_DEATH, parashute_death_ani, kOpenEndedStep, float3{}));
    BeginCurrent();
    return 1;
}

// ---- steps --------------------------------------------------------------------------------

void CAirController::BeginStep(CONTROLLER_ACTION* pAction)
{
    m_ePrevState = m_eState;
    m_eState = pAction->state;
    // State and clock move on even without an owner; only the effects on the body are skipped.
    StartStepClock(*pAction);
    if (!m_pOwner)
        return;
    HUMAN_MOVER* pMover = m_pOwner->GetMover();
    switch (m_eState) {
    case AC_JUMP_FALL:
    case AC_BLOWUP:
        if (m_eState == AC_JUMP_FALL)
            m_pOwner->SetControlMode(CHumanObject::kAir);
        PlaceMover(m_vcPosition, m_vcDirection);
        if (pMover) {
            pMover->FreeFlight(m_vcVelocity);
            if (m_eState == AC_BLOWUP) {
                pMover->m_vcAngularVelocity = pAction->vector;
                pMover->m_fDrag = human_air_resist_coeff;
            }
        }
        break;
    case AC_PARASHUTE_JUMP:
        if (pMover)
            pMover->m_fDrag = human_air_resist_coeff;
        // Stays on through all the later steps until HandToDrift turns it off.
        m_pOwner->SetForceVisible(true);
        break;
    case AC_PARASHUTE_FREEFALL:
        if (pMover)
            pMover->FreeFlight(pAction->vector);
        break;
    case AC_PARASHUTE_OPEN: OpenCanopy(*pAction); break;
    default: break;
    }
    // A step without an animation, such as a jump whose index is outside the list, starts nothing
    // new on the body.
    if (!pAction->animation.ani.IsEmpty())
        m_pOwner->PlayMeshScaledAni(pAction->animation, kAirBodyMeshes, kAirPlayFlags, AirNow(), pAction->blend);
}

void CAirController::OpenCanopy(const CONTROLLER_ACTION& action)
{
    CStuffList& stuff = m_pOwner->Stuff();
    const int32_t nCanopy = stuff.FindIndexByName(kCanopyItem);
    if (nCanopy >= 0) {
        stuff.Reattach(uint32_t(nCanopy));
        if (CGameObject* pCanopy = stuff.GetObject(uint32_t(nCanopy)); pCanopy && !action.animation.ani.IsEmpty()) {
            // The canopy plays the animation of the same name as the body, over the step's own
            // duration, so that both open together.
            PlayAnimationDesc play;
            play.fStart = AirNow();
            play.fDuration = action.stepDuration;
            play.pszName = action.animation.ani.c_str();
            pCanopy->PlayAnimation(play);
        }
    }
    HUMAN_MOVER* pMover = m_pOwner->GetMover();
    if (!pMover)
        return;
    // Half the difference between the two coefficients while the canopy fills: with 0.2 for the
    // body and 1.0 for the canopy this is 0.4. EndStep sets the full 1.0 once it is open.
    pMover->m_fDrag = (parashute_air_resist_coeff - human_air_resist_coeff) * 0.5f;
    pMover->m_vcMassOffset = float3{0.0f, -parashute_length, 0.0f};
    // A random sway, mostly about the two horizontal axes because their range is five times that
    // of the vertical one. Normalising keeps just the direction; the strength is drawn separately,
    // from 0.2 to 1.0.
    float3 swing{AirDraw() * 10.0f - 5.0f, AirDraw() * 2.0f - 1.0f, AirDraw() * 10.0f - 5.0f};
    swing = Normalize(swing) * (0.2f + AirDraw() * 0.8f);
    pMover->m_vcAngularVelocity = swing;
}

void CAirController::UpdateStep(CONTROLLER_ACTION*)
{
    if (!m_pOwner)
        return;
    // The delay counts from the start of the current step, and the call repeats on each update
    // after it.
    if (AirNow() - m_fStepStart >= kBodyWakeDelay)
        if (CPhysModel* pModel = m_pOwner->GetPhysModel())
            if (CPhysActor* pBody = pModel->GetActor(0))
                pBody->SetCollision(true);
    HUMAN_MOVER* pMover = m_pOwner->GetMover();
    if (!pMover)
        return;
    const float3 p = pMover->GetPosition();
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // Without a water object the surface is taken to lie at height 0.
    const float fWater = pWater ? pWater->GetWaterHeight(p.x, p.z) : 0.0f;
    if (p.y < fWater && !m_bSplashed)
        MakeSplash(p, fWater);
    // With water at 0 and a depth of 2, the step ends at a height of -2. EndStep repeats this
    // comparison to tell a free fall that reached the water from one whose time ran out, so the
    // two must stay alike.
    if (p.y <= fWater - max_diving_depth) {
        FinishStep();
        pMover->Stop();
    }
}

void CAirController::MakeSplash(const float3& vcAt, float fWater)
{
    // Set before anything can fail, so a splash that is too far away or cannot be made is not
    // tried again on the next update.
    m_bSplashed = true;
    CRootObject* pRoot = CRootObject::Current();
    CParticleEmitter* pSplash = m_pReadySplash;
    m_pReadySplash = nullptr;
    const float3 vcPoint{vcAt.x, fWater, vcAt.z};
    // A splash beyond its effect's reach is not seen: the ready one goes.
    const ICamera* pCamera = CurrentFrame().pCamera;
    // A far distance of 0.01 or less counts as no limit, and without a camera the distance is not
    // checked either.
    const float fFar = pSplash && pSplash->GetEffect() ? pSplash->GetEffect()->GetFarDistance() : 0.0f;
    if (pSplash && (!pRoot || (fFar > 0.01f && pCamera && Length(pCamera->GetEyePosition() - vcPoint) > fFar))) {
        pSplash->Release();
        return;
    }
    // A man given no splash with his making (no scene yet) gets it now.
    if (!pSplash && !splash_emitter.IsEmpty() && pRoot)
        pSplash = StartParticleEffectAt(splash_emitter, vcPoint, pRoot);
    if (!pSplash)
        return;
    float4x3 mx = float4x3::Identity();
    // Scene positions are relative to the frame's origin: a splash at x 1000 with the origin at
    // 900 is placed at 100.
    mx.SetTranslation(vcPoint - CurrentFrame().vcOrigin);
    pSplash->SetLocalMatrix(mx);
    // The scene root cannot be null here: without one, a ready splash was released above and no
    // new one was started.
    pRoot->AttachChild(pSplash);
    pSplash->Start(-1.0f, 1, true);
    m_pSplash = pSplash;
}

void CAirController::EndStep(CONTROLLER_ACTION* pAction)
{
    if (!m_pOwner)
        return;
    HUMAN_MOVER* pMover = m_pOwner->GetMover();
    switch (pAction->state) {
    case AC_JUMP_FALL:
    case AC_BLOWUP:
    case AC_PARASHUTE_FALL:
    case AC_PARASHUTE_DEATH: HandToDrift(); break;
    case AC_PARASHUTE_JUMP: {
        float4x3 mxHips;
        m_pOwner->GetHipsWorldMatrix(mxHips);
        // The jump animation carries the body away from where the mover stands, so the mover
        // catches up with the hips before free flight begins. The hips matrix is relative to the
        // frame's origin, which is added back to get a world position.
        if (pMover && m_pOwner->GetHipsNode() >= 0)
            pMover->SetPosition(mxHips.Translation() + CurrentFrame().vcOrigin);
        break;
    }
    case AC_PARASHUTE_FREEFALL: {
        // The zero position only stands in for the water lookup; without a mover there is no
        // handover. If canopy steps are still queued, the handover is left to the end of
        // AC_PARASHUTE_FALL.
        const float3 p = pMover ? pMover->GetPosition() : float3{};
        const CWaterObject* pWater = CWaterObject::GetCurrent();
        const float fWater = pWater ? pWater->GetWaterHeight(p.x, p.z) : 0.0f;
        // A fall without a canopy to open ends in the sea, whether or not
        // the man carries one: nothing else would ever take him on.
        if (pMover && p.y <= fWater - max_diving_depth && m_actions.IsEmpty())
            HandToDrift();
        break;
    }
    case AC_PARASHUTE_OPEN:
        if (pMover)
            pMover->m_fDrag = parashute_air_resist_coeff;
        break;
    default: break;
    }
}

void CAirController::HandToDrift()
{
    // Needs an owner, which EndStep has checked. The drift controller is told how he arrives, dead
    // or swimming the way he faces, before control passes to it. Without a drift controller of
    // this kind the air steps are still cleared and the control mode still changes.
    if (auto* pDrift = dynamic_cast<CDriftController*>(m_pOwner->GetDriftController())) {
        if (m_pOwner->IsDead()) {
            pDrift->DieInWater();
        } else {
            const HUMAN_MOVER* pMover = m_pOwner->GetMover();
            pDrift->Swim(pMover ? pMover->GetFacing() : m_vcDirection);
        }
    }
    m_actions.Clear();
    SetActive(0);
    m_pOwner->SetControlMode(CHumanObject::kDrift);
    m_pOwner->SetForceVisible(false);
}
