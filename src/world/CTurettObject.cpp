/*
 * Turns a mount in yaw and pitch towards a target, a parking pose or an end of its sector, and
 * shows the result through mesh animation positions, two sounds and the crew's inputs. BindMesh
 * chooses the mesh and looks up animation and node indices, which belong to that mesh alone. AimAt
 * stores a direction; Update converts it to angles in the object's frame, steps yaw before pitch,
 * holds the barrel above the movement limit and ends in ApplyPose. Angles are in degrees, and the
 * limit curves are read at yaw / 360. Equal yaw limits mean an unlimited turn.
 */
#include "world/CTurettObject.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace turretdetail {

constexpr float kEpsilon = 0.000001f;
constexpr float kDegreesPerRadian = 57.295826f;
// Degrees of change within one update that count as movement for the sounds.
constexpr float kSoundChange = 0.03f;
// Game time a sound keeps running after the last movement, which bridges short pauses.
constexpr float kSoundHold = 0.2f;
constexpr float kSoftStopDegrees = 5.0f;
constexpr float kParkTolerance = 3.0f;

float Wrap360(float fAngle)
{
    // std::fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to
    // become 330.
    float f = std::fmod(fAngle, 360.0f);
    if (f < 0.0f)
        f += 360.0f;
    return f;
}

float Wrap180(float fAngle)
{
    // Gives the signed short way: 350 becomes -10, while 180 stays 180.
    const float f = Wrap360(fAngle);
    return f > 180.0f ? f - 360.0f : f;
}

float SignOf(float f) { return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f); }

float FrameStep() { return CurrentFrame().fStep; }

bool IsScenePaused()
{
    // A frame without a root counts as running.
    const ISceneRoot* pRoot = CurrentFrame().pRoot;
    return pRoot && pRoot->Clock().bPaused;
}

// Degrees above the horizontal plane.
float Elevation(const float3& v)
{
    return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kDegreesPerRadian;
}

int32_t FindAnimationIndex(const CSceneObject* pMesh, const StringA& sName)
{
    // -1 stands for no mesh or no name, and callers skip an animation with a negative index.
    return pMesh && !sName.IsEmpty() ? pMesh->FindAnimation(sName) : -1;
}

// Whether turning by d from the yaw passes the middle of the forbidden
// sector: a turn between two allowed yaws that enters it crosses it whole.
bool CrossesForbidden(float fYaw, float d, float fMin, float fMax)
{
    // Limits 30 and 330 leave the arc through 0 forbidden, with its middle at 330 + 30 = 360,
    // wrapped to 0. Limits 300 and 60 forbid 60 to 300, with the middle at 180.
    const float fMiddle = fMax > fMin ? Wrap360(fMax + (360.0f - fMax + fMin) * 0.5f) : (fMin + fMax) * 0.5f;
    // From yaw 300 a turn of +120 passes a middle at 0, since that lies 60 ahead. The second
    // return measures the same distance for a turn downwards.
    if (d > 0.0f)
        return Wrap360(fMiddle - fYaw) < d;
    return Wrap360(fYaw - fMiddle) < -d;
}

} // namespace turretdetail

using namespace turretdetail;

CTurettObject::CTurettObject()
    : m_pRiseSound(WorldSounds::Get().CreateSound(false)), m_pRotateSound(WorldSounds::Get().CreateSound(true))
{
    m_targetRate.SetSize(5);
}

CTurettObject::~CTurettObject()
{
    // The sounds may still be children of the mesh object; they leave it before they are destroyed
    // with this object.
    DetachSound(m_pRiseSound.get());
    DetachSound(m_pRotateSound.get());
}

