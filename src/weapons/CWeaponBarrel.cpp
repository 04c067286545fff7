/*
 * Runs one weapon barrel from the trigger to the projectile. TryFire decides whether this peer may
 * shoot, and StartShot opens the sequence kShotAnimation, kAccelerating, kFired, kIdle, which
 * Update advances whenever m_fNextShotTime is due. Fire takes the round from the clip, and Launch
 * fills a ProjectileLaunch and hands it to the launcher of the ammunition class. While a shell
 * slides along its animated path, StepShell collects velocity samples that Launch later draws on.
 * BindClip has to run after loading, once the weapon has its clips and mesh, because firing needs
 * the clip, the tip node and the ammunition data it finds.
 */
#include "weapons/CWeaponBarrel.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"
#include "soundscene/C3DSound.h"
#include "weapons/C3DSoundFire.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/IWeaponSyncObject.h"
#include "weapons/WeaponServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "weapons/ProjectileLaunch.h"
#include "world/CGameObject.h"
#include "world/ScriptObjectSignals.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
constexpr const char* kBarrelLog = "WEAPONS\\WeaponBarrel";
} // namespace

namespace barreldetail {

// Tolerance for comparing game times held as floats.
constexpr float kEpsilon = 0.000001f;

bool IsDue(float fDue, float fNow)
{
    return fNow > fDue || std::fabs(fNow - fDue) < kEpsilon;
}

// The floor on the length makes a zero vector come out as zero instead of dividing by zero. Very
// large components overflow when squared, so FireRemote scales its vector down before calling
// this.
float3 Unit(const float3& v)
{
    return v * (1.0f / std::max(std::sqrt(LengthSq(v)), 1e-20f));
}

float Largest(const float3& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The length without overflow for huge components.
float Speed(const float3& v)
{
    // Dividing by the largest component first keeps the squares near 1. For 3e30 and 4e30 the
    // scaled length is 1.25, which gives 5e30, while squaring the raw values would exceed the
    // range of a float.
    const float fLargest = Largest(v);
    // Written as a negation so that NaN also ends here.
    if (!(fLargest > 0.0f))
        return 0.0f;
    return fLargest * std::sqrt(LengthSq(v * (1.0f / fLargest)));
}

// A vector off the wire: components that are not numbers become 0.
float3 Finite(const float3& v)
{
    auto clean = [](float f) { return std::isfinite(f) ? f : 0.0f; };
    return float3{clean(v.x), clean(v.y), clean(v.z)};
}

} // namespace barreldetail

// The three sounds exist from construction on, so Transfer can dereference them without a test.
CWeaponBarrel::CWeaponBarrel(CWeaponDevice* pDevice)
    : m_pDevice(pDevice), m_pFireSound(std::make_unique<C3DSoundFire>()),
      m_pUnderwaterSound(std::make_unique<C3DSound>()), m_pLoopedSound(std::make_unique<C3DSoundFireLooped>())
{
}

CWeaponBarrel::~CWeaponBarrel()
{
    ReleaseEffects();
}

// Goes through the device on each call and gives null for a barrel without one. Most other methods
// start here and have to handle that null.
CWeaponObject* CWeaponBarrel::GetWeapon() const
{
    return m_pDevice ? m_pDevice->GetWeapon() : nullptr;
}

void CWeaponBarrel::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, fire_emitter, "fire_emitter");
    RecordField(ar, fire_locator, "fire_locator");
    RecordField(ar, smoke_emitter, "smoke_emitter");
    RecordField(ar, smoke_locator, "smoke_locator");
    RecordField(ar, tip_locator, "tip_locator");
    RecordField(ar, shell_acceleration_ani, "shell_acceleration_ani");
    RecordField(ar, shell_acceleration_time, "shell_acceleration_time");
    RecordField(ar, prefire_ani, "prefire_ani");
    RecordField(ar, static_cast<EdaxStruct&>(issued_fire_ani), "issued_fire_ani");
    RecordField(ar, static_cast<EdaxStruct&>(unjam_ani), "unjam_ani");
    RecordField(ar, firing_rate, "firing_rate");
    RecordField(ar, ammo_clip, "ammo_clip");
    RecordField(ar, ammo_speed, "ammo_speed");
    RecordField(ar, missfire, "missfire");
    RecordField(ar, temp_missfire_deviation, "temp_missfire_deviation");
    RecordField(ar, flash_duration, "flash_duration", EDAX_F_KEEP);
    RecordField(ar, flash_color, "flash_color", EDAX_F_KEEP);
    RecordField(ar, flash_emitter, "flash_emitter");
    RecordField(ar, flash_range_near, "flash_range_near");
    RecordField(ar, flash_range_far, "flash_range_far", EDAX_F_KEEP);
    RecordField(ar, state, "state");
    RecordField(ar, static_cast<EdaxStruct&>(*m_pFireSound), "sound_fire");
    RecordField(ar, static_cast<EdaxStruct&>(*m_pUnderwaterSound), "sound_fire_underwater");
    RecordField(ar, torpedo_engine_delay, "torpedo_engine_delay");
    // Has to follow the sound_fire record, because the looped sound is built from the values just
    // read. It is done only when data is read and a looped sound is named.
    if (ar.IsData() && ar.Has(EDAX_READ) && !m_pFireSound->fp_sound_looped.IsEmpty())
        m_pLoopedSound->BuildFrom(*m_pFireSound);
    // Both lists keep at least one entry. StartShot indexes prefire_ani without a size test, and
    // an empty first name in shell_acceleration_ani tells HasShellCurve that there is no curve.
    if (shell_acceleration_ani.GetSize() == 0)
        shell_acceleration_ani.Add(StringA());
    if (prefire_ani.GetSize() == 0)
        prefire_ani.Add(SCALED_ANI{});
}

