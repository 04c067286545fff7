// The weapon's fire control: targets and aim points, fire requests written
// into the devices, the lock test, the AI's hit chance and the ammunition
// queries.
#include "weapons/CWeaponObject.h"
#include "weapons/IWeaponSyncObject.h"

#include "config/FrameValues.h"
#include "config/GameOptions.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "naval/NavalServices.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponTeam.h"
#include "weapons/WeaponServices.h"
#include "world/AmmoSourceMap.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace firedetail {

// IsTargetLocked uses this to bring the radians from atan2 to the degrees of its fixed limits.
constexpr float kDegreesPerRadian = 57.295826f;

// The AI accuracy multiplier of the options for an owner of a relation.
float AiAccuracy(int32_t nRelation)
{
    // An Enemy owner gets 0.8 at level 0, 1.2 at level 2 and 1.0 otherwise. Other relations get
    // 1.2 at level 0 and 1.0 otherwise, so level 0 both weakens enemies and helps the rest.
    const uint32_t dwLevel = CWeaponObject::CurrentOptions().dwAiComplexity;
    if (nRelation == RELATION_ENEMY)
        return dwLevel == 0 ? 0.8f : (dwLevel == 2 ? 1.2f : 1.0f);
    return dwLevel == 0 ? 1.2f : 1.0f;
}

} // namespace firedetail

const CGameOptions& CWeaponObject::CurrentOptions()
{
    return CurrentGameOptions();
}

uint32_t CWeaponObject::GetComplexity() const
{
    // Works on a copy of the bits, so the override for an Enemy owner never reaches the shared
    // options.
    uint32_t dw = CurrentOptions().dwComplexity;
    const auto* pOwner = dynamic_cast<const CAbstractInteractiveObject*>(GetOwnerObject());
    if (pOwner && pOwner->GetRelation() == RELATION_ENEMY)
        dw = (dw & ~(CWeaponAmmoClip::kUnlimitedAmmo | CWeaponAmmoClip::kUnlimitedTorpedoes)) |
             CWeaponAmmoClip::kRealisticWeapons;
    return dw;
}

// ---- target and aim ------------------------------------------------------------

CAbstractInteractiveObject* CWeaponObject::GetShooter() const
{
    // Null when there is no owner or the owner is not an interactive object, so callers have to
    // test it.
    return dynamic_cast<CAbstractInteractiveObject*>(GetOwnerObject());
}

void CWeaponObject::SetTarget(CAbstractInteractiveObject* pTarget, const float3& vcOffset)
{
    // Mode and offset are set before the early return, so a repeated call with the same target
    // still moves the aim offset. A null target is accepted too: the mode stays kAimTarget and
    // GetAimPoint falls back to the stored point.
    m_nAimingMode = kAimTarget;
    m_vcAimOffset = vcOffset;
    if (pTarget == m_pTarget)
        return;
    // The old target's release signal has to be cut first, or its later release would drop the new
    // target and stop the fire.
    m_targetConnection.disconnect();
    m_pTarget = pTarget;
    if (pTarget)
        m_targetConnection = pTarget->signalRelease.connect(sigc::mem_fun(*this, &CWeaponObject::OnTargetReleased));
}

void CWeaponObject::SetAimPoint(const float3& vcPoint)
{
    // The target has to go first, because in kAimTarget mode GetAimPoint prefers a target over the
    // stored point.
    ClearTarget();
    m_vcAimPoint = vcPoint;
    m_nAimingMode = kAimTarget;
}

void CWeaponObject::SetFixedAimPoint(const float3& vcPoint)
{
    // Writes the final aim point directly and leaves the current target and its release connection
    // in place.
    m_vcFinalAimPoint = vcPoint;
    m_nAimingMode = kAimFixed;
}

void CWeaponObject::ClearTarget()
{
    // Touches neither the aiming mode nor running fire requests; UnsetTarget and StopFire deal
    // with those.
    m_targetConnection.disconnect();
    m_pTarget = nullptr;
}