void CTurettObject::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sYawSpeedAni, "yaw_speed_ani");
    RecordField(ar, m_sPitchSpeedAni, "pitch_speed_ani");
    RecordField(ar, m_sRotateAni, "rotate_ani");
    RecordField(ar, m_sRaiseAni, "raise_ani");
    RecordField(ar, m_fMinYaw, "min_yaw");
    RecordField(ar, m_fMaxYaw, "max_yaw");
    RecordField(ar, m_fYawAniOffset, "yaw_ani_offset");
    RecordField(ar, m_fMaxYawSpeed, "max_yaw_speed");
    RecordField(ar, m_fYawSpeed, "yaw_speed");
    RecordField(ar, m_fYawAcc, "yaw_acc");
    RecordField(ar, m_fYaw, "yaw");
    RecordField(ar, m_bRotateBlocked, "rotate_blocked");
    RecordField(ar, m_fMinPitch, "min_pitch");
    RecordField(ar, m_fMaxPitch, "max_pitch");
    RecordField(ar, m_fParkPitch, "park_pitch");
    RecordField(ar, m_fMaxPitchSpeed, "max_pitch_speed");
    RecordField(ar, m_fPitchSpeed, "pitch_speed");
    RecordField(ar, m_fPitchAcc, "pitch_acc");
    RecordField(ar, m_fPitch, "pitch");
    RecordField(ar, m_movementLimit, "movement_limit");
    RecordField(ar, m_actionLimit, "action_limit");
    RecordField(ar, m_fRiseSoundPitch, "rise_sound_pitch");
    RecordField(ar, m_fRotateSoundPitch, "rotate_sound_pitch");
    // The sound settings are part of the mount's record but live in the sound objects, so they are
    // transferred only when those exist.
    if (m_pRiseSound)
        RecordField(ar, static_cast<EdaxStruct&>(m_pRiseSound->Object()), "sound_rise");
    if (m_pRotateSound)
        RecordField(ar, static_cast<EdaxStruct&>(m_pRotateSound->Object()), "sound_rotate");
    // The bits in this text must agree with the flags that BindMesh and UpdateSounds test.
    RecordField(ar, m_dwSoundBehavior, "m_dwSoundBehavior", EDAX_F_FLAGS,
                StringA("Rise Pitch:1;Rotate Pitch:2;Rise 3rd Person:4;Rotate 3rd Person:8;"));
}

bool CTurettObject::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    // Carries the changing state. Yaw and pitch limits, maximum speeds, park angles and limit
    // curves are not in it and have to be set by other means.
    pState->TransferBool("m_bFocus", &m_bFocus);
    pState->TransferInt("m_rotateAniIndex", &m_nRotateAni);
    pState->TransferInt("m_raiseAniIndex", &m_nRaiseAni);
    pState->TransferInt("m_yawSpeedAniIndex", &m_nYawSpeedAni);
    pState->TransferInt("m_pitchSpeedAniIndex", &m_nPitchSpeedAni);
    pState->TransferFloat("mYawTarget", &m_fYawTarget);
    pState->TransferFloat("mPitchTarget", &m_fPitchTarget);
    pState->TransferDword("( DWORD& )m_state", &m_dwMode);
    pState->TransferFloat("m_yawSpeed", &m_fYawSpeed);
    pState->TransferFloat("m_yawAcc", &m_fYawAcc);
    pState->TransferFloat("m_yaw", &m_fYaw);
    pState->TransferFloat("m_pitchSpeed", &m_fPitchSpeed);
    pState->TransferFloat("m_pitchAcc", &m_fPitchAcc);
    pState->TransferFloat("m_pitch", &m_fPitch);
    pState->TransferFloat3("m_targetDirection", &m_vcTargetDirection);
    pState->TransferBool("m_stickToBorder", &m_bStickToBorder);
    pState->TransferBool("m_bFirstThink", &m_bFirstThink);
    pState->TransferBool("m_bNeedYawParking", &m_bNeedYawParking);
    pState->TransferBool("m_bNeedPitchParking", &m_bNeedPitchParking);
    return true;
}

// ---- binding ----------------------------------------------------------------

void CTurettObject::SetMeshObjects(CGameObject* pHiPoly, CGameObject* pLoPoly)
{
    m_pHiPoly = pHiPoly;
    m_pLoPoly = pLoPoly;
    // The indices found for the former mesh mean nothing on the new one, so they are looked up at
    // once.
    BindMesh(m_bFocus);
}

void CTurettObject::DetachSound(IObjectSound* pSound)
{
    // A sound that could not be made is null and is passed over, which lets callers hand in the
    // pointers unchecked.
    if (!pSound)
        return;
    pSound->Stop();
    pSound->Object().DetachFromParent();
}