void CWeaponBarrel::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Whatever state the description carried, a loaded barrel starts at rest.
    state = kIdle;
    CreateEffects();
    // A negative time tells StepShell that there is no earlier frame to measure from.
    m_fLastUpdateTime = -1.0f;
}

// Links the barrel to the first clip whose name matches ammo_clip, ignoring case. Without a match
// m_pClip is null, and IsReady and HasAmmo then answer false.
void CWeaponBarrel::BindClip()
{
    m_pClip = nullptr;
    CWeaponObject* pWeapon = GetWeapon();
    if (pWeapon) {
        for (uint32_t i = 0; i < pWeapon->GetClipCount(); ++i) {
            CWeaponAmmoClip* pClip = pWeapon->GetClip(i);
            if (pClip && pClip->name.CompareNoCase(ammo_clip.c_str()) == 0) {
                m_pClip = pClip;
                break;
            }
        }
    }
    if (m_pClip) {
        // A clip can only have been found through the device, so m_pDevice is not null here.
        m_pDevice->AddClip(m_pClip);
        const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType(m_pClip->ammo_type);
        m_fMass = ammo.mass;
        m_fExplosion = ammo.explosion;
        m_dwClass = ammo.ammo_class;
    }
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    // The node number belongs to the mesh that is current now, so a change of mesh calls for
    // another BindClip.
    m_nTipNode = pMesh && pMesh->GetMesh() && !tip_locator.IsEmpty() ? pMesh->GetMesh()->FindNode(tip_locator) : -1;
    BindShellAnimations();
}

// Looks up one animation index per entry, -1 where none is found, and measures how far the tip
// travels along the first one that moves it. ComputeRecoilAngles turns that length into a
// duration.
void CWeaponBarrel::BindShellAnimations()
{
    m_fTravelLength = 0.0f;
    m_vcStoredShotDirection = float3{0.0f, 0.0f, 1.0f};
    m_shellAnims.SetSize(shell_acceleration_ani.GetSize());
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pFirst = pWeapon ? (pWeapon->GetHiPolyMesh() ? pWeapon->GetHiPolyMesh() : pWeapon->GetLoPolyMesh())
                                  : nullptr;
    const CSceneObject* pScene = pFirst ? pFirst->GetMesh() : nullptr;
    const int nTip = pScene && !tip_locator.IsEmpty() ? pScene->FindNode(tip_locator) : -1;
    for (uint32_t i = 0; i < shell_acceleration_ani.GetSize(); ++i) {
        m_shellAnims[i] = -1;
        if (shell_acceleration_ani[i].IsEmpty() || !pScene)
            continue;
        m_shellAnims[i] = pScene->FindAnimation(shell_acceleration_ani[i]);
        if (m_fTravelLength != 0.0f || m_shellAnims[i] < 0 || nTip < 0)
            continue;
        // Sampled once here: firing reads only the tip's current matrix.
        float3 vcPrev = pFirst->GetNodeMatrixAtPose(nTip, 0.0f, nullptr, m_shellAnims[i]).Translation();
        // The path is summed from ten straight pieces between animation positions 0 and 1. If the
        // tip moves 0.5 in each, the length is 5. Summing pieces also measures a curved path,
        // which the distance between its ends would not.
        for (int k = 1; k <= 10; ++k) {
            const float3 vc = pFirst->GetNodeMatrixAtPose(nTip, 0.1f * float(k), nullptr, m_shellAnims[i]).Translation();
            m_fTravelLength += Length(vc - vcPrev);
            vcPrev = vc;
        }
    }
    if (!pFirst)
        return;
    // Only the 3 by 3 rotation part is compared. Any real deviation from identity turns the
    // default forward direction into the mesh's own frame.
    const float4x3& m = pFirst->GetWorldMatrixRelative();
    bool bIdentity = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            bIdentity = bIdentity && std::fabs(m.m[r][c] - (r == c ? 1.0f : 0.0f)) <= 1e-20f;
    if (!bIdentity)
        m_vcStoredShotDirection = TransformDirection(m_vcStoredShotDirection, m);
}

// Takes two angles from the rows of the matrix; the middle one is left at 0. The clamp keeps
// rounding from pushing the argument of asin outside its range. For an identity matrix the result
// is all zeros.
float3 CWeaponBarrel::MuzzleAngles(const float4x3& m)
{
    const float3 r0 = m.Row(0), r1 = m.Row(1), r2 = m.Row(2);
    const float c = std::cos(std::asin(std::clamp(r0.z, -1.0f, 1.0f)));
    // Close to a quarter turn, within about 0.3 degrees, the usual terms shrink towards zero and
    // atan2 would return noise. The other rows give the one angle still defined.
    if (std::fabs(c) > 0.005f)
        return float3{std::atan2(r1.z, r2.z), 0.0f, std::atan2(r0.y, r0.x)};
    return float3{0.0f, 0.0f, std::atan2(r1.x, r1.y)};
}

// Stores the position and angles that the next sample in StepShell is measured against.
void CWeaponBarrel::RecordMuzzle(const float4x3& mTip)
{
    m_vcRecordedPosition = mTip.Translation();
    m_vcRecordedAngles = MuzzleAngles(mTip);
}

