/*
 * Advances a vessel by one frame and, between frames, reacts to steps of its hull's body. The step
 * handler copies the body's pose, runs the periodic crew and AI check and raises events; the frame
 * update delivers those events first, so their handlers run outside the step. The frame update
 * then settles death, takes the pose, runs the effects and deals with breaking, flooding,
 * explosion and repair. Its order matters: each early return of false skips all that follows, and
 * later steps read the death time and matrix that earlier ones set.
 */
#include "naval/CNavalObject.h"
#include "naval/NavalSearchlights.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/IMissionStatsSink.h"
#include "naval/CNavalComponent.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The exposure time grows while the vessel is lit and drains at the same rate in the dark, held
// between 0 and 10 seconds: 4 seconds of light take 4 seconds of darkness to fade.
void CNavalObject::UpdateSearchLightExposure()
{
    const float fStep = CurrentFrame().fStep;
    if (m_bLighted)
        m_fAccumulatedLightingTime = std::min(m_fAccumulatedLightingTime + fStep, 10.0f);
    else if (m_fAccumulatedLightingTime > 0.0f)
        m_fAccumulatedLightingTime = std::max(m_fAccumulatedLightingTime - fStep, 0.0f);
    // The flag counts for one update only, so whatever lights the vessel has to set it again
    // before the next one.
    m_bLighted = false;
}

// Once per second of game time, takes the vertical part of the cross product of the last and the
// present heading, which is roughly the sine of the angle turned. From (0, 0, 1) to (0.1, 0,
// 0.995) it gives 0.995 * 0 - 0.1 * 1 = -0.1, so a turn towards +x is negative.
void CNavalObject::SampleTurnRate()
{
    const float fTime = CurrentFrame().fGameTime;
    if (fTime < m_fNextTurnSample)
        return;
    const float3 vcUnset{77785.0f, 77785.0f, 77785.0f};
    const bool bZero = std::fabs(m_vcPrevHeading.x) < 0.000001f && std::fabs(m_vcPrevHeading.y) < 0.000001f &&
                       std::fabs(m_vcPrevHeading.z) < 0.000001f;
    const float3 vcDirection = GetWorldMatrixRelative().Row(2);
    // With no earlier heading to compare, the present one stands in for it, and the first sample
    // comes out as 0.
    if (m_vcPrevHeading == vcUnset || bZero)
        m_vcPrevHeading = vcDirection;
    const float3 cur{vcDirection.x, 0.0f, vcDirection.z};
    // A vessel pointing straight up or down has no horizontal heading. The rate is 0 and the last
    // heading is kept for the next sample.
    if (LengthSq(cur) < 1e-12f) {
        m_fTurnRate = 0.0f;
    } else {
        const float fLength = std::max(std::sqrt(LengthSq(m_vcPrevHeading)), 1e-20f);
        const float3 p = m_vcPrevHeading * (1.0f / fLength);
        m_fTurnRate = cur.z * p.x - cur.x * p.z;
        m_vcPrevHeading = cur;
    }
    m_fNextTurnSample = fTime + 1.0f;
}

// The limit lies 15 units above the bottom: with a bottom level of -100, a position under -85
// counts as below. A submarine with hit points left is exempt, and without an environment the
// answer is false.
bool CNavalObject::IsBelowBottom() const
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    if (!pEnvironment)
        return false;
    const bool bLivingSubmarine = GetNavalType() == NAVAL_TYPE_SUBMARINE && m_fHP > 0.0f;
    return !bLivingSubmarine && GetPosition().y < pEnvironment->GetBottomLevel() + 15.0f;
}

void CNavalObject::UpdateSinkingSwarms()
{
    // The comparisons are written negated so that a NaN delay, depth or time also ends here. With
    // death at 100 s and a delay of 4 s, nothing spawns until the game time has passed 104 s.
    if (!IsDead() || !(m_fSwarmDelay > 0.01f) || !(GetPosition().y < -5.0f) ||
        !(CurrentFrame().fGameTime > m_fDeathTime + m_fSwarmDelay))
        return;
    SpawnSwarms(GetPosition() - float3{0.0f, 2.0f, 0.0f}, true);
}

