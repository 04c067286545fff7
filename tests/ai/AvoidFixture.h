#pragma once
// Ships placed by hand for the obstacle avoidance and the move behaviours:
// vessels of inline descriptions hung under a scene root (so the registry's
// box queries find them), each with a place, heading, speed and hull box,
// and naval AIs whose rule of the road the test chooses.
#include "ControlFixture.h"

#include "ai/CNavalControl.h"
#include "ai/NavalAIAccess.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <memory>
#include <vector>

namespace aitest {

inline constexpr float kPi = 3.14159265f;

// A vessel whose motion the test sets: heading 0 sails +z, pi/2 sails +x.
class PlacedVessel : public CNavalObject {
public:
    void Place(const float3& vPosition, float fHeading, float fSpeed)
    {
        // Under a root at the origin the world matrix is the local one.
        SetLocalMatrix(MatrixFromAngles(fHeading, 0.0f, 0.0f, vPosition));
        SetWorldMatrixRelative(GetLocalMatrix());
        m_direction = float3(std::sin(fHeading), 0.0f, std::cos(fHeading));
        m_velocity = m_direction * fSpeed;
    }
    void SetHull(float fHalfWidth, float fHalfLength, float fHalfHeight = 5.0f)
    {
        m_vcPhysBounds = AABB({-fHalfWidth, -fHalfHeight, -fHalfLength}, {fHalfWidth, fHalfHeight, fHalfLength});
    }
};

// An object as the registry lists islands, icebergs and batteries.
class ListedObject : public CAbstractInteractiveObject {
public:
    explicit ListedObject(TypeId pType) : m_pType(pType) {}
    TypeId GetTypeId() const override { return m_pType; }

private:
    TypeId m_pType;
};

// The naval AI as the steering sees it, with a chosen rule of the road.
struct RoadAI : INavalAI, NAI::INavalAIAccess {
    int32_t GetBehaviour() const override { return 0; }
    int32_t GetStatus() const override { return 0; }
    NAI::CNavalBaseControl* GetSingleControl() const override { return nullptr; }
    NAI::CNavalBaseControl* GetGroupControl() const override { return nullptr; }
    bool ShouldGiveWay(const CNavalObject&, const NAI::INavalAIAccess*) const override { return bGiveWay; }
    bool bGiveWay = true;
};

struct RoadServices : INavalServices {
    INavalAI* CreateAI(CNavalObject&) override { return new RoadAI(); }
};

class AvoidFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CAbstract3DObject();
    }
    void TearDown() override
    {
        m_controls.clear();
        m_vessels.clear();
        for (auto& [eKind, pObject] : m_listed)
            WorldObjectRegistry::Unregister(eKind, pObject.get());
        m_listed.clear();
        m_pRoot->Release();
        NavalServices::Register(nullptr);
        ControlFixture::TearDown();
    }

    // A vessel of the spec at a place, heading and speed, with a hull box.
    PlacedVessel* AddShip(const VesselSpec& spec, const float3& vPosition, float fHeading, float fSpeed,
                          float fHalfWidth = 6.0f, float fHalfLength = 30.0f)
    {
        auto* pVessel = new PlacedVessel();
        pVessel->LoadFromString(DescribeVessel(spec).c_str(), EDAX_MODE_INLINE);
        pVessel->AttachComponents();
        m_pRoot->AttachChild(pVessel);
        pVessel->Place(vPosition, fHeading, fSpeed);
        pVessel->SetHull(fHalfWidth, fHalfLength);
        m_vessels.emplace_back(pVessel);
        return pVessel;
    }
    template <class Control = TestControl>
    Control* ControlOf(CNavalObject* pShip)
    {
        auto* pControl = new Control(pShip);
        m_controls.emplace_back(pControl);
        pControl->Update(0.0f);
        return pControl;
    }
    ListedObject* AddListed(WorldObjectRegistry::Kind eKind, const char* pType, const float3& vPosition, float fRadius)
    {
        std::unique_ptr<ListedObject, Detacher> pObject(new ListedObject(pType));
        ListedObject* p = pObject.get();
        m_pRoot->AttachChild(p);
        p->SetPosition(vPosition);
        p->SetBoundingRadius(fRadius);
        WorldObjectRegistry::Register(eKind, p);
        m_listed.emplace_back(eKind, std::move(pObject));
        return p;
    }

    CAbstract3DObject* m_pRoot = nullptr;
    std::vector<std::unique_ptr<NAI::CNavalBaseControl>> m_controls;

private:
    struct Detacher {
        void operator()(ListedObject* p) const
        {
            if (p->GetParent())
                p->GetParent()->DetachChild(p);
            delete p;
        }
    };
    std::vector<std::pair<WorldObjectRegistry::Kind, std::unique_ptr<ListedObject, Detacher>>> m_listed;
};

} // namespace aitest
