// The weapon's frame: matrices, cooling, the turret, aiming by mode with
// its lead, automatic fire, reload decisions, then clips, devices and
// children; the player's camera and rocket-range marker.
#include "weapons/CWeaponObject.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/GameOptions.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CRocket.h"
#include "weapons/ProjectileFlight.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponServices.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace updatedetail {

constexpr float kRadiansPerDegree = 0.01745328f;
constexpr float kNoLeadDistance = 10.0f;
constexpr float kMinLeadSpeed = 0.1f;
// Kept below one so that the root in ComputeRangingLift stays above zero: at 0.999 it is about
// 0.045, and the lift about 22 times the distance.
constexpr float kMaxElevationSine = 0.999f;
constexpr float kTorpedoOwnDrift = 3.0f;
constexpr float kHalfGravity = 4.9f;
constexpr float kScanHeight = 200.0f;
constexpr float kScanReach = 500.0f;
constexpr float kPi = 3.14159265f;

// One value for the program, not one per weapon: it carries over when another launcher takes the
// focus, until ResetSmoothedRocketRange zeroes it.
float s_fSmoothedRocketRange = 0.0f;


// Every element zero: a node posed with it collapses to a point.
const float4x3& ZeroMatrix()
{
    static const float4x3 s_zero = [] {
        float4x3 m = float4x3::Identity();
        for (int r = 0; r < 4; ++r)
            m.SetRow(r, float3{});
        return m;
    }();
    return s_zero;
}

} // namespace updatedetail

float CWeaponObject::GetSmoothedRocketRange() noexcept
{
    return updatedetail::s_fSmoothedRocketRange;
}

void CWeaponObject::ResetSmoothedRocketRange() noexcept
{
    updatedetail::s_fSmoothedRocketRange = 0.0f;
}

// The order matters: m_mxWorld must be set before the mesh is posed from it, and the mesh posed
// before the camera reads its heading. The turret moves before UpdateAiming, so the point chosen
// in this frame is not yet in that move.
bool CWeaponObject::Update(const float4x3& mParentWorld)
{
    if (!m_bOwnerChecked)
        CheckShoreOwner();
    if (IsInFocus() && isRocketLauncher())
        UpdateRocketRange();
    const FrameValues& frame = CurrentFrame();
    m_mxWorld = m_mxLocal * mParentWorld;
    m_fHeat = std::max(0.0f, m_fHeat - m_fCoolingSpeed * frame.fStep);
    UpdateMotion();
    if (m_pCurrentMesh)
        m_pCurrentMesh->SetWorldMatrixRelative(m_pCurrentMesh->GetLocalMatrix() * m_mxWorld);
    if (!m_bProjectileSpeedValid)
        UpdateProjectileSpeed();
    if (IsInFocus() && m_pCurrentMesh) {
        // The heading of the mesh's z axis is in radians, the turret's yaw in degrees: an axis
        // along world x with a yaw of 30 gives 1.571 + 0.524 = 2.094.
        const float3 f = m_pCurrentMesh->GetWorldMatrixRelative().Row(2);
        WeaponServices::Get().SteerCamera(std::atan2(f.x, f.z) + m_turret.GetYaw() * updatedetail::kRadiansPerDegree,
                                          m_fAimingOffset * updatedetail::kRadiansPerDegree);
    }
    m_turret.Update();
    // Must be fresh before UpdateAiming, since ComputeLeadPoint subtracts it.
    m_vcOwnVelocity = GetVelocity();
    UpdateAiming();
    // Becomes true when a clip with need_parking is busy or has no shot; FreeTurretWhenLoaded then
    // leaves the turret's mode alone. The clips are read before DecideReloads can start new
    // reloads.
    bool bTroubled = false;
    for (const CWeaponAmmoClip* pClip : m_clips)
        if ((!pClip->IsIdle() || !pClip->HasShot()) && pClip->need_parking)
            bTroubled = true;
    if (!NavalServices::Get().IsNetworkClient())
        DecideReloads();
    FreeTurretWhenLoaded(bTroubled);
    for (CWeaponAmmoClip* pClip : m_clips)
        pClip->Update(frame.fGameTime);
    for (CWeaponDevice* pDevice : m_devices)
        pDevice->Update(frame.fGameTime);
    UpdateChildren();
    HideEmptyLocators();
    signalUpdate.emit();
    m_bUpdated = true;
    return true;
}

