#pragma once
// A submarine built in code: plain hull parts, a box hull body of a chosen
// size and mass, and parts read from short descriptions.
#include "CrewDutiesStandIn.h"
#include "NavalFixture.h"

#include "core/XmlDocument.h"
#include "naval/CSubmarine.h"
#include "naval/NavalServices.h"
#include "physics/PVQRecords.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"

#include <memory>

namespace navaltest {

// A crew that reaches its diving stations when told and counts its alarms.
class DivingCrew : public CrewDutiesStandIn {
public:
    uint32_t GetPositionCount() const override { return 4; }
    bool IsReadyToRepair() const override { return true; }
    bool IsReady() const override { return bReady; }
    void SetAlarm(bool bOn) override
    {
        bAlarm = bOn;
        ++nAlarms;
    }
    bool bReady = false;
    bool bAlarm = false;
    int nAlarms = 0;
};

class TestSubmarine : public CSubmarine {
public:
    explicit TestSubmarine(uint32_t dwParts = 1)
    {
        SetName("Sub");
        m_fInitialHP = 1000.0f;
        m_fHP = 1000.0f;
        for (uint32_t i = 0; i < dwParts; ++i) {
            auto* pPart = new CAbstract3DObject();
            AttachChild(pPart);
            hull_part.AddTail(HullPart{})->value.m_pObject = pPart;
        }
    }
    // A box hull body of half sizes and a mass, floating by its volume.
    CPhysActor* MakeHull(const float3& vHalf, float fMass)
    {
        m_physModel = std::make_unique<CPhysModel>(PhysicsAPI::GROUP_NAVAL);
        CPhysActor* pHull = m_physModel->AddActor(false);
        PVQ::Shape box;
        box.shapeType = PVQ::Shape::Box;
        box.dimensions = vHalf;
        box.shapeFlags = PVQ::Shape::Floating;
        pHull->CreateShapeFromDesc(box);
        pHull->SetMass(fMass, false);
        return pHull;
    }
    // A part read from its description, in the component list.
    template <class T>
    T* Add(const char* pszXml)
    {
        auto* p = new T(this);
        XmlDocument doc;
        doc.ParseText(pszXml);
        p->LoadXml(doc);
        m_vecComponent.AddTail(p);
        return p;
    }
    void SetCrew(CAbstract3DObject* pCrew) { m_pCrewManager = pCrew; }
    void SetBounds(const AABB& box) { m_vcPhysBounds = box; }
    void Prune() { OnComponentsRead(); }
    void Frame() { Update(float4x3::Identity()); }
};

class SubmarineFixture : public NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
    }
};

} // namespace navaltest