// The pose matrix is relative to the weapon, so the weapon's world matrix is applied. Without a
// mesh, tip node or animation the present muzzle matrix is returned, whatever position was asked
// for.
float4x3 CWeaponBarrel::GetTipAtPose(int32_t nAnimation, float fPosition) const
{
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh || m_nTipNode < 0 || nAnimation < 0)
        return GetMuzzleMatrix();
    return pMesh->GetNodeMatrixAtPose(m_nTipNode, fPosition, nullptr, nAnimation) * pWeapon->GetWorldMatrix();
}

// Moves the sliding shell on by one frame and returns true once its travel time is over. Update
// calls it before its loop, and only in kAccelerating with a shell curve.
bool CWeaponBarrel::StepShell(float fNow)
{
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    const int32_t nShell = GetShotAnimIndex(static_cast<int32_t>(m_shellAnims.GetSize()));
    // The index is 0 even for an empty list, so the size is tested before the list is read.
    const int32_t nAnim = uint32_t(nShell) < m_shellAnims.GetSize() ? m_shellAnims[uint32_t(nShell)] : -1;
    if (fNow - m_fNextShotTime >= barreldetail::kEpsilon) {
        if (pMesh && nAnim >= 0)
            pMesh->SetAnimationPosition(1.0f, nullptr, nAnim);
        RecordMuzzle(GetTipAtPose(nAnim, 1.0f));
        // The exit direction comes from the stretch between 80 and 90 percent of the path.
        const float3 vcFrom = GetTipAtPose(nAnim, 0.8f).Translation();
        const float3 vcTo = GetTipAtPose(nAnim, 0.9f).Translation();
        // Without an animation both poses are the same matrix and the difference is zero. The
        // stored direction then stays as it was.
        if (LengthSq(vcTo - vcFrom) > 0.0f)
            m_vcStoredShotDirection = barreldetail::Unit(vcTo - vcFrom);
        return true;
    }
    if (m_fLastUpdateTime > 0.0f && std::fabs(fNow - m_fLastUpdateTime) >= barreldetail::kEpsilon && pMesh) {
        const float fStep = fNow - m_fLastUpdateTime;
        // The tip is read before the animation is moved below, so a sample measures the motion up
        // to the pose set in the previous frame.
        const float4x3 mTip = pMesh->GetNodeMatrixShifted(m_nTipNode);
        // The two lists form a sliding window: the oldest sample leaves both together, so their
        // entries keep matching.
        if (m_velocitySamples.GetSize() >= kShellSamples) {
            m_velocitySamples.RemoveAt(0);
            m_angleSamples.RemoveAt(0);
        }
        m_velocitySamples.Add((mTip.Translation() - m_vcRecordedPosition) * (1.0f / fStep));
        m_angleSamples.Add((MuzzleAngles(mTip) - m_vcRecordedAngles) * (1.0f / fStep));
        RecordMuzzle(mTip);
    }
    // The animation position follows the elapsed share of the travel time. From 10.0 to 10.5, a
    // frame at 10.2 gives 1 - 0.3 / 0.5 = 0.4. A span of zero is skipped, as it would divide by
    // zero.
    const float fSpan = m_fNextShotTime - m_fLastShotTime;
    if (pMesh && nAnim >= 0 && fSpan > 0.0f)
        pMesh->SetAnimationPosition(1.0f - (m_fNextShotTime - fNow) / fSpan, nullptr, nAnim);
    return false;
}

float3 CWeaponBarrel::GetMuzzleForward() const
{
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return float3{0.0f, 0.0f, 1.0f};
    return pMesh->GetNodeMatrixShifted(m_nTipNode).Row(2);
}

CAbstractInteractiveObject* CWeaponBarrel::GetShooter() const
{
    CWeaponObject* pWeapon = GetWeapon();
    return pWeapon ? pWeapon->GetShooter() : nullptr;
}

bool CWeaponBarrel::HasAmmo() const
{
    return !IsJammed() && m_pClip && m_pClip->HasShot();
}

// Stricter than HasAmmo: both the barrel and its clip must be idle, so a clip that is parking or
// reloading holds the shot back.
bool CWeaponBarrel::IsReady() const
{
    return IsIdle() && m_pClip && m_pClip->IsIdle() && m_pClip->HasShot();
}

// Picks an animation by the number of rounds gone from a full clip, held within 0 and n - 1. With
// a capacity of 4 and 3 rounds left, the index is 1; with only two animations, later rounds keep
// using the second. It gives 0 when n is 0, so callers must deal with empty lists.
int32_t CWeaponBarrel::GetShotAnimIndex(int32_t n) const
{
    const int32_t nShots = m_pClip ? static_cast<int32_t>(m_pClip->capacity) - m_pClip->ammo_count : 0;
    return std::max(std::min(n - 1, nShots), 0);
}