void CWeaponObject::CheckShoreOwner()
{
    CAbstract3DObject* pOwner = GetOwnerObject();
    if (!pOwner)
        return;
    // Set only once an owner exists: until then Update repeats the test each frame.
    m_bOwnerChecked = true;
    if (pOwner->GetTypeId() == WorldTypeIds::kBase) {
        SetObjectType(OBJECT_TYPE_COAST_ARTILLERY);
        EnterCoastArtilleryList();
    }
}

void CWeaponObject::UpdateProjectileSpeed()
{
    if (isTorpedoLauncher()) {
        m_fProjectileSpeed = GetAmmoTTX().underwater_speed;
    } else {
        bool bFound = false;
        // The first barrel faster than 0.1 wins, in device order. With none, the old speed stays,
        // and the flag set below still ends the search until it is cleared.
        for (const CWeaponDevice* pDevice : m_devices) {
            for (uint32_t i = 0; i < pDevice->GetBarrelCount() && !bFound; ++i) {
                const float fSpeed = pDevice->GetBarrel(i)->GetMuzzleSpeed();
                if (fSpeed > 0.1f) {
                    m_fProjectileSpeed = fSpeed;
                    bFound = true;
                }
            }
            if (bFound)
                break;
        }
    }
    m_bProjectileSpeedValid = true;
}

void CWeaponObject::AccumulateHeat()
{
    if (!(GetComplexity() & CWeaponAmmoClip::kRealisticWeapons))
        return;
    // From cold, with a heating of 0.25 and no cooling between, the fourth shot reaches 1.0 and
    // sets the flag. The heat itself is not capped there.
    m_fHeat += m_fOneShotHeating;
    if (m_fHeat >= 1.0f)
        m_bOverheat = true;
}

// The first clip present, in device order, speaks for the whole weapon, even if later clips hold
// another type.
const CAmmoTypeManager::AMMO_TTX& CWeaponObject::GetAmmoTTX() const
{
    for (const CWeaponDevice* pDevice : m_devices) {
        for (const CWeaponAmmoClip* pClip : pDevice->GetClips()) {
            if (!pClip)
                continue;
            CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
            if (!pManager->IsLoaded())
                pManager->Load();
            return pManager->GetAmmoType(pClip->ammo_type);
        }
    }
    // Static, so that a weapon without clips also returns a reference that outlives the call.
    static const CAmmoTypeManager::AMMO_TTX s_none;
    return s_none;
}

// ---- aiming -------------------------------------------------------------------------

void CWeaponObject::UpdateAiming()
{
    // This also skips the automatic fire below: without an aiming mode, neither StartFire nor
    // StopFire is called from here.
    if (m_nAimingMode == kAimNone)
        return;
    const float3 p = GetPosition();
    switch (m_nAimingMode) {
    case kAimTarget:
        m_vcFinalAimPoint = ComputeLeadPoint(GetAimPoint(), p);
        m_turret.AimAt(m_vcFinalAimPoint);
        break;
    case kAimFixed:
        m_turret.AimAt(m_vcFinalAimPoint);
        break;
    case kAimScan:
        UpdateRandomScan(p);
        break;
    default:
        break;
    }
    if (!m_bAutoAttack)
        return;
    // Squares are compared to spare a root. The distance is taken to the target's own aim point,
    // not to the lead point, and a target exactly at the reach counts as out of it.
    const float fReach = getEffectiveDistance();
    if (IsTargetLocked() && fReach * fReach > LengthSq(GetAimPoint() - p))
        StartFire(-1);
    else
        StopFire(-1);
}