void CNavalObject::UpdateInfoBar()
{
    if (IsDead())
        return;
    // The fraction is shown as a rounded whole percentage, 0.456 as 46. A value that is not finite
    // is shown as 0, because lround has no defined result for it.
    const float fHealth = GetDamage() * 100.0f;
    NavalServices::Get().UpdateInfoBar(*this, std::isfinite(fHealth) ? static_cast<int>(std::lround(fHealth)) : 0,
                                       IsShown());
}

bool CNavalObject::Update(const float4x3& mParentWorld)
{
    DeliverStepEvents();
    UpdateSearchLightExposure();
    // A network copy does not start its own division when its hit points run out. This comes
    // before the death test below, so a death caused here is timed and signalled in the same
    // update.
    if (m_fHP <= 0.0f && !m_bNetworkCopy && !IsDead())
        Divide(false, false);
    // The flag keeps the death time at the first update that finds the vessel dead and stops the
    // signal from being emitted again on later frames.
    if (IsDead() && !m_bDeathTimeTaken) {
        m_bDeathTimeTaken = true;
        m_fDeathTime = CurrentFrame().fGameTime;
        signalDestroyed.emit();
    }
    if (IsDead())
        SetSpeed(0.0f);
    if (IsBelowBottom())
        return false;
    // The pose the physics holds at this frame's game time.
    if (CPhysActor* pHull = GetHullActor(); pHull && m_bAttached) {
        const float4x3 mxPose = pHull->GetGlobalPose();
        if (std::isfinite(mxPose.Translation().x) && std::isfinite(mxPose.Translation().y) &&
            std::isfinite(mxPose.Translation().z))
            m_mxLocal = mxPose;
    }
    UpdatePhysicsBounds();
    SampleTurnRate();
    if (m_pCameraActor)
        m_pCameraActor->SetGlobalPose(GetWorldMatrix());
    m_fCommandTimer += CurrentFrame().fStep;
    UpdateExhaust();
    UpdateSinkingSwarms();
    UpdateHullCreak();
    UpdateEngineSounds();
    UpdateCrashSound();
    if (!CAbstractInteractiveObject::Update(mParentWorld))
        return false;
    // The wake reads this frame's matrix and motion history.
    UpdateWake();
    UpdateFoam();
    if (!UpdateDivision())
        return false;
    const CRootObject* pRoot = CRootObject::Current();
    const bool bPaused = pRoot && pRoot->IsPaused();
    // Flooding stands still while the game is paused and is not simulated on a network copy.
    if (!bPaused && !m_bNetworkCopy) {
        UpdateFlooding();
        UpdateFloodOffsets();
    }
    // A network copy drops the request without exploding. Elsewhere the vessel explodes, and one
    // with a bounding radius under 25 ends its update with false, while a larger one carries on.
    if (m_bNowExplode && m_bNetworkCopy) {
        m_bNowExplode = 0;
    } else if (m_bNowExplode) {
        ExplodeNow();
        if (m_fBoundingRadius < 25.0f)
            return false;
    }
    UpdateInfoBar();
    if (!bPaused && !IsDead() && !m_bNetworkCopy && m_bRepairEnabled)
        RepairStep();
    HandCrewShock();
    // Cleared last, so the steps above still see a hit that arrived since the previous update.
    m_bHitThisFrame = false;
    return true;
}

// Carries out a requested break and returns false only when the vessel has really come apart.
// 0xFFFFFFFF in m_dwShouldDivide means that no weld is chosen yet: the weld is then sought from
// the divide point, and a negative result leaves the marker in place, which leads to sinking
// whole.
bool CNavalObject::UpdateDivision()
{
    if (!m_bNowDivide)
        return true;
    if (m_bNetworkCopy) {
        m_bNowDivide = 0;
        return true;
    }
    if (m_dwShouldDivide == 0xFFFFFFFFu) {
        const int32_t nWeld = FindDivisionWeld(m_vcDividePoint);
        m_dwShouldDivide = nWeld < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(nWeld);
    }
    const uint32_t dwWeld = m_dwShouldDivide;
    if (dwWeld != 0xFFFFFFFFu) {
        SetSpeed(0.0f);
        if (m_pSyncObject && NavalServices::Get().IsAuthoritative())
            m_pSyncObject->SendDivision(dwWeld);
        if (DivideAtWeld(dwWeld)) {
            // The explosion that goes with the break is not lost with the vessel.
            if (m_bNowExplode)
                ExplodeNow();
            // A vessel that breaks sinks in its halves: its wreckage flies now.
            ThrowStubs();
            return false;
        }
    }
    // No weld to break at (or none the unions allow): the vessel sinks whole
    // and stays.
    m_bNowDivide = 0;
    m_dwShouldDivide = 0xFFFFFFFFu;
    Sink(0.0f);
    return true;
}