void CWeaponBarrel::TryFire(float fTime)
{
    CAbstractInteractiveObject* pShooter = GetShooter();
    if (!pShooter || pShooter->IsDead())
        return;
    // The shooter was reached through the weapon, so the weapon exists here.
    CWeaponObject& weapon = *GetWeapon();
    const WeaponServices& services = WeaponServices::Get();
    const int32_t nMode = services.GetNetworkMode();
    // Every peer simulates gun fire itself; a launcher's shot is the server's to decide.
    if (nMode == WeaponServices::kSinglePlay || weapon.isLightGun() || weapon.isFlakGun() || weapon.isHeavyGun()) {
        if (IsReady())
            StartShot(fTime);
        return;
    }
    IWeaponSyncObject* pSync = weapon.GetSyncObject();
    const int32_t nDevice = m_pDevice->GetIndex();
    if (nMode == WeaponServices::kServer && services.IsServerStarted()) {
        if (!IsReady())
            return;
        // The announcement carries the same time that StartShot is given next, so both name the
        // same shot.
        if (pSync)
            pSync->AnnounceShot(nDevice, m_nIndex, fTime);
        StartShot(fTime);
    } else if (m_bNetGranted) {
        StartShot(fTime);
    } else if (pSync) {
        pSync->RequestShot(nDevice, m_nIndex, fTime);
    }
}

// The flag has to be set before TryFire, or a launcher would send another request instead of
// shooting. It stays set until Launch uses it up.
void CWeaponBarrel::FireGranted(float fTime)
{
    m_bNetGranted = true;
    TryFire(fTime);
}

void CWeaponBarrel::FireRemote(float fTime, const float3& vcPosition, const float3& vcVelocity, bool bRemote,
                               float fSpeedFactor)
{
    // The shot happened on the other peer: an empty clip here does not stop it.
    if (m_pClip)
        m_pClip->ConsumeShot();
    // The prefire and acceleration stages are skipped and the barrel goes straight to kFired, so
    // Update only has to wait out the interval.
    StartFireEffects(fTime);
    PlayIssuedFireAnimation(fTime);
    state = kFired;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + GetShotInterval() - barreldetail::kEpsilon;
    CAbstractInteractiveObject* pShooter = GetShooter();
    // Only shells get a projectile here. For the other classes the effects and the timing above
    // are all that happens.
    const bool bShell = m_dwClass == CAmmoTypeManager::kShell || m_dwClass == CAmmoTypeManager::kAirBurst;
    if (!pShooter || pShooter->IsDead() || !bShell)
        return;
    CWeaponObject& weapon = *GetWeapon();
    const CAmmoTypeManager::AMMO_TTX& ammo =
        CAmmoTypeManager::GetInstance()->GetAmmoType(m_pClip ? m_pClip->ammo_type : StringA());
    ProjectileLaunch launch;
    launch.pAmmo = &ammo;
    launch.vcPosition = vcPosition;
    launch.vcVelocity = barreldetail::Finite(vcVelocity);
    // Scaled by its largest component first, so that Unit does not overflow on a huge velocity. A
    // zero velocity leaves vcFacing at its default.
    if (const float fLargest = barreldetail::Largest(launch.vcVelocity); fLargest > 0.0f)
        launch.vcFacing = barreldetail::Unit(launch.vcVelocity * (1.0f / fLargest));
    launch.fTime = fTime;
    launch.fMass = m_fMass;
    launch.fExplosion = m_fExplosion;
    launch.params = weapon.GetLaunchRecord();
    launch.pShooter = pShooter;
    launch.bTracer = m_pClip && m_pClip->IsTracerDue();
    launch.fTracerStart = fTime + ammo.tracers[0].creationTimeOffset;
    launch.bNetworkCopy = bRemote;
    // A speed of 800 and a factor of 0.05 give an offset of 40. The product can still overflow for
    // a huge speed, so a result that is not finite becomes 0.
    launch.fFlownOffset = barreldetail::Speed(launch.vcVelocity) * fSpeedFactor;
    if (!std::isfinite(launch.fFlownOffset))
        launch.fFlownOffset = 0.0f;
    EmitFlash(fTime);
    if (CAbstractInteractiveObject* pShell = ProjectileLaunchers::Get().Launch(m_dwClass, launch))
        pShell->SetRelation(pShooter->GetRelation());
}

// Opens the firing sequence; no round is taken until Fire. The animation is chosen from the count
// before this shot, and its duration decides when Update moves on, even if it has no name and
// nothing is played.
void CWeaponBarrel::StartShot(float fTime)
{
    const SCALED_ANI& anim = prefire_ani[uint32_t(GetShotAnimIndex(static_cast<int32_t>(prefire_ani.GetSize())))];
    CWeaponObject* pWeapon = GetWeapon();
    if (CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr; pMesh && !anim.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{fTime, anim.duration, 0, 0, anim.ani.c_str(), -1});
    state = kShotAnimation;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + anim.duration;
    // Device, barrel and the exact bits of the start time identify the shot. Copying the bits
    // avoids the rounding of a conversion, so equal times give equal keys. Launch passes the key
    // to DeferShot.
    m_shotKey.dwIds[0] = m_pDevice ? uint32_t(m_pDevice->GetIndex()) : 0u;
    m_shotKey.dwIds[1] = uint32_t(m_nIndex);
    m_shotKey.dwIds[2] = std::bit_cast<uint32_t>(fTime);
}

// Begins the stage in which the shell travels to the tip. A given shell_acceleration_time wins;
// otherwise the measured path is divided by the speed, so 2 units at 40 take 0.05. If both are
// zero the duration is 0 and Update can fire in the same pass.
void CWeaponBarrel::ComputeRecoilAngles(float fTime)
{
    state = kAccelerating;
    m_fLastShotTime = fTime;
    float fDuration = shell_acceleration_time;
    if (fDuration == 0.0f && ammo_speed != 0.0f)
        fDuration = std::fabs(m_fTravelLength / ammo_speed);
    m_fNextShotTime = fTime + fDuration;
    CWeaponObject* pWeapon = GetWeapon();
    // This first record is the baseline for the first velocity sample in StepShell.
    if (CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr)
        RecordMuzzle(pMesh->GetNodeMatrixShifted(m_nTipNode));
}

