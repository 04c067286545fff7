#pragma once

class CWeaponObject;

// A component a part of an aircraft carries (a weapon socket, a crew unit, a
// control surface, an engine); the parts gather them for their aircraft.
class CAirPlaneComponent {
public:
    virtual ~CAirPlaneComponent() = default;
    // The launcher of a bomb socket that holds one; null for every other
    // component.
    virtual CWeaponObject* GetBombWeapon() const { return nullptr; }
};
