#pragma once
// Target filters over light stand-ins of the world's kinds: registered
// interactive objects with a type id, side, kind, radar and base radius of
// the test's choosing, hung under a scene root so the registry's searches
// find them. No physics, meshes or descriptions.
#include "ai/CFilter.h"
#include "ai/IFilterNotices.h"
#include "config/FrameValues.h"
#include "platform/os/Random.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aitest {

class StandIn : public CAbstractInteractiveObject {
public:
    StandIn(const char* pTypeId, WorldObjectRegistry::Kind eKind, int32_t nRelation, int32_t nKind = 0)
        : m_eKind(eKind)
    {
        m_pTypeId = pTypeId;
        m_relation = nRelation;
        m_objectType = nKind;
        WorldObjectRegistry::Register(eKind, this);
    }
    ~StandIn() override { WorldObjectRegistry::Unregister(m_eKind, this); }

    bool IsRadarEnabled() const override { return bRadar; }
    float GetBaseRadius() const override { return fBaseRadius; }
    bool CanCommunicate() const override { return bCommunicates; }
    float3 GetVelocity() const override { return vcVelocity; }
    bool IsSearchLighting() const override { return bLighting; }
    void SetBounds(const AABB& box) { m_vcPhysBounds = box; }
    void SetRadius(float fRadius) { m_fBoundingRadius = fRadius; }
    // Turns the object in place: the rows are its x, y and z axes.
    void SetAxes(const float3& x, const float3& y, const float3& z)
    {
        m_mxWorld.SetRow(0, x);
        m_mxWorld.SetRow(1, y);
        m_mxWorld.SetRow(2, z);
    }

    bool bRadar = true;
    bool bCommunicates = true;
    bool bLighting = false;
    float fBaseRadius = 0.0f;
    float3 vcVelocity{0.0f, 0.0f, 0.0f};

private:
    WorldObjectRegistry::Kind m_eKind;
};

// What an owner hears from its filter, in order.
struct NoticeLog : NAI::IFilterNotices {
    void OnEnemyAlarm(CAbstractInteractiveObject& o) override { Add("alarm", o); }
    void OnDetectedRemembered(CAbstractInteractiveObject& o) override { Add("remember", o); }
    void OnTorpedoSighted(CAbstractInteractiveObject& o) override { Add("torpedo", o); }
    void OnIncluded(CAbstractInteractiveObject& o) override { Add("included", o); }
    void OnAllClear() override { entries.push_back({"all clear", nullptr}); }
    void Add(const char* pszWhat, CAbstractInteractiveObject& o) { entries.push_back({pszWhat, &o}); }
    int Count(const std::string& sWhat) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.first == sWhat;
        return n;
    }
    std::vector<std::pair<std::string, const CAbstractInteractiveObject*>> entries;
};

class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pRoot = new CRootObject();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        os::Random::Seed(7);
    }
    void TearDown() override
    {
        m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }

    // A stand-in in the scene at a place; the root owns it.
    StandIn* Place(const char* pTypeId, int32_t nRelation, const float3& vcAt, int32_t nKind = 0)
    {
        WorldObjectRegistry::Kind eKind = WorldObjectRegistry::kSea;
        if (pTypeId == WorldTypeIds::kAirPlane)
            eKind = WorldObjectRegistry::kAir;
        else if (pTypeId == WorldTypeIds::kBase)
            eKind = WorldObjectRegistry::kBases;
        auto* p = new StandIn(pTypeId, eKind, nRelation, nKind);
        m_pRoot->AttachChild(p);
        p->SetPosition(vcAt);
        // Known to its own side only until someone reports it.
        p->UpdateRelations();
        return p;
    }
    StandIn* Ship(int32_t nRelation, const float3& vcAt) { return Place(WorldTypeIds::kNaval, nRelation, vcAt, 4); }

    CRootObject* m_pRoot = nullptr;
};

} // namespace aitest