void CTurettObject::BindMesh(bool bHiPoly)
{
    DetachSound(m_pRiseSound.get());
    DetachSound(m_pRotateSound.get());
    // Without a raise animation this empty range stays, and TurnPitchTo then holds the pitch at 0.
    m_vcRaiseRange = {0.0f, 0.0f};
    // The detailed mesh is used only when asked for and present; otherwise the plain one serves,
    // and it may be null as well.
    m_pCurrent = bHiPoly && m_pHiPoly ? m_pHiPoly : m_pLoPoly;
    if (!m_pCurrent)
        return;
    if (const CSceneObject* pMesh = m_pCurrent->GetMesh()) {
        m_nRotateAni = FindAnimationIndex(pMesh, m_sRotateAni);
        m_nRaiseAni = FindAnimationIndex(pMesh, m_sRaiseAni);
        m_nYawSpeedAni = FindAnimationIndex(pMesh, m_sYawSpeedAni);
        m_nPitchSpeedAni = FindAnimationIndex(pMesh, m_sPitchSpeedAni);
        // The two meshes need not number their nodes alike.
        m_nPivotNode = m_sPivotLocator.IsEmpty() ? -1 : pMesh->FindNode(m_sPivotLocator);
    }
    // A sound left unattached stays silent, because Update plays only sounds that have a parent.
    // The plain mesh gets a sound only if its 3rd person flag is set.
    if (m_pRiseSound && m_pRiseSound->IsReady() && (bHiPoly || (m_dwSoundBehavior & kRise3rdPerson)))
        m_pCurrent->AttachChild(&m_pRiseSound->Object());
    if (m_pRotateSound && m_pRotateSound->IsReady() && (bHiPoly || (m_dwSoundBehavior & kRotate3rdPerson)))
        m_pCurrent->AttachChild(&m_pRotateSound->Object());
    MeasureRaiseRange();
}

void CTurettObject::MeasureRaiseRange()
{
    if (m_nRaiseAni < 0 || !m_pCurrent->GetMesh())
        return;
    // With no pivot node to measure, the pitch limits are taken as the span of the animation.
    if (m_nPivotNode < 0) {
        m_vcRaiseRange = {std::min(m_fMinPitch, m_fMaxPitch), std::max(m_fMinPitch, m_fMaxPitch)};
        return;
    }
    // Poses the pivot at the start and the end of the raise animation and reads the barrel's
    // elevation from its third axis.
    const float4x3 mLow = m_pCurrent->GetNodeMatrixAtPose(m_nPivotNode, 0.0f, nullptr, m_nRaiseAni);
    const float4x3 mHigh = m_pCurrent->GetNodeMatrixAtPose(m_nPivotNode, 1.0f, nullptr, m_nRaiseAni);
    float2 range{Elevation(mLow.Row(2)), Elevation(mHigh.Row(2))};
    // If the third axis sweeps 1 degree and the first 40, the first is the one that rises with the
    // barrel and its range is used.
    const float2 side{Elevation(mLow.Row(0)), Elevation(mHigh.Row(0))};
    // A pivot whose barrel lies along its first axis.
    if (std::fabs(side.y - side.x) > 2.0f * std::fabs(range.y - range.x))
        range = side;
    // Sorted because TurnPitchTo clamps with x as the lower and y as the upper bound.
    m_vcRaiseRange = {std::min(range.x, range.y), std::max(range.x, range.y)};
}

void CTurettObject::SetFocus(bool bFocus)
{
    if (bFocus == m_bFocus)
        return;
    m_bFocus = bFocus;
    BindMesh(bFocus);
    // The newly bound mesh has to take over the present yaw and pitch at once, or it would show
    // its own pose until the next update.
    ApplyPose();
    // Focus swaps holding and following; parking and sweeping go on through the change.
    if (bFocus && m_dwMode == kHold)
        m_dwMode = kFollow;
    else if (!bFocus && m_dwMode == kFollow)
        m_dwMode = kHold;
}

void CTurettObject::SetLocator(const StringA& sName)
{
    // The name is kept even without a mesh, so that BindMesh can look the node up later.
    m_sPivotLocator = sName;
    if (m_pCurrent && m_pCurrent->GetMesh())
        m_nPivotNode = sName.IsEmpty() ? -1 : m_pCurrent->GetMesh()->FindNode(sName);
}

