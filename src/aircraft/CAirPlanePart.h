#pragma once
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlaneComponent.h"
#include "aircraft/PartHitQueue.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "edax/EdaxStruct.h"
#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/CEngineSound.h"
#include "world/AmmoSourceMap.h"
#include "world/CAbstractInteractiveObject.h"

#include <sigc++/connection.h>

#include <array>
#include <cstdint>
#include <memory>

class CAerofoil;
class CAileron;
class CAirPlaneGadget;
class CAirWeaponSocket;
class CCrewUnit;
class CElevator;
class CFlap;
class CPlane;
class CPropulsor;
class CRudder;
class CGameObject;
class CPhysActor;
class CPhysJoint;
struct PhysContactInfo;
struct PhysJointBreakInfo;
struct ProjectileHitReport;

// A part of an aircraft: the main part is the root of the aircraft's part
// tree, and the aircraft follows it. While the aircraft flies under its
// controller the whole tree is kinematic and follows the controller's pose;
// once it falls the tree turns dynamic and the parts hang on breakable fixed
// joints. The physics callbacks run inside the physics step, on a worker
// with the multicore scheduler: they only raise requests and touch the
// part's own body; every change of the scene graph is made by Update on
// the main thread.
class CAirPlane::CPart : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    using CComponent = CAirPlaneComponent;
    using CGadget = CAirPlaneGadget;
    using CAirWeaponSocket = ::CAirWeaponSocket;
    using CCrewUnit = ::CCrewUnit;
    using CPlane = ::CPlane;
    using CAerofoil = ::CAerofoil;
    using CAileron = ::CAileron;
    using CElevator = ::CElevator;
    using CRudder = ::CRudder;
    using CFlap = ::CFlap;
    using CPropulsor = ::CPropulsor;

    // What each part reports about itself and what flows up the tree.
    struct SPartState {
        int32_t m_bAttached = 1;
        int32_t m_bAileronsOk = 0;
        int32_t m_bElevatorsOk = 0;
        int32_t m_nUnused = 0;
        int32_t m_bRuddersOk = 0;
        int32_t m_bEngineRunning = 0;
        int32_t m_bGunsLoaded = 0;
        int32_t m_bEngineIdle = 0;
        int32_t m_bEngineAtMax = 0;
        int32_t m_nBombsReady = 0;
        int32_t m_nTorpedoesReady = 0;
        int32_t m_nBombBaysOpen = 0;
        int32_t m_nTorpedoBaysOpen = 0;
        // Share of hit points left, 0 to 1.
        float m_fHealth = 1.0f;

        // Flags are or-ed, counters added, health takes the lower.
        void Merge(const SPartState& s) noexcept;
        void ClearCounters() noexcept;
    };

    // The part's physical description with its derived drag factors.
    struct SPhysParams : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        // Reads the fields, then derives the drag factors.
        void LoadXml(XmlDocument& doc) override;

        StringA m_sMaterial;
        float m_fMass = 0.0f;
        float3 m_vcLinearDragCoeff;
        float3 m_vcAngularDragCoeff;
        float3 m_vcAreaOfCut;
        float m_fBreakForce = 0.0f;
        float m_fBreakTorque = 0.0f;
        float m_fBrkConstant = 0.0f;
        float m_fBrkAngConstant = 0.0f;
        float m_fBrkCoefficient = 0.0f;
        float m_fArmorImpact = 0.0f;
        float m_fFloodSpeed = 0.0f;
        float m_fMaxMass = 0.0f;
        float3 m_vcFakeInertiaMoment;
        float m_fCenterMassZ = 0.0f;
        float m_fFallingPropulsion = 0.0f;

        // Working values.
        float3 m_vcLinearDrag;
        float3 m_vcAngularDrag;
        float m_fFloodedMass = 0.0f;
        float m_fTreeMass = 0.0f;
        float3 m_vcTreeCenter;
        float3 m_vcTreeInertia;

        void DeriveDragFactors() noexcept;
    };

    CPart();
    ~CPart() override;

    // The tree is posed in game coordinates, not under its aircraft; a loose
    // part 50 m under water, or one that struck a ship or land, is done.
    bool Update(const float4x3& mParentWorld) override;
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // Child parts and components by their exact class names; a name of a
    // kind this build does not carry gives null and the entry is skipped.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // Reads the description, then builds the part: its mesh, its children
    // hung at their locators and its buoyancy box.
    void LoadXml(XmlDocument& doc) override;

    // Joins the aircraft that holds the tree: the part and its children
    // take the aircraft, the air group and their five physics callbacks.
    virtual void BindToAircraft(CAirPlane& airPlane);
    virtual void ActivateTree();
    virtual void DeactivateTree();
    // Places the tree at a world pose (game coordinates): each part at its
    // mount matrix under its parent, each body put there.
    virtual void SetTreePose(const float4x3& mx);
    void SetTreeLinearVelocity(const float3& v);
    void SetTreeAngularVelocity(const float3& w);
    void SetTreeForwardVelocity(float fSpeed);
    // The velocity of the part's body, when it has one.
    virtual bool GetActorVelocity(float3& vcOut) const;
    // Appends every component of the tree: the part's own, then each
    // child's.
    virtual void CollectComponents(ARRAY<CComponent*>& out) const;
    // The part takes the component over.
    void AddComponent(CComponent* pComponent);
    // The last component of the name, or null.
    CComponent* FindComponent(const StringA& sName) const;
    const ARRAY<CComponent*>& GetOwnComponents() const noexcept { return m_vecComponent; }
    // Every part below this one: the direct children, then what each
    // child collects, from the last child on.
    void CollectParts(ARRAY<CPart*>& out) const;
    // The part and every part under it take the side.
    void SetRelation(int32_t nRelation) override;
    // Mean health of the direct child parts; 0 without any.
    float GetDamage() const override;
    void TakeDamage(float fAmount, const float3& vcPoint) override;
    // A surface's forces blew up: the tree goes to rest, the part leaves
    // its controls and counts as destroyed.
    void OnAerodynamicsDiverged();

    // Kinematic under the controller, or dynamic on joints.
    void SetKinematic(bool bKinematic);
    void CreateJoints();
    void ComputeMassProperties();
    void BroadcastMass(float fMass, const float3& vcCenter);
    virtual void AttachPart(CPart* pChild, const StringA& sLocator);
    virtual void DetachPart(CPart* pChild);
    // The part leaves its parent: above 10 m it comes loose with a kick;
    // lower, its parent stays with it and both sink.
    virtual void BreakOff();
    void Separate();

    // Physics callbacks (physics step, worker thread).
    void OnPhysicsStep(CPhysActor* pActor, float fStep);
    void OnJointBroken(const PhysJointBreakInfo& info);
    void OnContact(const PhysContactInfo& info);
    void OnObjectEvent(const ProjectileHitReport& report);

    bool IsTreeActive() const noexcept { return m_bTreeActive; }
    bool IsKinematic() const noexcept { return m_bKinematic; }
    // Asks for a switch to kinematic or dynamic, made at the part's next
    // update.
    void RequestKinematic(bool bKinematic) noexcept
    {
        m_bSwitchRequested = true;
        m_bRequestKinematic = bKinematic;
    }
    bool IsSwitchRequested() const noexcept { return m_bSwitchRequested; }
    bool IsKinematicRequested() const noexcept { return m_bRequestKinematic; }
    const SPartState& GetAccumulatedState() const noexcept { return m_accumulated; }
    SPartState& OwnState() noexcept { return m_own; }
    // Sunk parts are removed by their tree.
    void MarkSunk() noexcept { m_bSunk = true; }
    bool IsSunk() const noexcept { return m_bSunk; }
    CAirPlane* GetAirPlane() const noexcept { return m_pAirPlane; }
    // The aircraft's control record; null once the part has left it.
    SPlaneControls* GetControls() const noexcept { return m_pControls; }
    // Height in game coordinates.
    float GetHeight() const noexcept { return Height(); }
    CPart* GetParentPart() const;
    CPhysActor* GetActor() const;
    CPhysJoint* GetJoint() const noexcept { return m_pJoint.get(); }
    SPhysParams& PhysParams() noexcept { return m_PhysParams; }
    const SPhysParams& PhysParams() const noexcept { return m_PhysParams; }
    const ARRAY<CPart*>& GetChildParts() const noexcept { return m_vecPeople; }
    float4x3& MountMatrix() noexcept { return m_mxMount; }
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    // A node of a mesh in the mesh's own frame: as posed, its bind pose
    // until then; the mesh's own matrix for no such node.
    static float4x3 MeshNodeFrame(CGameObject& mesh, int nNode);
    const StringA& GetMeshFile() const noexcept { return m_sMesh; }
    const StringA& GetJointLocator() const noexcept { return m_sJointLocator; }
    const float3& GetBuoyancyBox() const noexcept { return m_vcBuoyancyBox; }
    const StringA& GetDestructionEffect() const noexcept { return m_sDestructionEffect; }
    float GetDestructionExplosionMass() const noexcept { return m_fDestructionExplosionMass; }
    bool IsBreakOffRequested() const noexcept { return m_bJointBrokenRequest; }
    bool IsBroken() const noexcept { return m_bBroken; }
    bool IsDestroyed() const noexcept { return m_bDestroyed; }
    bool IsSuspended() const noexcept { return m_bSuspended; }
    void SetOnWater(bool bOn) noexcept { m_bOnWater = bOn; }
    bool IsOnWater() const noexcept { return m_bOnWater; }
    // The dive siren a dive bomber's pilot starts; it stops 5 m up or lower.
    C3DSound& GetDiveSiren() noexcept { return m_JunkersSirenSound; }
    // The engine drone while the engines run in flight, the sound of a part
    // falling loose, and the samples of the engines stopping and starting.
    CEngineSound& GetFlySound() noexcept { return m_SoundFly; }
    C3DSound& GetFallingSound() noexcept { return m_SoundFalling; }
    C3DSoundRnd& GetStopEnginesSound() noexcept { return m_SoundStopEngines; }
    C3DSoundRnd& GetStartEnginesSound() noexcept { return m_SoundStartEngines; }
    float GetFlyPitchOffset() const noexcept { return m_fFlyPitchOffset; }
    // The stocks the part's weapons reload from: "default" of 666 rounds.
    AmmoSourceMap& GetAmmoSources() noexcept { return m_ammoSources; }
    float GetLowestHeight() const noexcept { return m_fLowestHeight; }
    // The velocity of the part as last stepped: the controller's while it
    // flies under it, its body's otherwise.
    const float3& GetPartVelocity() const noexcept { return m_vcVelocity; }
    const float4x3& GetSinkingPose() const noexcept { return m_mxSinking; }

