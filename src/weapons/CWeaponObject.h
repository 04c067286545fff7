#pragma once
#include "config/ScriptSignals.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CTurettObject.h"
#include "world/ISocketHeld.h"
#include "world/ItemFactoryTable.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>

class CGameObject;
struct CGameOptions;
class CWeaponAmmoClip;
class CWeaponDevice;
class CWeaponTeam;
class IWeaponSyncObject;

// Every gun and launcher: light, flak and heavy guns, rocket, torpedo,
// depth-charge and air-bomb launchers. The kind is the type id. A weapon is
// a child of the socket that carries it; it turns its mesh with its turret,
// fires through its devices and barrels from its clips, and copies its
// launch record into every shot.
class CWeaponObject : public CAbstractInteractiveObject, public IHeldWeapon {
public:
    static const char* const TYPEID_LIGHT_GUN;
    static const char* const TYPEID_FLAK_GUN;
    static const char* const TYPEID_HEAVY_GUN;
    static const char TYPEID_TORPEDO_LAUNCHER[];
    static const char* const TYPEID_DEPTH_CHARGE_LAUNCHER;
    static const char* const TYPEID_ROCKET_LAUNCHER;
    static const char TYPEID_AIRBOMB_LAUNCHER[];

    static constexpr int32_t kObjectTypes = 26;
    static constexpr int32_t kCollisionGroupWeapon = 11;
    static constexpr float kDeadlyMass = 5.0f;
    static constexpr float kCrewReach = 3.0f;
    static constexpr uint32_t kCmdSaveTemplate = 100;
    static constexpr const char* kCameraNode = "ln_camera";
    static constexpr const char* kLogSource = "CWeaponObject.cpp";
    // The transfer argument of a low-detail document.
    static constexpr uint32_t kLowDetailArg = 4;

    enum AimingMode : int32_t { kAimNone = 0, kAimTarget = 1, kAimFixed = 2, kAimPlayer = 3, kAimScan = 4, kAimRemote = 5 };

    // The kind a carrier's element class names ("machine_gun" is a light
    // gun); null for a word that names no weapon.
    static TypeId KindFromCarrierWord(const StringA& sWord);
    // Registers every carrier word with the armed objects' weapon sockets.
    static void RegisterCarrierKinds();
    // The gun-team kinds the crews register ("machinegun_team").
    static ItemFactoryTable& TeamKinds();

    explicit CWeaponObject(TypeId pKind);
    ~CWeaponObject() override;

    void Release() override;
    // The interactive object's state, then the gunnery and damage values
    // (heat, hit points, scan and fire settings); always true
    // (CWeaponObjectSave.cpp).
    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // Meshes from the description, the low-poly one current, the turret bound.
    void LoadXml(XmlDocument& doc) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    // Writes the weapon to WEAPONS/<name>/def.xml in the game data; false,
    // logged, when the file could not be written (the old one stays).
    bool SaveAsTemplate();
    void GetPositionTo(float3& vcOut) const override;
    float3 GetPosition() const override;
    void OnLodChanged(uint32_t dwOld, uint32_t dwNew) override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;
    void SetFocus(bool bOn) override;
    bool CanGrabFocus() const override;
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override;
    void SetDead(bool bDead) override;
    // The frame's step: matrices, cooling, turret, aiming and automatic
    // fire, reload decisions, then clips, devices and children.
    bool Update(const float4x3& mParentWorld) override;
    virtual int32_t OnPhysicsContact(CAbstractInteractiveObject* pOther, uint32_t dwWord1, uint32_t dwWord2);

