#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <array>
#include <cstdint>
#include <vector>

class CAbstract3DObject;
class CAbstractInteractiveObject;
class CNavalMachineSection;
class CNavalObject;
class INavalTargetFilter;
namespace net {
class BitStream;
}
namespace SaveLoadSystem {
class Saveable;
}

// What a vessel needs of the subsystems above it (AI, crews, HUD, network,
// cameras' policies, weapons). Each is inert until the subsystem that
// implements it registers at start-up; a vessel then behaves as one without
// AI, crew, info bar or network game.

// The vessel's AI, created by the vessel's constructor.
class INavalAI {
public:
    virtual ~INavalAI() = default;
    // After every object of a saved game is restored: stored ids back to
    // objects.
    virtual void FinishLoading() {}
    // What the vessel stores as its child state "m_pNavalAI"; null when the
    // AI keeps no saved state.
    virtual SaveLoadSystem::Saveable* GetSavedState() { return nullptr; }
    // One think of the AI with the physics time since the last. It runs
    // inside the hull body's physics step (a worker task with the multicore
    // scheduler): the AI raises its signals through the vessel's
    // RaiseAISignal, which passes them on from the main thread.
    virtual void Update(float fElapsed) { (void)fElapsed; }
    // The vessel's speed limit changed.
    virtual void OnMaxSpeedChanged(float fSpeed) { (void)fSpeed; }
    virtual void SetRepairSpread(bool bSpread) { (void)bSpread; }
    // Moves the AI from its first state (1) to its second (2).
    virtual void Wake() {}
    // Its behaviour is not the first or its control mode not single-ship:
    // the engines never fall to idle.
    virtual bool KeepsEnginesRunning() const { return false; }
    // A vessel whose AI has no weapons rams as a kamikaze.
    virtual bool IsUnarmed() const { return false; }
    // The vessel leaves or rejoins its filter's aggressor list (radio lost
    // or back).
    virtual void LeaveAggressorList() {}
    virtual void JoinAggressorList() {}
    virtual void OnOwnerDead() {}
    // The target the AI is after (of its target slots, the weightiest whose
    // object lives); null when it has none.
    virtual const CAbstractInteractiveObject* GetCurrentTarget() const { return nullptr; }

    // ---- detection ----
    // The AI's detection filter; null when it has none, and then the
    // vessel's detection settings do nothing and its queries answer false.
    virtual INavalTargetFilter* GetFilter() const { return nullptr; }
    // The AI's share of preparing a save (after the vessel's own).
    virtual void PrepareSave() {}
};

// The detection filter of a vessel's AI: what each object type must be to
// be seen and recognised, and what the filter knows of the world.
class INavalTargetFilter {
public:
    // One entry per object type (OBJECT_TYPE value).
    static constexpr int32_t kObjectTypes = 26;
    // Distances (minimum, maximum), velocities (minimum, maximum) and four
    // probabilities.
    using LookingParams = std::array<float, 8>;

    // The recognition pair of one object type.
    virtual void SetRecognizingParams(int32_t nObjectType, float fFirst, float fSecond) = 0;
    // Object type 0 sets every type but the torpedo's; the overall
    // detection distance follows.
    virtual void SetLookingParams(int32_t nObjectType, const LookingParams& params) = 0;
    virtual LookingParams GetLookingParams(int32_t nObjectType) const = 0;
    // The largest first looking parameter over the types but the torpedo's.
    virtual float GetDetectionDistance() const = 0;
    virtual void SetNightLookDistance(int32_t nObjectType, float fDistance) = 0;
    // Vessels (by object id) the filter treats as invisible.
    virtual void SetNonVisibleNaval(uint32_t dwObjectId) = 0;
    virtual void UnsetNonVisibleNaval(uint32_t dwObjectId) = 0;
    virtual bool IsTypeEnemyObjectVisible(int32_t nObjectType) const = 0;
    virtual bool IsObjectVisible(const CAbstractInteractiveObject& other) const = 0;
    virtual bool IsVisibleToMySide(const CAbstractInteractiveObject& other) const = 0;
    virtual bool HasHostileTarget() const = 0;
    // How far the recognition of the current object has got.
    virtual float GetRecognizingProc() const = 0;

protected:
    ~INavalTargetFilter() = default;
};

// A crew member as the vessel's casualty count sees it (a person of a crew
// carries one).
struct NavalCrewMember {
    static constexpr uint32_t kUnhurt = 0;
    static constexpr uint32_t kWounded = 1;
    static constexpr uint32_t kKilled = 2;
    uint32_t dwCasualtyState = kUnhurt;
    // The member's post: below 0.05 counts as post kind 0, else kind 1.
    float fPost = 0.0f;
};

