#pragma once
// Part trees of box bodies over the sea scene: each part a real body of
// the physics engine, posed and stepped with the scene.
#include "AirPlaneFixture.h"

#include "physics/PhysModel.h"
#include "platform/rigid/Actor.h"

#include <memory>

namespace airtest {

// Every row of the pose is a number.
inline bool IsFinitePose(const float4x3& m)
{
    for (int i = 0; i < 4; ++i)
        if (!IsValidFloat3(m.Row(i)))
            return false;
    return true;
}

// A part whose body is a 1 m box of a given mass.
class BoxPart : public CAirPlane::CPart {
public:
    BoxPart(float fMass, float fHP)
    {
        SetHP(fHP, fHP);
        m_physModel = std::make_unique<CPhysModel>(PhysicsAPI::GROUP_AIR);
        CPhysActor* pActor = m_physModel->AddActor(false);
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = {0.5f, 0.5f, 0.5f};
        box.group = PhysicsAPI::GROUP_AIR;
        pActor->GetSDKActor()->createShape(box);
        pActor->DisablePlaceholderShape();
        pActor->GetSDKActor()->updateMassFromShapes(0.0f, fMass);
    }
    // The callbacks a bound part has, for a tree without aircraft.
    void Connect()
    {
        ConnectActor(*GetActor());
        for (CPart* pChild : GetChildParts())
            static_cast<BoxPart*>(pChild)->Connect();
    }
    bool ChildBrokeOff() const { return m_bChildBrokeOff; }
    void SetControls(SPlaneControls* pControls) { m_pControls = pControls; }
};

class AirPlanePartFixture : public AirPlaneFixture {
protected:
    // A part mounted under another at an offset along x.
    static BoxPart* Mount(BoxPart* pParent, float fMass, float fOffset, float fHP = 100.0f)
    {
        auto* pChild = new BoxPart(fMass, fHP);
        pChild->MountMatrix().SetTranslation({fOffset, 0.0f, 0.0f});
        pParent->AttachPart(pChild, StringA());
        return pChild;
    }
    // A loose main part at a height in the scene, its tree posed there.
    BoxPart* MainAt(float fHeight, float fMass = 100.0f)
    {
        auto* pMain = new BoxPart(fMass, 100.0f);
        m_pRoot->AttachChild(pMain);
        m_vcPlace = {0.0f, fHeight, 0.0f};
        return pMain;
    }
    void Pose(BoxPart* pMain)
    {
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(m_vcPlace);
        pMain->SetTreePose(mx);
    }
    // A posed, connected tree turned dynamic on its joints.
    void Fall(BoxPart* pMain)
    {
        Pose(pMain);
        pMain->Connect();
        pMain->SetKinematic(false);
    }

    float3 m_vcPlace;
};

} // namespace airtest