    // ---- what sockets need (IHeldWeapon) ----
    CTurettObject* GetTurret() override { return &m_turret; }
    void UseHiPolyMesh() override;
    void UseLoPolyMesh() override;
    float3 GetMeshPosition() const override;
    void SetParkingYaw(float fYaw) override { m_fParkingYaw = fYaw; }
    void SetAmmoSources(AmmoSourceMap* pStocks) override { m_pAmmoStocks = pStocks; }
    void SetCrew(CAbstract3DObject* pCrew) override { m_pCrew = pCrew; }
    void RegisterTeam(CArmedInteractiveObject& owner) override;
    bool HasTeam() const override { return m_pTeam != nullptr; }
    void ResetTeamWord() override;
    bool IsHeavyOrRocket() const override { return isHeavyGun() || isRocketLauncher(); }
    std::vector<StringA> GetAmmoTypes() const override;
    bool IsTorpedoLauncher() const override { return isTorpedoLauncher(); }
    void SetDebugWeapon(bool bDebug) override { m_bDebugWeapon = bDebug; }
    bool IsDebugWeapon() const override { return m_bDebugWeapon; }
    void SetLauncherFlag(bool bOn) override { m_bLauncherFlag = bOn; }
    bool GetLauncherFlag() const override { return m_bLauncherFlag; }

    // The crew's registration of the gun team, for any carrier.
    void RegisterTeam();
    // Takes the team over (a description gives it otherwise).
    void SetTeam(CWeaponTeam* pTeam);
    // A new clip or device of the weapon, appended to its list.
    CWeaponAmmoClip* AddClip();
    CWeaponDevice* AddDevice();

    // ---- fire control ----
    // The owner object that shots are recorded for.
    CAbstractInteractiveObject* GetShooter() const;
    void SetTarget(CAbstractInteractiveObject* pTarget, const float3& vcOffset);
    void SetAimPoint(const float3& vcPoint);
    void SetFixedAimPoint(const float3& vcPoint);
    void ClearTarget();
    void UnsetTarget();
    int32_t EnableRandomScan();
    void EnableAutoAttack() noexcept { m_bAutoAttack = true; }
    void DisableAutoAttack();
    float3 GetAimPoint() const;
    CAbstractInteractiveObject* GetTarget() const noexcept { return m_pTarget; }
    bool IsFixedAim() const noexcept { return m_nAimingMode == kAimFixed; }
    const float3& GetFinalAimPoint() const noexcept { return m_vcFinalAimPoint; }
    float3 GetFireDirection() const;
    // A device index, or -1 for all.
    void StartFire(int32_t nDevice);
    bool MakeShot(int32_t nDevice);
    void RequestShots(int32_t nShots);
    void StopFire(int32_t nDevice);
    void EmitRangingSignal();
    bool IsManned() const;
    bool IsTargetLocked() const;
    // The chance that a shot hits the target (the current one for null).
    float GetHitChance(CAbstractInteractiveObject* pTarget) const;
    int32_t GetAmmoCount() const;
    int32_t GetShotsFired() const;
    bool HasLoadedAmmo() const;
    bool HasAmmo() const;
    int32_t GetReadyAmmoCount() const;
    int32_t GetAmmoReserve() const;
    void SetUnlimitedAmmo(bool bUnlimited);
    void SetAmmoCount(int32_t n);
    void EmptyAmmo();
    void ReloadAmmo();
    float GetLoadingProgress() const;
    bool IsReadyForFire() const;
    float GetMisfire() const;
    void SetMisfire(float fValue);
    float GetFireInterval() const;
    void SetBaseEffectiveDistance(float f) noexcept { m_fEffectiveDistance = f; }
    bool IsManualReloading() const noexcept { return m_bManualReloading; }
    float GetPitchOffset() const noexcept { return m_fPitchOffset; }
    int32_t GetTorpedoReliabilityMode() const noexcept { return m_nTorpedoReliabilityMode; }
    void SetTorpedoReliabilityMode(int32_t n) noexcept { m_nTorpedoReliabilityMode = n; }
    // A weapon of a shore base enters the coast-artillery list once.
    void EnterCoastArtilleryList();

