/*
 * Drives one weapon through the statuses Ready, Firing, NotReady and Error. Queued candidates
 * become an order in TakeBestCandidate, which sets Firing and m_bStartFire; Update then runs
 * StartOrder on each step until the shot goes out, and StepFiring waits for the weapon to be ready
 * again. Errors are found and cleared by the steps themselves, so callers only need to keep
 * calling Update. Around a save, PrepareSave must run before TransferState, and ResolveAfterLoad
 * after a load.
 */
#include "ai/CWeaponState.h"

#include "core/State.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

float UniformDraw() { return static_cast<float>(os::Random::Next()) / 32767.0f; }

} // namespace

CWeaponState::CWeaponState(CWeaponObject* pWeapon, AttackType eType) : m_eAttackType(eType), m_pWeapon(pWeapon)
{
    // Without a weapon the interval and duration keep their defaults of 1.0, and the first
    // StepReady reports NoWeapon.
    if (!pWeapon)
        return;
    m_fShotInterval = pWeapon->GetFireInterval();
    if (pWeapon->GetFiringDuration() > 0.001f)
        m_fFiringDuration = pWeapon->GetFiringDuration();
    // Spreads the first shots of heavy guns: with an interval of 6 and a draw of 0.5 the delay is
    // 0.5 * min(6, 2) = 1. It is set only here, so later orders go without it.
    if (eType == AttackHeavyGun)
        m_fStartDelay = UniformDraw() * std::min(m_fShotInterval, kMaxStartDelay);
}

void CWeaponState::SetOwner(CAbstractInteractiveObject* pOwner)
{
    m_pOwner.Reset(pOwner);
}

CWeaponObject* CWeaponState::GetWeapon() const
{
    return static_cast<CWeaponObject*>(m_pWeapon.Get());
}

CAbstractInteractiveObject* CWeaponState::GetOwner() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pOwner.Get());
}

CAbstractInteractiveObject* CWeaponState::GetTarget() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

CAbstractInteractiveObject* CWeaponState::GetSubTarget() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pSubTarget.Get());
}

void CWeaponState::SetSubTarget(CAbstractInteractiveObject* pObject)
{
    m_pSubTarget.Reset(pObject);
}

void CWeaponState::Reset(bool bStop)
{
    m_pTarget.Reset();
    // Must fall together with the target, or Update would take the empty pointer for a released
    // target and reset again on each step.
    m_bTargetHeld = false;
    m_pSubTarget.Reset();
    m_eFireStatus = Ready;
    m_eFireError = ErrorNone;
    m_fFireTime = 0.0f;
    if (bStop && GetWeapon())
        GetWeapon()->StopFire(-1);
}

void CWeaponState::TakeBestCandidate()
{
    if (m_dCandidates.empty())
        return;
    const SFireCandidate* pBest = nullptr;
    // A score at or below this floor, or a NaN, never wins; the strict comparison keeps the
    // earlier of two equal scores.
    float fBest = -1000000.0f;
    for (const SFireCandidate& c : m_dCandidates) {
        if (c.fScore > fBest) {
            fBest = c.fScore;
            pBest = &c;
        }
    }
    // Copied because pBest points into the list cleared next. If no score beat the floor, the
    // first candidate is taken.
    const SFireCandidate best = pBest ? *pBest : m_dCandidates.front();
    m_dCandidates.clear();
    // Compared before m_pTarget is overwritten; a sub-target survives only while the target stays
    // the same.
    m_bTargetChanged = best.pTarget != GetTarget();
    if (m_bTargetChanged)
        m_pSubTarget.Reset();
    m_pTarget.Reset(best.pTarget);
    // False for an order at a world point, so Update does not mistake its null target for a
    // released one.
    m_bTargetHeld = best.pTarget != nullptr;
    m_vTargetPos = best.vOffset;
    m_fFireTime = m_eAttackType == AttackLightGun ? m_fFiringDuration
                  : m_eAttackType == AttackFlakGun ? kFlakBurstTime
                                                   : 0.0f;
    m_eFireStatus = Firing;
    // Torpedoes are aimed in StartOrder instead, where the lead is worked out anew on each waiting
    // step.
    if (m_eAttackType != AttackTorpedo && m_eAttackType != AttackBomb && GetWeapon()) {
        CAbstractInteractiveObject* pAim = GetTarget();
        // The solver may change both locals by reference; the state's own target and offset stay
        // as ordered.
        float3 vOffset = m_vTargetPos;
        if (m_pAimSolver)
            m_pAimSolver->ComputeAimPoint(*this, pAim, vOffset);
        GetWeapon()->SetTarget(pAim, vOffset);
    }
    m_bStartFire = true;
}

// Reserve plus the rounds in the clips: a reserve of 10 and two clips of 5 give 20.
int32_t CWeaponState::GetAmmo() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return 0;
    int32_t n = pWeapon->GetAmmoReserve();
    for (uint32_t i = 0; i < pWeapon->GetClipCount(); ++i)
        n += pWeapon->GetClip(i)->ammo_count;
    return n;
}