protected:
    // Reads a list of child parts or components: an entry whose class is
    // unknown, or that fails, is logged and skipped; the rest are kept.
    template <class T>
    void TransferItems(EdaxArchive& ar, ARRAY<T*>& items, const char* pszMember);
    void BuildMesh();
    void HangChildren();
    void BuildBuoyancyBox();
    void ConnectActor(CPhysActor& actor);
    void DisconnectActor();
    void DestroyComponents();
    // Main thread: what the physics step raised.
    void ServeRequests();
    void ServeChildRequests();
    void UpdateFlooding(float fStep);
    void UpdateLowestHeight();
    void ApplyDrag(CPhysActor& actor);
    // The drone, the falling sound and the siren as scene children.
    void AttachSounds();
    void CaptureFlyPitch();
    void UpdateSounds();
    bool AreEnginesRunning() const;
    // On the water a broken part drifts, tilts and goes down on a pose of
    // its own.
    void Sink(CPhysActor& actor, float fStep);
    // A strike on a ship or land: its effect and explosion.
    void ServeStrike();
    bool IsOwnedByAircraft(const CAbstract3DObject* pObject) const;
    int32_t HitMode() const;
    void OnExplosionContact(const PhysContactInfo& info);
    void OnFinnedHit(const ProjectileHitReport& report);
    // What the physics step found striking the part, applied in its update.
    void ServeHits();
    void StrikeShipOrLand(const PhysContactInfo& info);
    // Height in game coordinates.
    float Height() const noexcept { return m_mxLocal.Row(3).y; }

    CAirPlane* m_pAirPlane = nullptr;
    SPlaneControls* m_pControls = nullptr;
    ARRAY<CPart*> m_vecPeople;
    ARRAY<CComponent*> m_vecComponent;
    StringA m_sJointLocator;
    StringA m_sMesh;
    SPhysParams m_PhysParams;
    float m_fSoundAcceleratingCoefficient = 0.0f;
    float m_fSoundBrakingCoefficient = 0.0f;
    StringA m_sDestructionEffect;
    float m_fDestructionExplosionMass = 0.0f;
    // A scene child of the part: released with it.
    CGameObject* m_pMesh = nullptr;
    float4x3 m_mxMount = float4x3::Identity();
    std::unique_ptr<CPhysJoint> m_pJoint;
    std::array<sigc::connection, 4> m_connections;
    SPartState m_own;
    AmmoSourceMap m_ammoSources;
    // Persistent: the part's release stops and detaches them.
    CEngineSound m_SoundFly;
    C3DSound m_SoundFalling;
    C3DSound m_JunkersSirenSound;
    C3DSoundRnd m_SoundStopEngines;
    C3DSoundRnd m_SoundStartEngines;
    float m_fFlyPitch = 1.0f;
    float m_fFlyPitchOffset = 0.0f;
    SPartState m_accumulated;
    float3 m_vcVelocity;
    float3 m_vcAngularVelocity;
    float3 m_vcBuoyancyBox;
    float4x3 m_mxSinking = float4x3::Identity();
    float2 m_vcSinkDrift{0.0f, 0.0f};
    float2 m_vcSinkTiltAxis{0.0f, 0.0f};
    float m_fSinkTilt = 0.0f;
    float m_fSinkSpeed = 0.0f;
    float m_fSinkAcceleration = 0.0f;
    float m_fLowestHeight = 999.0f;
    bool m_bTreeActive = true;
    bool m_bKinematic = true;
    bool m_bSwitchRequested = false;
    bool m_bRequestKinematic = true;
    bool m_bJointBrokenRequest = false;
    bool m_bSunk = false;
    bool m_bDestroyed = false;
    bool m_bChildBrokeOff = false;
    bool m_bOnWater = false;
    bool m_bBroken = false;
    bool m_bSuspended = false;
    // Raised in the physics step, served by the next update.
    bool m_bFallRequest = false;
    bool m_bStruck = false;
    PartHitQueue m_hits;
    // The vessel a strike hurts, and how much, applied with the strike.
    ObjectPtr m_struckVessel;
    float m_fStrikeDamage = 0.0f;
    float3 m_vcStrikePoint;
};