// The vessel's copy in a network game.
class INavalSyncObject {
public:
    virtual ~INavalSyncObject() = default;
    virtual void SendSpeed(float fSpeed) = 0;
    virtual void SendRudder(float fRudder) = 0;
    virtual void SendRepairChoice(int nChoice) = 0;
    virtual void SendFocus(bool bFocus) = 0;
    // A weapon of one of the vessel's sockets joins the replica as a
    // component of its own.
    virtual void AddWeaponReplica(CAbstractInteractiveObject& weapon) { (void)weapon; }
    // So does a searchlight of one of its sockets.
    virtual void AddSearchlightReplica(CAbstractInteractiveObject& light) { (void)light; }
    virtual void SendDeath() {}
    // A server tells the clients that the vessel breaks at a weld.
    virtual void SendDivision(uint32_t dwWeld) { (void)dwWeld; }
    // The vessel's smoke tenders switched, for the authoritative peer.
    virtual void SendSmokeTender() {}
    // A flare fired from the vessel's cabin, for the other peers to fire.
    virtual void SendSignalFlare(const float3& vcPosition, const float3& vcVelocity)
    {
        (void)vcPosition;
        (void)vcVelocity;
    }

    // ---- the crew's messages ride on the vessel's replica ----
    // The replica holds its network id: until then no crew message goes.
    virtual bool HasNetworkId() const { return false; }
    // Frames a crew message of a kind around its payload and sends it
    // reliably, in order: from a server to every client, or from a client
    // to its server.
    virtual void SendCrewMessage(uint8_t nKind, const net::BitStream& payload, bool bToServer)
    {
        (void)nKind;
        (void)payload;
        (void)bToServer;
    }
};

// A crew manager's counts (the crew classes implement it).
class INavalCrewCounts {
public:
    virtual uint32_t GetMemberCount() const = 0;

protected:
    ~INavalCrewCounts() = default;
};

// What the vessel asks of its crew manager in a fight (the crew classes
// implement it).
class INavalCrewDuties {
public:
    virtual uint32_t GetPositionCount() const = 0;
    // Members present over positions.
    virtual float GetPresentRatio() const = 0;
    // The crew is free to repair (a small boat's crew repairs five times as fast).
    virtual bool IsReadyToRepair() const = 0;
    // A blow to the hull at a world point with a strength.
    virtual void Shock(const float3& vcPoint, float fStrength) = 0;
    virtual void OnVesselSinking() = 0;
    // Shares the crew with the two halves of a divided vessel.
    virtual void ShareWithHalves(CNavalObject& first, CNavalObject& second) = 0;
    // The crews each half takes (attached to it already); null for none.
    struct HalfCrews {
        CAbstract3DObject* pFirst = nullptr;
        CAbstract3DObject* pSecond = nullptr;
    };
    // As ShareWithHalves, told the hull parts each half keeps (numbered as
    // in the whole vessel) and where along its length (local z) it broke.
    virtual HalfCrews SplitBetween(CNavalObject& first, const std::vector<uint32_t>& partsA, CNavalObject& second,
                                   const std::vector<uint32_t>& partsB, float fSplit)
    {
        (void)partsA;
        (void)partsB;
        (void)fSplit;
        ShareWithHalves(first, second);
        return {};
    }
    // A collision shook the hull: the jolt's direction and strength (the
    // contact force over the hull's mass).
    virtual void Jolt(const float3& vcJolt) { (void)vcJolt; }
    // A submarine's dive waits until the crew is at its diving stations and
    // sounds the alarm while it goes down; a crew without diving stations
    // is ready at once and has no alarm to sound.
    virtual bool IsReady() const { return true; }
    virtual void SetAlarm(bool bOn) { (void)bOn; }
    // An event for the whole crew at a game time (16: the vessel calls its
    // crew to stations).
    virtual void OnCrewEvent(int32_t nEvent, float fTime)
    {
        (void)nEvent;
        (void)fTime;
    }
    // The naval AI hides the gunners from a stronger enemy (the alarm
    // above calls them back).
    virtual void SetHidden(bool bHidden) { (void)bHidden; }
    virtual bool AreGunnersHidden() const { return false; }
    // The members an enemy sees on deck and may aim at (appended).
    virtual void ListMembersForAttack(std::vector<CAbstractInteractiveObject*>& out) const { (void)out; }

protected:
    ~INavalCrewDuties() = default;
};

// A depth-charge launcher the vessel's dropCharge may fire (the weapon
// socket implements it for its launcher).
class INavalChargeLauncher {
public:
    virtual float3 GetLauncherPosition() const = 0;
    // At least one device with ammunition, and ready for fire.
    virtual bool CanDropCharge() const = 0;
    // One shot with all devices.
    virtual void DropCharge() = 0;

protected:
    ~INavalChargeLauncher() = default;
};

