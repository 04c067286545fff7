#pragma once
// One person in the world: a sailor on deck, a gunner at a weapon, a
// swimmer or a pilot under a parachute. It is drawn through one of up to
// three human meshes (main, low-poly, first-person) attached as its child,
// driven by exactly one controller at a time (ground, air, drift or the
// station it mans), placed by its mover, and carries the items of its type.
// Only a crew builds people, from a human type file.
#include "crew/CStuffList.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HumanBodyEvents.h"
#include "crew/IHumanMeshOwner.h"
#include "crew/IHumanMoverOwner.h"

#include "naval/NavalServices.h"
#include "world/CAbstractInteractiveObject.h"

#include "core/List.h"
#include "core/Matrix.h"
#include "core/StringA.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <sigc++/connection.h>
#include <sigc++/signal.h>

class CExpresser;
class CHandsController;
class CHeadController;
class CHumanAIController;
class CHumanMesh;
class CNavalObject;
class CPathMap;
class CPhysActor;
struct PhysContactInfo;
struct PhysTriggerInfo;
struct ProjectileHitReport;
class CRagDoll;
class CRoute;
class CTeam;
class CTeamSlot;
class IHumanCrew;
class IHumanDuty;
class IHumanStation;
class LookTargetQueue;
struct HUMAN_MOVER;
struct HUMAN_TYPE;
struct SCALED_ANI;

class CHumanObject : public CAbstractInteractiveObject, public IHumanMeshOwner, public IHumanMoverOwner {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "HUMAN/Object";
    static constexpr int kCollisionGroup = 5;
    static constexpr float kCorpseLifetime = 10.0f;
    static constexpr float kSplashedCorpseLifetime = 2.0f;
    // Outside a vessel crew.
    static constexpr float kOwnWaterDisplacement = 20.0f;
    // Below the game-data folder: the rag doll every dying body becomes.
    static constexpr const char* kRagDollFile = "HUMANS\\RagDoll.xml";

    enum ControlMode : int32_t { kNoControl = 0, kGround = 1, kAir = 2, kStation = 3, kDrift = 4 };
    enum ControllerKind : int32_t { kGroundController = 0, kAirController = 1, kDriftController = 2 };
    // Makes the controller of a kind; registered where the controller is built.
    using ControllerMaker = CHumanAIController* (*)();
    static void SetControllerMaker(ControllerKind eKind, ControllerMaker pfnMaker) noexcept;

    // Reads the type file (sTypeName + ".xml") and builds the person for the crew.
    CHumanObject(const StringA& sTypeName, IHumanCrew* pCrew);
    ~CHumanObject() override;

    void Release() override;
    float GetWaterDisplacement() const override;

    // ---- building ----
    void BuildFromType(const HUMAN_TYPE& type, IHumanCrew* pOwner);
    // Attaches the body that fits: the low-poly one in low detail, else the main one.
    void ApplyMeshMode();
    // After a switch of the active mesh: the carried items onto the new one.
    void RebindMeshUsers();
    // The player looks from this man: his first-person body replaces the
    // one he shows (when he has one); false brings the fitting body back.
    void UseFirstPersonMesh(bool bFirstPerson);

    // ---- controllers, station, duty, crew ----
    CHumanAIController* GetActiveController() const;
    void SetControlMode(int32_t nMode) noexcept { m_nControlMode = nMode; }
    int32_t GetControlMode() const noexcept { return m_nControlMode; }
    void SetHidden(bool bHidden) noexcept;
    bool IsHidden() const noexcept { return m_bHidden != 0; }
    void AssignToStation(IHumanStation* pSlot);
    // A post that goes: the man forgets it as his station and as his goal.
    void LeaveStation(const IHumanStation* pSlot) noexcept;
    // The post he heads for (null: none); he forgets it should it go.
    void SetTargetSlot(CTeamSlot* pSlot);
    IHumanStation* GetTeamSlot() const noexcept { return m_pTeamSlot; }
    void SetOrder(IHumanDuty* pOrder);
    void ClearOrder(bool bAppend);
    IHumanDuty* GetOrder() const noexcept { return m_pOrder; }
    void SetCrew(IHumanCrew* pCrew);
    void RebindCrew(IHumanCrew* pCrew);
    IHumanCrew* GetCrew() const noexcept { return m_pCrew; }
    CPathMap* GetCrewPathMap() const;
    bool IsImmune() const;
    void AvoidOther(CHumanObject& other);
    void SetRemoveTime(float fTime) noexcept { m_fRemoveTime = fTime; }
    float GetRemoveTime() const noexcept { return m_fRemoveTime; }
    float GetCorpseLifetime() const noexcept;

