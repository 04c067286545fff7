#pragma once
// The shared, read-only drawable form of one mesh file: a tree of named
// nodes, levels of detail made of subsets, and the tables that choose a level
// for a projected size. Built once by Create and shared through the scene
// object registry; every world object keeps its own pose.

#include "scene/SceneObjectLevel.h"
#include "scene/SceneObjectSubset.h"

#include "edax/EdaxStruct.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>
#include <memory>

class CCollisionSurface;
class XHierarchy;
class XLevel;
class XMesh;
class XSubset;

class CSceneObject : public EdaxStruct {
public:
    static constexpr const char* kLogSource = "3DENGINE/SceneObject";

    class HIERARCHYNODE : public EdaxStruct {
    public:
        int m_nIndex = -1;                    // -1 for the root
        StringA m_sName;
        ARRAY<HIERARCHYNODE> m_aChildren;

        // worlds[i] = locals[i] x parent, children posed from their node's
        // result; a node outside either array passes the parent on. Locals
        // and worlds may be one array.
        void ComputeWorldTransforms(const float4x3* pLocals, uint32_t nLocals, float4x3* pWorlds, uint32_t nWorlds,
                                    const float4x3& parent) const;

        void Transfer(EdaxArchive& ar) override;
        StringA GetEditorCaption() const override;
    };

    ARRAY<float4x3> m_aBindPose;
    StringA m_sName = "EMPTY";
    AABB m_Bounds;
    ARRAY<RefPtr<API3DIndexBuffer>> m_aIndexBuffers;
    ARRAY<RefPtr<API3DVertexBuffer>> m_aVertexBuffers;
    ARRAY<SceneObjectSubset> m_aSubsets;
    ARRAY<SceneObjectLevel> m_aLevels;
    ARRAY<LodGroup> m_aLodGroups;
    std::unique_ptr<CCollisionSurface> m_pCollision;   // from a "COLL" level, or null
    int m_iMainDetailLevel = 0;
    HIERARCHYNODE m_Root;

    // A ray hit on the collision surface: the triangle, the point and the
    // name of the subset its first corner came from.
    struct RayHit {
        int nTriangle = -1;
        float3 vPoint;
        float fDistance = 0.0f;
        StringA sSubset;
    };

    // Constructed objects are registered with use count 1; the registry
    // deletes them.
    CSceneObject();
    ~CSceneObject() override;
    CSceneObject(const CSceneObject&) = delete;
    CSceneObject& operator=(const CSceneObject&) = delete;

    // Builds and registers the scene object of an imported mesh. With
    // bAllLevels, "COLL" and "TREES" levels become drawable levels too.
    static CSceneObject* Create(XMesh& mesh, SceneObjectBuildInfo* pInfo, bool bAllLevels);

    int FindNode(const StringA& sName) const;
    StringA GetNodeName(int nIndex) const;
    // Exact match, or -1.
    int FindLevel(const StringA& sName) const;
    int SelectLevel(float fSize, uint32_t dwMask) const;
    // "$Main:-1;" then "name:index;" per named node, depth first.
    StringA BuildNodeMapCode() const;
    void ComputeWorldTransforms(const ARRAY<float4x3>& locals, ARRAY<float4x3>& worlds) const;
    void BuildLodTable();
    // The ray (in the mesh's own space) against the collision surface; the
    // nearest hit.
    bool IntersectRay(const float3& start, const float3& dir, RayHit& hit) const;
    uint32_t GetNodeCount() const noexcept { return m_nNodeCount; }

    void Transfer(EdaxArchive& ar) override;
    StringA GetEditorCaption() const override;

private:
    void ImportHierarchy(const XHierarchy& source, HIERARCHYNODE& target);
    // The "Default" animation's first key as local matrices, made world.
    void BuildBindPoseWorlds(const XMesh& mesh, ARRAY<float4x3>& worlds) const;
    // The collision surface of a "COLL" level: from its stored record, else
    // from its geometry, stored back into the level.
    void ImportCollisionLevel(XMesh& mesh, XLevel& level);
    void ImportLevel(XMesh& mesh, XLevel& level, const StringA& sUpperName, const ARRAY<float4x3>& worlds,
                     SceneObjectBuildInfo* pInfo);

    uint32_t m_nNodeCount = 0;
};