void CNavalObject::HandCrewShock()
{
    // Inside a physics callback the shock stays pending, and a later update hands it over.
    if (!m_bCrewShock || PhysicsAPI::Instance().GetCallbackDepth() != 0)
        return;
    // Cleared before the crew is told, so one shock is delivered once. It is also used up when
    // there is no crew manager to take it.
    m_bCrewShock = false;
    if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager))
        pCrew->Shock(m_vcCrewShockPoint, std::min(m_fCrewShockStrength, 30.0f));
}

// Takes the pose on each step but does the costlier crew, AI and relation work only when the
// summed step time exceeds kCheckPeriod. A dead vessel still follows its body but gets no checks.
void CNavalObject::OnHullStep(CPhysActor* pActor, float fStep)
{
    if (!pActor || !(fStep > 0.0f))
        return;
    const float4x3 mxPose = pActor->GetGlobalPoseSDK();
    if (std::isfinite(mxPose.Translation().x) && std::isfinite(mxPose.Translation().y) &&
        std::isfinite(mxPose.Translation().z))
        m_mxLocal = mxPose;
    if (!m_bSightReported && !IsDead() && GetSideVisibility(0) == 2) {
        m_bSightReported = true;
        m_bStatsRegistered = true;
        IMissionStatsSink::Report(this, true);
    }
    if (IsDead())
        return;
    m_fCheckTimer += fStep;
    if (m_fCheckTimer <= kCheckPeriod)
        return;
    // The AI receives the whole time gathered since the last check, not the length of this step,
    // so the timer may only be reset afterwards.
    if (HasWorkingCrew()) {
        // A network copy is steered by its server's AI, not by its own.
        if (m_pNavalAI && !m_bNetworkCopy)
            m_pNavalAI->Update(m_fCheckTimer);
    } else if (!m_bCrewLossRaised) {
        // The loss is raised once, as an event: DestroyRadio then runs from DeliverStepEvents in
        // the frame update instead of within this step.
        m_bCrewLossRaised = true;
        m_stepEvents.Raise(NavalStepEvent::RadioLostWithCrew);
    }
    UpdateRelations();
    m_fCheckTimer = 0.0f;
    m_bSearchLighting = IsAnySearchlightOn(*this);
}

void CNavalObject::DeliverStepEvents()
{
    using Signal = sigc::signal<void()> CNavalObject::*;
    // The enum value of an event is its index here, so the order must follow NavalStepEvent. The
    // assertion below checks only the count: twelve signals take values 0 to 11 and
    // RadioLostWithCrew must be 12. An event added after that one needs its own case, or the
    // default branch would index past the table.
    static constexpr Signal kAISignals[] = {
        &CNavalObject::signalOrderComplete,   &CNavalObject::signalEnemyDetect,
        &CNavalObject::signalNoEnemies,       &CNavalObject::signalTypedEnemyDetect,
        &CNavalObject::signalObjectRecognize, &CNavalObject::signalEnemyAttack,
        &CNavalObject::signalDamage,          &CNavalObject::signalEnemyTimeAlarmMessage,
        &CNavalObject::signalEnemyCountAlarmMessage, &CNavalObject::siganlEndAttack,
        &CNavalObject::signalRereat,          &CNavalObject::signalFire,
    };
    static_assert(std::size(kAISignals) == static_cast<size_t>(NavalStepEvent::RadioLostWithCrew));
    m_stepEvents.DeliverAll([this](NavalStepEvent e) {
        // Looked up again for each event, since the handler of an earlier one may have changed the
        // crew manager.
        auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager);
        switch (e) {
        case NavalStepEvent::RadioLostWithCrew:
            DestroyRadio();
            break;
        case NavalStepEvent::HideCrew:
            if (pCrew)
                pCrew->SetHidden(true);
            break;
        case NavalStepEvent::CrewAlarm:
            if (pCrew)
                pCrew->SetAlarm(true);
            break;
        default:
            (this->*kAISignals[static_cast<size_t>(e)]).emit();
        }
    });
}
