#pragma once
#include "naval/CNavalInteractiveComponent.h"

#include <sigc++/connection.h>

class CGameObject;
class CNavalRoolSection;
class CPhysActor;

// A rudder blade (or a diving plane): the water flowing past it pushes back
// with the square of the speed, turned by its steering section.
class CNavalRudder : public CNavalInteractiveComponent {
public:
    explicit CNavalRudder(CNavalObject* pOwner);
    ~CNavalRudder() override;

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    void LoadXml(XmlDocument& doc) override;
    void AttachToOwner() override;
    void ForgetComponent(const CNavalComponent& gone) override;

    void OnPhysicsStep(CPhysActor* pActor, float fStep);
    // The blade's animation position from the steering section's angle.
    float GetBladePosition() const;
    // The blade's world transform for the actor's pose.
    void UpdateRudderTransform(const float4x3& mxActorPose);
    // The force on the blade for its velocity through the water and the
    // submerged share of its triangle; false when there is none.
    bool ComputeForce(const float3& vVelocity, float fSubmerged, float3& vForce) const;
    // The blade triangle in world space and its normal.
    void GetBladeTriangle(float3& a, float3& b, float3& c, float3& vNormal) const;

    const float4x3& GetRudderTransform() const noexcept { return m_rudderTransform; }
    CNavalRoolSection* GetRoolSection() const noexcept { return m_pRoolSection; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    int GetAnimationIndex() const noexcept { return m_nAnimation; }

protected:
    float m_square = 0.0f;
    float m_shapeK = 0.0f;
    StringA m_sAni;
    int m_nAnimation = -1;
    int m_nLastNode = -1;
    StringA m_sMesh;
    CGameObject* m_pMesh = nullptr;
    StringA m_sRoolSection;
    CNavalRoolSection* m_pRoolSection = nullptr;
    float4x3 m_ownerSpaceTransform = float4x3::Identity();
    float4x3 m_rudderTransform = float4x3::Identity();
    float m_Height = 0.0f;
    float m_Length = 0.0f;
    int m_depthRudder = 0;
    sigc::connection m_connForce;
};
