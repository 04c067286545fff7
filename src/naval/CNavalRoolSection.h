#pragma once
#include "naval/CNavalFormalComponent.h"

#include <sigc++/connection.h>

// The steering gear: holds the rudder angle (degrees) and turns it towards
// its target at a limited rate, once a physics step. Rudders pose their
// blades by it; screws deflect their thrust by it when it steers through them.
class CNavalRoolSection : public CNavalFormalComponent {
public:
    explicit CNavalRoolSection(CNavalObject* pOwner);

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    bool Update(const float4x3& mParentWorld) override;
    void OnOwnerAttached() override;

    void OnPhysicsStep(float fStep);
    // Clamped into the range; ignored while the vessel is not controllable.
    void SetTargetAngle(float fAngle);
    void ResetAngle() noexcept { m_angle = 0.0f; }

    float GetAngle() const noexcept { return m_angle; }
    float GetTargetAngle() const noexcept { return m_targetAngle; }
    float GetMinAngle() const noexcept { return m_minAngle; }
    float GetMaxAngle() const noexcept { return m_maxAngle; }
    float GetRotationSpeed() const noexcept { return m_rotationSpeed; }
    int GetRotateForceDir() const noexcept { return m_rotateForceDir; }
    void SetForbidRool(bool bForbid) noexcept { m_bForbidRool = bForbid ? 1 : 0; }
    bool IsRoolForbidden() const noexcept { return m_bForbidRool != 0; }

protected:
    sigc::connection m_connPhysicsStep;
    float m_rotationSpeed = 0.0f;
    float m_minAngle = 0.0f;
    float m_maxAngle = 0.0f;
    int m_bForbidRool = 0;
    float m_angle = 0.0f;
    float m_targetAngle = 0.0f;
    int m_rotateForceDir = 0;
};