// Works only from kJammed. Update brings the barrel back to kIdle when the duration is over,
// whether or not there was an animation to play.
void CWeaponBarrel::StartRecovery(float fTime)
{
    if (state != kJammed)
        return;
    CWeaponObject* pWeapon = GetWeapon();
    if (CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr; pMesh && !unjam_ani.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{fTime, unjam_ani.duration, 0, 0, unjam_ani.ani.c_str(), -1});
    state = kUnjamming;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + unjam_ani.duration;
}

void CWeaponBarrel::Update(float fNow)
{
    UpdateFlash(fNow);
    // Worked out once before the loop, so a long frame does not step the shell twice. A barrel
    // that enters kAccelerating inside the loop counts as ready and may fire at once if its time
    // is already due.
    const bool bShellReady = state != kAccelerating || !HasShellCurve() || StepShell(fNow);
    while (state != kIdle && state != kJammed && barreldetail::IsDue(m_fNextShotTime, fNow)) {
        // Stages are chained from their due time, not from the frame time. A prefire of 0.1
        // started at 5.0 and noticed at 5.13 begins the next stage at 5.1, so the rate of fire
        // does not depend on the frame rate.
        const float t = m_fNextShotTime;
        if (state == kShotAnimation) {
            // A torpedo is heard as it starts to slide out.
            if (m_dwClass == CAmmoTypeManager::kTorpedo)
                PlayFireSound();
            ComputeRecoilAngles(t);
        } else if (state == kAccelerating) {
            // A shell still on its way leaves in a later frame.
            if (!bShellReady && HasShellCurve())
                break;
            Fire(t);
        } else {
            // Both kFired and kUnjamming end here once their time has passed.
            state = kIdle;
        }
    }
    m_fLastUpdateTime = fNow;
}

// ---- geometry ----------------------------------------------------------------------

float4x3 CWeaponBarrel::GetMuzzleMatrix() const
{
    // Falls back in steps: the tip node of the mesh, then the weapon's own matrix, then identity.
    // Row 2 is used as forward by the callers.
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return pWeapon ? pWeapon->GetWorldMatrix() : float4x3::Identity();
    return pMesh->GetNodeMatrixShifted(m_nTipNode);
}

float3 CWeaponBarrel::GetAimDirection() const
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return {};
    const float3 d = pWeapon->GetFinalAimPoint() - GetMuzzleMatrix().Translation();
    // An aim point exactly on the muzzle has no direction, and a zero vector is returned.
    const float fLength = std::sqrt(LengthSq(d));
    return fLength > 0.0f ? d * (1.0f / fLength) : float3{};
}

float3 CWeaponBarrel::GetShotDirection() const
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return {};
    const float4x3 m = GetMuzzleMatrix();
    const float3 f = m.Row(2);
    // These launchers send their load straight along the muzzle, with no aim correction or
    // scatter.
    if (pWeapon->isTorpedoLauncher() || pWeapon->isDepthChargeLauncher() || pWeapon->isAirBombLauncher())
        return barreldetail::Unit(f);
    const float3 d = GetAimDirection();
    const bool bSmall = pWeapon->isLightGun() || pWeapon->isFlakGun() || pWeapon->isRocketLauncher();
    // A weapon out of focus that points within 0.05 radians of its aim point, just under 3
    // degrees, shoots along the exact aim line instead of the muzzle. Otherwise the muzzle
    // direction with its scatter is used.
    if (!pWeapon->IsInFocus() && Dot(d, f) > std::cos(0.05f)) {
        // Negating both arguments and adding half a turn gives the same heading as x over z:
        // straight ahead along z yields -pi + pi = 0. An upward direction gives a negative pitch.
        float fYaw = std::atan2(-d.x, -d.z) + 3.14159265f;
        float fPitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
        if (bSmall) {
            const CAbstractInteractiveObject* pShooter = GetShooter();
            const float fScale = pShooter && pShooter->GetTypeId() == WorldTypeIds::kAirPlane ? 10.0f : 1.0f;
            // A draw u between 0 and 1 becomes 2u - 1, spread evenly around zero. For an aircraft
            // shooter the yaw error grows from 0.0005 to 0.005 radians at most.
            fYaw += (2.0f * projectiles::Uniform() - 1.0f) * 0.0005f * fScale;
            fPitch += (2.0f * projectiles::Uniform() - 1.0f) * 0.001f * fScale;
        }
        return RotationMatrixFromAngles(fYaw, fPitch, 0.0f).Row(2);
    }
    float r = 0.0f;
    // Scatter grows with heat. A heating of 50, a deviation of 0.02 and a missfire of 0.01 add up
    // to 0.02, halved to at most 0.01. For heavy guns r stays 0 and the shot follows the muzzle.
    if (bSmall)
        r = 0.5f * projectiles::Uniform() * (pWeapon->getHeating() * temp_missfire_deviation * 0.01f + missfire);
    const float a = projectiles::Uniform() * 6.2831853f;
    const float b = projectiles::Uniform() * 6.2831853f;
    return barreldetail::Unit(f + m.Row(0) * (r * std::sin(a)) + m.Row(1) * (r * std::cos(b)));
}