void CWeaponObject::UnsetTarget()
{
    // Ends the aiming but keeps m_pTarget and its connection. A weapon in focus goes on firing,
    // since its requests may be the player's.
    m_nAimingMode = kAimNone;
    if (!IsInFocus())
        StopFire(-1);
}

void CWeaponObject::OnTargetReleased()
{
    // Runs from the target's own release signal. The pointer is cleared and the fire stopped
    // before listeners hear of it, so a listener finds no stale target and may set a new one.
    m_targetConnection.disconnect();
    m_pTarget = nullptr;
    StopFire(-1);
    signalTargetLost.emit(this);
}

int32_t CWeaponObject::EnableRandomScan()
{
    // Only the switch into scanning makes a scan due now. Calling this again while scanning keeps
    // the time already planned.
    if (m_nAimingMode != kAimScan) {
        m_nAimingMode = kAimScan;
        m_fNextScanTime = CurrentFrame().fGameTime;
    }
    return kAimScan;
}

void CWeaponObject::DisableAutoAttack()
{
    m_bAutoAttack = false;
    StopFire(-1);
}

float3 CWeaponObject::GetAimPoint() const
{
    if (m_nAimingMode != kAimTarget || !m_pTarget)
        return m_vcAimPoint;
    float3 vc = m_pTarget->GetPosition();
    // Vessels are aimed at the waterline.
    if (m_pTarget->GetTypeId() == WorldTypeIds::kNaval)
        vc.y = 0.0f;
    // The offset is added as it is, in world axes, so it does not turn with the target.
    return vc + m_vcAimOffset;
}

float3 CWeaponObject::GetFireDirection() const
{
    float3 vcSum{};
    for (const CWeaponDevice* pDevice : m_devices)
        vcSum = vcSum + pDevice->GetFireDirection();
    // The sum is normalised to a mean direction. Without devices, or with directions that cancel
    // out, the floor on the length avoids a division by zero and the result is a zero vector.
    const float fLength = std::sqrt(LengthSq(vcSum));
    return vcSum * (1.0f / std::max(fLength, 1e-20f));
}

// ---- fire ------------------------------------------------------------------------

void CWeaponObject::FillLaunchRecord(bool bPlayerShot)
{
    // The fire calls refresh this record before they pass requests to the devices, so that shots
    // carry the present target, shooter and player flag.
    m_launch.SetTarget(m_pTarget);
    m_launch.SetShooter(GetShooter());
    m_launch.dwPlayerShot = bPlayerShot ? 1u : 0u;
}

void CWeaponObject::StartFire(int32_t nDevice)
{
    // The sign is tested before the cast, because -1 as unsigned would be a huge index and the
    // call for all devices would be refused.
    if ((nDevice >= 0 && static_cast<uint32_t>(nDevice) >= m_devices.GetSize()) || !m_bFireEnabled)
        return;
    CAbstractInteractiveObject* pShooter = GetShooter();
    // A torpedo launcher outside its owner's permitted angles is refused here, before the launch
    // record changes or the network copy hears of a start.
    if (isTorpedoLauncher() && GetOwnerObject()) {
        auto* pOwner = dynamic_cast<CAbstractInteractiveObject*>(GetOwnerObject());
        if (pOwner && !pOwner->IsInTorpedoAngleRange(GetFireDirection()))
            return;
    }
    // For a torpedo launcher with a shooter, the focus of that shooter marks a player shot; other
    // weapons use their own focus.
    const bool bPlayer = isTorpedoLauncher() && pShooter ? pShooter->IsInFocus() : IsInFocus();
    FillLaunchRecord(bPlayer);
    if (m_pSyncObject)
        m_pSyncObject->FireStarted();
    if (nDevice >= 0) {
        m_devices[uint32_t(nDevice)]->StartFire();
        return;
    }
    // The test comes before the decrement, so three devices are visited as 2, 1, 0 and an empty
    // list ends at once without the unsigned index wrapping into the body.
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        if (m_devices[i]->IsManned())
            m_devices[i]->SetRequest(CWeaponDevice::kContinuous);
}