    // ---- the frame's step ----
    // Lead, ranging, random scan and automatic fire by the aiming mode.
    void UpdateAiming();
    // Once attached under its owner: a shore base makes it coast artillery.
    void CheckShoreOwner();
    void UpdateProjectileSpeed();
    // One shot's heat, when the options or an Enemy owner ask for heating.
    void AccumulateHeat();
    // The ammunition of the first clip over the devices in order.
    const CAmmoTypeManager::AMMO_TTX& GetAmmoTTX() const;
    // The free-look camera's blend between the desired direction and the
    // turret's; false while the scene is paused.
    bool BlendCameraAim(bool bFreeLook, const float3& vcDesired, float3& vcOut);
    // The options as they hold for this weapon: an Enemy owner never has
    // unlimited ammunition and always realistic weapons.
    uint32_t GetComplexity() const;
    static const CGameOptions& CurrentOptions();
    // The rocket launchers' shared smoothed range, in indicator units.
    static float GetSmoothedRocketRange() noexcept;
    static void ResetSmoothedRocketRange() noexcept;
    float GetNextScanTime() const noexcept { return m_fNextScanTime; }
    void SetRandomScanFrequency(float f) noexcept { m_fRandomScanFreq = f; }
    float GetHeat() const noexcept { return m_fHeat; }
    void SetHeat(float f) noexcept { m_fHeat = f; }

