#pragma once
#include "config/IMissionStatsVessel.h"
#include "config/ScriptSignals.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "naval/NavalEffectRecords.h"
#include "naval/NavalFoamSpot.h"
#include "naval/NavalHullRecords.h"
#include "naval/NavalKinds.h"
#include "naval/NavalStepEvents.h"
#include "naval/NavalStockRecords.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/C3DSoundSingle.h"
#include "soundscene/CEngineSound.h"
#include "water/WaterTrack.h"
#include "world/AmmoSourceMap.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CNavalCabin;
class CNavalComponent;
class CNavalMachineSection;
class CNavalRoolSection;
class CParticleEmitter;
class CPhysActor;
class IShellHit;
struct ProjectileHitReport;
struct PhysContactInfo;
class INavalAI;

// How the crew's repair effort is shared between hull, fire and machinery.
struct NavalRepairSettings {
    float m_fHullRepairProc = 0.5f;
    float m_fFireRepairProc = 0.25f;
    float m_fMashineRepairProc = 0.25f;

    // 0 hull, 1 fire, 2 machinery.
    float& operator[](int nIndex) noexcept
    {
        return nIndex == 0 ? m_fHullRepairProc : nIndex == 1 ? m_fFireRepairProc : m_fMashineRepairProc;
    }
    float operator[](int nIndex) const noexcept { return const_cast<NavalRepairSettings&>(*this)[nIndex]; }
};
class INavalTargetFilter;
struct NavalCrewMember;
class INavalChargeLauncher;
class CStubObject;
class INavalSyncObject;
class NAVAL_SOUNDS;

// Every ship and boat in the world. Built from its description (def.xml in a
// folder per vessel type under NAVALS): construct, name, read the
// description, attach to the scene. It owns its hull parts, welds, hull
// unions and components, and the state of its speed and rudder orders.
class CNavalObject : public CAbstractInteractiveObject, public IMissionStatsVessel {
public:
    using HullPart = NavalHullPart;
    using Weld = NavalWeld;
    using HullUnion = NavalHullUnion;
    using AmmoSource = NavalAmmoSource;
    using ExhaustEmitter = NavalExhaustEmitter;
    using FoamLocator = NavalFoamLocator;
    using FoamEmitter = NavalFoamEmitter;
    using ScaledFoamEmitter = NavalScaledFoamEmitter;
    using Spring = NavalSpring;
    using SWARM = NavalSwarm;
    using FoamSpot = NavalFoamSpot;

    // Speed orders of the engine telegraph.
    enum NAVAL_SPEED : int32_t {
        FullForward = 0,
        TwoThirdsForward,
        OneHalfForward,
        OneThirdsForward,
        Stop,
        OneThirdsBack,
        OneHalfBack,
        FullBack,
    };

    // Network dirty bits.
    static constexpr uint32_t kDirtyFire = 0x4;
    static constexpr uint32_t kDirtyFireOut = 0x8;
    // Editor commands.
    static constexpr uint32_t kCmdSave = 100;
    static constexpr uint32_t kCmdSaveShallow = 101;
    static constexpr uint32_t kCmdSaveAs = 102;
    // The collision group of the actor the cameras collide with.
    static constexpr int kCameraGroup = 15;
    // The AI, the crew check and the relations run this often (physics time).
    static constexpr float kCheckPeriod = 0.3f;
    // Stands for "no component of that kind" in the minimum of hit points.
    static constexpr float kNoComponentHP = 1000000.0f;

    // Builds the object for a lower-cased factory key with its vessel; the
    // kinds register when their library is linked (components here, weapon
    // sockets and crews from above).
    using ItemCreator = EdaxStruct* (*)(CNavalObject& owner);
    static void RegisterItem(const char* pszKey, ItemCreator pfnCreate);
    // Whether the key is one of the factory's keys.
    static bool IsFactoryKey(const StringA& sLowerKey);

    CNavalObject();
    ~CNavalObject() override;

    // Edax and object-model overrides.
    void Transfer(EdaxArchive& ar) override;
    // Reads the description, then readies the hull unions and hangs the
    // components.
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    void Release() override;
    bool GetSaveKey(StringA& sKey) const override;
    void OnAttached(CAbstract3DObject* pParent) override;
    void OnDetached(CAbstract3DObject* pParent) override;
    // Beyond the finest level the hull parts show their coarsest meshes.
    void OnLodChanged(uint32_t dwOld, uint32_t dwNew) override;
    bool IsShown() const override;
    // Queues the vessel and offers it to the camera's shadow map as a large
    // caster (CNavalObjectDrawing.cpp).
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void SetPosition(const float3& p) override;
    void SetDirection(const float3& d) override;
    // Every component hears that the vessel is placed anew (its hanging
    // boats go back to their rigid place).
    void MovedByForce();
    void SetFocus(bool bOn) override;
    void SetSubfocusedObject(CAbstractInteractiveObject* pObject) override;
    float GetWaterDisplacement() const override { return water_displacement; }
    bool IsRadioEnabled() const override { return m_bRadioEnabled; }
    bool IsRadarEnabled() const override { return m_bRadarEnabled; }
    bool CanCommunicate() const override { return IsRadioEnabled(); }
    void WakeAI() override;
    float GetMaxPhysicalSpeed() const override { return m_fCurrentMaxPhysicalSpeed; }
    // The vessel's run-time state: the interactive object's, its stocks,
    // components, crew and AI as child states, flooding, division and
    // orders; what a state lacks or holds damaged stays as it was
    // (CNavalObjectSave.cpp).
    bool TransferState(SaveLoadSystem::State* pState) override;
    bool ResolveAfterLoad() override;