bool CWeaponObject::MakeShot(int32_t nDevice)
{
    // The result answers only the call for all devices: true when at least one was manned, loaded
    // and ready. A call for a single device returns false even after passing the shot on.
    if ((nDevice >= 0 && static_cast<uint32_t>(nDevice) >= m_devices.GetSize()) || !m_bFireEnabled || IsDead())
        return false;
    FillLaunchRecord(IsInFocus());
    if (nDevice >= 0) {
        m_devices[uint32_t(nDevice)]->FireOnce();
        return false;
    }
    bool bAny = false;
    for (uint32_t i = m_devices.GetSize(); i-- > 0;) {
        CWeaponDevice* pDevice = m_devices[i];
        const bool bManned = pDevice->IsManned();
        // Readiness is read before the request is written, so the answer describes the device as
        // the command found it.
        const bool bAll = pDevice->HasAmmo() && bManned && pDevice->IsReady();
        if (bManned)
            pDevice->SetRequest(1);
        if (bAll) {
            bAny = true;
            // One torpedo per command, from the highest loaded tube.
            if (isTorpedoLauncher())
                break;
        }
    }
    return bAny;
}

void CWeaponObject::RequestShots(int32_t nShots)
{
    if (!m_bFireEnabled)
        return;
    FillLaunchRecord(IsInFocus());
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        if (m_devices[i]->IsManned())
            m_devices[i]->SetRequest(nShots);
}

void CWeaponObject::StopFire(int32_t nDevice)
{
    // Neither m_bFireEnabled nor the crew is checked, so a disabled or unmanned weapon can still
    // be stopped. An index past the end is ignored.
    if (nDevice >= 0) {
        if (static_cast<uint32_t>(nDevice) < m_devices.GetSize())
            m_devices[uint32_t(nDevice)]->StopFire();
        return;
    }
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        m_devices[i]->StopFire();
}

void CWeaponObject::StopAllFire()
{
    StopFire(-1);
}

void CWeaponObject::EmitRangingSignal()
{
    if (m_bRangingSignal)
        signalRanging.emit();
}

bool CWeaponObject::IsManned() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const CWeaponDevice* p) { return p->IsManned(); });
}

bool CWeaponObject::IsTargetLocked() const
{
    // Four degrees apply when there is no target or mesh to measure. Otherwise the tolerance
    // follows the target's apparent half-width.
    float fTolerance = 4.0f;
    if (m_nAimingMode == kAimTarget && m_pTarget && m_pCurrentMesh) {
        const float4x3 mTarget = m_pTarget->GetWorldMatrix();
        const float4x3 mMesh = m_pCurrentMesh->GetWorldMatrix();
        const float d = std::sqrt(LengthSq(mTarget.Translation() - mMesh.Translation()));
        AABB box = m_pTarget->GetPhysicsBounds();
        // The box is cut at its local height 0, so parts below that do not widen the tolerance.
        box.m_vcMin.y = std::max(box.m_vcMin.y, 0.0f);
        auto toTarget = [&](const float3& v) {
            return float3{Dot(v, mTarget.Row(0)), Dot(v, mTarget.Row(1)), Dot(v, mTarget.Row(2))};
        };
        // Directions are expressed in the target's axes so they can be compared with the box
        // corners. The cross product of the mesh's up axis and the aim direction points sideways
        // across the line of fire.
        const float3 f = toTarget(mMesh.Row(1));
        const float3 u = toTarget(m_turret.GetTargetDirection());
        const float3 s = Cross(f, u);
        float w = 0.0f;
        // The three bits of i choose minimum or maximum for x, y and z; i = 5 takes maximum x,
        // minimum y, maximum z. The largest sideways reach of the eight corners is kept.
        for (int i = 0; i < 8; ++i) {
            const float3 c{(i & 1) ? box.m_vcMax.x : box.m_vcMin.x, (i & 2) ? box.m_vcMax.y : box.m_vcMin.y,
                           (i & 4) ? box.m_vcMax.z : box.m_vcMin.z};
            w = std::max(w, std::fabs(Dot(s, c)));
        }
        // A reach of 50 at distance 1000 gives about 2.9 degrees. A reach of 20 gives about 1.1,
        // which the next line raises to 2, so small or distant targets can still be locked.
        const float fHalfWidth = std::atan2(w / std::max(d, 0.1f), 1.0f) * firedetail::kDegreesPerRadian;
        fTolerance = std::max(2.0f, fHalfWidth);
    }
    return m_turret.IsAimedAt(fTolerance);
}

