#pragma once
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/WorldServices.h"

#include <cstdint>
#include <memory>

class CGameObject;

// The gun crew of a turret as the turret sees it (the crews implement it):
// whether the layers are at their handwheels, and where the handwheels are.
class ITurretTeam {
public:
    virtual bool IsTurnReady(int32_t nArg) const = 0;
    virtual bool IsRaiseReady(int32_t nArg) const = 0;
    virtual void SetYawInput(float fPosition, int32_t nArg) = 0;
    virtual void SetRaiseInput(float fPosition, int32_t nArg) = 0;

protected:
    ~ITurretTeam() = default;
};

// Turns a gun or searchlight mesh toward a target: a yaw (0..360 degrees
// about the vertical) and a pitch move at limited speeds within yaw limits,
// a pitch floor that depends on the yaw and a firing floor; idle weapons
// park. The result poses the mesh's rotate, raise and handwheel animations
// while two sounds follow the motion. Embedded in weapons and searchlights,
// which update it and give it its targets.
class CTurettObject : public EdaxStruct {
public:
    static constexpr const char* kLogSource = "OBJECTS/TurettObject";
    static constexpr float kNoTarget = 1000.0f;

    enum SoundBehavior : uint32_t {
        kRisePitch = 1,
        kRotatePitch = 2,
        kRise3rdPerson = 4,
        kRotate3rdPerson = 8,
    };
    enum Mode : uint32_t { kFollow = 0, kHold = 1, kPark = 2, kSweepToMax = 3, kSweepToMin = 4 };

    CTurettObject();
    ~CTurettObject() override;

    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;

    void SetMeshObjects(CGameObject* pHiPoly, CGameObject* pLoPoly);
    // Chooses the mesh in use, finds its animations, hangs the sounds on it
    // and measures the pitch the raise animation spans.
    void BindMesh(bool bHiPoly);
    void SetFocus(bool bFocus);
    void SetLocator(const StringA& sName);
    void SetupAiming(const KeyCurve& movementLimit, const KeyCurve& actionLimit, float fMinYaw, float fMaxYaw,
                     bool bNeedYawParking, bool bNeedPitchParking, float fParkYaw, float fParkPitch);
    void AimAt(const float3& vcPoint);
    void SetTargetDirection(const float3& vcDirection) noexcept { m_vcTargetDirection = vcDirection; }
    const float3& GetTargetDirection() const noexcept { return m_vcTargetDirection; }

    void Follow() noexcept { m_dwMode = kFollow; }
    void Hold() noexcept { m_dwMode = kHold; }
    void Park() noexcept { m_dwMode = kPark; }
    bool IsHolding() const noexcept { return m_dwMode == kHold; }
    void SetMode(uint32_t dwMode) noexcept { m_dwMode = dwMode; }
    uint32_t GetMode() const noexcept { return m_dwMode; }

    void Update();
    void SetDisabled(bool bDisabled) noexcept { m_bDisabled = bDisabled; }

    // Motion toward targets; public for the owners that drive it directly.
    void TurnTo(float fYaw, float fPitch);
    void TurnYawTo(float fTarget);
    void TurnPitchTo(float fTarget);
    void StepParking();
    void ApplyPose();
    // Cuts a raise animation whose first track holds one key to its first
    // and last tracks.
    void PrepareRaiseAnimation(CGameObject* pObject);

