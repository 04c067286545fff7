#pragma once
#include "core/AABB.h"
#include "core/FrameSignal.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "physics/BuoyancyResult.h"
#include "physics/PhysContactInfo.h"
#include "physics/ProjectileHitReport.h"
#include "platform/rigid/Types.h"
#include "scene/DecomposedTransform.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

class BuoyancyMesh;
class CPhysShape;
class IPhysOwner;

namespace PVQ {
struct RigidBody;
struct Shape;
}

namespace rigid {
class Actor;
class Shape;
struct ShapeDesc;
}

// One rigid body of the game with its shapes. It registers with the physics
// system, which steps it, holds its forces while a step runs and routes the
// step's reports to its signals. Poses and velocities read at game time are
// interpolated between the last two steps when interpolation is on.
class CPhysActor : public EdaxStruct, public sigc::trackable {
public:
    // Buoyancy modes.
    enum BuoyancyFlags : uint32_t { PerShape = 0x2, LevelKeeping = 0x4, Hull = 0x20, HullSimple = 0x40 };

    CPhysActor(int nCollisionGroup, bool bKinematic, bool bDynamic);
    ~CPhysActor() override;
    CPhysActor(const CPhysActor&) = delete;
    CPhysActor& operator=(const CPhysActor&) = delete;

    void ReleaseActor();

    // Shapes; the actor's group applies to each.
    CPhysShape* CreateSphereShape(const float3& vLocalPos, float fRadius);
    CPhysShape* CreateCapsuleShape(const float4x3& mxLocalPose, float fRadius, float fHeight);
    CPhysShape* CreatePlaneShape(const float3& vNormal, float fDistance);
    // A shape from a description; meshes are cooked into the description
    // unless it carries cooked bytes of our current format. Null (nothing
    // made) for unknown kinds, bad sizes and meshes that do not cook.
    CPhysShape* CreateShapeFromDesc(PVQ::Shape& desc);
    // Name, pose, shapes, then for a dynamic actor its mass, mass frame,
    // damping, water values, solver count, sleep velocities and inertia.
    bool BuildFromDesc(PVQ::RigidBody& desc);
    // Takes the wrapper at the place out of the list and disables its shape;
    // an index past the list is logged and does nothing.
    void RemoveShape(uint32_t nIndex);
    void DisablePlaceholderShape();
    uint32_t GetShapeCount() const { return uint32_t(m_listShapes.size()); }
    CPhysShape* GetShape(uint32_t nIndex) const;
    const std::vector<CPhysShape*>& GetShapeList() const { return m_listShapes; }

    // Forces: finite values on a dynamic, non-kinematic actor only. While the
    // actor is locked in a step, AddForce and AddForceAtPos are held back.
    void AddForce(const float3& vForce, rigid::ForceMode mode = rigid::ForceMode::Force);
    void AddForceAtPos(const float3& vForce, const float3& vPos, rigid::ForceMode mode = rigid::ForceMode::Force);
    void AddTorque(const float3& vTorque);
    void AddLocalTorque(const float3& vTorque);
    void AddLocalForce(const float3& vForce);
    void AddForceAtLocalPos(const float3& vForce, const float3& vLocalPos);
    void AddLocalForceAtLocalPos(const float3& vForce, const float3& vLocalPos);
    void SetLinearVelocity(const float3& v);
    void SetAngularVelocity(const float3& w);
    void SetCMassOffsetLocalPosition(const float3& v);
    void WakeUp();
    void PutToSleep();
    bool IsSleeping() const;

    // Pose and motion; the first three interpolate at the current game time.
    void SetGlobalPose(const float4x3& mx);
    void SetGlobalPosition(const float3& v);
    float4x3 GetGlobalPose() const;
    float3 GetGlobalPosition() const;
    float3 GetLinearVelocity() const;
    // The poses before and after the last step, between which the getters blend.
    void SetStepPoses(const float4x3& mxPrev, const float4x3& mxCur);
    float4x3 GetInterpolatedPose(float fTime) const;
    float3 GetInterpolatedPosition(float fTime) const;
    float3 GetInterpolatedLinearVelocity(float fTime) const;
    float4x3 GetGlobalPoseSDK() const;
    float3 GetLinearVelocitySDK() const;
    float4 GetGlobalOrientationQuat() const;
    float3 GetAngularVelocity() const;
    float3 GetPointVelocity(const float3& vWorld) const;
    float3 GetLocalPointVelocity(const float3& vLocal) const;
    float3 GetCMassGlobalPosition() const;
    float3 GetCMassLocalPosition() const;
    float3 GetMassSpaceInertiaTensor() const;
    float3x3 GetGlobalInertiaTensor() const;
    float GetMass() const;
    AABB GetWorldBounds() const;