float CWeaponObject::GetHitChance(CAbstractInteractiveObject* pTarget) const
{
    const CAbstractInteractiveObject* pAim = pTarget ? pTarget : m_pTarget;
    // The factor of a script may make the distance 0: no chance then.
    const float D = getEffectiveDistance();
    if (m_fEffectiveDistance < 1.0f || !pAim || D < 1.0f)
        return 0.0f;
    const float3 v = pAim->GetPosition() - GetPosition();
    const float r = std::sqrt(LengthSq(v));
    const bool bSmall = isLightGun() || isFlakGun() || isRocketLauncher();
    float k = bSmall ? 0.9f : 0.55f;
    if (const auto* pOwner = dynamic_cast<const CAbstractInteractiveObject*>(GetOwnerObject()))
        k *= firedetail::AiAccuracy(pOwner->GetRelation());
    // Falls linearly from k at the muzzle to 0 at D and goes negative beyond. With D = 2000, r =
    // 1000 and k = 0.9 it is 0.45.
    const float fRange = (D - r) / D * k;
    // Faster than about 43 units a second the term would turn negative and,
    // with a target out of range, make a negative range term a sure hit.
    const float fSpeed = std::max(1.0f - pAim->GetVelocityLength() * 0.023f, 0.0f);
    const bool bAircraft = pAim->GetObjectType() == 11;
    const float fDisplacement = pAim->GetWaterDisplacement();
    const float b = bSmall && !bAircraft ? fDisplacement * 0.0005f + 0.03f : 0.0f;
    // Size bonus, capped at 0.15. For a displacement of 100, a small weapon against a non-aircraft
    // gets 0.0015 + 0.08 = 0.0815, while a heavy gun gets only 0.0015.
    const float fSize = std::min(fDisplacement * 0.000015f + b, 0.15f);
    float a = GetAccuracyFactor(pAim->GetObjectType());
    if (pAim->IsSearchLighted(0.5f))
        a = std::max(a, 1.0f);
    const float3 vcHeading = pAim->GetDirection();
    const float fLengths = std::sqrt(LengthSq(vcHeading) * LengthSq(v));
    // Cosine between the target's heading and the line of sight: 0 is broadside, 1 or -1 is end
    // on. A zero length counts as broadside.
    const float c = fLengths > 0.0f ? Dot(vcHeading, v) / fLengths : 0.0f;
    float p = 0.0f;
    if (bAircraft) {
        // Aircraft are easiest when flying along the line of sight: the term is 0.2 when crossing
        // and reaches 1 from |c| = 0.8.
        const float fTerm = std::min(std::fabs(c) + 0.2f, 1.0f);
        p = (m_fAirFireAccuracyFactor * a * a * fRange + fSize) * fTerm;
    } else {
        const float fBroadside = std::sqrt(std::max(1.0f - c * c, 0.0f));
        // Other targets are easiest broadside: c = 0 gives 1, c = 0.6 gives 0.8 + 0.2 * 0.55 =
        // 0.91, and end on leaves 0.55.
        const float fTerm = fBroadside + (1.0f - fBroadside) * 0.55f;
        p = (a * fSpeed * fRange + fSize) * fTerm;
    }
    // Beyond the effective distance the range term can outweigh the size bonus, so the sum may be
    // negative before this clamp.
    return std::clamp(p, 0.0f, 1.0f);
}

