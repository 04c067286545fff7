#pragma once
#include "ambient/CGR_AbstractGeneral.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "world/CAbstractInteractiveObject.h"

class CPhysActor;
struct ProjectileHitReport;

// The common base of the ambient group members: the group and mesh entry it
// belongs to, whether it is too far away to draw, its drawing matrix,
// behaviour state, position, spacing radius and the node and bone
// transforms its mesh entry draws it with. Its group updates it once per
// frame; a member that leaves takes itself out of both lists and ends.
class CGR_Ancestor : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];

    // Behaviour states: 1 only for gulls and dolphins.
    enum State { kNormal = 0, kMigrating = 1, kDead = 2 };
    static constexpr int kCollisionGroup = 14;
    // Below this height a member leaves.
    static constexpr float kLeaveHeight = -50.0f;
    static constexpr float kGoneHeight = -55.0f;

    CGR_Ancestor();
    ~CGR_Ancestor() override;

    bool Update(const float4x3& mParentWorld) override;
    virtual void Destroy();
    virtual void StartMigration() {}
    virtual void EndMigration() {}
    virtual int OnObjectContact(CAbstractInteractiveObject* pObject) { (void)pObject; return 0; }
    virtual void ResetBehaviour() {}

    // Out of its mesh entry and group, then Destroy: `this` is gone after.
    void Leave();
    CPhysActor* GetActor() const;
    const CSceneObject* GetMesh() const;

    // The effects the members start at the current scene root, counted by
    // name so the reactions can be observed.
    static void StartEffect(const char* pszName, const float3& vcPosition);
    static uint32_t GetEffectCount(const char* pszName);
    static void ResetEffectCounts();

    // The frame step: game time minus previous game time, 0 when not a
    // finite non-negative number.
    static float FrameStep();
    static float WaterHeightAt(float x, float z);
    // Mass times speed of the projectile of a hit: the size of its blow.
    static float HitMagnitude(const ProjectileHitReport& report);
    // Where the projectile of a hit is; the hit point when it is no object.
    static float3 HitterPosition(const ProjectileHitReport& report);
    // A value drawn from -x to x.
    static float Spread(float x);
    // The collision group of an object's physics model; -1 without one.
    static int CollisionGroupOf(const CAbstractInteractiveObject* pObject);

    // The mesh's animation at a normalised time into the node transforms,
    // then the bone matrices from them.
    void Animate(int nAnimation, float fTime);
    // A trigger sphere of the members' group that shots find, moved with
    // the member.
    CPhysActor* CreateTriggerBody(float fRadius, float fMass, const float4x3& mxPose);

    StringA m_sKind;
    CGR_AbstractGeneral::Group* m_pGroup = nullptr;
    CGR_AbstractGeneral::MeshEntry* m_pMeshEntry = nullptr;
    bool m_bAsleep = false;
    float4x3 m_mxDraw;
    int m_nState = kNormal;
    float3 m_vcPosition;
    float m_fRadius = 0.0f;
    ARRAY<float4x3> m_aNodeTransforms;
    ARRAY<float4x3> m_aBoneMatrices;
};