void CTurettObject::SetupAiming(const KeyCurve& movementLimit, const KeyCurve& actionLimit, float fMinYaw,
                                float fMaxYaw, bool bNeedYawParking, bool bNeedPitchParking, float fParkYaw,
                                float fParkPitch)
{
    m_movementLimit = movementLimit;
    m_actionLimit = actionLimit;
    // Limits of 0 and 360 both become 0 here, which makes them equal and so unlimited. Signed
    // limits such as -150 keep their sign.
    m_fMinYaw = std::fmod(fMinYaw, 360.0f);
    m_fMaxYaw = std::fmod(fMaxYaw, 360.0f);
    m_bNeedYawParking = bNeedYawParking;
    // The mount starts out in its parking pose: the present angle is set together with the park
    // angle.
    if (bNeedYawParking)
        m_fParkYaw = m_fYaw = fParkYaw;
    m_bNeedPitchParking = bNeedPitchParking;
    if (bNeedPitchParking)
        m_fParkPitch = m_fPitch = fParkPitch;
    // Only a sector that does not cross 0 can be clamped this way: equal
    // limits are none, and a sector through 0 holds yaws below its minimum.
    if (m_fMinYaw < m_fMaxYaw)
        m_fYaw = std::max(std::min(m_fYaw, m_fMaxYaw), m_fMinYaw);
}

// ---- aiming -----------------------------------------------------------------

float4x3 CTurettObject::GetPivotMatrix() const
{
    return m_pCurrent ? m_pCurrent->GetNodeMatrixShifted(m_nPivotNode) : float4x3::Identity();
}

float3 CTurettObject::GetOwnerPosition() const
{
    return m_pCurrent ? m_pCurrent->GetPosition() : float3{};
}

void CTurettObject::AimAt(const float3& vcPoint)
{
    const float3 d = vcPoint - GetPivotMatrix().Translation();
    const float fLength = std::sqrt(LengthSq(d));
    // The direction is kept, not the point, so a moving target or mount needs a new call. A point
    // within 0.001 of the pivot gives a zero vector, which GetTargetAngles reports as no target.
    m_vcTargetDirection = fLength > 0.001f ? d * (1.0f / fLength) : float3{};
}

float3 CTurettObject::GetAimPoint() const
{
    const float fLengthSq = LengthSq(m_vcTargetDirection);
    if (fLengthSq < 0.0001f)
        return {};
    // Puts the point 1000 units out from the pivot whatever the length of the stored direction; a
    // near-zero direction was answered with the origin above.
    return GetPivotMatrix().Translation() + m_vcTargetDirection * (1000.0f / std::sqrt(fLengthSq));
}

float3 CTurettObject::ToObjectFrame(const float3& v) const
{
    if (!m_pCurrent)
        return v;
    const float4x3& m = m_pCurrent->GetWorldMatrixRelative();
    // Dot products with the axes undo the object's rotation. The scale would remain, so the length
    // is restored: with axes of length 2 a unit vector comes out 2 long and is halved again.
    const float3 local{Dot(v, m.Row(0)), Dot(v, m.Row(1)), Dot(v, m.Row(2))};
    const float fLocal = std::sqrt(LengthSq(local));
    return fLocal > 0.0f ? local * (std::sqrt(LengthSq(v)) / fLocal) : local;
}

bool CTurettObject::GetTargetAngles(float& fYaw, float& fPitch) const
{
    // Without a direction both outputs are left as they were, so callers must check the result.
    if (LengthSq(m_vcTargetDirection) < 0.001f * 0.001f)
        return false;
    const float3 v = ToObjectFrame(m_vcTargetDirection);
    // Gives 0 to 360 degrees with 0 along the object's +z and 90 along +x; (1, 0, 0) yields -90 +
    // 180.
    fYaw = std::atan2(-v.x, -v.z) * kDegreesPerRadian + 180.0f;
    fPitch = Elevation(v);
    return true;
}

bool CTurettObject::IsAimedAt(float fYawTolerance) const
{
    float fYaw = 0.0f;
    float fPitch = 0.0f;
    if (!GetTargetAngles(fYaw, fPitch))
        return false;
    // The yaw difference goes the short way, so 359 against 1 counts as 2 degrees. The pitch
    // tolerance is fixed at half a degree.
    return std::fabs(Wrap180(fYaw - m_fYaw)) < fYawTolerance && std::fabs(fPitch - m_fPitch) < 0.5f;
}

