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
    int m_iMainDetailLevel = 0;
    HIERARCHYNODE m_Root;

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
    uint32_t GetNodeCount() const noexcept { return m_nNodeCount; }

    void Transfer(EdaxArchive& ar) override;
    StringA GetEditorCaption() const override;

private:
    void ImportHierarchy(const XHierarchy& source, HIERARCHYNODE& target);
    // The "Default" animation's first key as local matrices, made world.
    void BuildBindPoseWorlds(const XMesh& mesh, ARRAY<float4x3>& worlds) const;
    void ImportLevel(XMesh& mesh, XLevel& level, const StringA& sUpperName, const ARRAY<float4x3>& worlds,
                     SceneObjectBuildInfo* pInfo);

    uint32_t m_nNodeCount = 0;
};