// A cannon hatch over a gun (the hatch kind implements it).
class INavalHatch {
public:
    // At once fully open (state 2, animation position 1) or closed (state 3,
    // position 0).
    virtual void ForceState(bool bOpen) = 0;
    // Starts moving toward open or closed; the time it still needs.
    virtual float StartToward(bool bOpen) = 0;
    // Fully open (state 2).
    virtual bool IsOpened() const = 0;

protected:
    ~INavalHatch() = default;
};

// A smoke tender of the vessel (the weapons' tender implements it): a stock
// of smoke in seconds of smoking and its switch.
class INavalSmokeTender {
public:
    virtual float GetFuelLevel() const = 0;
    virtual float GetCapacity() const = 0;
    virtual bool IsSmoking() const = 0;
    virtual void SetSmoking(bool bOn) = 0;

protected:
    ~INavalSmokeTender() = default;
};

// A component driven by a machine section of its vessel (the screw).
class INavalDriveLink {
public:
    virtual CNavalMachineSection* GetDriveSection() const = 0;

protected:
    ~INavalDriveLink() = default;
};

class INavalServices {
public:
    virtual ~INavalServices() = default;
    virtual INavalAI* CreateAI(CNavalObject& vessel) { (void)vessel; return nullptr; }
    // Null outside a network game.
    virtual INavalSyncObject* CreateSyncObject(CNavalObject& vessel) { (void)vessel; return nullptr; }
    // The network side owns the state (server, or no network game).
    virtual bool IsAuthoritative() const { return true; }
    // A multiplayer game in client mode.
    virtual bool IsNetworkClient() const { return false; }
    // The in-game screen's show-everything option.
    virtual bool IsShowAll() const { return false; }
    // The current camera's policy is the free look.
    virtual bool IsFreeLookCamera() const { return false; }
    virtual void ShowInfoBar(CNavalObject& vessel, bool bShow) { (void)vessel; (void)bShow; }
    // Each frame of a living vessel: its bar's place, health in percent and
    // whether the vessel is shown.
    virtual void UpdateInfoBar(CNavalObject& vessel, int nHealthPercent, bool bShown)
    {
        (void)vessel;
        (void)nHealthPercent;
        (void)bShown;
    }
    // The swarm registry readies the swarms of a kind a vessel may release,
    // while the vessel is loaded with its mission.
    virtual void PrepareSwarm(const StringA& sKind) { (void)sKind; }
    // The swarm registry: creates a swarm of a kind under an instance name
    // at a position and enables it.
    virtual void SpawnSwarm(const StringA& sKind, const StringA& sInstance, const float3& vcPosition)
    {
        (void)sKind;
        (void)sInstance;
        (void)vcPosition;
    }
    // The in-game screen shows the binocular view; closing it.
    virtual bool IsBinocularView() const { return false; }
    virtual void CloseBinocularView() {}
    // A decal of a mark kind on a hull part's mesh, chosen by the struck
    // material, at a point with the struck triangle's normal, a size scale
    // and a rotation in degrees; false when no decal fits.
    virtual bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial,
                              const float3& vcPoint, const float3& vcNormal, float fScale, float fRotation)
    {
        (void)part;
        (void)sKind;
        (void)sMaterial;
        (void)vcPoint;
        (void)vcNormal;
        (void)fScale;
        (void)fRotation;
        return false;
    }

    // ---- the vessel's HUD info bar ----
    // Its fill colour (0xAARRGGBB); nothing when the vessel has no bar.
    virtual void SetInfoBarColour(CNavalObject& vessel, uint32_t dwArgb)
    {
        (void)vessel;
        (void)dwArgb;
    }
    // A new reference to the bar (a widget of the HUD); null without one.
    virtual RefPtr<RefClass<0>> GetInfoBar(const CNavalObject& vessel)
    {
        (void)vessel;
        return nullptr;
    }
};

// The registered services; a default that does nothing when none is.
class NavalServices {
public:
    static void Register(INavalServices* pServices) noexcept;
    static INavalServices& Get() noexcept;
};

// The launcher's image and water quality (0 low .. 2 high) that vessels
// scale their effects by; the program sets them from its start-up settings.
class NavalQuality {
public:
    static void Set(uint32_t dwImage, uint32_t dwWater) noexcept;
    static uint32_t Image() noexcept;
    static uint32_t Water() noexcept;
};

class ItemFactoryTable;

// The kinds a cabin's record builds by name ("torpedo_sight"); the
// libraries above register theirs at start-up.
ItemFactoryTable& NavalCabinItems();