bool CTurettObject::IsAimed() const
{
    // The answer concerns parking, not the target direction: it is true when each axis that needs
    // parking is within tolerance, and also when parking is not allowed.
    if (!m_bParkingAllowed)
        return true;
    auto parked = [](float fAngle, float fPark) {
        // A yaw of 359 parks at 1: the difference of 358 is 2 short of a full turn.
        const float d = std::fabs(fAngle - fPark);
        return d <= kParkTolerance || std::fabs(d - 360.0f) <= kParkTolerance;
    };
    if (m_bNeedYawParking && !parked(m_fYaw, m_fParkYaw))
        return false;
    return !m_bNeedPitchParking || parked(m_fPitch, m_fParkPitch);
}

bool CTurettObject::CanFireAt(const float3& vcDirection) const
{
    // Tests the given direction itself; the mount need not point there yet.
    const float3 v = ToObjectFrame(vcDirection);
    const float fYaw = Wrap360(std::atan2(-v.x, -v.z) * kDegreesPerRadian + 180.0f);
    const float fPitch = Elevation(v);
    // Equal limits mean none, and so does a whole turn, as for the motion.
    // Limits may be written signed (-150 .. 150): they are compared in 0..360.
    if (m_fMinYaw != m_fMaxYaw && std::fabs(m_fMaxYaw - m_fMinYaw) < 360.0f) {
        const float fMin = Wrap360(m_fMinYaw);
        // A maximum of 360 wraps to 0 and is put back, so that 270 to 360 stays an ordinary range.
        // Limits -150 and 150 become 210 and 150, where the minimum is the larger: yaw 0 passes
        // and 180 does not.
        const float fMax = Wrap360(m_fMaxYaw) == 0.0f ? 360.0f : Wrap360(m_fMaxYaw);
        const bool bInside = fMin <= fMax ? fYaw >= fMin && fYaw <= fMax : fYaw > fMin || fYaw < fMax;
        if (!bInside)
            return false;
    }
    if (m_movementLimit.GetCount() > 0) {
        const float fFloor = m_movementLimit.Evaluate(fYaw / 360.0f);
        // The slack of 0.1 lets a barrel resting on the floor still fire, as TurnTo sets the pitch
        // exactly there. The action limit below has no such slack.
        if (!(fPitch > fFloor || std::fabs(fPitch - fFloor) <= 0.1f))
            return false;
    }
    if (m_actionLimit.GetCount() > 0)
        return fPitch > m_actionLimit.Evaluate(fYaw / 360.0f);
    return true;
}

// ---- motion -----------------------------------------------------------------

void CTurettObject::Update()
{
    if (m_bDisabled)
        return;
    const bool bCrewAway = m_pTeam && (!m_pTeam->IsTurnReady(0) || !m_pTeam->IsRaiseReady(0));
    // A crew that is not ready stops the turning, except while parking and for the first step.
    const bool bTurn = !(bCrewAway && m_dwMode != kPark && !m_bFirstThink);
    const float fYawBefore = m_fYaw;
    const float fPitchBefore = m_fPitch;
    if (bTurn && !IsScenePaused()) {
        // Cleared only when a step is really taken, so a pause does not use up the first one.
        m_bFirstThink = false;
        float fYaw = 0.0f;
        float fPitch = 0.0f;
        // Without limits a sweep aims 45 degrees ahead of the present yaw each time, so it goes
        // round without arriving.
        const bool bUnlimited = m_fMinYaw == m_fMaxYaw;
        switch (m_dwMode) {
        case kFollow:
            if (GetTargetAngles(fYaw, fPitch))
                TurnTo(fYaw, fPitch);
            break;
        case kPark:
            StepParking();
            break;
        case kSweepToMax:
            TurnYawTo(bUnlimited ? m_fYaw + 45.0f : m_fMaxYaw);
            break;
        case kSweepToMin:
            TurnYawTo(bUnlimited ? m_fYaw - 45.0f : m_fMinYaw);
            break;
        default:
            break;
        }
        UpdateSounds();
    }
    // Starts a sound as soon as its axis moves enough and stops it once nothing has moved for
    // kSoundHold. The time of the last movement is kept separately for each axis through the
    // reference.
    auto follow = [](IObjectSound* pSound, float fChange, float& fLastTime) {
        if (!pSound || !pSound->Object().GetParent())
            return;
        const float fNow = CurrentFrame().fGameTime;
        if (fChange >= kSoundChange) {
            fLastTime = fNow;
            if (!pSound->IsPlaying())
                pSound->Play(true, -1.0f);
        } else if (fLastTime + kSoundHold < fNow && pSound->IsPlaying()) {
            pSound->Stop();
        }
    };
    // Wrapping makes a step from 359.9 to 0.1 count as 0.2 degrees and not as nearly a full turn.
    follow(m_pRotateSound.get(), std::fabs(Wrap180(m_fYaw - fYawBefore)), m_fLastRotateTime);
    follow(m_pRiseSound.get(), std::fabs(m_fPitch - fPitchBefore), m_fLastRiseTime);
    // Runs even when no turn was made, so the mesh and the crew still receive the present angles.
    ApplyPose();
}

