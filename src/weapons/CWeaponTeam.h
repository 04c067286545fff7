#pragma once
#include "edax/EdaxStruct.h"
#include "world/CTurettObject.h"

class CAbstract3DObject;
class CGameObject;

// A weapon's gun team as the weapon sees it (the crews build it from the
// class "machinegun_team" and register that kind at start-up): it joins the
// owner's crew, stands at the current mesh and mans the turret.
class CWeaponTeam : public EdaxStruct, public ITurretTeam {
public:
    // The team slot state of a member ready at its post.
    static constexpr int32_t kSlotReady = 4;

    ~CWeaponTeam() override = default;

    virtual void SetOwnerCrew(CAbstract3DObject* pCrew) = 0;
    virtual void SetTeamName(const StringA& sName) = 0;
    virtual void BindMesh(CGameObject* pMesh) = 0;
    // The crew takes the team among its own.
    virtual void RegisterWithCrew() = 0;
    virtual uint32_t GetSlotCount() const = 0;
    virtual int32_t GetSlotState(uint32_t dwSlot) const = 0;
    virtual void OnFocusChanged(bool bFocus) = 0;
    // The word an armed object's socket clears once the team is registered.
    virtual void ResetWord() = 0;
    // The hull part of the vessel whose weapon socket carries the gun.
    virtual void SetHullPart(uint32_t dwHullPart) { (void)dwHullPart; }
    // Whether the members at the device's posts are ready (the first
    // argument is passed through as the device asks).
    virtual bool AreDeviceSlotsReady(int32_t nArg, int32_t nDevice) const = 0;
    // Whether every member serving the clip is ready.
    virtual bool AreClipSlotsReady(int32_t nClip) const = 0;
    // Whether a member is free to refill the clip: one that does not serve it
    // or is not loading.
    virtual bool CanRefillClip(int32_t nClip) const = 0;
    virtual void OnTriggerPulled(int32_t nDevice, float fTime, float fDuration) = 0;
    virtual void OnTriggerReleased(int32_t nDevice, float fTime, float fDuration) = 0;
    virtual void OnClipReload(int32_t nClip, float fTime, float fDuration) = 0;
};

// A crew member whose life a hit on its gun can end (the crews implement it).
class IGunCrewMember {
public:
    virtual void SetLifeValue(float fLife) = 0;

protected:
    ~IGunCrewMember() = default;
};