// Finds where to aim from p so that the shot meets a target now at a. The first barrel of the
// first device sets the speed for the whole weapon; without that barrel, or with m_bFireAdvance
// off, a comes back unchanged.
float3 CWeaponObject::ComputeLeadPoint(const float3& a, const float3& p) const
{
    const CWeaponDevice* pDevice = GetDevice(0);
    const CWeaponBarrel* pBarrel = pDevice ? pDevice->GetBarrel(0) : nullptr;
    if (!m_bFireAdvance || !pBarrel)
        return a;
    const float s = pBarrel->GetMuzzleSpeed();
    const float d = Length(a - p);
    // Without a muzzle speed the flight time is unknown: no lead then.
    if (d <= updatedetail::kNoLeadDistance || s < updatedetail::kMinLeadSpeed)
        return a;
    const float3 v = m_pTarget ? m_pTarget->GetAvgVelocity() : float3{};
    // A rocket leaves the rail slowly and its motor drives it on far faster:
    // timed by its launch speed alone it would be lobbed high over the target.
    float t = isRocketLauncher() ? RocketFlightTime(s, d) : d / s;
    if (isTorpedoLauncher()) {
        float3 P = a;
        // Each pass moves the target by the last flight time and times the run again. At speed 20,
        // a target 1000 away and receding at 10 gives times of 50, 75 and 87.5, and P at 1500,
        // 1750 and 1875.
        for (int i = 0; i < 3; ++i) {
            P = a + v * t;
            t = Length(P - p) / s;
        }
        return P - m_vcOwnVelocity * updatedetail::kTorpedoOwnDrift;
    }
    // With a ranging table the lift replaces the whole lead: neither the target's motion nor the
    // weapon's own is added.
    if (isRocketLauncher() && m_rangingTable.GetSize() > 0)
        return float3{a.x, a.y + ComputeRangingLift(d), a.z};
    // For guns, a naval target's vertical speed is left out, so its rise and fall does not shift
    // the aim.
    const bool bFlat = m_pTarget && m_pTarget->GetTypeId() == WorldTypeIds::kNaval && !isRocketLauncher();
    const float h = bFlat ? 0.0f : v.y;
    const float3& w = m_vcOwnVelocity;
    // Velocities are relative to the weapon's own. For t = 2, a target at 10 along x and a weapon
    // at 4 move the point by 12, and the fall adds 4.9 * 4 = 19.6 of height.
    return float3{a.x + (v.x - w.x) * t, a.y + (h - w.y) * t + updatedetail::kHalfGravity * t * t,
                  a.z + (v.z - w.z) * t};
}

float CWeaponObject::RocketFlightTime(float fLaunchSpeed, float fDistance) const
{
    const CAmmoTypeManager::AMMO_TTX& ammo = GetAmmoTTX();
    // Fuel of 10 used at 5 burns for 2. Fuel without consumption never runs out, and no fuel means
    // no boost.
    const float fBurnTime = ammo.fuel_consumption > 0.0f ? ammo.fuel / ammo.fuel_consumption
                            : ammo.fuel > 0.0f           ? std::numeric_limits<float>::max()
                                                         : 0.0f;
    return projectiles::RocketFlightTime(fLaunchSpeed, ammo.acceleration, fBurnTime, CRocket::kMaxMotorSpeed,
                                         fDistance);
}

float CWeaponObject::ComputeRangingLift(float d) const
{
    // The table must not be empty, or nRows - 1 would wrap; ComputeLeadPoint checks this first.
    // Rows hold the elevation's sine in x and the distance in y, and the search expects distances
    // to rise.
    const uint32_t nRows = m_rangingTable.GetSize();
    uint32_t i = 0;
    while (i < nRows && !(m_rangingTable[i].y > d))
        ++i;
    const uint32_t j = std::min(i, nRows - 1);
    const uint32_t m = j > 0 ? j - 1 : 0;
    const float2& rowM = m_rangingTable[m];
    const float2& rowJ = m_rangingTable[j];
    // Rows (0.1, 1000) and (0.2, 2000) with d = 1500 give q = 0.5 and x = 0.15, so a lift of about
    // 228. Short of the first row both indices are 0, q is 0 and that row's sine holds.
    const float q = rowJ.y != rowM.y ? (d - rowM.y) / (rowJ.y - rowM.y) : 0.0f;
    // Extrapolated past the last row the sine could leave [-1, 1].
    const float x = std::clamp(rowM.x + q * (rowJ.x - rowM.x), -updatedetail::kMaxElevationSine,
                               updatedetail::kMaxElevationSine);
    // Turns the sine into a tangent, the height over the distance.
    return d * x / std::sqrt(1.0f - x * x);
}