bool CWeaponState::IsPlayersWeapon() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    return pWeapon && pWeapon->IsInFocus();
}

bool CWeaponState::IsUsable() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    return pWeapon && !pWeapon->IsInFocus() && pWeapon->GetAmmoCount() != 0 && pWeapon->HasAmmo();
}

bool CWeaponState::IsReadyToFire() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    return pWeapon && pWeapon->IsManned() && IsUsable();
}

int32_t CWeaponState::BurstShots() const
{
    // Written as a negation so that a NaN interval, like zero or a negative one, gives a single
    // shot and never reaches the division.
    if (!(m_fShotInterval > 0.0f))
        return 1;
    // The added 1 counts the shot at the very start: a duration of 1.0 and an interval of 0.25
    // give 5 shots.
    return static_cast<int32_t>(std::floor(m_fFiringDuration / m_fShotInterval + 1.0f));
}

bool CWeaponState::Update(float fStep)
{
    CWeaponObject* pWeapon = GetWeapon();
    // Leaves before anything is touched, so the status stays frozen while the player has the
    // weapon.
    if (IsPlayersWeapon())
        return false;
    // The target was released since the order; Reset returns to Ready, and StepReady runs in this
    // same step.
    if (m_bTargetHeld && !GetTarget())
        Reset(false);
    if (pWeapon && GetTarget() && GetTarget()->IsDead())
        pWeapon->StopFire(-1);
    switch (m_eFireStatus) {
    case Ready: StepReady(); return false;
    case Firing: return StepFiring(fStep);
    case NotReady: StepNotReady(); return false;
    default: StepError(); return false;
    }
}

void CWeaponState::StepReady()
{
    if (!GetWeapon()) {
        m_eFireStatus = Error;
        m_eFireError = NoWeapon;
        return;
    }
    if (GetAmmo() <= 0) {
        m_eFireStatus = Error;
        m_eFireError = NoAmmo;
        return;
    }
    // If the weapon is still unusable on the next step, StepNotReady turns the status back into
    // Error.
    if (!IsUsable()) {
        m_eFireStatus = Error;
        m_eFireError = WeaponUnusable;
    }
    // An unusable weapon ends the step as not ready, keeping its error.
    if (!IsReadyToFire())
        m_eFireStatus = NotReady;
}

bool CWeaponState::IsAimed(float fTolerance)
{
    if (m_pAimSolver)
        return m_pAimSolver->IsAimed(*this, fTolerance);
    return GetWeapon() && GetWeapon()->IsTargetLocked();
}

// Called on each step while the order is pending; returns true only in the step that passes it to
// the weapon. The caller has already checked that the weapon exists.
bool CWeaponState::StartOrder(float fStep)
{
    CWeaponObject* pWeapon = GetWeapon();
    CAbstractInteractiveObject* pTarget = GetTarget();
    if (pTarget) {
        if (pTarget->IsDead())
            return false;
        if (m_eAttackType == AttackTorpedo) {
            const bool bVessel = dynamic_cast<CNavalObject*>(pTarget) != nullptr;
            pWeapon->SetTarget(bVessel ? pTarget : nullptr, float3{0.0f, 0.0f, 0.0f});
            const float3 vLead =
                m_pAimSolver ? m_pAimSolver->ComputeTorpedoLead(*this, pTarget) : pTarget->GetPosition();
            pWeapon->SetFixedAimPoint(vLead);
            if (!IsAimed(0.0f))
                return false;
        } else if (!pWeapon->IsTargetLocked()) {
            return false;
        }
    }
    // Runs down only once the aim checks above have passed. A delay of 1.0 with steps of 0.25 lets
    // the gun fire on the fourth step.
    if (m_fStartDelay > 0.0f)
        m_fStartDelay -= fStep;
    if (m_fStartDelay >= 0.01f)
        return false;
    if (pTarget && dynamic_cast<CNavalObject*>(pTarget))
        pTarget->SetLastAttacker(GetOwner());
    if (IsBurstGun()) {
        pWeapon->RequestShots(BurstShots());
        pWeapon->EmitRangingSignal();
    } else if (pWeapon->MakeShot(-1)) {
        pWeapon->EmitRangingSignal();
    }
    m_bStartFire = false;
    return true;
}

bool CWeaponState::StepFiring(float fStep)
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return false;
    if (m_bStartFire)
        return StartOrder(fStep);
    // A running burst is cut short when the aim drifts past the tolerance, or when the aimed
    // object or the owner is missing.
    if (IsBurstGun()) {
        const CAbstractInteractiveObject* pAimed = pWeapon->GetTarget();
        const CAbstractInteractiveObject* pOwner = GetOwner();
        const bool bSeen = pAimed && pOwner && pAimed->GetSideVisibility(pOwner->GetRelation()) == 2;
        if (!IsAimed(kGunKeepAimedTolerance) || !bSeen)
            pWeapon->StopFire(-1);
    }
    if (pWeapon->IsReadyForFire())
        m_eFireStatus = Ready;
    return false;
}

