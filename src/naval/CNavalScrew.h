#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalServices.h"

#include <sigc++/connection.h>

class CNavalMachineSection;
class CNavalRoolSection;
class CPhysActor;

// A screw: pushes the hull along its shaft with the revolutions of its
// machine section, deflecting the thrust when its steering section steers
// through the screws; turns its mesh with the engine.
class CNavalScrew : public CNavalInteractiveComponent, public INavalDriveLink {
public:
    // The bubbles behind a turning screw.
    struct SBubbleEmy : EdaxStruct {
        StringA m_sLocator;
        float m_fMinSpeed = 0.0f;
        float m_fMaxSpeed = 0.0f;
        float m_fSpeedCoefficient = 0.0f;
        StringA m_sEmitter;
        float m_fSpeedRange = 0.0f;

        void Transfer(EdaxArchive& ar) override;
        void LoadXml(XmlDocument& doc) override;
    };

    static constexpr float kThrustFactor = 1800.0f;
    static constexpr float kMaxVisualTurn = 4.1f;

    explicit CNavalScrew(CNavalObject* pOwner);

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void AttachToOwner() override;
    CNavalMachineSection* GetDriveSection() const override { return m_pMachineSection; }

    // The thrust of one physics step on the hull actor.
    void OnPhysicsStep(CPhysActor* pActor, float fStep);
    // The force and its point for the actor's pose and a water height;
    // false when the screw gives none.
    bool ComputeThrust(const float4x3& mxActorPose, float fWaterHeight, float3& vForce, float3& vPoint) const;

    CNavalRoolSection* GetRoolSection() const noexcept { return m_pRoolSection; }
    float GetBladeAngle() const noexcept { return m_angle; }
    int GetVisualAngle() const noexcept { return m_nVisualAngle; }
    const float4x3& GetOwnerSpaceTransform() const noexcept { return m_ownerSpaceTransform; }
    float GetHorizTurnAngle() const noexcept { return m_horizTurnAngle; }

protected:
    float m_square = 0.0f;
    float m_angle = 0.0f;
    float m_horizAngle = 0.0f;
    float m_horizTurnAngle = 0.0f;
    int m_nVisualAngle = 0;
    bool m_bInverseRotation = false;
    StringA m_sMachineSection;
    StringA m_sRoolSection;
    CNavalMachineSection* m_pMachineSection = nullptr;
    CNavalRoolSection* m_pRoolSection = nullptr;
    float m_forceAtMaxAngle = 0.8f;
    StringA m_sMesh;
    float4x3 m_ownerSpaceTransform = float4x3::Identity();
    SBubbleEmy m_bubbleEmy;
    sigc::connection m_connForce;
};