void CWeaponObject::UpdateRandomScan(const float3& p)
{
    const float fNow = CurrentFrame().fGameTime;
    if (!(fNow > m_fNextScanTime))
        return;
    const float f = m_fRandomScanFreq;
    // Despite its name m_fRandomScanFreq acts as a time: for draws from 0 to 1 the wait runs from
    // half of it to twice it, so 4 gives 2 to 8.
    m_fNextScanTime = fNow + 0.5f * f + projectiles::Uniform() * (2.0f * f - 0.5f * f);
    const float h = projectiles::Uniform() * updatedetail::kScanHeight;
    const float y = projectiles::Uniform() * 2.0f * updatedetail::kPi - updatedetail::kPi;
    m_vcFinalAimPoint = p + float3{updatedetail::kScanReach * std::sin(y), h, updatedetail::kScanReach * std::cos(y)};
    m_turret.AimAt(m_vcFinalAimPoint);
}

// ---- reloads and the turret -------------------------------------------------------------

void CWeaponObject::DecideReloads()
{
    bool bSignalled = false;
    // The index is tested before it is lowered, so the unsigned count ends at 0 without wrapping.
    for (uint32_t i = m_devices.GetSize(); i-- > 0;) {
        const ARRAY<CWeaponAmmoClip*>& clips = m_devices[i]->GetClips();
        // Asked in turn, so an idle weapon's full clips end the test early.
        const auto allIdle = [&] {
            return std::all_of(clips.begin(), clips.end(), [](const CWeaponAmmoClip* p) { return p->IsIdle(); });
        };
        const auto wanted = [&] {
            return m_bManualReloading ||
                   std::any_of(clips.begin(), clips.end(), [](const CWeaponAmmoClip* p) { return p->WantsReload(); });
        };
        if (!(clips.GetSize() == 0 || (allIdle() && wanted())))
            continue;
        if (!bSignalled) {
            signalRecoveringBegin.emit();
            bSignalled = true;
        }
        for (CWeaponAmmoClip* pClip : clips)
            pClip->StartReload();
    }
    // A manual request lasts for one pass: a device whose clips are busy now is not reloaded by it
    // later.
    m_bManualReloading = false;
}

void CWeaponObject::FreeTurretWhenLoaded(bool bTroubled)
{
    if (bTroubled)
        return;
    const bool bLoaded = HasLoadedAmmo();
    // A parked turret is let go only when it has reached its aim and ammunition is loaded;
    // otherwise it would leave the parking position too early.
    if (m_turret.GetMode() == CTurettObject::kPark) {
        if (m_turret.IsAimed() && bLoaded)
            m_turret.SetMode(CTurettObject::kFollow);
    } else if (m_nAimingMode != kAimNone && bLoaded) {
        m_turret.SetMode(CTurettObject::kFollow);
    }
}

void CWeaponObject::HideEmptyLocators()
{
    if (!m_pCurrentMesh)
        return;
    // A node index read from a file or kept from the other mesh may lie
    // beyond this mesh's nodes: such an index is skipped.
    for (const CWeaponAmmoClip* pClip : m_clips)
        for (uint32_t dwNode : pClip->GetHiddenLocators())
            m_pCurrentMesh->SetNodeObjectMatrix(static_cast<int>(dwNode), updatedetail::ZeroMatrix());
}

// ---- the player's views -------------------------------------------------------------------

