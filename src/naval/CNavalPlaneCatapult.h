#pragma once
#include "config/ScriptSignals.h"
#include "naval/CNavalInteractiveComponent.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CGameObject;
class INavalCatapultPlane;

// A turntable on a vessel that carries one aircraft, turns it to a side and
// launches it along its rail: the aircraft rides the tip while the shoot
// animation plays over the time it needs to cover the rail at its launch
// speed, then flies off on its own. Scripts drive it; afterwards it turns
// back to the middle by itself.
class CNavalPlaneCatapult : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    enum State : int32_t {
        kIdle = 0,
        kReturning = 1,
        kAtLeft = 2,
        kTurningLeft = 3,
        kAtRight = 4,
        kTurningRight = 5,
        kWaiting = 6,
        kLaunching = 7,
    };

    // The vessel factory's "plane_catapult".
    static void RegisterKind();

    explicit CNavalPlaneCatapult(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;
    // Hung on the vessel: the rail measured along the shoot animation.
    void AttachToOwner() override;

    const StringA& GetPlaneName() const noexcept { return m_sAirPlane; }
    // False for no aircraft, one that is not an aircraft, or while one is
    // carried already.
    bool AttachPlane(CAbstractInteractiveObject* pPlane);
    // The turning orders are taken in every state.
    void RotateLeft() { m_nState = kTurningLeft; }
    void RotateRight() { m_nState = kTurningRight; }
    void Park() { m_nState = kReturning; }
    // Only at a side stop.
    bool Shoot();
    bool CanShoot() const { return m_nState == kIdle && GetPlane(); }

    // One update's turning and launching over dt seconds.
    void Animate(float dt);

    // The rail's length from the shoot animation's pose at 1.0 down to 0.1.
    static float MeasureRail(CGameObject& mesh, int nTip, int nShootAnimation);
    // rail / speed; 0 for a speed that cannot be divided by.
    static float LaunchTime(float fRail, float fSpeed) noexcept;

    int32_t GetState() const noexcept { return m_nState; }
    float GetTurnPosition() const noexcept { return m_fTurnPosition; }
    float GetTurnSpeed() const noexcept { return m_fTurnSpeed; }
    float GetShootPosition() const noexcept { return m_fShootPosition; }
    float GetRailLength() const noexcept { return m_fRailLength; }
    float GetLaunchSpeed() const noexcept { return m_fLaunchSpeed; }
    float GetLaunchTime() const noexcept { return m_fLaunchTime; }
    CAbstractInteractiveObject* GetPlane() const;
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    // For a catapult built by hand.
    void SetRailLength(float fRail) noexcept { m_fRailLength = fRail; }

    ScriptSignalObject signalShotOffToPython;
    ScriptSignalObject signalTurnOffToPython;
    ScriptSignalVoid signalShotOff;

private:
    INavalCatapultPlane* Plane() const;
    void Turn(float dt);
    void Launch(float dt);
    void PoseRotation(float fPosition);
    void PlaceMesh(const float4x3& mParentWorld);

    int32_t m_nState = kIdle;
    StringA m_sMesh;
    StringA m_sRotationAni;
    StringA m_sShootAni;
    StringA m_sTipLocator;
    StringA m_sAirPlane;
    int m_nTip = -1;
    int m_nRotationAni = -1;
    int m_nShootAni = -1;
    float m_fRotationAcceleration = 0.0f;
    float m_fRotationMaxSpeed = 0.0f;
    float m_fTurnSpeed = 0.0f;
    float m_fLeftPos = 0.0f;
    float m_fRightPos = 0.0f;
    float m_fInitAngle = 0.0f;
    float m_fTurnPosition = 0.0f;
    float m_fShootPosition = 0.0f;
    float m_fShootDelay = 0.0f;
    float m_fRailLength = 0.0f;
    float m_fPlaneVelocityFraction = 0.0f;
    float m_fLaunchSpeed = 0.0f;
    float m_fLaunchTime = 0.0f;
    float m_fTimer = 0.0f;
    CGameObject* m_pMesh = nullptr;
    // Released elsewhere (shot down, mission over) it reads null.
    ObjectPtr m_plane;
};