    // ---- meshes ----
    // Kinds: a mask of 2 main, 4 low-poly, 8 first-person.
    void PlayMeshAnimation(const StringA& sAnimation, uint32_t dwKinds, float fStart, float fLength, float fBlendIn);
    // On channel 0; a start of -1 is now.
    void PlayMeshScaledAni(const SCALED_ANI& ani, uint32_t dwKinds, uint32_t dwFlags, float fStart, float fBlendIn);
    // Channel 0 of the main and the low-poly mesh.
    void StartMeshChannel(const StringA& sAnimation, uint32_t dwFlags, float fStart, float fLength, float fBlendIn);
    void StopAllMeshAnimations(const StringA& sAnimation);
    void StopAllChannels();
    // Turns the main body into a rag doll from the humans' rag-doll file and
    // hands it the body's velocity; null when the file gives none or there
    // is no main mesh.
    CRagDoll* ActivateRagDoll();
    CRagDoll* GetRagDoll() const noexcept { return m_pRagDoll; }
    CHumanMesh* GetActiveMesh() const noexcept { return m_pActiveMesh; }
    CHumanMesh* GetMainMesh() const noexcept { return m_pMesh; }
    CHumanMesh* GetLowMesh() const noexcept { return m_pLowMesh; }
    CHumanMesh* GetFpMesh() const noexcept { return m_pFpMesh; }
    // The hips in absolute world space.
    void GetHipsWorldMatrix(float4x3& mxOut) const;
    int32_t GetHipsNode() const noexcept { return m_nHipsNode; }
    int32_t GetHead() const noexcept { return m_nHead; }
    CStuffList& Stuff() noexcept { return m_stuff; }
    HUMAN_MOVER* GetMover() const noexcept { return m_pMover.get(); }

    // ---- sounds ----
    void PlaySplashSound();
    void PlayDeathSound();

    // ---- speech (CHumanObjectSpeech.cpp) ----
    // Speaks a sentence file at that mouth-opening power; 1, also without a face.
    int32_t Say(const StringA& sSentence, float fPower);
    CExpresser* GetExpresser() const noexcept { return m_pExpresser; }
    CHeadController* GetHeadController() const noexcept { return m_pHeadController; }

    // ---- script operations ----
    // The visibility rule: shown, in the camera's view and not at the
    // lowest detail, or forced visible.
    bool IsVisible() const override;
    int32_t IsDeadForScript() const noexcept { return IsDead() ? 1 : 0; }
    void SetRunMode(int32_t bRun) noexcept { m_bRunMode = bRun ? 1 : 0; }
    int32_t GetRunMode() const noexcept { return m_bRunMode; }
    // 0 without an active controller.
    int32_t PlayScript(const StringA& sName, int32_t nParam);
    int32_t PushScript(const StringA& sName, int32_t nParam);
    int32_t PointOut(CAbstract3DObject* pObject, float fSeconds);
    int32_t PointOut(const float3& vcPoint, float fSeconds);
    LIST<StringA>& CommandList() noexcept { return m_commands; }