    // ---- damage, flooding and death ----
    // Hit points fall by the amount (80..100 % of it); the radio and the
    // radar may be lost as the health ratio falls through 0.35 and 0.3.
    void TakeDamage(float fAmount, const float3& vcPoint) override;
    void OnDamageChanged() override;
    void OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint) override;
    using CAbstractInteractiveObject::OnCollision;
    // A shell's hit at a point (with the hull's normal there); returns 0.
    int OnCollision(IShellHit* pShell, const float3& vcPoint, const float3& vcNormal);
    void SetDead(bool bDead) override;
    // A shell touching the hull body: its damage, its mark, its effects and
    // the component it strikes.
    void OnShellContact(IShellHit& shell, const float3& vcPoint, const float3& vcNormal);
    // An explosion's sphere touching the hull at a point: the component it
    // strikes, the crew shock, then OnExplosion.
    void OnExplosionContact(IExplosionHit* pExplosion, const float3& vcPoint);
    // Another vessel rams this one at a point.
    void OnRam(CNavalObject* pOther, const float3& vcPoint);
    // The strength of the collision of the two hulls at a point: the
    // collision energy (CNavalObjectCollision.cpp).
    virtual float GetCollisionStrength(const CNavalObject& other, const float3& vcPoint) const;
    // ---- collisions (CNavalObjectCollision.cpp) ----
    // How much of a blow at a world point the hull feels: 1 amidships,
    // falling to 0.01 at the very bow and 0.4 at the very stern.
    float GetHullEndFactor(const float3& vcPoint) const;
    // The energy of another vessel's impact at a world point as this vessel
    // feels it; 0 without the other or when the impact is too slow.
    float CollisionEnergy(const CNavalObject* pOther, const float3& vcPoint) const;
    // Damage from running into anything but a vessel (land, an iceberg, a
    // floating object) at a world point; nothing without the other object.
    void OnObjectCollision(CAbstract3DObject* pOther, const float3& vcPoint);
    // The hull body touched land or an iceberg; and an aircraft (nothing yet).
    virtual void OnLandCollision(CAbstract3DObject* pOther, const float3& vcPoint);
    virtual void OnAircraftCollision() {}
    // A mark on the first hull part the ray strikes: the struck material and
    // the triangle's normal come back; false when no hull part is struck.
    bool MarkHullHit(float fScale, const float3& vcStart, const float3& vcDirection, StringA* pMaterial,
                     float3* pNormal, const StringA& sKind);
    // The radio goes with the crew, once.
    void DestroyRadio();
    // One frame of the crew's repairs of the hull, machines and fires.
    void RepairStep();
    // ---- flooding (CNavalObjectFlooding.cpp) ----
    // One frame of flooding from hull damage (living vessels): the mass
    // offset rises towards the flood mass of the damage at its rate and
    // drops to it at once; a surface vessel that settles deeper than its own
    // height dies.
    void UpdateFlooding();
    float GetTargetFloodMass() const noexcept { return m_fTargetFloodMass; }
    // One frame of flooding: the mass and centre-of-mass offsets grow at
    // their rates within their limits and move the hull body.
    void UpdateFloodOffsets();
    // The hull body's contacts: shells, explosions, hulls, land and aircraft.
    void OnHullContact(const PhysContactInfo& info);
    // A projectile's ray struck the hull body: a shell's hit as a contact.
    void OnHullBulletHit(const ProjectileHitReport& report);
    // The death bubbles at the hull parts' bubble locators, once.
    void StartDeathBubbles();
    // ---- foam spots (CNavalObjectFoamSpot.cpp) ----
    // A foam spot for every description naming a water effect, last to
    // first; each plays its effect, which calls UpdateFoamSpot every frame.
    void MakeFoamSpots(const ARRAY<FoamSpot::Description>& descriptions);
    // Places, turns and sizes the spot's effect over the hull and runs it
    // as far as the hull has gone down.
    void UpdateFoamSpot(FoamSpot& spot, WATER_EFFECT& effect);
    // Removes the spot's effect from the sea.
    void ReleaseFoamSpot(FoamSpot& spot);
    const std::vector<std::unique_ptr<FoamSpot>>& GetFoamSpots() const noexcept { return m_foamSpots; }
    // The weld to break at for a world point: the one whose distance along
    // the hull lies nearest it, within 15; -1 when none is, or when the
    // vessel cannot break.
    int32_t FindDivisionWeld(const float3& vcPoint) const;
    // Breaks the vessel in two at a weld: two sinking halves take its place
    // in its parent; false (nothing changed) when it cannot break there.
    bool DivideAtWeld(uint32_t dwWeld);
    // The final explosion.
    void ExplodeNow();
    // Launches the parked wreck stubs from the vessel's matrix, once.
    void ThrowStubs();
    // Re-links a division half's components, exhausts and foam.
    void ResolveHalfLinks();
    // The preset's explosion sound at a position; life belts within the
    // radius are torn off.
    void PlayExplosionAndLifeBelts(const float3& vcPosition, float fRadius);
    int32_t GetKilledByAttack() const noexcept { return m_eKilledByAttack; }
    // An unarmed vessel no player steers: it rams to blow itself up.
    bool IsKamikaze() const;
    const float3& GetDividePoint() const noexcept { return m_vcDividePoint; }
    const float3& GetLastHitPoint() const noexcept { return m_vLastHitPoint; }
    bool IsHitThisFrame() const noexcept { return m_bHitThisFrame; }
    bool IsWreckHalf() const noexcept { return m_bWreckHalf; }
    bool IsDividingEnabled() const noexcept { return m_bDividingEnabled; }
    bool HasDeathBubbles() const noexcept { return m_bDeathBubbles; }
    bool IsSpotCreated() const noexcept { return m_bSpotCreated; }
    bool HasPendingCrewShock() const noexcept { return m_bCrewShock; }
    float GetPendingCrewShock() const noexcept { return m_fCrewShockStrength; }
    uint32_t GetChangeFlags() const noexcept { return m_dwChangeFlags; }
    void SetShouldDivide(uint32_t dwWeld) noexcept { m_dwShouldDivide = dwWeld; }
    void SetMaxMassOffset(float f) noexcept { max_mass_offset = f; }
    // The two halves of divided vessels, by the vessel they came from
    // (the key is only the divided vessel's identity, never read through).
    struct DividedPair {
        ObjectPtr first;
        ObjectPtr second;
    };
    static std::map<const CAbstract3DObject*, DividedPair>& DividedVessels();

    // The vessel's own operations.
    virtual NavalType GetNavalType() const;
    using CAbstractInteractiveObject::SetHP;
    virtual void SetHP(float fValue);
    // How far the vessel attacks a naval type (0: any) from: its detection
    // filter's distances, or its own look distance without a filter.
    virtual float GetAttackDistance(int32_t nNavalType) const;
    // Every cannon hatch starts toward open or closed; the longest time
    // one still needs.
    virtual float PrepareToAlarm(bool bOpen);
    virtual void ForceToAlarm(bool bOpen);
    // The crew is called to stations (nothing without a crew).
    virtual void NotifyCrew();
    // Lit by searchlights for more than 3 s.
    using CAbstractInteractiveObject::IsSearchLighted;
    virtual bool IsSearchLighted() const;
    virtual void ResetMaxSpeed() { m_fCurrentMaxPhysicalSpeed = maximum_speed; }

    // Mission statistics.
    bool IsExcludedFromStats() const override { return HasNoMissionStats(); }
    bool IsStatsRegistered() const override { return m_bStatsRegistered; }
    StringA GetDisplayName() const override { return StringA(); }
    StringA GetObjectName() const override { return m_sName; }
    int GetRelation() const override { return m_relation; }
    int GetObjectType() const override { return m_objectType; }
    bool HasCrew() const override { return m_pCrewManager != nullptr; }
    int GetCrewCount() const override;
    int GetCrewSurvivors() const override;
    CMissionNavalStats* GetStatsRecord() const override { return m_pMissionStats; }
    void SetStatsRecord(CMissionNavalStats* pRecord) override { m_pMissionStats = pRecord; }
    void UpdateMissionStats() override;

    // ---- detection, weapons, statistics and overrides ----
    // (CNavalObjectServices.cpp, CNavalObjectWeapons.cpp)
    // The network dirty bit of the hit points.
    static constexpr uint32_t kDirtyHP = 0x2;
    static constexpr float kSearchLightedTime = 3.0f;
    // The farthest a vessel detects at while its radar is off.
    static constexpr float kRadarlessDetection = 1200.0f;
    using LookingParams = std::array<float, 8>;
    // The object type the detection settings of a naval type address (0:
    // every type).
    static int32_t ObjectTypeOfNavalType(int32_t nNavalType) noexcept;
    // The detection settings of the AI's filter for a naval type; each
    // does nothing without a filter.
    void SetRecognizingParams(float fFirst, float fSecond, int32_t nNavalType);
    void SetDetailLookingParams(const LookingParams& params, int32_t nNavalType);
    // The looking parameters (p1, p2, 0, 0, p3, p3, p4, p4).
    void SetLookingParams(float p1, float p2, float p3, float p4, int32_t nNavalType);
    void SetNonVisibleNaval(uint32_t dwObjectId);
    void UnsetNonVisibleNaval(uint32_t dwObjectId);
    // Queries of the filter; false or 0 without one.
    bool IsTypeEnemyObjectVisible(int32_t nObjectType) const;
    float GetRecognizingProc() const;
    // A vessel whose AI has no weapons rams (false without an AI).
    bool IsCamicadze() const;
    // Whether an attack on the vessel raises its attack signal.
    void EnableAttackSignal(bool bOn) noexcept { m_bAttackSignalOn = bOn; }
    bool IsAttackSignalOn() const noexcept { return m_bAttackSignalOn; }
    // With a filter: the looking parameters of an object type (0: every
    // type) become (d, d, 0, 0, 1, 1, 0, 0); without one the vessel's own
    // look distance. False (logged) for a type outside the table.
    bool SetLookDistance(float fDistance, int32_t nObjectType);
    using CAbstractInteractiveObject::SetLookDistance;
    // The filter's night look distance of an object type (0: every type);
    // a type outside the table is refused (logged).
    void SetNightLookDistance(float fDistance, int32_t nObjectType) override;
    bool IsVisibleToMySide(const CAbstractInteractiveObject* pOther) const override;
    bool IsObjectVisible(const CAbstractInteractiveObject* pOther) const override;
    bool HasHostileTarget() const override;
    // The water taken in as a percentage of the vessel's own mass.
    float GetFloodPercent() const;
    void MarkHPDirty() noexcept { MarkNetworkDirty(kDirtyHP); }
    // A new reference to the vessel's HUD info bar; null without one.
    RefPtr<RefClass<0>> GetInfoBar() const;
    // A crew member wounded or killed: counted once per state in the
    // statistics record, by the member's post kind.
    void CountCasualty(NavalCrewMember& member, bool bKilled);
    // The info bar takes the relation's colour.
    void SetRelation(int32_t nRelation) override;
    // A first attack by an object the vessel sees raises signalEnemyAttack.
    void SetLastAttacker(CAbstract3DObject* pObject) override;
    float GetLastAttackTime() const noexcept { return m_fLastAttackTime; }
    // The vessel's own preparation, then its AI's.
    bool PrepareSave() override;
    // The weapons of the sockets: the ammunition of every weapon but the
    // torpedo launchers (or of the torpedo launchers alone) becomes
    // unlimited or limited again in the vessel's stocks.
    void SetInfinityAmmo(bool bInfinite);
    void SetTorpedoInfinityAmmo(bool bInfinite);
    void SetTorpedoLaunchersFlag(bool bOn);
    // Marks every socket weapon of that exact name as a debug weapon.
    void SetDebugWeapon(const StringA& sName);
    // The first weapon socket holding the weapon is released and leaves the
    // component list; false when none holds it.
    bool RemoveWeaponSocket(const CAbstractInteractiveObject* pWeapon);

    // Components.
    const LIST<CNavalComponent*>& GetComponentList() const noexcept { return m_vecComponent; }
    uint32_t CountComponents(TypeId kind) const;
    CNavalComponent* GetComponent(TypeId kind, uint32_t dwIndex) const;
    CNavalComponent* FindComponentByName(const StringA& sName) const;
    CNavalMachineSection* FindMachineSection(const StringA& sName) const;
    int32_t GetComponentIndex(const CNavalComponent* pComponent) const;
    LIST<CNavalComponent*> GetComponents() const { return m_vecComponent; }
    bool IsComponentBurning(TypeId kind) const;
    float GetComponentsMinHP(TypeId kind) const;
    float GetComponentsAverageMaxHP(TypeId kind) const;
    // Hangs a component on a hull part (at a locator of its mesh when one
    // is named); an index past the hull parts binds nothing.
    bool AttachToHullPart(CNavalComponent& component, uint32_t dwHullPart, const StringA& sLocator);
    CAbstract3DObject* GetHullPartObject(uint32_t dwIndex) const;
    CAbstract3DObject* GetHullPartLocations(uint32_t dwIndex) const;
    // Where a component acts in its hull part's frame: its locator's node in
    // the part's mesh; until the part has a mesh, the component's own placement
    // from its description ("transformation").
    float4x3 GetOwnerSpaceTransform(const CNavalComponent& component) const;
    // Hangs every component on the vessel (after loading or a division).
    void AttachComponents();
    // Saves or restores the components' states under "m_vecComponent0",
    // "m_vecComponent1"... by list position; a component without a saved
    // state is released and leaves the list (CNavalObjectSave.cpp).
    void TransferComponentStates(SaveLoadSystem::State* pState);
    // Saves the stocks as records under "m_vecAmmoSource0", ...: each
    // described type with the rounds it has left; loading replaces the
    // records with those read up to the first gap and refills the stocks.
    void TransferAmmoSources(SaveLoadSystem::State* pState);
    // Whether the hull unions split the hull at weld a: one union of parts
    // 0..a and one of the parts after a.
    bool IsWeldBreakable(uint32_t dwWeld) const;
    // Weapons of the sockets, fuel tanks and machine sections, in order.
    const ARRAY<CAbstractInteractiveObject*>& GetSubObjects() const noexcept { return m_subObjects; }

    // Orders.
    float GetSpeed() const;
    void SetSpeed(float x);
    void SetNavalSpeed(float v);
    void SetSpeedOrder(int32_t nOrder);
    void SetSpeedPair(float fLeft, float fRight);
    void SetRudder(float x);
    void SetMaxPhysicalSpeed(float fValue);
    void Sink(float fTime);
    void Divide(bool bExplode, bool bDivide);
    void SetRepairPriority(int nChoice);
    void FightFire(float fRate);
    void RepairMachines(float fRate);
    bool IsControlledByTeam() const;
    bool HasWorkingCrew() const { return IsControlledByTeam(); }
    float GetRequestedSpeed() const noexcept { return m_fRequestedSpeed; }
    float GetRudderRequest() const noexcept { return m_fRudderRequest; }
    float GetCommandTimer() const noexcept { return m_fCommandTimer; }
    // The swarms of debris at a position, once (sinking or exploding).
    void SpawnSwarms(const float3& vcPosition, bool bSinking);
    // A blast inside the hull: fire-capable compartments whose locator lies
    // within the radius start burning at full intensity.
    void ExplodeAt(const float3& vcPoint, float fRadius);
    // A locator of a hull part's mesh in game coordinates; false when the
    // part or the locator is missing.
    bool GetLocatorPosition(uint32_t dwHullPart, const StringA& sLocator, float3& vcOut) const;
    // The machine section or fuel tank (by its "lb_" locator box) that a
    // shot at the point along the direction strikes; its entry point when
    // asked. Null when none is struck.
    CAbstractInteractiveObject* PickHitComponent(const float3& vcPoint, const float3& vcDirection,
                                                 float3* pHitPoint = nullptr) const;
    // Drops one depth charge at the nearest fully visible enemy submarine,
    // or at the vessel's own position.
    void dropCharge();
    // Re-skins the hull parts and the interactive components' meshes from
    // the skin folder, once.
    void setSkin(const StringA& sSkin);
    bool IsSkinApplied() const noexcept { return m_bSkinApplied; }
    // Replaces a texture by another on every hull part.
    bool ReplaceHullTexture(const StringA& sFrom, const StringA& sTo);
    void toggleInfoBar(bool bOn);
    bool IsInfoBarShown() const noexcept { return m_bInfoBarShown; }

    // Network.
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    // Null outside a network game.
    INavalSyncObject* GetSyncObject() const noexcept { return m_pSyncObject; }
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    void MarkNetworkDirty(uint32_t dwBits) noexcept { m_dwNetDirtyFlags |= dwBits; }
    uint32_t GetNetworkDirty() const noexcept { return m_dwNetDirtyFlags; }
    void QueueChangedComponent(int32_t nIndex);
    const ARRAY<int32_t>& GetChangedComponents() const noexcept { return m_changedComponents; }
    // A state has told the clients of all that was marked.
    void ClearNetworkDirty() noexcept;
    // The component at an index of the list (a fire's index on the wire).
    CNavalComponent* GetComponentAt(int32_t nIndex) const;

    // The vessel's entry of the naval sound presets ("DEFAULT" when the
    // description names none); null when the presets have no such entry.
    const NAVAL_SOUNDS* GetOtherSoundsPreset();
    // Where and how loud (0..1) the hull crash sound plays next frame.
    void QueueCrashSound(const float3& vcWorld, float fVolume) noexcept
    {
        m_vcCrashWorldPositionAndVolume = float4{vcWorld.x, vcWorld.y, vcWorld.z, fVolume};
    }
    // The union of the hull parts' bounds (empty without hull parts).
    const AABB& GetHullBox() const noexcept { return m_hullBox; }
    const WATER_TRACK& GetWake() const noexcept { return m_wake; }
    bool IsLowDetail() const noexcept { return m_bLowDetail; }
    float GetDeathTime() const noexcept { return m_fDeathTime; }

    INavalAI* GetAI() const noexcept { return m_pNavalAI.get(); }
    CPhysActor* GetCameraActor() const noexcept { return m_pCameraActor; }
    float GetTurnRate() const noexcept { return m_fTurnRate; }
    bool IsRadioLostWithCrew() const noexcept { return m_bRadioLostWithCrew; }
    bool IsAttachedToScene() const noexcept { return m_bAttached; }
    // The physics step of the hull body: the pose, and every 0.3 s of
    // physics time the AI, the crew check and the relations.
    void OnHullStep(CPhysActor* pActor, float fStep);
    // The AI raises its signals here (it thinks inside the physics step);
    // the vessel passes them on from its next Update, on the main thread.
    void RaiseAISignal(NavalStepEvent e) { m_stepEvents.Raise(e); }
    size_t GetWaitingStepEvents() const { return m_stepEvents.Count(); }
    CAbstract3DObject* GetCrewManager() const noexcept { return m_pCrewManager; }
    CPhysActor* GetHullActor() const;
    // Why the vessel cannot float and move: its physics model gave no body,
    // or a body without a shape (it would have no volume, no mass to speak
    // of, and be thrown off by the first force). Null when it can.
    const char* WhyNoHull() const;
    float GetRepairShare(int nIndex) const noexcept { return m_RepairSettings[nIndex]; }
    const NavalRepairSettings& GetRepairSettings() const noexcept { return m_RepairSettings; }
    // The AI's repair shares.
    void SetRepairSettings(const NavalRepairSettings& shares) noexcept { m_RepairSettings = shares; }
    float GetMassOffsetSpeed() const noexcept { return m_massOffsetSpeed; }
    float3 GetFocusOffsetSpeed() const noexcept { return m_focusOffsetSpeed; }
    bool IsDividePending() const noexcept { return m_bNowDivide != 0; }
    bool IsExplodePending() const noexcept { return m_bNowExplode != 0; }
    // The wreck stubs parked for the final explosion.
    const LIST<CStubObject*>& GetStubs() const noexcept { return m_stubObjects; }
    void SetLastHitPoint(const float3& v) noexcept { m_vLastHitPoint = v; }
    void SetDestroyExplosionPower(float f) noexcept { m_fDestroyExplosionPower = f; }
    const StringA& GetSkinFolder() const noexcept { return m_sSkinFolder; }
    float GetCreationTime() const noexcept { return m_fCreationTime; }

    // The process-wide vessel signal (explosion or shell hit of any vessel).
    static sigc::signal<void(CNavalObject*)>& NavalSignal();
    // The process-wide signal of a vessel's death.
    static sigc::signal<void(CNavalObject*)>& NavalDestroyedSignal();
    // For scripts: a vessel being released, as its script object.
    static ScriptSignalObject& ReleaseNavalSignal();

    // ---- for scripts and the HUD ----
    // The script's explosion: the vessel dies and explodes (nothing on a
    // damage-locked vessel).
    void Explode();
    // The script's division at a weld drawn at random (-1 without welds);
    // a cutter sinks instead.
    void DivideAtRandomWeld();
    // Every cannon hatch is open (also without hatches).
    bool IsReadyToAlarm() const;
    // Buoyancy mode 4 (on) or 2 (off) for the hull body, unless it floats as
    // a hull (0x20).
    void FakeBuoyancy(bool bOn);
    // The ammunition table: 0 for a type it does not hold (nothing is
    // added); 99999 for an infinite entry.
    static constexpr uint32_t kInfiniteAmmo = 99999;
    uint32_t GetAmmoCount(const StringA& sType) const;
    uint32_t GetTotalAmmoCount() const;
    void SetAmmoInfinite(const StringA& sType, bool bInfinite);
    // The stocks the weapons of its sockets draw their rounds from.
    AmmoSourceMap& GetAmmoSources() noexcept { return m_ammoSources; }
    // The vessel and then its first cabin take the focus (the vessel alone
    // without a cabin).
    void SetFocusOnCabin();
    // True: the first cabin is shown and becomes the sub-focused object (its
    // detailed house with it); false: it is hidden and the sub-focus cleared.
    void SetHighDetailCabinMode(bool bHigh);
    CNavalCabin* GetFirstCabin() const;
    void SetRepairEnabled(bool b) noexcept { m_bRepairEnabled = b; }
    bool IsRepairEnabled() const noexcept { return m_bRepairEnabled; }
    void DisableCollisionDamage() noexcept { m_bNavalCollisionDamage = m_bLandCollisionDamage = false; }
    bool HasNavalCollisionDamage() const noexcept { return m_bNavalCollisionDamage; }
    bool HasLandCollisionDamage() const noexcept { return m_bLandCollisionDamage; }
    float GetDestroyExplosionPower() const noexcept { return m_fDestroyExplosionPower; }
    void SetGodMode(uint32_t dw) noexcept { m_bGodMode = dw; }
    uint32_t GetGodMode() const noexcept { return m_bGodMode; }
    void SetTorpedoHomingMode(bool b) noexcept { m_bTorpedoHomingMode = b; }
    bool IsTorpedoHomingMode() const noexcept { return m_bTorpedoHomingMode; }
    void SetBinocularLookDistanceFactor(float f) noexcept { m_fBinocularLookDistanceFactor = f; }
    float GetBinocularLookDistanceFactor() const noexcept { return m_fBinocularLookDistanceFactor; }
    void EnableRadar(bool b) noexcept { m_bRadarEnabled = b; }
    void EnableRadio(bool b) noexcept { m_bRadioEnabled = b; }
    void SetFlagship(bool b) noexcept { mIsFlagship = b; }
    bool IsFlagship() const noexcept { return mIsFlagship; }
    // Raised for each of the player's units by the group manager; the
    // follow order leaves a waiting vessel alone without it.
    void SetUnitFocusFlag(bool b) noexcept { m_bUnitFocusFlag = b; }
    bool HasUnitFocusFlag() const noexcept { return m_bUnitFocusFlag; }
    bool IsSmoking() const noexcept { return m_bSmoking; }
    // Toggles every smoke tender that has smoke left (and the vessel's
    // smoking with them); whether any did. A network copy forwards it.
    bool SwitchSmokeTender();
    // The largest share of smoke left among the tenders; 0 without any.
    float GetRemainSmokeTender() const;
    void SetLogicalName(const StringA& s) { m_sLogicalName = s; }
    const StringA& GetLogicalName() const noexcept { return m_sLogicalName; }
    void TrackTarget(CAbstract3DObject* pTarget) { m_trackedTarget.Reset(pTarget); }
    CAbstract3DObject* GetTrackedTarget() const noexcept { return m_trackedTarget.Get(); }
    float GetMassOffset() const noexcept { return m_massOffset; }
    void SetMassOffset(float f) noexcept { m_massOffset = f; }
    void SetMassOffsetSpeed(float f) noexcept { m_massOffsetSpeed = f; }
    float3 GetFocusOffset() const noexcept { return m_focusOffset; }
    void SetFocusOffset(const float3& v) noexcept { m_focusOffset = v; }
    void SetFocusOffsetSpeed(const float3& v) noexcept { m_focusOffsetSpeed = v; }
    float GetInitialMass() const noexcept { return initial_mass; }
    float3 GetInitialFocus() const noexcept { return m_vcInitialCOM; }
    uint32_t GetShouldDivide() const noexcept { return m_dwShouldDivide; }
    // The cabin's binocular type, or one by naval kind when the description
    // gives none.
    int GetNavalBinocularType() const;

    sigc::signal<void()> signalDestroyed;
    sigc::signal<void()> signalRadioDestroyed;
    sigc::signal<void()> signalRadarDestroyed;
    sigc::signal<void()> signalRadioLost;
    sigc::signal<void(CNavalObject*)> signalNaval;
    // For scripts: the two halves of a vessel that broke, as script objects.
    ScriptSignalObject2 signalDivided;
    // Passed on from the vessel's AI.
    sigc::signal<void()> signalOrderComplete;
    sigc::signal<void()> signalEnemyDetect;
    sigc::signal<void()> signalNoEnemies;
    sigc::signal<void()> signalTypedEnemyDetect;
    sigc::signal<void()> signalObjectRecognize;
    sigc::signal<void()> signalEnemyAttack;
    sigc::signal<void()> signalDamage;
    sigc::signal<void()> signalEnemyTimeAlarmMessage;
    sigc::signal<void()> signalEnemyCountAlarmMessage;
    sigc::signal<void()> siganlEndAttack;
    sigc::signal<void()> signalRereat;
    sigc::signal<void()> signalFire;

    // Description keys, in file order.
    float water_displacement = 0.0f;
    float torpeding_delay_time = 0.0f;
    float water_draft = 2.0f;
    float maximum_speed = 0.0f;
    float full_speed_time = 0.0f;
    float stop_distance = 0.0f;
    float repair_speed = 0.5f;
    float fire_extinguishing_speed = 0.01f;
    bool block_fp_cabin_mesh = false;
    bool control_without_team = false;
    float hull_damage_flood_mass_factor = 0.75f;
    float hull_damage_flood_mass_speed_factor = 0.0f;
    LIST<HullPart> hull_part;
    LIST<Weld> weld;
    LIST<HullUnion> hull_union;
    LIST<AmmoSource> ammo_source;
    LIST<ExhaustEmitter> exhaust_emitter;
    LIST<FoamLocator> foam_locator;
    LIST<FoamEmitter> foam_emitter;
    LIST<CFoamSound> foam_sound;
    ARRAY<ScaledFoamEmitter> scaled_foam_emitter;
    LIST<Spring> spring;
    float initial_mass = 0.0f;
    float diving_mass = -1.0f;
    ARRAY<float2> camera_shapes;
    WATER_TRACK water_track;
    StringA water_track_preset;
    uint32_t hit_id = 0;
    float3 hit_point{};
    float3 hit_dir{};
    float persuit_stabilization_k = 0.0f;
    ARRAY<SWARM> swarm;
    LIST<StringA> stub;
    float3 max_focus_offset{};
    float3 min_focus_offset{};
    float max_mass_offset = 0.0f;
    float flood_mass_koeff = 1.0f;
    float flood_focus_koeff = 1.0f;
    StringA other_sounds_preset;
    ARRAY<FoamSpot::Description> foam_spot;
    StringA bubble_emy;
    StringA autoexplosion;
    uint32_t navalcabin_binoculartype = 0xFFFFFFFFu;
    CEngineSound sound_engine;
    CEngineSound sound_engine_damaged;
    CEngineSound sound_engine_underwater;
    C3DSoundSingle sound_crash;
    C3DSoundRnd sound_hull_creak;

