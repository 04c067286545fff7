#pragma once
#include "naval/CNavalInteractiveComponent.h"

#include <sigc++/connection.h>

class CGameObject;
class CNavalRoolSection;
class CPhysActor;

// A hydroplane: a blade posed by its depth steering section that lifts or
// presses the hull with the square of the speed of the water past it, as
// far as it is under water.
class CSubmarineDepthRudder : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    // The blade's first pose; also where a section without a range holds it.
    static constexpr float kStartPose = 1e-6f;

    explicit CSubmarineDepthRudder(CNavalObject* pOwner);
    ~CSubmarineDepthRudder() override;

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void AttachToOwner() override;
    void ForgetComponent(const CNavalComponent& gone) override;

    void ApplyForce(CPhysActor* pActor, float fStep);
    // The blade's animation position for its section's angle.
    float GetBladePose() const;
    // The blade's world frame for the hull body's world pose.
    float4x3 BladeFrame(const float4x3& mxActorPose);
    // The plate triangle in the world for a blade frame.
    void PlateTriangle(const float4x3& mxBlade, float3& p0, float3& p1, float3& p2) const;
    // The lift on the plate of a blade frame for the water's velocity past
    // it and its submerged share; zero when there is none.
    float3 Lift(const float4x3& mxBlade, const float3& vVelocity, float fWet) const;

    bool IsDisabled() const noexcept { return m_bDisabled; }
    const float3& GetAxisDirection() const noexcept { return axis_direction; }
    float GetPlateWidth() const noexcept { return m_fPlateWidth; }
    float GetPlateLength() const noexcept { return m_fPlateLength; }
    CNavalRoolSection* GetSection() const noexcept { return m_pSection; }
    CGameObject* GetBlade() const noexcept { return m_pBlade; }
    void SetSection(CNavalRoolSection* pSection) noexcept { m_pSection = pSection; }
    void SetInvert(bool bInvert) noexcept { invert = bInvert; }
    void SetPlate(float fSquare, float fShapeK);

private:
    void ReleaseBlade();

    bool m_bDisabled = false;
    float square = 0.0f;
    float shape_k = 0.0f;
    float m_fPlateWidth = 0.0f;
    float m_fPlateLength = 0.0f;
    float3 axis_direction{1.0f, 1.0f, 1.0f};
    StringA mesh;
    StringA ani;
    StringA rool_section;
    bool invert = false;
    CGameObject* m_pBlade = nullptr;
    int m_iAnimation = -1;
    int m_nLastNode = -1;
    CNavalRoolSection* m_pSection = nullptr;
    float4x3 m_mxMount = float4x3::Identity();
    sigc::connection m_connForce;
};