    // Mass and material.
    void SetMass(float fMass, bool bFromShapes);
    void UpdateMassFromShapes(float fDensity, float fTotalMass);
    void SetLinearDamping(float f);
    void SetAngularDamping(float f);
    void SetKinematic(bool bKinematic);
    bool IsImmovable() const;
    bool IsKinematic() const;
    void SetCollision(bool bEnable);
    void SetResponse(bool bEnable);
    bool IsCollisionEnabled() const;
    int GetCollisionGroup() const { return m_nCollisionGroup; }
    void SetCollisionGroup(int nGroup) { m_nCollisionGroup = nGroup; }
    IPhysOwner* GetOwner() const { return m_pOwner; }
    void SetOwner(IPhysOwner* pOwner) { m_pOwner = pOwner; }
    const StringA& GetName() const { return m_sName; }
    rigid::Actor* GetSDKActor() const { return m_pActor; }

    // Buoyancy.
    bool GetBuoyancy() const { return m_bBuoyancy; }
    void SetBuoyancy(bool b) { m_bBuoyancy = b; }
    void SetShapeWaterK(const float3& k) { m_shapeWaterK = k; }
    const float3& GetShapeWaterK() const { return m_shapeWaterK; }
    BuoyancyMesh* GetBuoyancyMesh() const { return m_pBuoyancyMesh.get(); }
    // Takes the hull; a hull given while the hull bit is clear selects hull mode.
    void SetBuoyancyMesh(BuoyancyMesh* pMesh);
    // While in hull mode only the simple hull mode is accepted.
    void SetBuoyancySolveFlags(uint32_t dwFlags);
    uint32_t GetBuoyancySolveFlags() const { return m_buoyancySolveFlags; }
    float GetFloatVolume();
    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool b) { m_bLocked = b; }

    // Per-step hooks called by the physics system.
    void PreStep(float fStep);
    void UpdateBuoyancy(float fStep);
    void PostStep(bool& bForce, bool& bTorque);

    // Editor and persistence.
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    void ApplyEditedMassProperties(uint32_t dwFieldId);
    bool TransferState(SaveLoadSystem::State* pNode) override;
    bool SaveState(SaveLoadSystem::State* pNode) { return TransferState(pNode); }
    void SaveToDesc(PVQ::RigidBody& desc) const;
    StringA GetEditorCaption() const override { return GetDisplayName(); }
    StringA GetDisplayName() const;

    IPhysOwner* m_pOwner = nullptr;
    rigid::Actor* m_pActor = nullptr;
    std::vector<CPhysShape*> m_listShapes;
    int m_nCollisionGroup = 0;
    std::unique_ptr<BuoyancyMesh> m_pBuoyancyMesh;
    float3 m_vPendingForce;
    float3 m_vPendingTorque;
    StringA m_sName;
    float m_fMass = 0.0f;
    float3 m_MassLocalCenter;
    float3 m_InertiaTensor;
    bool m_bInterpolated = false;
    bool m_bLocked = false;
    float m_fWaterDensity = 1.0f;
    float3 m_shapeWaterK{-1.0f, -1.0f, -1.0f};
    uint32_t m_buoyancySolveFlags = 0x12;
    bool m_bBuoyancy = true;
    bool m_bInWater = false;
    float m_fFloatVolume = -1.0f;
    float m_fLevelDrag = 0.05f;
    float m_fLevelHeight = 0.0f;
    bool m_bPlaceholderShape = false;
    float4x3 m_mxPrevPose;
    float4x3 m_mxCurPose;
    // The two poses split for blending.
    DecomposedTransform m_prevParts;
    DecomposedTransform m_curParts;
    float3 m_vPrevVelocity;
    float3 m_vCurVelocity;
    bool m_bHasInterpolation = false;

    FrameSignal<void(const PhysContactInfo&)> m_sigContact;
    sigc::signal<void(const PhysJointBreakInfo&)> m_sigJointBreak;
    FrameSignal<void(CPhysActor*, float)> m_sigPreStep;
    FrameSignal<void(const BuoyancyResult&)> m_sigEnterWater;
    FrameSignal<void(const BuoyancyResult&)> m_sigBuoyancy;
    // A projectile's ray struck one of the actor's shapes.
    FrameSignal<void(const ProjectileHitReport&)> m_sigBulletHit;
    // Another shape entered, stayed in or left one of the actor's trigger
    // shapes (emitted inside the step, on the thread that runs it).
    FrameSignal<void(const PhysTriggerInfo&)> m_sigTrigger;

private:
    // Appends the wrapper and retires the placeholder sphere.
    CPhysShape* AdoptShape(CPhysShape* pShape);
    rigid::Shape* MakeShape(rigid::ShapeDesc& desc);
    CPhysShape* CreateConvexFromDesc(PVQ::Shape& d, rigid::ShapeDesc& desc);
    CPhysShape* CreateMeshFromDesc(PVQ::Shape& d, rigid::ShapeDesc& desc);
    // The level-keeping mode's forces; false when the actor is wholly dry.
    bool KeepLevel();
    float Interpolation(float fTime) const;
};
