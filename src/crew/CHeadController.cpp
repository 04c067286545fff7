/*
 * Turns a head and its eyes towards a point, on top of whatever pose the animation gives. The look
 * commands store the point and move the mode from rest to aiming, and stopping moves it to
 * returning until the head is back at the animated angles. On each Update, Aim brings the point
 * into the neck's frame, ShareTurn splits the turn between head and eyes, WriteHead writes the
 * head bone and PoseEyes sets the eye tracks. Node and animation indices come from Resolve, which
 * has to run again whenever the names or the mesh change.
 */
#include "crew/CHeadController.h"

#include "crew/CHumanMesh.h"
#include "crew/CLookTarget.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

// The head's reference frame leans 20 degrees forward of the bone's rest.
constexpr float kReferenceTilt = -0.3490656f;

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// A track position between two limits; equal limits give the middle.
float TrackPosition(float v, float lo, float hi)
{
    const float span = hi - lo;
    return std::fabs(span) > 1e-6f ? (v - lo) / span : 0.5f;
}

// The share of a turn one part takes by the limits on the turn's side.
float Share(float fTurn, float fOwn, float fOther)
{
    // The two calls with the limits swapped add up to the whole turn: a turn of 60 with limits of
    // 70 and 30 splits into 42 and 18. Negative limits work alike, since the signs in the quotient
    // cancel and the turn keeps its own.
    const float fSum = fOwn + fOther;
    return std::fabs(fSum) > 1e-6f ? fTurn * fOwn / fSum : 0.0f;
}

} // namespace

CHeadController::~CHeadController() = default;

float CHeadController::Now() { return CurrentFrame().fGameTime; }

void CHeadController::Transfer(EdaxArchive& ar)
{
    RecordField(ar, head_bone, "head_bone", EDAX_F_KEEP);
    RecordField(ar, neck_bone, "neck_bone", EDAX_F_KEEP);
    RecordField(ar, eye_locator, "eye_locator", EDAX_F_KEEP);
    RecordField(ar, leye_yaw_ani, "leye_yaw_ani");
    RecordField(ar, reye_yaw_ani, "reye_yaw_ani");
    RecordField(ar, eye_pitch_ani, "eye_pitch_ani");
    RecordField(ar, eye_blink_ani, "eye_blink_ani");
    RecordField(ar, head_min_yaw, "head_min_yaw", EDAX_F_KEEP);
    RecordField(ar, head_max_yaw, "head_max_yaw", EDAX_F_KEEP);
    RecordField(ar, head_yaw_offset, "head_yaw_offset", EDAX_F_KEEP);
    RecordField(ar, head_min_pitch, "head_min_pitch", EDAX_F_KEEP);
    RecordField(ar, head_max_pitch, "head_max_pitch", EDAX_F_KEEP);
    RecordField(ar, head_pitch_offset, "head_pitch_offset", EDAX_F_KEEP);
    RecordField(ar, eye_min_yaw, "eye_min_yaw", EDAX_F_KEEP);
    RecordField(ar, eye_max_yaw, "eye_max_yaw", EDAX_F_KEEP);
    RecordField(ar, eye_yaw_offset, "eye_yaw_offset", EDAX_F_KEEP);
    RecordField(ar, eye_min_pitch, "eye_min_pitch", EDAX_F_KEEP);
    RecordField(ar, eye_max_pitch, "eye_max_pitch", EDAX_F_KEEP);
    RecordField(ar, eye_pitch_offset, "eye_pitch_offset", EDAX_F_KEEP);
    RecordField(ar, eye_left_reduction, "eye_left_reduction", EDAX_F_KEEP);
    RecordField(ar, eye_right_reduction, "eye_right_reduction", EDAX_F_KEEP);
    RecordField(ar, head_turn_rate, "head_turn_rate", EDAX_F_KEEP);
    // A rate outside 0..1 would overshoot or run away.
    if (!(head_turn_rate >= 0.0f && head_turn_rate <= 1.0f))
        head_turn_rate = 0.9f;
}

void CHeadController::LoadXml(XmlDocument& doc)
{
    // The base class fills in the names first; resolving earlier would look up the old ones.
    EdaxStruct::LoadXml(doc);
    Resolve();
}

void CHeadController::BindMesh(CHumanMesh* pMesh)
{
    m_pMesh = pMesh;
    Resolve();
}

