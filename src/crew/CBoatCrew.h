#pragma once
// A small boat's crew: its people take their posts at once and its gun
// crews leave the deck and come back together.
#include "crew/CNavalCrew.h"

class CBoatCrew : public CNavalCrew {
public:
    void AddTeam(CTeam& team) override;
    void SwitchPeoples() override;
    CNavalCrew* Clone() const override { return new CBoatCrew(); }
};