    // ---- text commands (CHumanObjectCommands.cpp) ----
    // A person's own command line: a word, white space, then arguments
    // separated by commas. Nonzero: done or dropped; 0: it cannot run now
    // (a queued line stays queued). The object's ExecuteCommand walks an
    // object path to the property it names; this runs a person's word.
    int32_t ExecuteHumanCommand(const StringA& sLine);
    std::set<StringA>& GetPropertyNames(std::set<StringA>& names) const override;
    bool SetProperty(const StringA& sLine) override;
    int32_t PushCommand(const StringA& sLine);
    int32_t ForceCommand(const StringA& sLine, int32_t bForce);
    // Runs one command at most: the crew order's current one, else the front
    // of the queue.
    void ServeCommands();
    // Whether the frame's update serves commands now: alive, something to
    // run, and the controller driving the person idle, ready or overruled.
    bool CanServeCommands() const;
    bool IsCommandForced() const noexcept { return m_bCommandForced != 0; }
    int32_t Hide();
    int32_t Evacuate();
    int32_t JumpOverboard();
    int32_t MoveToWaypoint(const StringA& sName);
    int32_t MoveToTeamByName(const StringA& sTeam, int32_t nSlot);
    int32_t MoveToTeam(CTeamSlot* pSlot);
    CTeamSlot* GetTargetSlot() const noexcept { return m_pTargetSlot; }
    CTeam* GetTargetTeam() const noexcept { return m_pTargetTeam; }

    // ---- the crew's record ----
    int32_t GetHumanId() const noexcept { return m_nId; }
    void SetHumanId(int32_t nId) noexcept { m_nId = nId; }
    bool IsPrivate() const noexcept { return m_bPrivate != 0; }
    bool IsLowDetail() const noexcept { return m_bLowDetail != 0; }
    void SetImmortal(bool bImmortal) noexcept { m_bImmortal = bImmortal ? 1 : 0; }
    int32_t GetDetailLevel() const noexcept { return m_nDetailLevel; }
    int32_t GetMeshLod() const noexcept { return m_nMeshLod; }
    // 1 shown, -1 not drawn.
    void SetMeshLod(int32_t nLod) noexcept { m_nMeshLod = nLod; }
    void SetForceVisible(bool bForce) noexcept { m_bForceVisible = bForce ? 1 : 0; }
    bool IsRenderEnabled() const noexcept { return m_bRenderEnabled != 0; }
    void ClearRenderEnabled() noexcept { m_bRenderEnabled = 0; }
    bool IsRemoved() const noexcept { return m_bRemoved != 0; }
    void MarkRemoved() noexcept { m_bRemoved = 1; }
    // What the vessel's casualty count keeps of this person.
    NavalCrewMember& CasualtyRecord() noexcept { return m_casualty; }
    CHumanAIController* GetGroundController() const noexcept { return m_pGroundController.get(); }
    CHumanAIController* GetAirController() const noexcept { return m_pAirController.get(); }
    CHumanAIController* GetDriftController() const noexcept { return m_pDriftController.get(); }

    // ---- the frame (CHumanObjectUpdate.cpp) ----
    // Applies what the physics queued and the pending hit, serves commands,
    // steps the controllers, places the body, poses the meshes, updates the
    // children, keeps the capsule's carry entry and hands the dead over.
    bool Update(const float4x3& mParentWorld) override;

