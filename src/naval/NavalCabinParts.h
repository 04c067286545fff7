#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

class CAbstract3DObject;
class CGameObject;

// What a cabin needs of the torpedo sight it carries (the weapons' sight
// implements it): after the cabin hangs it on another mesh, the sight binds
// its dials and locators to its own displayed mesh again.
class INavalCabinSight {
public:
    virtual void UseMesh() = 0;

protected:
    ~INavalCabinSight() = default;
};

// The helm team of a cabin as the cabin sees it: the crews build it for the
// class "cabin_team" and register that kind in NavalCabinItems(). The cabin
// owns it; it joins the vessel's crew, stands at the cabin's current mesh,
// and its helmsmen carry out the wheel and throttle positions the cabin
// hands them.
class CNavalCabinTeam : public EdaxStruct {
public:
    ~CNavalCabinTeam() override = default;

    virtual void SetOwnerCrew(CAbstract3DObject* pCrew) = 0;
    virtual void SetTeamName(const StringA& sName) = 0;
    virtual void BindMesh(CGameObject* pMesh) = 0;
    // The crew takes the team among its own.
    virtual void RegisterWithCrew() = 0;
    // The team and its member slot of that index become active or not.
    virtual void SetActive(bool bActive, uint32_t dwSlot) = 0;
    // Every member with a figure gets the figure's first-person value (-1
    // while the player looks from the cabin, 1 otherwise).
    virtual void SetFirstPersonValue(float fValue) = 0;
    // Each member slot whose value differs takes the new one and marks it
    // changed; the crew clears the mark once the helmsman has carried it out.
    virtual void SetThrottle(float fValue) = 0;
    virtual void SetRule(float fValue) = 0;
    // Every member slot with a change still marked is ready at its post.
    virtual bool AreThrottleSlotsReady() const = 0;
    virtual bool AreRuleSlotsReady() const = 0;
};