bool CWeaponBarrel::HasShellCurve() const
{
    return shell_acceleration_ani.GetSize() > 0 && !shell_acceleration_ani[0].IsEmpty();
}

// Averages the measured tip velocities. With three samples or fewer the result is zero. Fire
// clears the samples after the launch, so this has a value only before that.
float3 CWeaponBarrel::GetRecoilOffset() const
{
    if (!HasShellCurve() || m_velocitySamples.GetSize() <= 3)
        return {};
    return projectiles::TrimmedMean(m_velocitySamples);
}

// Adds the weapon's motion to the shot direction times ammo_speed. GetShotDirection draws random
// numbers, so two calls can differ; Launch calls this once and keeps the result.
float3 CWeaponBarrel::GetLaunchVelocity() const
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return {};
    const bool bGunLike = pWeapon->isLightGun() || pWeapon->isFlakGun() || pWeapon->isHeavyGun() ||
                          pWeapon->isRocketLauncher();
    const float3 vcBase = bGunLike && !pWeapon->IsInFocus() ? pWeapon->GetOwnVelocity() : pWeapon->GetAvgVelocity();
    const float3 vcDir = HasShellCurve() ? m_vcStoredShotDirection : GetShotDirection();
    const float3 v = vcBase + vcDir * ammo_speed;
    if (HasShellCurve() && m_velocitySamples.GetSize() > 3 && ammo_speed != 0.0f) {
        const float3 m = projectiles::TrimmedMean(m_velocitySamples);
        // The measured velocity takes over when it is off by a quarter of ammo_speed or more. At a
        // speed of 20, a difference of 6 gives 0.3 and the measured value is used, while a
        // difference of 4 gives 0.2 and the computed one stays.
        if (std::sqrt(LengthSq(v - m)) / ammo_speed >= 0.25f)
            return m;
    }
    return v;
}

// Walks the flight step by step until the height falls to 0 and returns the straight distance from
// the muzzle to that point. It is 0 for a weapon that is not a rocket launcher.
float CWeaponBarrel::GetRocketRange() const
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon || !pWeapon->isRocketLauncher())
        return 0.0f;
    const float4x3 m = GetMuzzleMatrix();
    const float3 vcStart = m.Translation();
    float3 p = vcStart;
    float3 dir = barreldetail::Unit(m.Row(2));
    // The step is the distance covered in one tick. A speed of 200 starts with a step of 20, and
    // an acceleration of 50 adds 0.5 to each later step until kRocketStep caps it.
    float fStep = std::sqrt(LengthSq(GetLaunchVelocity())) * 0.1f;
    const float fGrowth =
        m_pClip ? CAmmoTypeManager::GetInstance()->GetAmmoType(m_pClip->ammo_type).acceleration * 0.01f : 0.0f;
    // A flight that never comes down ends somewhere all the same.
    for (int i = 0; i < 100000 && fStep > 0.0f; ++i) {
        const float3 vcPrev = p;
        p = p + dir * fStep;
        p.y -= 0.098f;
        // The direction is taken from the movement just made, drop included, so the path bends
        // down further with each step.
        dir = barreldetail::Unit(p - vcPrev);
        if (p.y <= 0.0f)
            break;
        fStep = std::min(fStep < kRocketStep ? fStep + fGrowth : fStep, kRocketStep);
    }
    return std::sqrt(LengthSq(p - vcStart));
}

// ---- the shot leaves ---------------------------------------------------------------

void CWeaponBarrel::Fire(float fTime)
{
    CWeaponObject* pWeapon = GetWeapon();
    // Taken before the fire animation starts, so the launch position is that of the muzzle at
    // rest.
    const float4x3 mMuzzle = GetMuzzleMatrix();
    const bool bAlwaysMay = pWeapon && (pWeapon->isTorpedoLauncher() || pWeapon->isDepthChargeLauncher());
    // The turret can refuse a direction, except for torpedo and depth charge launchers. A refused
    // shot ends in kIdle with no round used.
    if (!pWeapon || !m_pClip || !(bAlwaysMay || pWeapon->GetTurret()->CanFireAt(mMuzzle.Row(2)))) {
        state = kIdle;
        return;
    }
    const float fInterval = GetShotInterval() - barreldetail::kEpsilon;
    if (pWeapon->IsOverheated()) {
        // The trigger is held but nothing leaves: the interval passes all the same.
        m_fLastShotTime = fTime;
        // The state remains kAccelerating, so Update calls Fire again after the interval and the
        // shot leaves once the weapon has cooled.
        m_fNextShotTime = fTime + fInterval;
        return;
    }
    if (!m_pClip->ConsumeShot()) {
        state = kIdle;
        return;
    }
    StartFireEffects(fTime);
    EmitFlash(fTime);
    PlayIssuedFireAnimation(fTime);
    state = kFired;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + fInterval;
    // With a dead shooter the round is spent and the effects play, but no projectile is made.
    CAbstractInteractiveObject* pShooter = GetShooter();
    if (pShooter && !pShooter->IsDead())
        Launch(fTime, mMuzzle, *pShooter);
    // Cleared only after Launch, which still reads the samples through GetLaunchVelocity and
    // GetRecoilOffset. The next shot then starts with an empty window.
    m_velocitySamples.SetSize(0);
    m_angleSamples.SetSize(0);
    pWeapon->setLastShootTime(CurrentFrame().fGameTime);
    pWeapon->AccumulateHeat();
}