    // ---- hits and death (CHumanObjectHits.cpp) ----
    // Judges one hit: the active controller says whether it kills.
    void ProcessHit(const HUMAN_HIT& hit);
    void HitByBullet(const float3& vcDirection);
    void OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint) override;
    // A blast of that power centred there (absolute coordinates).
    void OnBlast(const float3& vcCentre, float fPower, bool bLocked);
    // A projectile struck the capsule at the point (absolute coordinates).
    void OnProjectileContact(const float3& vcPoint, const float3& vcVelocity, float fEnergy, bool bLocked);
    void Kill();
    void Suicide();
    bool IsHitPending() const noexcept { return m_bHitPending != 0; }
    const HUMAN_HIT& GetStoredHit() const noexcept { return m_hit; }
    bool IsSplashed() const noexcept { return m_bSplashed != 0; }
    // How often a client offers a hit the controller refused before dropping it.
    static constexpr int32_t kMaxHitRetries = 3;

    // ---- the physics capsule (CHumanObjectPhysics.cpp) ----
    static constexpr float kCapsuleRadius = 0.3f;
    static constexpr float kCapsuleHeight = 1.7f;
    static constexpr float kCapsuleDrop = -0.17f;
    static constexpr float kCapsuleMass = 75.0f;
    static constexpr float kCapsuleDamping = 0.1f;
    void AttachPhysicsBody();
    // Into the water: the capsule turns dynamic and the mover follows it.
    void DetachPhysicsBody();
    // The carry entry anew from the current matrices and meshes.
    void RebuildCarryEntry();
    CPhysActor* GetCapsule() const;
    // The vessel whose deck carries him: his crew's, else the one he hangs under.
    CNavalObject* GetCarrierVessel() const;

    // ---- level of detail and drawing (CHumanObjectDrawing.cpp) ----
    static constexpr float kLodCentreHeight = 0.8f;
    static constexpr float kUnmeasuredSize = 4096.0f;
    static constexpr float kEyeContactDistance = 4.0f;
    static constexpr float kEyeContactDot = 0.996f;
    static constexpr float kCameraTargetSeconds = 1.0f;
    void UpdateLod(ICamera& camera) override;
    void OnLodChanged(uint32_t dwOld, uint32_t dwNew) override;
    void OnVisibilityChanged() override;
    void SetDetailLevel(int32_t nLevel);
    // 2 the main body, 8 the first-person body.
    void SetMeshKind(int32_t nKind);
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void ApplyLights(const LightList& lights) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    float GetProjectedSize() const noexcept { return m_fProjectedSize; }
    float GetCameraDistance() const noexcept { return m_fCameraDistance; }
    LookTargetQueue* GetLookTargets() const noexcept { return m_pLookTargets; }
    // The camera looked this person in the eye: (person, his vessel, what
    // he serves or the camera).
    using CameraWatchSignal = sigc::signal<void(CHumanObject*, CNavalObject*, void*)>;
    static CameraWatchSignal& SignalCameraWatch();

    // ---- the companions' part of the frame (CHumanObjectCompanions.cpp) ----
    // The hands, head and face; the head only while seen.
    void StepCompanions(bool bVisible);
    // The face and the head follow the detail level.
    void EnableCompanions(bool bExpresser, bool bHead);
    virtual bool IsHeadEnabled() const;
    // Where the eyes are (absolute); false without a head that tells.
    virtual bool GetEyePosition(float3& vcOut) const;
    void OnCompanionsDeath();
    // The look queue's current target to the head (none: back to the animation).
    void TurnHeadToTarget();
    CHandsController* GetHandsController() const noexcept { return m_pHandsController; }

    // ---- what the mover asks ----
    bool IsBodyDead() const override { return IsDead(); }
    const float4x3& GetHipsMatrix() const override { return m_mxHips; }
    CPhysModel* GetBodyPhysModel() const override { return GetPhysModel(); }
    float3 GetBodyWorldPosition() const override { return GetPosition(); }
    float GetFloatLevel() const override { return 0.0f; }