    // ---- accessors ----
    bool isLightGun() const { return GetTypeId() == TYPEID_LIGHT_GUN; }
    bool isFlakGun() const { return GetTypeId() == TYPEID_FLAK_GUN; }
    bool isHeavyGun() const { return GetTypeId() == TYPEID_HEAVY_GUN; }
    bool isTorpedoLauncher() const { return GetTypeId() == TYPEID_TORPEDO_LAUNCHER; }
    bool isRocketLauncher() const { return GetTypeId() == TYPEID_ROCKET_LAUNCHER; }
    bool isDepthChargeLauncher() const { return GetTypeId() == TYPEID_DEPTH_CHARGE_LAUNCHER; }
    bool isAirBombLauncher() const { return GetTypeId() == TYPEID_AIRBOMB_LAUNCHER; }
    CAbstract3DObject* GetOwnerObject() const;
    CGameObject* GetCurrentMesh() const noexcept { return m_pCurrentMesh; }
    CGameObject* GetOtherMesh() const noexcept { return m_pCurrentMesh == m_pLoPoly ? m_pHiPoly : m_pLoPoly; }
    CGameObject* GetHiPolyMesh() const noexcept { return m_pHiPoly; }
    CGameObject* GetLoPolyMesh() const noexcept { return m_pLoPoly; }
    const ARRAY<CGameObject*>& GetRuinousMeshes() const noexcept { return m_ruinous; }
    const float3& GetOwnVelocity() const noexcept { return m_vcOwnVelocity; }
    float GetAccuracyFactor(int32_t nObjectType) const;
    void SetAccuracyFactor(float fFactor);
    // One entry of the table; false for an index outside it.
    bool SetAccuracyFactorAt(int32_t nIndex, float fFactor);
    float GetAirFireAccuracy() const noexcept { return m_fAirFireAccuracyFactor; }
    AmmoSourceMap* GetAmmoStockMap() const noexcept { return m_pAmmoStocks; }
    void SetAmmoStockMap(AmmoSourceMap* pStocks) noexcept { m_pAmmoStocks = pStocks; }
    uint32_t GetDeviceCount() const noexcept { return m_devices.GetSize(); }
    CWeaponDevice* GetDevice(uint32_t n) const { return n < m_devices.GetSize() ? m_devices[n] : nullptr; }
    uint32_t GetClipCount() const noexcept { return m_clips.GetSize(); }
    CWeaponAmmoClip* GetClip(uint32_t n) const { return n < m_clips.GetSize() ? m_clips[n] : nullptr; }
    float getZoomFOV() const noexcept { return m_zoomFOV; }
    float getEffectiveDistance() const noexcept
    {
        return m_fEffectiveDistance * m_fEffectiveDistanceScript * m_fEffectiveDistanceReset;
    }
    void setEffectiveDistance(float f) noexcept { m_fEffectiveDistanceScript = f; }
    void ResetEffectiveDistance() noexcept { m_fEffectiveDistanceReset = 1.0f; }
    float GetFiringMultiplier() const noexcept { return m_fEffectiveDistanceScript; }
    void enableFire() noexcept { m_bFireEnabled = true; }
    void disableFire() noexcept { m_bFireEnabled = false; }
    bool IsFireEnabled() const noexcept { return m_bFireEnabled; }
    void enableFireAdvance() noexcept { m_bFireAdvance = true; }
    void disableFireAdvance() noexcept { m_bFireAdvance = false; }
    void EnableRangingSignal() noexcept { m_bRangingSignal = true; }
    void enableRanging() noexcept { m_bRangingRecord = true; }
    bool IsRangingRecorded() const noexcept { return m_bRangingRecord; }
    void AddRangingRow(float fSine, float fDistance) { m_rangingTable.Add(float2{fSine, fDistance}); }
    void setLastShootTime(float fTime) noexcept { m_fLastShootTime = fTime; }
    float GetLastShootTime() const noexcept { return m_fLastShootTime; }
    void ResetShootTime() noexcept { m_fLastShootTime = -1.0f; }
    bool WasAShoot() const noexcept { return m_fLastShootTime != -1.0f; }
    bool CanZoom() const noexcept { return m_bCanZoom; }
    // The target the AI is to prefer; null when none or once it is gone.
    void SetPriorityTarget(CAbstractInteractiveObject* pTarget) { m_priorityTarget = pTarget; }
    CAbstractInteractiveObject* GetPriorityTarget() const;
    float GetProjectileSpeed() const noexcept { return m_fProjectileSpeed; }
    bool IsOverheated();
    float getHeating() const;
    CWeaponTeam* GetTeam() const noexcept { return m_pTeam; }
    CAbstract3DObject* GetCrew() const noexcept { return m_pCrew; }
    float GetParkingYaw() const noexcept { return m_fParkingYaw; }
    int32_t GetAimingMode() const noexcept { return m_nAimingMode; }
    bool IsAutoAttack() const noexcept { return m_bAutoAttack; }
    int32_t GetHitPoints() const noexcept { return m_iHitPoints; }
    int32_t GetMaxHitPoints() const noexcept { return m_iMaxHitPoints; }
    float GetFiringDuration() const noexcept { return m_fFiringDuration; }
    const ARRAY<float2>& GetRangingTable() const noexcept { return m_rangingTable; }
    CAmmoTypeManager::AMMO_PARAMS& GetLaunchRecord() noexcept { return m_launch; }
    // The network replica, owned by the weapon; null without a network game.
    IWeaponSyncObject* GetSyncObject() const noexcept { return m_pSyncObject; }
    // The weapon's replica, owned by its vessel's replica, which takes it
    // back (null) before it goes.
    void SetSyncObject(IWeaponSyncObject* pSync) noexcept { m_pSyncObject = pSync; }
    const StringA& GetHiPolyMeshName() const noexcept { return m_sHiPolyMesh; }
    const StringA& GetLoPolyMeshName() const noexcept { return m_sLoPolyMesh; }

    sigc::signal<void(CWeaponObject*)> signalTargetLost;
    sigc::signal<void()> signalShotOff;
    // For scripts: the new projectile's script object (None when its class
    // is not made).
    ScriptSignalObject signalShotOffToPython;
    sigc::signal<void()> signalRecoveringBegin;
    sigc::signal<void()> signalRanging;

protected:
    // Switches the current mesh: effects leave, the mesh becomes a child, the
    // turret and the team are bound to it.
    void MakeCurrent(CGameObject* pMesh, bool bHiPoly);
    // Stops every fire request (fire control).
    void StopAllFire();
    void OnTargetReleased();
    // The launch record takes the target, the shooter and the player flag.
    void FillLaunchRecord(bool bPlayerShot);
    // Devices, barrels and clips follow a change of the current mesh.
    void DetachBarrelEffects();
    void RebindToCurrentMesh();
    void DeleteDevicesAndClips();
    // The script refresh of the launchers that make new projectiles.
    void RefreshWorldObjects();
    // The frame's step in parts.
    void UpdateRocketRange();
    float3 ComputeLeadPoint(const float3& a, const float3& p) const;
    float ComputeRangingLift(float d) const;
    // Seconds this weapon's rocket takes over a distance from a launch speed.
    float RocketFlightTime(float fLaunchSpeed, float fDistance) const;
    void UpdateRandomScan(const float3& p);
    void DecideReloads();
    void FreeTurretWhenLoaded(bool bTroubled);
    void HideEmptyLocators();