// The rate counts shots per minute: 600 gives an interval of 0.1 seconds.
float CWeaponBarrel::GetShotInterval() const
{
    // Without a rate (absent from the file) the next shot would never be due.
    return firing_rate < kMinFiringRate ? kFallbackInterval : 60.0f / firing_rate;
}

void CWeaponBarrel::Launch(float fTime, const float4x3& mMuzzle, CAbstractInteractiveObject& shooter)
{
    CWeaponObject& weapon = *GetWeapon();
    CAmmoTypeManager& manager = *CAmmoTypeManager::GetInstance();
    const CAmmoTypeManager::AMMO_TTX& ammo = manager.GetAmmoType(m_pClip->ammo_type);
    // An unknown type is recognised by address, since GetAmmoType then returns the manager's
    // fallback entry. The flag limits the warning to one per barrel.
    if (&ammo == &manager.GetFallbackType() && !m_bStandInSaid) {
        m_bStandInSaid = true;
        Logger::Instance().Log(Logger::Warning, kBarrelLog, __LINE__,
                               "Weapon '%s' fires '%s', which the ammunition table lacks: a stand-in shell of %g kg "
                               "leaves in its place",
                               weapon.GetName().c_str(), m_pClip->ammo_type.c_str(), double(ammo.mass));
    }
    // Set before the record is assigned to launch.params below, so the launch carries the right
    // shooter.
    weapon.GetLaunchRecord().SetShooter(&shooter);
    const float3 vcForward = mMuzzle.Row(2);
    const float3 vcPosition = mMuzzle.Translation();
    float3 v = GetLaunchVelocity();
    const bool bFromAircraft = shooter.GetObjectType() == 11;
    if (weapon.isTorpedoLauncher() && !bFromAircraft) {
        const float fSpeed = std::sqrt(LengthSq(v));
        // Only the length is cut down to kTorpedoLaunchSpeed; the direction stays the same.
        if (fSpeed > kTorpedoLaunchSpeed)
            v = v * (kTorpedoLaunchSpeed / fSpeed);
    }
    // Uses the velocity before the class cases below change it. A rocket launcher pushes back with
    // only 0.3 of the mass.
    ApplyRecoil(shooter, vcPosition, v, ammo.mass * (weapon.isRocketLauncher() ? 0.3f : 1.0f));
    const bool bPlayerShot = weapon.IsInFocus();
    if (bPlayerShot)
        shooter.WakeAI();

    ProjectileLaunch launch;
    launch.pAmmo = &ammo;
    launch.vcPosition = vcPosition;
    launch.vcFacing = vcForward;
    launch.vcVelocity = v;
    launch.fTime = fTime;
    launch.fMass = m_fMass;
    launch.fExplosion = m_fExplosion;
    launch.params = weapon.GetLaunchRecord();
    launch.pShooter = &shooter;
    launch.pTarget = weapon.GetTarget();
    launch.pWeapon = &weapon;
    launch.shot = m_shotKey;
    const uint32_t dwClass = ammo.ammo_class;
    switch (dwClass) {
    case CAmmoTypeManager::kShell:
    case CAmmoTypeManager::kAirBurst:
        // A shot from the weapon in focus goes exactly along the muzzle at ammo_speed, without the
        // scatter and weapon motion contained in v.
        if (bPlayerShot)
            launch.vcVelocity = vcForward * ammo_speed;
        if (weapon.GetPitchOffset() != 0.0f)
            launch.vcVelocity = projectiles::RotateAboutHorizontal(launch.vcVelocity, weapon.GetPitchOffset());
        launch.bTracer = m_pClip->IsTracerDue();
        launch.fTracerStart = fTime + ammo.tracers[0].creationTimeOffset;
        // Only plain shells from heavy guns or rocket launchers out of focus keep their target,
        // and the filter is set for draws above 0.1. All other shells fly without one.
        if (dwClass == CAmmoTypeManager::kShell && !bPlayerShot && (weapon.isHeavyGun() || weapon.isRocketLauncher()))
            launch.bTargetFilter = projectiles::Uniform() > 0.1f;
        else
            launch.pTarget = nullptr;
        ++m_wShotCounter;
        // On a client the shell is marked as a network copy, and a leftover grant is dropped so
        // that it cannot serve a later shot.
        if (WeaponServices::Get().GetNetworkMode() == WeaponServices::kClient) {
            m_bNetGranted = false;
            launch.bNetworkCopy = true;
        }
        break;
    case CAmmoTypeManager::kTorpedo:
        FillTorpedoCourse(launch, shooter);
        break;
    case CAmmoTypeManager::kDepthCharge:
        launch.vcVelocity = vcForward * ammo_speed;
        // A charge dropped from a ship or submarine also carries the vessel's own velocity.
        if (shooter.GetTypeId() == WorldTypeIds::kNaval || shooter.GetTypeId() == WorldTypeIds::kSubmarine)
            launch.vcVelocity = launch.vcVelocity + shooter.GetVelocity();
        launch.vcCourse = GetRecoilOffset();
        weapon.EmitRangingSignal();
        break;
    case CAmmoTypeManager::kRocket:
        // Keeps the speed of v but turns it onto the muzzle's forward direction, so scatter does
        // not affect a rocket's heading.
        launch.vcVelocity = vcForward * std::sqrt(LengthSq(v));
        weapon.EmitRangingSignal();
        break;
    case CAmmoTypeManager::kAirBomb:
        launch.vcVelocity = weapon.GetLaunchRecord().vcInitialVelocity;
        break;
    default:
        break;
    }
    const bool bShell = dwClass == CAmmoTypeManager::kShell || dwClass == CAmmoTypeManager::kAirBurst;
    if (!bShell && dwClass <= kLastClass && m_bNetGranted) {
        // The server's grant is used up by this launch.
        m_bNetGranted = false;
        launch.bNetworkCopy = true;
    }
    // Classes beyond kAirBomb have no launcher to call. The result can be null, and the lines
    // below must allow for that.
    CAbstractInteractiveObject* pProjectile =
        dwClass <= CAmmoTypeManager::kAirBomb ? ProjectileLaunchers::Get().Launch(dwClass, launch) : nullptr;
    if (pProjectile)
        pProjectile->SetRelation(shooter.GetRelation());
    // Only launches marked as network copies are deferred, under the key made in StartShot. Shells
    // are reported by SendShot instead, with their final velocity and shot number.
    if (IWeaponSyncObject* pSync = weapon.GetSyncObject(); pSync && pProjectile && !bShell && launch.bNetworkCopy)
        pSync->DeferShot(launch.shot, *pProjectile);
    if (IWeaponSyncObject* pSync = weapon.GetSyncObject(); bShell && pSync)
        pSync->SendShot(m_pDevice->GetIndex(), m_nIndex, m_wShotCounter, fTime, launch.vcVelocity, vcPosition);
    if (dwClass == CAmmoTypeManager::kTorpedo || dwClass == CAmmoTypeManager::kDepthCharge ||
        dwClass == CAmmoTypeManager::kAirBomb)
        weapon.signalShotOff.emit();
    // This signal is emitted even when no projectile was made, so pProjectile may be null.
    if (dwClass != CAmmoTypeManager::kShell && dwClass != CAmmoTypeManager::kAirBurst && dwClass <= kLastClass)
        ScriptObjectSignals::Get().Emit(weapon.signalShotOffToPython, pProjectile);
}