void CWeaponState::StepNotReady()
{
    // Checked first, so what remains below is a usable weapon that only lacks its crew.
    if (!IsUsable()) {
        m_eFireStatus = Error;
        m_eFireError = WeaponUnusable;
        return;
    }
    if (IsReadyToFire())
        m_eFireStatus = Ready;
}

// Leaving Error takes two steps: one clears the cause, the next finds ErrorNone and returns to
// Ready.
void CWeaponState::StepError()
{
    if (m_eFireError == ErrorNone) {
        m_eFireStatus = Ready;
        return;
    }
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon) {
        m_eFireError = NoWeapon;
        return;
    }
    const int32_t a = pWeapon->GetAmmoCount();
    if (m_eFireError == NoAmmo) {
        if (a > 0)
            m_eFireError = ErrorNone;
    } else if (a <= 0) {
        m_eFireError = NoAmmo;
    }
    // Rounds may be back while the weapon is still unusable; NoAmmo then becomes WeaponUnusable
    // within this step.
    const bool bUsable = IsUsable();
    if (m_eFireError == WeaponUnusable && bUsable)
        m_eFireError = ErrorNone;
    else if ((m_eFireError == ErrorNone || m_eFireError == NoWeapon) && !bUsable)
        m_eFireError = WeaponUnusable;
}

// ---- saved state ----

bool CWeaponState::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    SaveLoadSystem::State& s = *pState;
    const bool bLoad = s.GetDirection() == SaveLoadSystem::State::Load;
    // Enums travel as plain dwords in locals and reach the members only after the range checks on
    // load.
    auto dwType = static_cast<uint32_t>(m_eAttackType);
    s.TransferDword("( DWORD& )m_eAttackType", &dwType);
    s.TransferDword("m_dwTargetID", &m_dwTargetID);
    s.TransferFloat3("m_vTargetPos", &m_vTargetPos);
    s.TransferDword("m_dwWeaponID", &m_dwWeaponID);
    s.TransferFloat("m_fFireTime", &m_fFireTime);
    auto dwStatus = static_cast<uint32_t>(m_eFireStatus);
    s.TransferDword("( DWORD& )m_eFireStatus", &dwStatus);
    s.TransferBool("m_bStartFire", &m_bStartFire);
    auto dwError = static_cast<uint32_t>(m_eFireError);
    s.TransferDword("( DWORD& )m_eFireError", &dwError);
    s.TransferBool("m_bEndFire", &m_bEndFire);
    auto dwMax = static_cast<uint32_t>(m_iMaxAmmoCount);
    s.TransferDword("( DWORD& )m_iMaxAmmoCount", &dwMax);
    s.TransferFloat("m_fWeaponEffectiveDistanceFactor", &m_fWeaponEffectiveDistanceFactor);
    s.TransferBool("m_bAutoAttacking", &m_bAutoAttacking);
    s.TransferFloat("m_fTorpedingAdvanceTargetPosMissDist", &m_fTorpedingAdvanceTargetPosMissDist);
    if (bLoad) {
        // A damaged state keeps the row the state was made for and falls
        // back to an idle, faultless state.
        if (dwType >= AttackNone && dwType <= AttackAll)
            m_eAttackType = static_cast<AttackType>(dwType);
        m_eFireStatus = dwStatus <= Error ? static_cast<FireStatus>(dwStatus) : Ready;
        m_eFireError = dwError <= WeaponUnusable ? static_cast<FireError>(dwError) : ErrorNone;
        // A stored 0xFFFFFFFF reads as -1 and becomes 1.
        m_iMaxAmmoCount = std::max<int32_t>(static_cast<int32_t>(dwMax), 1);
        for (float* p : {&m_fFireTime, &m_fWeaponEffectiveDistanceFactor, &m_fTorpedingAdvanceTargetPosMissDist})
            if (!std::isfinite(*p))
                *p = 0.0f;
        // One bad component clears the whole vector, so no half-valid position remains.
        if (!std::isfinite(m_vTargetPos.x) || !std::isfinite(m_vTargetPos.y) || !std::isfinite(m_vTargetPos.z))
            m_vTargetPos = float3{0.0f, 0.0f, 0.0f};
    }
    return true;
}

void CWeaponState::PrepareSave()
{
    // Refreshes the id from the live pointer, since TransferState writes only the id.
    m_dwTargetID = GetWorldObjectId(GetTarget());
}

bool CWeaponState::ResolveAfterLoad()
{
    m_pTarget.Reset(FindWorldObjectById(m_dwTargetID));
    // The flag is not saved, so it is rebuilt here; an id that finds no object leaves it false.
    m_bTargetHeld = GetTarget() != nullptr;
    return true;
}

} // namespace NAI