void CHeadController::Resolve()
{
    // All indices are cleared first, so without a mesh none is left pointing into the previous
    // one.
    m_nEyeLocator = m_nHeadBone = m_nNeckBone = -1;
    m_nEyePitchAni = m_nLeftEyeYawAni = m_nRightEyeYawAni = m_nEyeBlinkAni = -1;
    if (!m_pMesh)
        return;
    m_nEyeLocator = m_pMesh->FindNode(eye_locator);
    m_nHeadBone = m_pMesh->FindNode(head_bone);
    m_nNeckBone = m_pMesh->FindNode(neck_bone);
    if (const CSceneObject* pShared = m_pMesh->GetMesh()) {
        const auto find = [&](const StringA& s) { return s.IsEmpty() ? -1 : pShared->FindAnimation(s); };
        m_nEyePitchAni = find(eye_pitch_ani);
        m_nLeftEyeYawAni = find(leye_yaw_ani);
        m_nRightEyeYawAni = find(reye_yaw_ani);
        m_nEyeBlinkAni = find(eye_blink_ani);
    }
    // The reference takes its position from the head bone's local matrix at this moment. The
    // inverse is cached beside it and must be renewed together with it, because MeasureAnimated
    // relies on the pair matching.
    m_mxReference = float4x3(MatrixRotationZ3x3(kReferenceTilt), HeadLocal().Translation());
    m_mxReferenceInv = InverseAdjugate(m_mxReference);
}

float4x3 CHeadController::HeadLocal() const
{
    if (!m_pMesh || m_nHeadBone < 0 || uint32_t(m_nHeadBone) >= m_pMesh->GetNodeLocals().GetSize())
        return float4x3::Identity();
    return m_pMesh->GetNodeLocals()[uint32_t(m_nHeadBone)];
}

float4x3 CHeadController::NeckFrame() const
{
    float4x3 mxNeck = float4x3::Identity();
    if (m_pMesh && m_nNeckBone >= 0) {
        // The neck matrix must be in the same space as the look point, so m_bWorldPoint chooses
        // between the shifted node matrix and the object-space one.
        if (m_bWorldPoint)
            mxNeck = m_pMesh->GetNodeMatrixShifted(m_nNeckBone);
        else if (uint32_t(m_nNeckBone) < m_pMesh->GetNodeObjects().GetSize())
            mxNeck = m_pMesh->GetNodeObjects()[uint32_t(m_nNeckBone)];
    }
    return m_mxReference * mxNeck;
}

// ---- commands ---------------------------------------------------------------------------

void CHeadController::LookAtPoint(const float3& vcPoint, bool bWorld)
{
    m_bWorldPoint = bWorld ? 1 : 0;
    m_vcLookPoint = vcPoint;
    // While aiming, a new point simply replaces the old one. While returning it is only stored,
    // and aiming starts again through a later call made at rest.
    if (m_eMode == kRest && m_bAimAllowed)
        StartAiming();
}

void CHeadController::LookAt(CLookTarget* pTarget)
{
    if (pTarget)
        LookAtPoint(pTarget->GetTargetPosition(), (pTarget->GetFlags() & CLookTarget::kWithPosition) != 0);
    else
        StopAim();
}

void CHeadController::BeginAim()
{
    m_bAimAllowed = 1;
    if (m_eMode == kRest)
        StartAiming();
}

void CHeadController::StartAiming()
{
    m_eMode = kAiming;
    m_fModeTime = Now();
    m_mxHead = HeadLocal();
    // Smoothing starts from the angles the head has now, so it does not jump when aiming begins.
    MeasureAnimated(m_fYaw, m_fPitch);
}

void CHeadController::StopAim()
{
    if (m_eMode != kAiming)
        return;
    m_eMode = kReturning;
    m_fModeTime = Now();
    if (m_pMesh) {
        // The aimed pose is written before measuring, because MeasureAnimated reads the bone's
        // local matrix and the return has to start from where the aim left the head.
        WriteHead(true);
        MeasureAnimated(m_fYaw, m_fPitch);
    }
}

void CHeadController::DisableAim()
{
    m_bAimAllowed = 0;
    if (m_eMode == kAiming)
        StopAim();
}

float3 CHeadController::GetHeadPosition() const
{
    return m_pMesh && m_nHeadBone >= 0 ? m_pMesh->GetNodeMatrixShifted(m_nHeadBone).Translation() : float3{};
}