void CTurettObject::UpdateSounds()
{
    // A speed limit of 0 leaves the base pitch: the scaled one would divide by it.
    if (m_pRotateSound) {
        const bool bScaled = (m_dwSoundBehavior & kRotatePitch) && m_fMaxYawSpeed != 0.0f;
        // A scaled pitch grows with the speed: base 1.2, maximum 30 and speed 15 give 0.6.
        m_pRotateSound->SetPitch(bScaled ? m_fRotateSoundPitch / m_fMaxYawSpeed * std::fabs(m_fYawSpeed)
                                         : m_fRotateSoundPitch);
    }
    if (m_pRiseSound) {
        const bool bScaled = (m_dwSoundBehavior & kRisePitch) && m_fMaxPitchSpeed != 0.0f;
        m_pRiseSound->SetPitch(bScaled ? m_fRiseSoundPitch / m_fMaxPitchSpeed * std::fabs(m_fPitchSpeed)
                                       : m_fRiseSoundPitch);
    }
}

void CTurettObject::TurnTo(float fYaw, float fPitch)
{
    const float dt = FrameStep();
    // The rate needs a former target: a stored angle above 360 is passed over, and a step of 0
    // would divide by zero.
    if (m_fYawTarget <= 360.0f && m_fPitchTarget <= 360.0f && dt > 0.0f)
        m_targetRate.AddSample(float2{(fYaw - m_fYawTarget) / dt, (fPitch - m_fPitchTarget) / dt});
    m_fYawTarget = fYaw;
    m_fPitchTarget = fPitch;
    // TurnPitchTo overwrites the pitch speed, but the reach computed below has to start from the
    // speed before it.
    const float fPrevPitchSpeed = m_fPitchSpeed;
    // Yaw goes first because the floor for the pitch is looked up at the new yaw.
    TurnYawTo(fYaw);
    TurnPitchTo(fPitch);
    const bool bMoved = std::fabs(m_fYaw - m_fPrevYaw) >= kEpsilon || std::fabs(m_fPitch - m_fPrevPitch) >= kEpsilon;
    const int nKeys = m_movementLimit.GetCount();
    if (!bMoved || nKeys == 0 || !(dt > 0.0f))
        return;
    const float fFloor = m_movementLimit.Evaluate(m_fYaw / 360.0f);
    if (!(m_fPitch < fFloor)) {
        m_bStickToBorder = false;
        return;
    }
    m_bStickToBorder = true;
    // A single key gives no yaw to search for, so the barrel is put on the floor directly.
    if (nKeys == 1) {
        m_fPitch = fFloor;
        m_fPitchSpeed = 0.0f;
        return;
    }
    // The highest pitch the barrel can gain in this step. From 2 degrees at rest, with dt 0.1,
    // acceleration 50 and maximum speed 20, the speed is 5 and the reach 2.5. It is kept from
    // falling below the former pitch.
    float fReach = m_fPrevPitch + dt * std::min(m_fMaxPitchSpeed, m_fPitchAcc * dt + fPrevPitchSpeed);
    fReach = std::max(std::min(fReach, m_fMaxPitch), m_fPrevPitch);
    if (fFloor - fReach >= kEpsilon) {
        // The barrel cannot rise in time: the turn stops where the floor meets it.
        m_fPitch = fReach;
        float fTime = 0.0f;
        // Looks along the curve from the former yaw, in the direction of the turn, for the place
        // where the floor equals the reach. With no turn or no such place the yaw goes back to
        // where it was.
        if (std::fabs(m_fYawSpeed) < kEpsilon ||
            !m_movementLimit.FindTimeOfValue(m_fPrevYaw / 360.0f, fReach, m_fYawSpeed > 0.0f, fTime))
            m_fYaw = m_fPrevYaw;
        else
            m_fYaw = fTime * 360.0f;
        // The yaw was moved after TurnYawTo set its speed, so the speed is worked out again from
        // the real change; wrapping covers a step across 0.
        m_fYawSpeed = Wrap180(m_fYaw - m_fPrevYaw) / dt;
    } else {
        m_fPitch = fFloor;
    }
    m_fPitchSpeed = (m_fPitch - m_fPrevPitch) / dt;
}

