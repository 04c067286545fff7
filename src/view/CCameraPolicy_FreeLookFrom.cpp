/*
 * Looks out from a point on a target, with the player turning the view and, when the camera has a
 * sight weapon, the weapon deciding which direction is reached. Update runs Turn, then the limiter
 * in the target's frame, then Aim. The view is held as a world direction and as one local to the
 * target; Turn picks which of them the mouse moves. A shared atomic counter tracks live policies
 * through constructor and destructor.
 */
#include "view/CCameraPolicy_FreeLookFrom.h"

#include "core/State.h"
#include "view/CCamera.h"
#include "view/CameraPolicyInput.h"
#include "view/CameraPolicyNodes.h"
#include "view/ISightWeapon.h"

#include <cmath>

std::atomic<int32_t> CCameraPolicy_FreeLookFrom::s_nLive{0};

namespace {

constexpr float kLookFromPi = 3.14159265f;

// Brings an angle into the range from -pi to pi, so 3.5 becomes about -2.78; a value that is not
// finite becomes 0.
float WrapLookFromAngle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::fmod(a + kLookFromPi, 2.0f * kLookFromPi);
    if (a < 0.0f)
        a += 2.0f * kLookFromPi;
    return a - kLookFromPi;
}

// The rotation rows of a frame without its scale.
float3x3 UnitRows(const float4x3& m)
{
    return float3x3(Normalize(m.Row(0)), Normalize(m.Row(1)), Normalize(m.Row(2)));
}

// These two undo each other only when the rows of f are perpendicular and of unit length, which is
// why UnitRows strips the scale first.
float3 IntoFrame(const float3& d, const float3x3& f) { return {Dot(d, f.Row(0)), Dot(d, f.Row(1)), Dot(d, f.Row(2))}; }
float3 OutOfFrame(const float3& d, const float3x3& f) { return f.Row(0) * d.x + f.Row(1) * d.y + f.Row(2) * d.z; }

} // namespace

CCameraPolicy_FreeLookFrom::CCameraPolicy_FreeLookFrom(float fStartTime) : CCameraPolicy(fStartTime)
{
    s_nLive.fetch_add(1);
}

CCameraPolicy_FreeLookFrom::~CCameraPolicy_FreeLookFrom() { s_nLive.fetch_sub(1); }

bool CCameraPolicy_FreeLookFrom::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    TransferPolicyChild(pState, "m_target", m_target);
    TransferPolicyChild(pState, "m_limiter", m_limiter);
    pState->TransferFloat2("m_vcMouseSpeed", &m_vcMouseSpeed);
    return true;
}

// The overshoot past each edge is wrapped, so a sector across the pi seam works too, and the
// nearer edge decides. With centre 0 and half-width 0.4, a heading of 0.5 is 0.1 past the upper
// edge and goes back to 0.4; at 0.1 neither test holds and nothing changes.
void CCameraPolicy_FreeLookFrom::KeepInWeaponSector(const CCamera& camera)
{
    const float c = camera.m_fSectorCentre;
    const float w = camera.m_bZoom ? 0.4f : camera.m_fSectorHalfWidth;
    const float fFlat = std::sqrt(vcDirection.x * vcDirection.x + vcDirection.z * vcDirection.z);
    float h = std::atan2(vcDirection.x, vcDirection.z);
    const float lo = WrapLookFromAngle(c - w), hi = WrapLookFromAngle(c + w);
    const float e1 = WrapLookFromAngle(h - hi), e2 = WrapLookFromAngle(lo - h);
    if (std::fabs(e1) <= std::fabs(e2) && e1 > 0.0f)
        h = hi;
    else if (std::fabs(e1) > std::fabs(e2) && e2 > 0.0f)
        h = lo;
    else
        return;
    // Only the heading changes; the flat length and y are kept, so the pitch stays the same.
    vcDirection = {fFlat * std::sin(h), vcDirection.y, fFlat * std::cos(h)};
}

void CCameraPolicy_FreeLookFrom::Turn(CCamera& camera)
{
    // The factor is 4 / pi: a field of view of pi / 4 leaves the mouse speed as it is, and half of
    // that halves it, which keeps zoomed aiming steady.
    const float2 scale = m_vcMouseSpeed * (camera.m_fFov * 1.27323949f);
    if (camera.m_pSightWeapon) {
        m_pLastSightWeapon = camera.m_pSightWeapon;
        vcDirection = TurnByDeflection(vcDirection, scale);
        KeepInWeaponSector(camera);
    } else if (!camera.m_pSecondWeapon || m_bWorldTurning) {
        vcDirection = TurnByDeflection(vcDirection, scale);
    } else {
        // The mouse moves the local direction here, so the view swings along when the target
        // turns.
        m_vcLocalDirection = TurnByDeflection(m_vcLocalDirection, scale);
        vcDirection = Normalize(OutOfFrame(m_vcLocalDirection, UnitRows(m_target.GetWorldMatrix())));
    }
}

// Needs a sight weapon, which Update checks. The base direction keeps the player's wish if the
// weapon reached it and otherwise falls back to what was reached, so the wish does not run ahead
// of the weapon.
void CCameraPolicy_FreeLookFrom::Aim(CCamera& camera)
{
    ISightWeapon* pWeapon = camera.m_pSightWeapon;
    m_vcBaseDirection = vcDirection;
    float3 vcReached = vcDirection;
    const bool bReached = pWeapon->AimAt(vcDirection, camera.m_bZoom && !pWeapon->IsDeviceBusy(), vcReached);
    if (!IsValidFloat3(vcReached))
        return;
    vcDirection = vcReached;
    if (!bReached)
        m_vcBaseDirection = vcReached;
}

void CCameraPolicy_FreeLookFrom::Update(CCamera& camera)
{
    if (!m_bInputSuspended)
        Turn(camera);
    const float4x3 M = m_target.GetWorldMatrix();
    const float3x3 f = UnitRows(M);
    // The limiter works in the target's frame, so the world direction is taken into it and back
    // out; the local direction is already there.
    vcDirection = OutOfFrame(m_limiter.Apply(IntoFrame(vcDirection, f)), f);
    m_vcLocalDirection = m_limiter.Apply(m_vcLocalDirection);
    vcEye = M.Translation();
    // Up lies halfway between the target's and the world's when the row has unit length: a 30
    // degree roll tilts the view by 15.
    vcUp = Normalize(M.Row(1) + float3(0.0f, 1.0f, 0.0f));
    // Aiming comes after the limiter, so the direction the weapon reports is the one that stays.
    if (!m_bInputSuspended && camera.m_pSightWeapon)
        Aim(camera);
}
