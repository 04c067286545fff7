#pragma once
// A group control over vessels placed by hand: a leader and members, each
// member with its own single-ship control, all under the avoidance
// fixture's scene root so the box queries find them.
#include "AvoidFixture.h"

#include "ai/CNavalGroupControl.h"

#include <vector>

namespace aitest {

// Opens the group's protected state to the tests.
class TestGroup : public NAI::CNavalGroupControl {
public:
    using CNavalGroupControl::CNavalGroupControl;
    using CNavalGroupControl::m_dChildsState;
    using CNavalGroupControl::m_eMoveType;
    using CNavalGroupControl::m_fFormationNavalDistance;
    using CNavalGroupControl::m_fFormationRelativeSize;
    using CNavalGroupControl::m_fMaximumSpeed;
    using CNavalGroupControl::m_fNavalMaximumSpeed;
    using CNavalGroupControl::m_fResultTargetSpeed;
    using CNavalGroupControl::m_vNewFormationDirection;
    using CNavalGroupControl::m_dCustomFormationPoints;
};

class GroupFixture : public AvoidFixture {
protected:
    TestGroup& MakeGroup(const VesselSpec& spec = {}, const float3& vPosition = {0.0f, 0.0f, 0.0f}, float fHeading = 0.0f,
                         float fSpeed = 0.0f)
    {
        m_pLeader = AddShip(spec, vPosition, fHeading, fSpeed);
        m_pGroup = ControlOf<TestGroup>(m_pLeader);
        m_pGroup->Enable();
        return *m_pGroup;
    }
    // A member ship with its control, joined to the group.
    NAI::CNavalControl* Join(const float3& vPosition, float fHeading = 0.0f, float fSpeed = 0.0f,
                             const VesselSpec& spec = {})
    {
        auto* pControl = ControlOf<NAI::CNavalControl>(AddShip(spec, vPosition, fHeading, fSpeed));
        pControl->Enable();
        m_pGroup->AddMember(pControl);
        m_members.push_back(pControl);
        return pControl;
    }
    PlacedVessel* ShipOf(const NAI::CNavalControl* pControl) const
    {
        return static_cast<PlacedVessel*>(pControl->GetOwner());
    }
    void Destroy(const CNavalObject* pShip)
    {
        std::erase_if(m_vessels, [pShip](const auto& p) { return p.get() == pShip; });
    }
    // Puts every member on its station (world), heading as the leader.
    void PlaceOnStations(float fHeading = 0.0f, float fSpeed = 0.0f)
    {
        m_pGroup->UpdateFormationTransform();
        for (uint32_t i = 0; i < m_pGroup->GetNodeCount(); ++i) {
            const NAI::FormationNode& node = m_pGroup->GetNode(i);
            const float3 w = TransformPoint(node.m_vLocalPosition, m_pGroup->GetFormationTransform());
            ShipOf(m_pGroup->GetMember(uint32_t(node.m_iNavalIndex)))->Place(w, fHeading, fSpeed);
        }
    }

    PlacedVessel* m_pLeader = nullptr;
    TestGroup* m_pGroup = nullptr;
    std::vector<NAI::CNavalControl*> m_members;
};

} // namespace aitest
