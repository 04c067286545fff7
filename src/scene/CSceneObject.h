#pragma once
// The shared, read-only drawable form of one mesh file: a tree of named
// nodes, levels of detail made of subsets, and the tables that choose a level
// for a projected size. Built once by Create and shared through the scene
// object registry; every world object keeps its own pose.

#include "scene/SceneObjectAnimation.h"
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
    ARRAY<SceneObjectAnimation> m_aAnimations;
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
        // The struck triangle's unit normal, facing the side the ray came
        // from (zero for a degenerate triangle).
        float3 vNormal;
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

    // ---- animations ----
    // Node animations by name ("__" parts read as parametric or additive),
    // keyed at normalised times; additive ones baked against their base.
    void ImportAnimations(const XMesh& mesh);
    // Blend-shape animations: per key the weights of the target subsets.
    void ImportBlendShapeAnimations(const XMesh& mesh);
    // The subset and shape of a target that names a blend-shape stream.
    void FindBlendShapeStream(const XMesh& mesh, const StringA& sName, BlendShapeWeight& weight) const;
    // The first animation named so, case ignored; -1 when none.
    int FindAnimation(const StringA& sName) const;
    uint32_t GetAnimationCount() const noexcept { return m_aAnimations.GetSize(); }

    // The samplers below take a normalised time (clamped to 0..1) and write
    // node-local results by node index, growing the outputs with the bind
    // pose (then the identity) and the touched bytes with zeros; they set
    // the touched byte of every node they pose. An index outside the
    // animations changes nothing and gives false.
    bool SampleAnimation(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>* pTouched) const;
    // New entries are the identity transform, not the bind pose.
    bool SampleAnimationDecomposed(int nAnimation, ARRAY<DecomposedTransform>& out, float fTime,
                                   ARRAY<uint8_t>* pTouched) const;
    // The sampled pose of a node replaces given[node] blended towards it by
    // the weight; nodes beyond the given pose are left as they are.
    bool SampleAnimationOver(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>* pTouched,
                             const ARRAY<DecomposedTransform>& given, float fWeight) const;
    // One track: the node of each pose position into nodes, the blended
    // matrices by node into out. Before the first key the start key (when
    // given) is the lower key, else the last key.
    void SampleTrack(const ARRAY<KeyFrame>& keys, const KeyFrame* pStartKey, ARRAY<int>& nodes,
                     ARRAY<float4x3>& out, float fTime) const;
    // The cursor's two tracks blended by its fraction.
    bool BlendTracks(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                     ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched) const;
    bool BlendTracksOver(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                         ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched, const ARRAY<DecomposedTransform>& given,
                         float fWeight) const;
    // The additive change on top of what this pass posed already; an
    // untouched node starts from animation 0's first key.
    bool SampleAdditive(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>& touched) const;

    void Transfer(EdaxArchive& ar) override;
    StringA GetEditorCaption() const override;

private:
    void ImportHierarchy(const XHierarchy& source, HIERARCHYNODE& target);
    // The "Default" animation's first key becomes the bind pose; its
    // world matrices are what the subsets are built in.
    void BuildBindPoseWorlds(ARRAY<float4x3>& worlds);
    bool IsAnimationIndex(int nAnimation) const noexcept
    {
        return nAnimation >= 0 && uint32_t(nAnimation) < m_aAnimations.GetSize();
    }
    // Grows a sampler's outputs so that node n has an entry.
    void GrowPose(ARRAY<float4x3>& out, ARRAY<uint8_t>* pTouched, int nNode) const;
    void BlendCursorTracks(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                           ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched, const ARRAY<DecomposedTransform>* pGiven,
                           float fWeight) const;
    void BakeAdditive(SceneObjectAnimation& additive);
    // The collision surface of a "COLL" level: from its stored record, else
    // from its geometry, stored back into the level.
    void ImportCollisionLevel(XMesh& mesh, XLevel& level);
    void ImportLevel(XMesh& mesh, XLevel& level, const StringA& sUpperName, const ARRAY<float4x3>& worlds,
                     SceneObjectBuildInfo* pInfo);

    uint32_t m_nNodeCount = 0;
};