private:
    // ---- the frame and hits ----
    void ApplyBodyEvents();
    void ForgetCapsule() noexcept;
    void PlaceBody(const float4x3& mParentWorld);
    void UpdateOwnChildren();
    // Where the main body hangs while he is seen through his own eyes.
    float4x3 HiddenBodyParent() const;
    void CopyHips();
    void RefreshCarryEntry();
    void JudgeHit(const HUMAN_HIT& hit, int32_t nAttempt);
    void Die(const HUMAN_HIT& hit);
    void FallAsRagDoll(const HUMAN_HIT& hit);
    void BleedAtHips();
    void SplashOnce();
    // ---- the capsule's handlers (on the physics step's thread: they only queue) ----
    void NoticeCamera(ICamera& camera);
    void OnBodyTrigger(const PhysTriggerInfo& info);
    void OnBodyContact(const ProjectileHitReport& report);
    void OnBodyEvent(const PhysContactInfo& info);
    void QueueHullContact();
    void IgnoreOwnHull();
    bool IsOwnHull(const CPhysActor* pOther) const;
    void QueueBlast(const CPhysActor* pOther);
    void QueueBlastOnce(const CPhysActor* pOther);
    // Hulls and blasts the capsule overlaps now, queued like the handlers' finds.
    void SenseCapsuleContacts();
    void LoadType(const StringA& sTypeName, HUMAN_TYPE& type) const;
    void BuildMainBody(const HUMAN_TYPE& type, int nSkin);
    void BuildLowBody();
    void BuildFirstPersonMesh(const HUMAN_TYPE& type, int nSkin);
    void BuildControllers(const HUMAN_TYPE& type);
    void BuildHeadAndHands();
    void ReleaseHead() noexcept;
    void ReleaseHands() noexcept;
    // The face of a person with a main body, from "Expresser.xml".
    void BuildExpresser();
    void ReleaseExpresser();
    CHumanMesh* MakeMesh(int nKind) const;
    bool GetEyePoint(float3& vcOut) const;
    void PlayCrewSound(const LIST<StringA>& samples);
    void ReleaseCompanions();
    // His post and his duty let go of him (the crew hears of it by the
    // release signal).
    void DetachFromHolders();
    // ---- routes ----
    int32_t RunWord(const StringA& sWord, const StringA& sLine);
    int32_t RouteToTeam(CTeamSlot* pSlot, bool& bNoRoute);
    // Gives the route its start heading (unless told not to) and the
    // ground controller walks it; the builder's hold is dropped.
    void HandOver(CRoute* pRoute, bool bHeading = true);
    bool IsGroundBusy() const;
    bool IsStationBusy() const;
    CTeamSlot* CurrentSlot() const;

    int32_t m_bLowDetail = 0;
    int32_t m_nHipsNode = -1;
    int32_t m_nId = 0;
    int32_t m_bPrivate = 0;
    int32_t m_nHead = -1;
    IHumanCrew* m_pCrew = nullptr;
    CHumanMesh* m_pActiveMesh = nullptr;
    // The three bodies are owned; each is released through its own Release.
    CHumanMesh* m_pFpMesh = nullptr;
    CHumanMesh* m_pLowMesh = nullptr;
    CHumanMesh* m_pMesh = nullptr;
    float4x3 m_mxHips = float4x3::Identity();
    // Owned by the main mesh.
    CRagDoll* m_pRagDoll = nullptr;
    uint8_t m_bSplashed = 0;
    LIST<StringA> m_commands;
    int32_t m_bCommandForced = 0;
    float m_fCameraDistance = 0.0f;
    float m_fProjectedSize = 0.0f;
    int32_t m_nControlMode = kNoControl;
    int32_t m_nDetailLevel = -1;
    int32_t m_nMeshLod = 1;
    int32_t m_bHidden = 0;
    int32_t m_bHitPending = 0;
    int32_t m_bRunMode = 0;
    int32_t m_bImmortal = 0;
    float m_fCorpseLifetime = kCorpseLifetime;
    float m_fRemoveTime = -1.0f;
    int32_t m_bRenderEnabled = 0;
    std::unique_ptr<CHumanAIController> m_pAirController;
    std::unique_ptr<CHumanAIController> m_pGroundController;
    std::unique_ptr<CHumanAIController> m_pDriftController;
    IHumanStation* m_pTeamSlot = nullptr;
    std::unique_ptr<HUMAN_MOVER> m_pMover;
    // Companions built with their own classes; null until then.
    CExpresser* m_pExpresser = nullptr;
    CHeadController* m_pHeadController = nullptr;
    CHandsController* m_pHandsController = nullptr;
    CStuffList m_stuff;
    LookTargetQueue* m_pLookTargets = nullptr;
    IHumanDuty* m_pOrder = nullptr;
    int32_t m_bForceVisible = 0;
    CTeam* m_pTargetTeam = nullptr;
    CTeamSlot* m_pTargetSlot = nullptr;
    int32_t m_bRemoved = 0;
    // Whether the station he holds and the one he heads for still stand.
    sigc::connection m_stationGone;
    sigc::connection m_targetGone;
    NavalCrewMember m_casualty;
    HUMAN_HIT m_hit;
    int32_t m_nHitAttempts = 0;
    HumanBodyEvents m_bodyEvents;
    // The vessel whose hull the capsule was told to ignore.
    const CNavalObject* m_pIgnoredHull = nullptr;
    std::vector<sigc::connection> m_capsuleLinks;
};