// These angles stay apart from the aimed ones: they are added only when the head is written or the
// eyes are posed, after smoothing and limits, and MeasureAnimated takes the head's share off
// again.
void CHeadController::SetSpeechAngles(float fYaw, float fPitch, float fRoll, float fEyeYaw, float fEyePitch) noexcept
{
    m_fYawAdd = fYaw;
    m_fPitchAdd = fPitch;
    m_fRollAdd = fRoll;
    m_fEyeYawAdd = fEyeYaw;
    m_fEyePitchAdd = fEyePitch;
}

// ---- the turn ---------------------------------------------------------------------------

void CHeadController::MeasureAnimated(float& fYaw, float& fPitch) const
{
    // The head's row 0, seen in the reference frame, gives both angles: its height gives the pitch
    // and its direction in the x-z plane the yaw. The clamp keeps a rounding error just above 1
    // from making asin return NaN.
    const float3 v = Transform(HeadLocal().Row(0), m_mxReferenceInv.Rotation());
    fPitch = std::asin(Clamp(v.y, -1.0f, 1.0f)) * kDegrees - m_fPitchAdd;
    fYaw = -std::atan2(v.z, v.x) * kDegrees - m_fYawAdd;
}

void CHeadController::TurnHead(float fYaw, float fPitch, float fStep)
{
    // The yaw limits apply to the angle with its offset included, while the pitch limits move with
    // their offset: with a pitch offset of 10 and a maximum of 30, a pitch of 50 ends at 40.
    const float fTargetYaw = std::min(std::max(fYaw + head_yaw_offset, head_min_yaw), head_max_yaw);
    const float fTargetPitch = std::min(std::max(fPitch + head_pitch_offset, head_min_pitch + head_pitch_offset),
                                        head_max_pitch + head_pitch_offset);
    // A long frame still smooths in steps of 10 ms; a runaway step is cut.
    for (int n = 0; fStep > 0.0f && n < 1000; ++n) {
        fStep -= kSmoothingStep;
        // With a rate of 0.9 each step covers a tenth of what is left: from 0 towards 40 the yaw
        // goes to 4, then 7.6. A rate of 1 never moves.
        m_fYaw = m_fYaw * head_turn_rate + (1.0f - head_turn_rate) * fTargetYaw;
        m_fPitch = m_fPitch * head_turn_rate + (1.0f - head_turn_rate) * fTargetPitch;
    }
    if (m_fYaw > 360.0f)
        m_fYaw = 0.0f;
    if (m_fPitch > 360.0f)
        m_fPitch = 0.0f;
}

void CHeadController::SetEyeAngles(float fYaw, float fPitch)
{
    m_fEyeYaw = std::max(std::min(fYaw + eye_yaw_offset, eye_max_yaw), eye_min_yaw);
    m_fEyePitch = std::max(std::min(fPitch + eye_pitch_offset, eye_max_pitch), eye_min_pitch);
}

void CHeadController::ShareTurn(const float3& d, float fStep)
{
    m_vcLookDir = float3{-d.z, d.y, -d.x};
    // Straight ahead is -x, which gives a yaw of zero. The test for a vertical direction is needed
    // because negating zeros gives atan2 two negative zeros, for which it returns half a turn
    // instead of none.
    const float fYaw = (d.z == 0.0f && d.x == 0.0f) ? 0.0f : -std::atan2(-d.z, -d.x) * kDegrees;
    const float fPitch = d.y == 0.0f ? 0.0f : -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees;
    const bool bLeft = fYaw > 0.0f;
    const float H = bLeft ? head_max_yaw : head_min_yaw;
    const float E = bLeft ? eye_max_yaw : eye_min_yaw;
    const bool bUp = fPitch > 0.0f;
    const float HP = bUp ? head_max_pitch : head_min_pitch;
    const float EP = bUp ? eye_max_pitch : eye_min_pitch;
    TurnHead(Share(fYaw, H, E), Share(fPitch, HP, EP), fStep);
    // The eye factors scale only the eyes' part; the head does not make up for what they leave
    // out.
    SetEyeAngles(m_fEyeYawShare * Share(fYaw, E, H), m_fEyePitchShare * Share(fPitch, EP, HP));
}