    // ---- queries ----
    float3 GetAimPoint() const;
    bool IsAimedAt(float fYawTolerance) const;
    // Whether the axes that park are at their parking angles.
    bool IsAimed() const;
    bool CanFireAt(const float3& vcDirection) const;
    bool GetTargetAngles(float& fYaw, float& fPitch) const;
    float4x3 GetPivotMatrix() const;
    float3 GetOwnerPosition() const;
    float GetYaw() const noexcept { return m_fYaw; }
    float GetPitch() const noexcept { return m_fPitch; }
    float GetPrevYaw() const noexcept { return m_fPrevYaw; }
    float GetPrevPitch() const noexcept { return m_fPrevPitch; }
    float GetYawSpeed() const noexcept { return m_fYawSpeed; }
    float GetPitchSpeed() const noexcept { return m_fPitchSpeed; }
    float GetYawPosition() const;
    float GetRaisePosition() const;
    float PitchToRaisePosition(float fPitch) const;
    void SetYaw(float fYaw) noexcept { m_fYaw = fYaw; }
    void SetPitch(float fPitch) noexcept { m_fPitch = fPitch; }
    void SetRange(float fRange) noexcept { m_fRange = fRange; }
    float GetRange() const noexcept { return m_fRange; }
    float GetMinYaw() const noexcept { return m_fMinYaw; }
    float GetMinPitch() const noexcept { return m_fMinPitch; }
    float GetMaxPitch() const noexcept { return m_fMaxPitch; }
    float GetMaxYaw() const noexcept { return m_fMaxYaw; }
    float GetParkYaw() const noexcept { return m_fParkYaw; }
    float GetParkPitch() const noexcept { return m_fParkPitch; }
    float2 GetRaiseRange() const noexcept { return m_vcRaiseRange; }
    float2 GetTargetRate() const { return m_targetRate.GetAverage(); }
    float GetYawTarget() const noexcept { return m_fYawTarget; }
    void SetYawTarget(float fYaw) noexcept { m_fYawTarget = fYaw; }
    float GetPitchTarget() const noexcept { return m_fPitchTarget; }
    bool IsYawTargetClamped() const noexcept { return m_bYawTargetClamped; }
    bool IsStuckToBorder() const noexcept { return m_bStickToBorder; }
    bool IsFocused() const noexcept { return m_bFocus; }
    void SetParkingAllowed(bool bAllowed) noexcept { m_bParkingAllowed = bAllowed; }
    void SetTeam(ITurretTeam* pTeam) noexcept { m_pTeam = pTeam; }
    ITurretTeam* GetTeam() const noexcept { return m_pTeam; }
    CGameObject* GetCurrentObject() const noexcept { return m_pCurrent; }
    const KeyCurve& GetMovementLimit() const noexcept { return m_movementLimit; }
    const KeyCurve& GetActionLimit() const noexcept { return m_actionLimit; }
    int32_t GetRotateAnimation() const noexcept { return m_nRotateAni; }
    int32_t GetRaiseAnimation() const noexcept { return m_nRaiseAni; }
    IObjectSound* GetRiseSound() const noexcept { return m_pRiseSound.get(); }
    IObjectSound* GetRotateSound() const noexcept { return m_pRotateSound.get(); }
    uint32_t GetSoundBehavior() const noexcept { return m_dwSoundBehavior; }

private:
    void MeasureRaiseRange();
    void UpdateSounds();
    // A direction in the current mesh object's frame, its length kept.
    float3 ToObjectFrame(const float3& v) const;
    static void DetachSound(IObjectSound* pSound);

    uint32_t m_dwSoundBehavior = 0;
    float m_fRiseSoundPitch = 1.0f;
    float m_fRotateSoundPitch = 1.0f;
    std::unique_ptr<IObjectSound> m_pRiseSound;
    std::unique_ptr<IObjectSound> m_pRotateSound;
    bool m_bFocus = false;
    ITurretTeam* m_pTeam = nullptr;
    CGameObject* m_pHiPoly = nullptr;
    CGameObject* m_pLoPoly = nullptr;
    CGameObject* m_pCurrent = nullptr;
    StringA m_sYawSpeedAni;
    StringA m_sPitchSpeedAni;
    StringA m_sRotateAni;
    StringA m_sRaiseAni;
    int32_t m_nRotateAni = -1;
    int32_t m_nRaiseAni = -1;
    int32_t m_nYawSpeedAni = -1;
    int32_t m_nPitchSpeedAni = -1;
    StringA m_sPivotLocator;
    int32_t m_nPivotNode = -1;
    RunningAverage2 m_targetRate;
    float m_fYawTarget = kNoTarget;
    float m_fPitchTarget = kNoTarget;
    uint32_t m_dwMode = kHold;
    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 0.0f;
    float m_fYawAniOffset = 0.0f;
    float m_fMaxYawSpeed = 0.0f;
    float m_fYawSpeed = 0.0f;
    float m_fYawAcc = 0.0f;
    float m_fYaw = 0.0f;
    float m_fPrevYaw = 0.0f;
    float m_fParkYaw = 0.0f;
    bool m_bRotateBlocked = false;
    float2 m_vcRaiseRange{0.0f, 0.0f};
    float m_fMinPitch = 0.0f;
    float m_fMaxPitch = 0.0f;
    float m_fMaxPitchSpeed = 0.0f;
    float m_fPitchSpeed = 0.0f;
    float m_fPitchAcc = 0.0f;
    float m_fPitch = 0.0f;
    float m_fPrevPitch = 0.0f;
    float m_fParkPitch = 0.0f;
    float m_fLastRotateTime = 0.0f;
    float m_fLastRiseTime = 0.0f;
    float3 m_vcTargetDirection{};
    float m_fRange = 1e12f;
    KeyCurve m_movementLimit;
    KeyCurve m_actionLimit;
    bool m_bStickToBorder = false;
    bool m_bFirstThink = true;
    bool m_bNeedYawParking = false;
    bool m_bNeedPitchParking = false;
    bool m_bParkingAllowed = true;
    bool m_bYawTargetClamped = false;
    bool m_bDisabled = false;
};