// ---- ammunition ------------------------------------------------------------------

int32_t CWeaponObject::GetAmmoCount() const
{
    // Counts rounds in the clips only; GetAmmoReserve looks at the stocks behind them.
    int32_t n = 0;
    for (const CWeaponAmmoClip* pClip : m_clips)
        n += pClip->ammo_count;
    return n;
}

int32_t CWeaponObject::GetShotsFired() const
{
    int32_t n = 0;
    for (const CWeaponAmmoClip* pClip : m_clips)
        n += pClip->m_nShotCounter;
    return n;
}

bool CWeaponObject::HasLoadedAmmo() const
{
    return std::any_of(m_clips.begin(), m_clips.end(), [](const CWeaponAmmoClip* p) { return p->HasShot(); });
}

bool CWeaponObject::HasAmmo() const
{
    // A dead weapon has no ammunition here, whereas HasLoadedAmmo looks only at the clips.
    if (IsDead())
        return false;
    return std::any_of(m_devices.begin(), m_devices.end(), [](const CWeaponDevice* p) { return p->HasAmmo(); });
}

int32_t CWeaponObject::GetReadyAmmoCount() const
{
    int32_t n = 0;
    for (uint32_t i = m_devices.GetSize(); i-- > 0;) {
        if (!m_devices[i]->IsReady())
            continue;
        // A clip listed by two ready devices is counted for both.
        for (const CWeaponAmmoClip* pClip : m_devices[i]->GetClips())
            n += pClip->ammo_count;
    }
    return n;
}

int32_t CWeaponObject::GetAmmoReserve() const
{
    if (!m_pAmmoStocks)
        return 0;
    // The largest stock is taken, not the sum, since clips of one type find the same stock and
    // would count it repeatedly. Stocks of 40 and 25 give 40.
    int32_t nBest = 0;
    for (const CWeaponAmmoClip* pClip : m_clips)
        if (const AmmoStock* pStock = m_pAmmoStocks->Find(pClip->ammo_type))
            nBest = std::max(nBest, pStock->GetCount());
    return nBest;
}

std::vector<StringA> CWeaponObject::GetAmmoTypes() const
{
    std::vector<StringA> types;
    // Each type appears once, in the order the clips first name it.
    for (const CWeaponAmmoClip* pClip : m_clips)
        if (std::find(types.begin(), types.end(), pClip->ammo_type) == types.end())
            types.push_back(pClip->ammo_type);
    return types;
}

void CWeaponObject::SetUnlimitedAmmo(bool bUnlimited)
{
    if (!m_pAmmoStocks)
        return;
    for (const CWeaponAmmoClip* pClip : m_clips)
        if (AmmoStock* pStock = m_pAmmoStocks->Find(pClip->ammo_type))
            pStock->bUnlimited = bUnlimited;
}

void CWeaponObject::SetAmmoCount(int32_t n)
{
    if (!m_pAmmoStocks)
        return;
    for (CWeaponAmmoClip* pClip : m_clips) {
        // With a stock the number goes there and the loaded rounds stay; only a clip without one
        // takes the number itself.
        if (AmmoStock* pStock = m_pAmmoStocks->Find(pClip->ammo_type))
            pStock->nCount = n;
        else
            pClip->ammo_count = n;
    }
}

void CWeaponObject::EmptyAmmo()
{
    if (!m_pAmmoStocks)
        return;
    for (CWeaponAmmoClip* pClip : m_clips) {
        if (AmmoStock* pStock = m_pAmmoStocks->Find(pClip->ammo_type))
            pStock->nCount = 0;
        while (pClip->ammo_count > 0) {
            const int32_t nBefore = pClip->ammo_count;
            pClip->ConsumeShot();
            // Removed whatever the realism options.
            if (pClip->ammo_count == nBefore)
                --pClip->ammo_count;
        }
    }
}

