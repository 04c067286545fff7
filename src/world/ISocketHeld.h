#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class AmmoSourceMap;
class CAbstract3DObject;
class CArmedInteractiveObject;
class CTurettObject;

// What a socket of an armed object needs of the object it holds; the
// weapons and the searchlights implement it.
class ISocketHeld {
public:
    // The embedded turret; null when the object has none.
    virtual CTurettObject* GetTurret() = 0;
    virtual void UseHiPolyMesh() = 0;
    virtual void UseLoPolyMesh() = 0;
    // Where its mesh stands, in game coordinates.
    virtual float3 GetMeshPosition() const = 0;

protected:
    ~ISocketHeld() = default;
};

// What a weapon socket adds for a gun or launcher: where it parks, the
// stocks it draws its rounds from, and its crew and team.
class IHeldWeapon : public ISocketHeld {
public:
    virtual void SetParkingYaw(float fYaw) = 0;
    virtual void SetAmmoSources(AmmoSourceMap* pStocks) = 0;
    virtual void SetCrew(CAbstract3DObject* pCrew) = 0;
    // Hands the weapon's team to the owner.
    virtual void RegisterTeam(CArmedInteractiveObject& owner) = 0;
    // Whether it has a team; the socket then resets the team's word.
    virtual bool HasTeam() const = 0;
    virtual void ResetTeamWord() = 0;
    virtual bool IsHeavyOrRocket() const = 0;
    // The ammunition types its clips are loaded with, each once, in order.
    virtual std::vector<StringA> GetAmmoTypes() const = 0;
    virtual bool IsTorpedoLauncher() const = 0;
    // Marks set by the owner: a debug weapon, and the flag the owner sets
    // on all its torpedo launchers at once.
    virtual void SetDebugWeapon(bool bDebug) = 0;
    virtual bool IsDebugWeapon() const = 0;
    virtual void SetLauncherFlag(bool bOn) = 0;
    virtual bool GetLauncherFlag() const = 0;

protected:
    ~IHeldWeapon() = default;
};

// The crew of an armed object as the object sees it (the crews implement it).
class IArmedObjectCrew {
public:
    // The crew manager's state, set at a game time.
    virtual void SetCrewState(int32_t nState, float fTime) = 0;

protected:
    ~IArmedObjectCrew() = default;
};
