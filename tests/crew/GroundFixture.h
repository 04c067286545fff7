#pragma once
// People with the shipped ground controller on a small deck of the test's
// making: a path map from a table of nodes, a crew that answers with it, and
// frames that run the controllers and movers as the person's update does.
#include "HumanCrewFixture.h"

#include "crew/CGroundController.h"
#include "crew/CLocker.h"
#include "crew/CPathMap.h"
#include "crew/CRoute.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanStation.h"

#include "scene/XWaypoint.h"

#include <string>
#include <vector>

namespace crewtest {

// What the air and drift controllers were handed.
class HandOverProbe : public CHumanAIController {
public:
    void JumpOut(const float3& vcPos, const float3&, const float3& vcVelocity, int32_t nIndex) override
    {
        m_sGot = "jump";
        m_vcAt = vcPos;
        m_vcVelocity = vcVelocity;
        m_nIndex = nIndex;
    }
    void BlowUpLaunch(const float3& vcPos, const float3&, const float3& vcVelocity, const float3&) override
    {
        m_sGot = "blowup";
        m_vcAt = vcPos;
        m_vcVelocity = vcVelocity;
    }
    void TakeOver(const float4x3& mx, const float3& vcVelocity) override
    {
        m_sGot = "drift";
        m_vcAt = mx.Translation();
        m_vcVelocity = vcVelocity;
    }
    static CHumanAIController* Make() { return new HandOverProbe(); }
    std::string m_sGot;
    float3 m_vcAt;
    float3 m_vcVelocity;
    int32_t m_nIndex = -2;
};

struct DeckNode {
    const char* pszName;
    const char* pszKind;
    float3 vcAt;
    // Linked both ways.
    std::vector<const char*> links;
};

class GroundFixture : public HumanCrewFixture {
protected:
    void TearDown() override
    {
        // The people let go of their passages while the map is there.
        HumanCrewFixture::TearDown();
        m_pMap.reset();
    }

    CPathMap& Deck(const std::vector<DeckNode>& nodes)
    {
        PathMeshNodes mesh;
        ARRAY<XWaypoint> waypoints;
        for (const DeckNode& n : nodes) {
            mesh.names.Add(StringA(n.pszName));
            float4x3 mx = float4x3::Identity();
            mx.SetTranslation(n.vcAt);
            mesh.transforms.Add(mx);
            XWaypoint& w = *waypoints.AddNew();
            w.m_sName = n.pszName;
            w.m_sType = n.pszKind;
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            for (const char* pszLink : nodes[i].links) {
                waypoints[uint32_t(i)].m_aLinks.Add(StringA(pszLink));
                for (size_t j = 0; j < nodes.size(); ++j)
                    if (std::string(nodes[j].pszName) == pszLink)
                        waypoints[uint32_t(j)].m_aLinks.Add(StringA(nodes[i].pszName));
            }
        m_pMap = std::make_unique<CPathMap>(&waypoints, mesh);
        m_pCrew->m_pPathMap = m_pMap.get();
        return *m_pMap;
    }

    // A person with the shipped ground controller, standing on deck at the point.
    CHumanObject& Walker(const float3& vcAt = {}, bool bAir = true)
    {
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &CGroundController::Make);
        CHumanObject::SetControllerMaker(CHumanObject::kAirController, bAir ? &HandOverProbe::Make : nullptr);
        CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &HandOverProbe::Make);
        CHumanObject& man = Build(WriteType("walker", "<ground_controller>GroundController</ground_controller>"
                                                      "<air_controller>air</air_controller>"
                                                      "<drift_controller>drift</drift_controller>"));
        man.SetHidden(false);
        man.GetMover()->m_vcPos = vcAt;
        Place(man);
        return man;
    }
    static CGroundController& Ground(CHumanObject& man)
    {
        return *static_cast<CGroundController*>(man.GetGroundController());
    }
    static HandOverProbe* Air(CHumanObject& man) { return static_cast<HandOverProbe*>(man.GetAirController()); }
    static HandOverProbe* Drift(CHumanObject& man) { return static_cast<HandOverProbe*>(man.GetDriftController()); }
    static std::string State(CHumanObject& man) { return Ground(man).GetStateName().c_str(); }
    static CONTROLLER_ACTION& Current(CHumanObject& man) { return *Ground(man).GetCurrentAction(); }

    // The mover's placement becomes the person's matrices.
    static void Place(CHumanObject& man)
    {
        float4x3 mxLocal = float4x3::Identity(), mxWorld = float4x3::Identity();
        man.GetMover()->UpdateMover(float4x3::Identity(), mxLocal, mxWorld);
        man.SetLocalMatrix(mxLocal);
        man.SetWorldMatrixRelative(mxWorld);
    }
    // One frame of every person: the active controllers, then the mover.
    void Frame(float dt = 0.05f)
    {
        FrameValues& frame = CurrentFrame();
        frame.fPrevGameTime = frame.fGameTime;
        frame.fGameTime += dt;
        frame.fStep = dt;
        for (CHumanObject* pMan : m_humans) {
            if (pMan->IsRemoved())
                continue;
            for (CHumanAIController* p : {pMan->GetAirController(), pMan->GetDriftController()})
                if (p && p->IsActive())
                    p->Update();
            if (pMan->GetTeamSlot() && pMan->GetTeamSlot()->GetStationController().IsActive())
                pMan->GetTeamSlot()->GetStationController().Update();
            if (CHumanAIController* p = pMan->GetGroundController(); p && p->IsActive())
                p->Update();
            Place(*pMan);
        }
    }
    // Frames until the test holds (at most the seconds given); whether it did.
    template <class F>
    bool RunUntil(F&& done, float fSeconds, float dt = 0.05f)
    {
        for (float t = 0.0f; t < fSeconds; t += dt) {
            if (done())
                return true;
            Frame(dt);
        }
        return done();
    }

    static HUMAN_HIT Hit(int32_t nType)
    {
        HUMAN_HIT hit;
        hit.type = nType;
        hit.vector = float3{1.0f, 0.0f, 0.0f};
        return hit;
    }

    std::unique_ptr<CPathMap> m_pMap;
};

} // namespace crewtest