protected:
    // ---- loading: effects, sounds and springs bound to their locators ----
    // Hull parts become children, their locations children of the parts,
    // pumps start at their locators.
    void AttachHullParts();
    void BindExhaustEmitters();
    void BindFoamLocators();
    void BindFoamSounds();
    void BindFoamEmitters();
    void BindScaledFoamEmitters();
    void AttachSprings();
    // The hull box and the local bounds from the hull parts' bounds.
    void ComputeHullBox();
    // A new emitter of an effect in the current scene root; null when the
    // effect does not exist.
    static CParticleEmitter* MakeEmitter(const StringA& sEffect);
    // Hangs a child on a hull part at a locator of its mesh (or on the part
    // itself without one); false when the part is missing.
    bool AttachToHullPartObject(CAbstract3DObject* pPart, CAbstract3DObject& child, const StringA& sLocator) const;

    // ---- per frame ----
    void UpdateExhaust();
    void SetExhaustRunning(ExhaustEmitter& e);
    void SetExhaustNeutral(ExhaustEmitter& e);
    void UpdateExhaustDensity(ExhaustEmitter& e);
    void UpdateFoamLocator(FoamLocator& loc);
    void UpdateFoamEmitter(FoamEmitter& e);
    void UpdateFoamSounds();
    void UpdateScaledFoamEmitter(ScaledFoamEmitter& record, const float2& vcHeading, const float2& vcVelocity);
    void UpdateFoam();
    // The wake follows the hull while it swims at the sea level.
    void UpdateWake();
    void UpdateHullCreak();
    void UpdateEngineSounds();
    void UpdateCrashSound();
    // Stops every built-in and foam sound at once.
    void StopSounds();
    // Sunk within 15 of the sea bottom (a living submarine never is).
    bool IsBelowBottom() const;
    void UpdateSinkingSwarms();
    // A pending division at its weld; false once the vessel is replaced by
    // its halves.
    bool UpdateDivision();
    // Hands a pending crew shock to the crew outside the physics step.
    void HandCrewShock();
    void UpdateInfoBar();

    // ---- division ----
    // The weld's break animations, effects and gags on their hull parts.
    void BreakWeld(Weld& w);
    // A buoyancy hull like the vessel's for a half's hull body.
    void GiveHalfBuoyancy(CPhysActor& halfHull) const;
    // Bubbles at every locator of every hull part of a half.
    void StartDivisionBubbles();
    void PlayExplosionSound(const float3& vcPosition);

    // The description's components are read, none attached yet: a kind of
    // vessel may drop those it keeps only one of.
    virtual void OnComponentsRead() {}
    // Releases the components (and the crew) the vessel holds.
    void ReleaseComponents();
    void CollectSubObjects();
    // Sorts each union's parts, caches its physics model and logs the welds
    // the unions cannot break at.
    void PrepareHullUnions();
    // The hull body's mass, centre of mass and flood limit, asleep and
    // without collisions until the vessel is attached.
    void PrepareHullBody();
    // The kinematic actor the cameras collide with.
    void CreateCameraActor();
    // Parks one wreck stub per description in the stub list (a new load
    // replaces the old ones); thrown by the final explosion or the break.
    void CreateStubs();
    void ReleaseStubs();
    void SampleTurnRate();
    // Emits what the physics step raised since the last frame.
    void DeliverStepEvents();
    // The exposure to searchlights grows while lit, up to 10 s.
    void UpdateSearchLightExposure();
    // Applies a speed request to the machine sections.
    void ApplySpeed(float x);
    void ApplyRudder(float x);
    // Writes the description into the file in a write mode; false (logged)
    // when the file could not be written whole.
    bool SaveDescription(const StringA& sPath, int nMode);
    // The ordinary mode of a section for a request (0 stop, 1 ahead, 2 astern).
    static int ModeForRequest(float x) noexcept;
    // Passes the process-wide vessel signal on as the vessel's own.
    void OnNavalSignal(CNavalObject* pVessel) { signalNaval.emit(pVessel); }
    CNavalMachineSection* GetScrewSection(CNavalComponent& screw) const;

    uint32_t m_dwShouldDivide = 0xFFFFFFFFu;
    std::unique_ptr<INavalAI> m_pNavalAI;
    float4 m_vcCrashWorldPositionAndVolume{};
    float m_criticalHitVelocity = 0.0f;
    float m_fTurnRate = 0.0f;
    float3 m_vcPrevHeading{77785.0f, 77785.0f, 77785.0f};
    float m_fNextTurnSample = 0.0f;
    sigc::connection m_connContact;
    sigc::connection m_connBulletHit;
    sigc::connection m_connSecondContact;
    sigc::connection m_connStep;
    CMissionNavalStats* m_pMissionStats = nullptr;
    bool m_bStatsRegistered = false;
    LIST<CNavalComponent*> m_vecComponent;
    bool m_bLowDetail = false;
    StringA m_sAmmoText;
    float m_fCurrentMaxPhysicalSpeed = 0.0f;
    NavalRepairSettings m_RepairSettings;
    bool m_bRepairEnabled = true;
    bool m_bInfoBarShown = false;
    bool mIsFlagship = false;
    bool m_bUnitFocusFlag = false;
    bool m_bSmoking = false;
    float m_fDestroyExplosionPower = 0.0f;
    bool m_bAttackSignalOn = false;
    float m_fBinocularLookDistanceFactor = 1.0f;
    float m_fAIUnlockTimer = 0.0f;
    float m_fSearchlightCheckTimer = 0.0f;
    bool m_bTorpedoHomingMode = false;
    bool m_bSpotCreated = false;
    int32_t m_eKilledByAttack = 0;
    float m_fRepairFactor = 1.0f;
    bool m_bHitThisFrame = false;
    bool m_bWreckHalf = false;
    bool m_bCrewShock = false;
    float3 m_vcCrewShockPoint{};
    float m_fCrewShockStrength = 0.0f;
    float m_fRepairHealthBefore = 1.0f;

    bool m_bNavalCollisionDamage = true;
    bool m_bLandCollisionDamage = true;
    AmmoSourceMap m_ammoSources;
    StringA m_sLogicalName;
    ObjectPtr m_trackedTarget;
    INavalSyncObject* m_pSyncObject = nullptr;
    bool m_bNetworkCopy = false;
    float m_fLastSpeedSent = 3.402823466e38f;
    float m_fLastRudderSent = 3.402823466e38f;
    CAbstract3DObject* m_pCrewManager = nullptr;
    float3 m_vcInitialCOM{};
    float m_massOffset = 0.0f;
    float m_fTargetFloodMass = 0.0f;
    float3 m_focusOffset{};
    float m_waterLineOffset = 0.0f;
    float3 m_focusOffsetSpeed{};
    float m_massOffsetSpeed = 0.0f;
    AABB m_attachBox = AABB::Empty();
    uint32_t m_bGodMode = 0;
    bool m_bAttached = false;
    bool m_bRadioLostWithCrew = false;
    // Raised by the physics step, passed on by Update.
    NavalStepEvents m_stepEvents;
    bool m_bCrewLossRaised = false;
    LIST<CStubObject*> m_stubObjects;
    float m_fSwarmDelay = 0.0f;
    CPhysActor* m_pCameraActor = nullptr;
    bool m_bDividingEnabled = true;
    uint32_t m_bNowDivide = 0;
    uint32_t m_bNowExplode = 0;
    bool m_bDeathBubbles = false;
    float3 m_vcDividePoint{};
    uint32_t m_bFirstPersonMode = 0;
    bool m_bWaterEnable = true;
    uint32_t m_dwChangeFlags = 0xFFFFFFFFu;
    float3 m_vLastHitPoint{};
    bool m_bRadioEnabled = true;
    bool m_bRadarEnabled = true;
    bool m_bSkinApplied = false;
    StringA m_sSkinFolder;
    float m_fDeathTime = 0.0f;
    float m_fCreationTime = 0.0f;
    ARRAY<CAbstractInteractiveObject*> m_subObjects;
    float m_fRequestedSpeed = 0.0f;
    float m_fRudderRequest = 0.0f;
    float m_fCommandTimer = 0.0f;
    uint32_t m_dwNetDirtyFlags = 0;
    ARRAY<int32_t> m_changedComponents;
    float m_fCheckTimer = 0.0f;
    bool m_bSightReported = false;
    AABB m_hullBox = AABB::Empty();
    // The wake as fitted to the hull: the description's track merged with
    // its preset. The description keeps the track as it was read, so a save
    // does not write the preset's parts into it.
    WATER_TRACK m_wake;
    const NAVAL_SOUNDS* m_pOtherSoundsPreset = nullptr;
    bool m_bOtherSoundsResolved = false;
    bool m_bDeathTimeTaken = false;
    // The foam spots over the going-down hull; their effects end with them.
    std::vector<std::unique_ptr<FoamSpot>> m_foamSpots;
    float m_fLastAttackTime = 0.0f;
};

// A unit vector square to the direction, turned about it by the angle
// (radians): scatters directions round an axis.
float3 PerpendicularAtAngle(const float3& vcDirection, float fAngle);
