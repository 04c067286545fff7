#pragma once
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "physics/BuoyancyResult.h"
#include "physics/PhysContactInfo.h"
#include "platform/rigid/Types.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

class CPhysShape;

namespace rigid {
class Actor;
}

// One rigid body of the game with its shapes. It registers with the physics
// system, which steps it, holds its forces while a step runs and routes the
// step's reports to its signals.
class CPhysActor : public sigc::trackable {
public:
    CPhysActor(int nCollisionGroup, bool bKinematic, bool bDynamic);
    virtual ~CPhysActor();
    CPhysActor(const CPhysActor&) = delete;
    CPhysActor& operator=(const CPhysActor&) = delete;

    void ReleaseActor();

    // Shapes.
    CPhysShape* CreatePlaneShape(const float3& vNormal, float fDistance);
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

    float4x3 GetGlobalPoseSDK() const;
    float3 GetLinearVelocitySDK() const;
    void SetGlobalPose(const float4x3& mx);
    void SetGlobalPosition(const float3& v);

    bool IsImmovable() const;
    int GetCollisionGroup() const { return m_nCollisionGroup; }
    void SetCollisionGroup(int nGroup) { m_nCollisionGroup = nGroup; }
    void* GetOwner() const { return m_pOwner; }
    void SetOwner(void* pOwner) { m_pOwner = pOwner; }
    const StringA& GetName() const { return m_sName; }
    rigid::Actor* GetSDKActor() const { return m_pActor; }
    bool GetBuoyancy() const { return m_bBuoyancy; }
    void SetBuoyancy(bool b) { m_bBuoyancy = b; }
    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool b) { m_bLocked = b; }

    // Per-step hooks called by the physics system.
    void PreStep(float fStep);
    void UpdateBuoyancy(float fStep);
    void PostStep(bool& bForce, bool& bTorque);

    void* m_pOwner = nullptr;
    rigid::Actor* m_pActor = nullptr;
    std::vector<CPhysShape*> m_listShapes;
    int m_nCollisionGroup = 0;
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
    float3 m_vPrevVelocity;
    float3 m_vCurVelocity;
    bool m_bHasInterpolation = false;

    sigc::signal<void(const PhysContactInfo&)> m_sigContact;
    sigc::signal<void(const PhysJointBreakInfo&)> m_sigJointBreak;
    sigc::signal<void(CPhysActor*, float)> m_sigPreStep;
    sigc::signal<void(const BuoyancyResult&)> m_sigEnterWater;
    sigc::signal<void(const BuoyancyResult&)> m_sigBuoyancy;

protected:
    // Appends the wrapper and retires the placeholder sphere.
    CPhysShape* AdoptShape(CPhysShape* pShape);
};
