#pragma once
// Turns a person's head towards a point and moves his eyes, on top of the
// body animation: the turn is shared between head and eyes by their angle
// limits, the head follows its target smoothly (a share of the angle kept
// per 10 ms) and the eyes are posed through three pose tracks of the mesh.
// Speech adds its own head and eye angles on top. Angles are degrees.
#include "core/Matrix.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

class CHumanMesh;
class CLookTarget;

class CHeadController : public EdaxStruct {
public:
    enum Mode : int32_t { kRest = 0, kAiming = 1, kReturning = 3 };
    static constexpr float kDegrees = 57.295826f;
    static constexpr float kRadians = 0.017453279f;
    static constexpr float kSmoothingStep = 0.01f;
    // Half the distance between the eyes, for their convergence.
    static constexpr float kEyeHalfSpan = 0.04f;
    static constexpr float kNearestPoint = 0.001f;
    static constexpr float kSettled = 0.001f;

    CHeadController() = default;
    ~CHeadController() override;

    void Transfer(EdaxArchive& ar) override;
    // Reads the file, then finds its nodes and tracks again in the mesh.
    void LoadXml(XmlDocument& doc) override;

    void BindMesh(CHumanMesh* pMesh);
    // bWorld: the point is in game coordinates (else the mesh's own).
    void LookAtPoint(const float3& vcPoint, bool bWorld);
    // The target's position (null: the head goes back to the animation).
    void LookAt(CLookTarget* pTarget);
    void BeginAim();
    void StopAim();
    void DisableAim();
    float3 GetHeadPosition() const;
    void Update(float fFrameStep);

    // ---- what speech adds ----
    void SetSpeechAngles(float fYaw, float fPitch, float fRoll, float fEyeYaw, float fEyePitch) noexcept;
    float3 GetSpeechHeadAngles() const noexcept { return {m_fYawAdd, m_fPitchAdd, m_fRollAdd}; }
    float2 GetSpeechEyeAngles() const noexcept { return {m_fEyeYawAdd, m_fEyePitchAdd}; }

    // The person's detail level switches the head off at a distance.
    void SetEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled ? 1 : 0; }
    bool IsEnabled() const noexcept { return m_bEnabled != 0; }
    bool IsAimAllowed() const noexcept { return m_bAimAllowed != 0; }
    int32_t GetMode() const noexcept { return m_eMode; }
    float GetYaw() const noexcept { return m_fYaw; }
    float GetPitch() const noexcept { return m_fPitch; }
    float GetEyeYaw() const noexcept { return m_fEyeYaw; }
    float GetEyePitch() const noexcept { return m_fEyePitch; }
    float GetTargetDistance() const noexcept { return m_fTargetDistance; }
    int32_t GetHeadBone() const noexcept { return m_nHeadBone; }
    int32_t GetEyeLocator() const noexcept { return m_nEyeLocator; }
    // The last eye track positions: left yaw, right yaw, pitch.
    const float3& GetEyeTrackPositions() const noexcept { return m_vcEyeTracks; }

    // ---- the turn itself (public for tests) ----
    // The head's smoothed turn towards the angles, within its limits.
    void TurnHead(float fYaw, float fPitch, float fStep);
    // The eyes at once, within their limits.
    void SetEyeAngles(float fYaw, float fPitch);
    // Shares a turn towards a direction in the reference frame between head
    // and eyes (x, y, z as the frame has them).
    void ShareTurn(const float3& vcDirection, float fStep);
    void PoseEyes();

private:
    void Resolve();
    void StartAiming();
    void Aim(float fStep);
    void WriteHead(bool bKeep);
    // The head's angles as the animation poses them.
    void MeasureAnimated(float& fYaw, float& fPitch) const;
    float4x3 HeadLocal() const;
    float4x3 NeckFrame() const;
    static float Now();

    float m_fYaw = 0.0f, m_fYawAdd = 0.0f;
    float m_fPitch = 0.0f, m_fPitchAdd = 0.0f;
    float m_fRoll = 0.0f, m_fRollAdd = 0.0f;
    float m_fEyeYaw = 0.0f, m_fEyeYawAdd = 0.0f;
    float m_fEyePitch = 0.0f, m_fEyePitchAdd = 0.0f;
    int32_t m_eMode = kRest;
    float m_fModeTime = -1.0f;
    CHumanMesh* m_pMesh = nullptr;
    float4x3 m_mxReference = float4x3::Identity();
    float4x3 m_mxReferenceInv{};
    float4x3 m_mxHead{};
    float3 m_vcLookPoint;
    float3 m_vcLookDir;
    int32_t m_nEyeLocator = -1;
    int32_t m_nHeadBone = -1;
    int32_t m_nNeckBone = -1;
    int32_t m_nEyePitchAni = -1;
    int32_t m_nLeftEyeYawAni = -1;
    int32_t m_nRightEyeYawAni = -1;
    int32_t m_nEyeBlinkAni = -1;
    StringA head_bone{"Head"};
    StringA neck_bone{"Neck"};
    StringA eye_locator{"Watcher"};
    StringA leye_yaw_ani;
    StringA reye_yaw_ani;
    StringA eye_pitch_ani;
    StringA eye_blink_ani;
    float head_min_yaw = -90.0f;
    float head_max_yaw = 90.0f;
    float head_yaw_offset = 0.0f;
    float head_min_pitch = -50.0f;
    float head_max_pitch = 40.0f;
    float head_pitch_offset = 20.0f;
    // A file without them: eyes within 30 degrees, straight ahead.
    float eye_min_yaw = -30.0f;
    float eye_max_yaw = 30.0f;
    float eye_yaw_offset = 0.0f;
    float eye_min_pitch = -30.0f;
    float eye_max_pitch = 30.0f;
    float eye_pitch_offset = 0.0f;
    float eye_left_reduction = 0.0f;
    float eye_right_reduction = 0.0f;
    float m_fTargetDistance = -1.0f;
    float head_turn_rate = 0.9f;
    int32_t m_bWorldPoint = 1;
    int32_t m_bEyes = 1;
    int32_t m_bAimAllowed = 1;
    int32_t m_bEnabled = 1;
    float m_fEyeYawShare = 1.0f;
    float m_fEyePitchShare = 1.0f;
    float3 m_vcEyeTracks;
};
