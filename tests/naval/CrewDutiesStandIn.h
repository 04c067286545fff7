#pragma once
// A vessel's crew that does nothing of its own in a fight: a test derives
// it and answers what it looks at.
#include "naval/NavalServices.h"
#include "world/CAbstract3DObject.h"

namespace navaltest {

class CrewDutiesStandIn : public CAbstract3DObject, public INavalCrewDuties {
public:
    uint32_t GetPositionCount() const override { return 0; }
    float GetPresentRatio() const override { return 1.0f; }
    bool IsReadyToRepair() const override { return false; }
    void Shock(const float3&, float) override {}
    void OnVesselSinking() override {}
    void ShareWithHalves(CNavalObject&, CNavalObject&) override {}
};

} // namespace navaltest