void CWeaponObject::UpdateRocketRange()
{
    const bool bMetric = CurrentOptions().bKilometers;
    // Metres per unit: a kilometre or a cable. A range of 3704 metres shows as 3.7 km or 20
    // cables, and the scale ends at 8 or 40.
    const float fUnit = bMetric ? 1000.0f : 185.2f;
    const float fMax = bMetric ? 8.0f : 40.0f;
    const CWeaponDevice* pDevice = GetDevice(0);
    const CWeaponBarrel* pBarrel = pDevice ? pDevice->GetBarrel(0) : nullptr;
    const float r = std::clamp((pBarrel ? pBarrel->GetRocketRange() : 0.0f) / fUnit, 0.0f, fMax);
    // A frame longer than a quarter second would swing the value past its scale.
    const float k = std::clamp(4.0f * CurrentFrame().fStep, 0.0f, 1.0f);
    // A step of 0.02 gives k = 0.08, so from 0 towards 5 the first frame shows 0.4.
    float& S = updatedetail::s_fSmoothedRocketRange;
    S = (1.0f - k) * S + k * r;
    // The dictionary may answer with the key itself: the keys outlive the call.
    static const StringA s_sKilometres("km");
    static const StringA s_sCables("cab");
    const StringA& sUnit = Gui::Dictionary::Instance().Translate(bMetric ? s_sKilometres : s_sCables);
    char szLabel[64];
    if (bMetric)
        std::snprintf(szLabel, sizeof szLabel, "%.1f%s", S, sUnit.c_str());
    else
        std::snprintf(szLabel, sizeof szLabel, "%d%s", static_cast<int>(S + 0.5f), sUnit.c_str());
    static StringA s_sLabel;
    s_sLabel = szLabel;
    // The marker climbs from 76 at zero range to 24 at full scale; half scale puts it at 50.
    WeaponServices::Get().ShowRocketRange(92.0f, 76.0f - 52.0f * S / fMax, s_sLabel);
}

bool CWeaponObject::BlendCameraAim(bool bFreeLook, const float3& vcDesired, float3& vcOut)
{
    // Each switch of mode restarts the clock, so the blend below begins again from the desired
    // direction.
    if (bFreeLook != m_bFreeLookBlend) {
        m_fFreeLookElapsed = 0.0f;
        m_bFreeLookBlend = bFreeLook;
    }
    m_fFreeLookElapsed += CurrentFrame().fStep;
    // A zero vector means that no direction is stored yet; a call made while paused needs one to
    // return.
    if (m_vcFreeLookDirection == float3{})
        m_vcFreeLookDirection = vcDesired;
    const CRootObject* pRoot = CRootObject::Current();
    if (pRoot && pRoot->IsPaused()) {
        vcOut = m_vcFreeLookDirection;
        return false;
    }
    m_turret.SetTargetDirection(vcDesired);
    m_turret.Update();
    // Outside free look the caller gets the direction stored by the call before, and the new one
    // is kept for the next.
    if (!bFreeLook) {
        vcOut = m_vcFreeLookDirection;
        m_vcFreeLookDirection = vcDesired;
        return true;
    }
    // Pitch must come before yaw: after a yaw of 90 degrees the axis would lie along x, and a turn
    // about x would no longer tilt it.
    float3 b = Transform(float3{0.0f, 0.0f, 1.0f},
                         MatrixRotationX3x3(-m_turret.GetPitchTarget() * updatedetail::kRadiansPerDegree));
    b = Transform(b, MatrixRotationY3x3(m_turret.GetYawTarget() * updatedetail::kRadiansPerDegree));
    if (m_pCurrentMesh)
        b = TransformDirection(b, m_pCurrentMesh->GetWorldMatrixRelative());
    // The blend takes one second: at 0.25 the result is three quarters desired direction and one
    // quarter turret direction. It is not normalized here.
    const float k = std::min(m_fFreeLookElapsed, 1.0f);
    vcOut = vcDesired * (1.0f - k) + b * k;
    m_vcFreeLookDirection = vcOut;
    return true;
}