void CWeaponObject::ReloadAmmo()
{
    // A client's request belongs to the server, through the weapon's network
    // copy; the client's own flag stays.
    if (NavalServices::Get().IsNetworkClient()) {
        if (m_pSyncObject)
            m_pSyncObject->RequestReload();
        return;
    }
    m_bManualReloading = true;
}

float CWeaponObject::GetLoadingProgress() const
{
    const float fNow = CurrentFrame().fGameTime;
    if (isTorpedoLauncher()) {
        // The launcher shows its most advanced releasing device: start 10, end 30 and now 25 give
        // 0.75. The -1 marks that none is releasing, which reads as fully loaded.
        float fBest = -1.0f;
        for (const CWeaponDevice* pDevice : m_devices) {
            if (pDevice->GetState() != CWeaponDevice::kReleasing)
                continue;
            const float fStart = pDevice->GetReleaseStart();
            const float fEnd = pDevice->GetEventTime();
            const float fSpan = fEnd - fStart;
            fBest = std::max(fBest, fSpan > 0.0f ? (fNow - fStart) / fSpan : 1.0f);
        }
        return fBest < 0.0f ? 1.0f : fBest;
    }
    // An empty reserve or missing stock map shows 0, even if clips still hold rounds.
    if (GetAmmoReserve() == 0)
        return 0.0f;
    float fSum = 0.0f;
    uint32_t nReloading = 0;
    for (const CWeaponAmmoClip* pClip : m_clips) {
        if (pClip->state != CWeaponAmmoClip::kReloading)
            continue;
        const float fDuration = pClip->reload_ani.duration;
        // With 3 seconds left of a 4 second reload the clip adds 0.25; a reload without duration
        // counts as done. The result is the mean over the reloading clips, or 1 when there are
        // none.
        fSum += fDuration > 0.0f ? std::clamp(1.0f - (pClip->GetReloadEnd() - fNow) / fDuration, 0.0f, 1.0f) : 1.0f;
        ++nReloading;
    }
    return nReloading ? fSum / static_cast<float>(nReloading) : 1.0f;
}

bool CWeaponObject::IsReadyForFire() const
{
    if (isTorpedoLauncher()) {
        bool bIsSelected = false;
        // When the service returns true, its out value decides for this launcher; otherwise
        // readiness comes from the devices below.
        if (WeaponServices::Get().GetSelectedWeapon(bIsSelected, this))
            return bIsSelected;
    }
    return std::any_of(m_devices.begin(), m_devices.end(), [](const CWeaponDevice* p) { return p->IsReady(); });
}

float CWeaponObject::GetMisfire() const
{
    // The first barrel of the first device speaks for the weapon, which fits SetMisfire writing
    // the same value to every barrel.
    const CWeaponDevice* pDevice = GetDevice(0);
    const CWeaponBarrel* pBarrel = pDevice ? pDevice->GetBarrel(0) : nullptr;
    return pBarrel ? pBarrel->GetMissfire() : 0.0f;
}

void CWeaponObject::SetMisfire(float fValue)
{
    for (CWeaponDevice* pDevice : m_devices)
        for (uint32_t i = 0; i < pDevice->GetBarrelCount(); ++i)
            pDevice->GetBarrel(i)->SetMissfire(fValue);
}

float CWeaponObject::GetFireInterval() const
{
    for (const CWeaponDevice* pDevice : m_devices) {
        const CWeaponBarrel* pFound = nullptr;
        for (uint32_t i = 0; i < pDevice->GetBarrelCount() && !pFound; ++i)
            if (pDevice->GetBarrel(i)->GetFiringRate() > 0.1f)
                pFound = pDevice->GetBarrel(i);
        // A device without a barrel firing faster than 0.1 ends the search with the default; later
        // devices are not tried.
        if (!pFound)
            return 0.1f;
        // The rate is per minute and the interval in seconds: 120 gives 0.5. Only an interval of
        // 0.001 or less moves on to the next device.
        const float q = 60.0f / pFound->GetFiringRate();
        if (q > 0.001f)
            return q;
    }
    return 0.1f;
}