void CTurettObject::TurnYawTo(float fTarget)
{
    m_bYawTargetClamped = false;
    if (m_bRotateBlocked)
        return;
    // TurnTo falls back on this yaw when the barrel cannot rise in time.
    m_fPrevYaw = m_fYaw;
    const bool bLimited = m_fMinYaw != m_fMaxYaw;
    float x = fTarget;
    if (bLimited) {
        float fUpper = m_fMaxYaw;
        if (m_fMaxYaw > m_fMinYaw) {
            // Half the forbidden arc, so that a target inside it goes to the nearer limit. Limits
            // -150 and 150 give 30: a target of 200 becomes -160 and is cut to -150, while 170 is
            // cut to 150.
            const float h = (360.0f - m_fMaxYaw + m_fMinYaw) * 0.5f;
            if (x < m_fMinYaw - h)
                x += 360.0f;
            else if (x > m_fMaxYaw + h)
                x -= 360.0f;
        } else {
            // The allowed sector crosses 0: work on [min, max + 360].
            if (x < m_fMinYaw - (m_fMinYaw - m_fMaxYaw) * 0.5f)
                x += 360.0f;
            // For limits 300 and 60 the range is 300 to 420: a target of 30 becomes 390 and is
            // allowed, 200 is cut to 300, and 170 becomes 530 and is cut to 420, which is 60.
            fUpper = m_fMaxYaw + 360.0f;
        }
        x = std::max(std::min(x, fUpper), m_fMinYaw);
        // Also set when the target lies exactly on a limit.
        m_bYawTargetClamped = x == m_fMinYaw || x == fUpper;
    }
    x = Wrap360(x);
    float d = Wrap180(x - m_fYaw);
    // The short way may lead through the forbidden arc. With limits 30 and 330, going from 300 to
    // 60 is +120 through 0, so it becomes -240 and stays in the sector.
    if (bLimited && std::fabs(d) >= kEpsilon && CrossesForbidden(m_fYaw, d, m_fMinYaw, m_fMaxYaw))
        d = d > 0.0f ? d - 360.0f : d + 360.0f;
    const float dt = FrameStep();
    // A step of 0 leaves the yaw alone and avoids the division below.
    if (!(dt > 0.0f)) {
        m_fYawSpeed = 0.0f;
        return;
    }
    // A target within reach of this step gets the speed that lands on it; otherwise the full speed
    // applies.
    if (m_fMaxYawSpeed * dt > std::fabs(d))
        m_fYawSpeed = d / dt;
    else
        m_fYawSpeed = SignOf(d) * m_fMaxYawSpeed;
    // Slows the last 5 degrees in proportion: at 2 degrees the speed is multiplied by 0.4, so 30
    // becomes 12.
    if (std::fabs(d) < kSoftStopDegrees)
        m_fYawSpeed = std::fabs(d) * 0.2f * m_fYawSpeed;
    const float fYaw = m_fYaw + m_fYawSpeed * dt;
    // A yaw next to 0 or 360 is not wrapped, so a mount resting at 360 does not flip to 0.
    const bool bAtEnd = std::fabs(fYaw) < kEpsilon || std::fabs(fYaw - 360.0f) < kEpsilon;
    m_fYaw = bAtEnd ? fYaw : Wrap360(fYaw);
}

void CTurettObject::TurnPitchTo(float fTarget)
{
    m_fPrevPitch = m_fPitch;
    const float dt = FrameStep();
    const float d = fTarget - m_fPitch;
    // Pitch takes the direct way without wrapping. With a step of 0 neither branch moves it.
    if (dt * m_fMaxPitchSpeed > std::fabs(d))
        m_fPitch = fTarget;
    else
        m_fPitch += SignOf(d) * m_fMaxPitchSpeed * dt;
    m_fPitch = std::max(std::min(m_fPitch, m_fMaxPitch), m_fMinPitch);
    // The span of the raise animation is applied last, so it wins where it disagrees with the
    // pitch limits.
    m_fPitch = std::max(std::min(m_fPitch, m_vcRaiseRange.y), m_vcRaiseRange.x);
    // Taken from the movement that remained after clamping, so a barrel held at a limit reports 0.
    m_fPitchSpeed = dt > 0.0f ? (m_fPitch - m_fPrevPitch) / dt : 0.0f;
}

