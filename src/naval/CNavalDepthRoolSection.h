#pragma once
#include "naval/CNavalRoolSection.h"

// The diving-plane gear of a submarine: the steering gear under its own type
// id, which the vessel's rudder orders never reach.
class CNavalDepthRoolSection : public CNavalRoolSection {
public:
    using CNavalRoolSection::CNavalRoolSection;

    TypeId GetTypeId() const override;
};