    float m_afAccuracyFactors[kObjectTypes];
    float m_fAirFireAccuracyFactor = 1.0f;
    float3 m_vcOwnVelocity{};
    StringA m_sHiPolyMesh;
    StringA m_sLoPolyMesh;
    ARRAY<StringA> m_ruinousNames;
    float3 m_vFireDirection{0.0f, 0.0f, 1.0f};
    CGameObject* m_pHiPoly = nullptr;
    CGameObject* m_pLoPoly = nullptr;
    ARRAY<CGameObject*> m_ruinous;
    CGameObject* m_pCurrentMesh = nullptr;
    CAbstract3DObject* m_pCrew = nullptr;
    CWeaponTeam* m_pTeam = nullptr;
    float m_fRandomScanFreq = 10.0f;
    float m_fNextScanTime = 1e36f;
    StringA m_sCameraLocator;
    int32_t m_nCameraNode = -1;
    bool m_bFireAdvance = true;
    bool m_bFireEnabled = true;
    float m_zoomFOV = 0.0f;
    bool m_bCanZoom = false;
    bool m_bNoParkingInFocus = false;
    int32_t m_iMaxHitPoints = 100;
    float m_fOneShotHeating = 0.01f;
    float m_fCoolingSpeed = 0.1f;
    float m_fHeatSeal = 0.99f;
    bool m_bMayJam = true;
    bool m_bManualReloading = false;
    bool m_bFreeLookBlend = false;
    float m_fFreeLookElapsed = 0.0f;
    float3 m_vcFreeLookDirection{};
    int32_t m_iHitPoints = 100;
    float m_fHeat = 0.0f;
    bool m_bOverheat = false;
    AmmoSourceMap* m_pAmmoStocks = nullptr;
    CTurettObject m_turret;
    ARRAY<CWeaponDevice*> m_devices;
    ARRAY<CWeaponAmmoClip*> m_clips;
    uint32_t m_dwViligance = 0;
    int32_t m_nTorpedoReliabilityMode = 0;
    int32_t m_nAimingMode = kAimNone;
    CAbstractInteractiveObject* m_pTarget = nullptr;
    sigc::connection m_targetConnection;
    bool m_bAutoAttack = false;
    float3 m_vcAimPoint{};
    float3 m_vcAimOffset{};
    float3 m_vcFinalAimPoint{};
    CAmmoTypeManager::AMMO_PARAMS m_launch;
    IWeaponSyncObject* m_pSyncObject = nullptr;
    float m_fEffectiveDistance = 0.0f;
    float m_fEffectiveDistanceScript = 1.0f;
    float m_fEffectiveDistanceReset = 1.0f;
    float m_fAimingOffset = 0.0f;
    bool m_bRangingSignal = false;
    ARRAY<float2> m_rangingTable;
    bool m_bRangingRecord = false;
    float m_fPitchOffset = 0.0f;
    bool m_bOwnerChecked = false;
    float m_fFiringDuration = 0.0f;
    int32_t m_nBinocularGui = 0;
    float m_fProjectileSpeed = 0.0f;
    bool m_bProjectileSpeedValid = false;
    float m_fLastShootTime = -1.0f;
    ObjectPtr m_priorityTarget;
    float m_fParkingYaw = 0.0f;
    bool m_bInCoastList = false;
    bool m_bDebugWeapon = false;
    bool m_bLauncherFlag = false;
};