void CTurettObject::StepParking()
{
    if (!m_bParkingAllowed)
        return;
    // Each axis parks on its own and keeps to the speed and range limits of its turning method.
    // The movement limit curve is not applied here, as that is done in TurnTo.
    if (m_bNeedYawParking)
        TurnYawTo(m_fParkYaw);
    if (m_bNeedPitchParking)
        TurnPitchTo(m_fParkPitch);
}

// ---- pose -------------------------------------------------------------------

float CTurettObject::GetYawPosition() const
{
    // The offset lines the yaw up with the rotate animation: yaw 350 with offset 30 wraps to 20
    // and gives about 0.056.
    return Wrap360(m_fYaw + m_fYawAniOffset) / 360.0f;
}

float CTurettObject::PitchToRaisePosition(float fPitch) const
{
    const float fSpan = m_vcRaiseRange.y - m_vcRaiseRange.x;
    // A range of -10 to 50 puts pitch 5 at 0.25. An empty range gives 0 instead of dividing by it,
    // and the last line keeps the result just above 0.
    const float fPosition = fSpan != 0.0f ? (fPitch - m_vcRaiseRange.x) / fSpan : 0.0f;
    return std::max(fPosition, 0.000002f);
}

float CTurettObject::GetRaisePosition() const
{
    return PitchToRaisePosition(m_fPitch);
}

void CTurettObject::ApplyPose()
{
    // Without a mesh the crew gets no input either.
    if (!m_pCurrent)
        return;
    const float fYawPosition = GetYawPosition();
    const float fRaisePosition = GetRaisePosition();
    if (m_nRotateAni >= 0)
        m_pCurrent->SetAnimationPosition(fYawPosition, nullptr, m_nRotateAni);
    if (m_nRaiseAni >= 0)
        m_pCurrent->SetAnimationPosition(fRaisePosition, nullptr, m_nRaiseAni);
    auto speedPosition = [](float fSpeed, float fMax) {
        // Maps a signed speed to 0..1 with standstill in the middle: -15 of 30 gives 0.25 and full
        // speed forward gives 1.
        return (std::clamp(fSpeed / fMax, -1.0f, 1.0f) + 1.0f) * 0.5f;
    };
    if (m_nYawSpeedAni >= 0 && m_fMaxYawSpeed != 0.0f)
        m_pCurrent->SetAnimationPosition(speedPosition(m_fYawSpeed, m_fMaxYawSpeed), nullptr, m_nYawSpeedAni);
    if (m_nPitchSpeedAni >= 0 && m_fMaxPitchSpeed != 0.0f)
        m_pCurrent->SetAnimationPosition(speedPosition(m_fPitchSpeed, m_fMaxPitchSpeed), nullptr, m_nPitchSpeedAni);
    if (m_pTeam) {
        // The crew receives the same positions as the mesh animations, so its movement keeps step
        // with the mount.
        m_pTeam->SetYawInput(fYawPosition, 0);
        m_pTeam->SetRaiseInput(fRaisePosition, 0);
    }
}

void CTurettObject::PrepareRaiseAnimation(CGameObject* pObject)
{
    CSceneObject* pMesh = pObject ? pObject->GetMesh() : nullptr;
    const int32_t n = FindAnimationIndex(pMesh, m_sRaiseAni);
    if (n < 0)
        return;
    // The reference is into the mesh itself, so the change applies to whatever else uses that
    // mesh.
    SceneObjectAnimation& anim = pMesh->m_aAnimations[uint32_t(n)];
    // Acts only on three or more tracks whose first has a single key. A second call finds two
    // tracks and does nothing.
    if (anim.aTracks.GetSize() < 3 || anim.aTracks[0].aKeys.GetSize() != 1)
        return;
    // Removing the second track repeatedly keeps the first and the last: five tracks lose the
    // three in between.
    while (anim.aTracks.GetSize() > 2)
        anim.aTracks.RemoveAt(1);
    Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                           "Redundant animation keys have been found, and removed. Mesh name: %s, animation name: %s\n",
                           pMesh->m_sName.c_str(), m_sRaiseAni.c_str());
}