// Sets the heading, run time and guidance of a torpedo. It starts with a straight run along the
// muzzle and replaces that only if the launch record holds a usable course.
void CWeaponBarrel::FillTorpedoCourse(ProjectileLaunch& launch, CAbstractInteractiveObject& shooter) const
{
    CWeaponObject& weapon = *GetWeapon();
    const float3 f = launch.vcFacing;
    launch.vcCourse = f;
    launch.fRunTime = kEndlessRun;
    const float3 vcCourse = weapon.GetLaunchRecord().vcCourse;
    if (LengthSq(vcCourse) > 0.0f) {
        // The record's x and z give the heading, while y carries the run time. A course of (3, 40,
        // 4) has a flat length of 5, so the heading is (0.6, 0, 0.8) and the run time 40.
        const float fLength = std::max(std::sqrt(vcCourse.x * vcCourse.x + vcCourse.z * vcCourse.z), 1e-20f);
        const float3 vcFlat{vcCourse.x / fLength, 0.0f, vcCourse.z / fLength};
        // For a level muzzle this accepts courses less than 60 degrees off the facing. Others are
        // ignored, and the torpedo keeps its straight endless run.
        if (vcFlat.x * f.x + vcFlat.z * f.z > 0.5f) {
            launch.vcCourse = vcFlat;
            launch.fRunTime = vcCourse.y;
        }
    }
    launch.vcGuidancePoint = weapon.GetLaunchRecord().vcGuidancePoint;
    launch.fGuidanceTime = weapon.GetLaunchRecord().fGuidanceTime;
    const bool bVessel = shooter.GetTypeId() == WorldTypeIds::kNaval || shooter.GetTypeId() == WorldTypeIds::kSubmarine;
    // A vessel with fixed aiming overrides the record's guidance point with its aim point. The
    // guidance time is 80 percent of the trip: a distance of 1000 at a speed of 20 gives 40. The
    // floor on the speed prevents a division by zero.
    if (bVessel && weapon.GetAimingMode() == CWeaponObject::kAimFixed) {
        launch.vcGuidancePoint = weapon.GetAimPoint();
        const float fSpeed = std::max(std::sqrt(LengthSq(launch.vcVelocity)), weapon.GetProjectileSpeed());
        const float fDistance = std::sqrt(LengthSq(launch.vcGuidancePoint - launch.vcPosition));
        launch.fGuidanceTime = 0.8f * fDistance / std::max(fSpeed, 1e-20f);
    }
    launch.fEngineDelay = torpedo_engine_delay;
    launch.bReliable = weapon.GetTorpedoReliabilityMode() == 1;
}

// Pushes the shooter's first physics actor with the momentum of the shot, reversed. A base, or an
// actor that is immovable or kinematic, gets no push.
void CWeaponBarrel::ApplyRecoil(CAbstractInteractiveObject& shooter, const float3& vcAt, const float3& v, float fMass) const
{
    if (shooter.GetTypeId() == WorldTypeIds::kBase)
        return;
    CPhysModel* pModel = shooter.GetPhysModel();
    CPhysActor* pActor = pModel ? pModel->GetActor(0) : nullptr;
    if (!pActor || pActor->IsImmovable() || pActor->IsKinematic())
        return;
    // Applied at the muzzle and not at the centre of mass, so a shot off the centre line also
    // turns the body.
    pActor->AddForceAtPos(v * -fMass, vcAt, rigid::ForceMode::SmoothImpulse);
}
