#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "view/CCameraDynamicObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"

#include <cstdint>
#include <memory>

class CPhysActor;
class CPhysJoint;
struct PhysJointBreakInfo;

namespace rigid {
class Joint;
}

// A rope between two physics actors: a chain of capsule segments joined end
// to end by spherical joints, fastened to the actors at two anchors and kept
// from stretching beyond its length by a sprung distance joint between them.
// It draws itself as a tube through the segments. A rope can be frozen into
// a static decoration that follows its object, and rebuilt later. Built,
// connected, updated and drawn on the main thread.
class CPhysRope : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    static constexpr int kRopeGroup = 13;
    static constexpr float kExplosionModifier = 0.00001f;
    static constexpr float kDegreesToRadians = 0.017453279f;
    static constexpr float kSegmentDamping = 0.5f;
    // Fewer corners or segments make no tube; 16-bit indices bound the rings.
    static constexpr uint32_t kMinSectors = 2;
    static constexpr uint32_t kMaxVertices = 65535;

    // One vertex of the tube: position, normal, u, v.
    struct Vertex {
        float3 vcPosition;
        float3 vcNormal;
        float u = 0.0f;
        float v = 0.0f;
    };

    CPhysRope();
    ~CPhysRope() override;

    // Frees the tube, removes every joint, then the object as any other.
    void Release() override;
    // The interactive object's fields, then the rope's; does not rebuild.
    void Transfer(EdaxArchive& ar) override;
    // The interactive object's update, then the ring frames from the
    // segments (or from the object while frozen).
    bool Update(const float4x3& mParentWorld) override;
    // Draws the tube into a main camera pass; a camera without room for it
    // this frame gets nothing.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;

    // Sets the rope up from the arguments (the segment count truncated) and
    // builds it.
    void Setup(float fDensity, const float2& vTwistLimit, float fLength, float fRadius, float fSegments);
    // Loads material and texture, then makes the segments.
    void Build();
    // Segments laid along the rope's own +y, joined end to end; an existing
    // set is removed first.
    void CreateSegments(uint32_t nSegments, float fRadius, float fDensity);
    // Removes the segments with their joints and both end joints; the rope
    // object and its distance joint stay.
    void RemoveSegments();
    // Lays the segments from A's anchor toward B's and fastens the rope;
    // false (logged, nothing fastened) for a missing actor.
    bool Connect(CPhysActor* pActorA, const float3& vAnchorA, CPhysActor* pActorB, const float3& vAnchorB,
                 float fSpring);
    void Disconnect();
    // Keeps the current shape relative to the rope object and lets the
    // physics go; the distance joint stays.
    void Freeze();
    // Physical again, built anew (Connect must place it).
    void Rebuild();
    // The tube's template: s corners, n segments.
    void BuildMesh(uint32_t nSectors, uint32_t nSegments);
    // The template's rings placed by the ring frames: m_nVertices vertices,
    // in game coordinates; needs a frame per ring.
    void FillTube(Vertex* pOut) const;

    CPhysActor* GetFirstActor() const;
    CPhysActor* GetLastActor() const;
    bool IsFrozen() const { return m_bPhysical == 0; }
    bool HasSegments() const;

    uint32_t m_segments = 10;
    uint32_t m_sectors = 3;
    float m_density = 0.1f;
    float m_radius = 0.01f;
    float m_breakForce = 0.0f;
    float m_breakTorque = 0.0f;
    int32_t m_bUseJointLimits = 0;
    float2 m_twistLimit{-20.0f, 20.0f};
    float m_swingLimit = 60.0f;
    StringA m_sTexture{"/SPRINGS/RussianFlag.dds"};
    StringA m_sMaterial{"flag"};
    float m_spring = 500.0f;
    float m_damper = 0.5f;
    float m_length = 1.0f;
    int32_t m_bEnableCollision = 0;
    int32_t m_bPhysical = 1;
    float m_fSegmentLength = 0.0f;
    int32_t m_bBroken = 0;
    std::unique_ptr<CPhysJoint> m_pEndJointB;
    std::unique_ptr<CPhysJoint> m_pEndJointA;
    rigid::Joint* m_pDistanceJoint = nullptr;
    ARRAY<rigid::Joint*> m_vecSegmentJoints;
    std::unique_ptr<uint16_t[]> m_pIndices;
    uint32_t m_nIndices = 0;
    std::unique_ptr<Vertex[]> m_pVertices;
    uint32_t m_nVertices = 0;
    RefPtr<API3DMaterial> m_pMaterial;
    RefPtr<API3DBaseTexture> m_pTexture;
    GameObjectSubset m_Subset;
    ARRAY<float4x3> m_vecFrames;
    ARRAY<float4x3> m_vecLocalFrames;

private:
    // Raises the counts to what the tube and its 16-bit indices can take.
    void ClampCounts();
    // The plain or limited joint between consecutive segments at a world
    // point; null when it cannot be made.
    rigid::Joint* CreateSegmentJoint(CPhysActor* pPrevious, CPhysActor* pNext, const float3& vAnchor) const;
    // A plain spherical joint between an actor and a segment at a world point.
    rigid::Joint* CreatePlainJoint(CPhysActor* pFirst, CPhysActor* pSecond, const float3& vAnchor) const;
    void ReleaseSegmentJoints();
    // The drawing subset (and the chunk's copy) from the loaded material and texture.
    void RefreshSubset();
    void ReleaseDistanceJoint();
    void OnEndJointBreak(const PhysJointBreakInfo& info);
    // The world matrix with the world-origin offset added to its translation.
    float4x3 AbsoluteWorld() const;

    // The tube's counts and radius as last built.
    uint32_t m_nMeshSectors = 0;
    uint32_t m_nMeshSegments = 0;
    float m_fMeshRadius = -1.0f;
    // The frame's chunk, prepared with the tube so that drawing copies
    // nothing but the vertices.
    DynamicMeshChunk m_chunk;
};