void CHeadController::Aim(float fStep)
{
    const float4x3 mxFrame = NeckFrame();
    const float3 vcLocal = TransformPoint(m_vcLookPoint, InverseAdjugate(mxFrame));
    if (m_pMesh && m_nEyeLocator >= 0) {
        float3 vcEyes;
        if (m_bWorldPoint)
            vcEyes = m_pMesh->GetNodeMatrixShifted(m_nEyeLocator).Translation();
        else if (uint32_t(m_nEyeLocator) < m_pMesh->GetNodeObjects().GetSize())
            vcEyes = m_pMesh->GetNodeObjects()[uint32_t(m_nEyeLocator)].Translation();
        // The distance runs from the eyes, not the neck, and PoseEyes uses it again to converge
        // them. Without an eye locator the previous distance stays in force.
        m_fTargetDistance = Length(m_vcLookPoint - vcEyes);
    }
    // Written as a negation so that a NaN distance is refused as well. The angles then stay as
    // they were, and Update still writes the head with them.
    if (!(m_fTargetDistance >= kNearestPoint))
        return;
    ShareTurn(Normalize(vcLocal), fStep);
}

void CHeadController::WriteHead(bool bKeep)
{
    if (!m_pMesh || m_nHeadBone < 0)
        return;
    const float3x3 R = RotationMatrixFromAngles((m_fYaw + m_fYawAdd) * kRadians, (m_fRoll + m_fRollAdd) * kRadians,
                                                (m_fPitch + m_fPitchAdd) * kRadians);
    const float3x3 mxRef = m_mxReference.Rotation();
    const float3 vcBone = HeadLocal().Translation();
    const float4x3 mx(R * mxRef, Transform(vcBone, mxRef) + m_mxReference.Translation());
    m_pMesh->SetNodeLocal(m_nHeadBone, mx);
    if (bKeep)
        m_mxHead = mx;
}

void CHeadController::Update(float fFrameStep)
{
    const FrameValues& frame = CurrentFrame();
    // When game time stands still the step is zero: TurnHead leaves the angles alone, but the pose
    // is still written.
    const float fStep = frame.fGameTime > frame.fPrevGameTime ? fFrameStep : 0.0f;
    if (m_eMode == kAiming && m_bAimAllowed) {
        Aim(fStep);
        WriteHead(true);
    } else if (m_eMode == kReturning) {
        float fYaw = 0.0f, fPitch = 0.0f;
        MeasureAnimated(fYaw, fPitch);
        if (std::fabs(m_fYaw - fYaw) < kSettled && std::fabs(m_fPitch - fPitch) < kSettled) {
            m_eMode = kRest;
            m_fModeTime = Now();
        }
        // TurnHead adds the offsets itself, so they are taken off first and the target becomes the
        // animated angle. This also runs on the update that settles, so the head gets one last
        // write after the mode is back at rest.
        TurnHead(fYaw - head_yaw_offset, fPitch - head_pitch_offset, fStep);
        SetEyeAngles(eye_yaw_offset, eye_pitch_offset);
        WriteHead(false);
    }
    if (m_bEyes)
        PoseEyes();
}

void CHeadController::PoseEyes()
{
    const float fYaw = m_fEyeYaw + m_fEyeYawAdd;
    const float fPitch = m_fEyePitch + m_fEyePitchAdd;
    const bool bAtLimit = fYaw <= eye_min_yaw || fYaw >= eye_max_yaw;
    // The nearer the point, the more the eyes converge: the angle is subtracted for the left eye
    // and added for the right. At a yaw limit or without a distance it is zero and both eyes share
    // one yaw.
    const float c = m_fTargetDistance > 0.0f && !bAtLimit ? std::atan2(kEyeHalfSpan, m_fTargetDistance) * kDegrees : 0.0f;
    m_vcEyeTracks = float3{TrackPosition(fYaw - c, eye_min_yaw, eye_max_yaw) + eye_left_reduction,
                           TrackPosition(fYaw + c, eye_min_yaw, eye_max_yaw) + eye_right_reduction,
                           TrackPosition(fPitch, eye_min_pitch, eye_max_pitch)};
    if (!m_pMesh)
        return;
    if (m_nLeftEyeYawAni >= 0)
        m_pMesh->SetAnimationPosition(m_vcEyeTracks.x, nullptr, m_nLeftEyeYawAni);
    if (m_nRightEyeYawAni >= 0)
        m_pMesh->SetAnimationPosition(m_vcEyeTracks.y, nullptr, m_nRightEyeYawAni);
    if (m_nEyePitchAni >= 0)
        m_pMesh->SetAnimationPosition(m_vcEyeTracks.z, nullptr, m_nEyePitchAni);
}
