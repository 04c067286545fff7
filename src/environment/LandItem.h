#pragma once
// The land's item set: ready-made meshes (houses, sheds and the like)
// scattered over the land by a greyscale probability map per item kind,
// set on the ground's height and slope, and merged per square patch of the
// land into one block of vertices and indices with several levels of
// detail, so that a patch is drawn with one call per level. Placing them is
// slow, so the result is kept in an ".itm" file beside the land's meshes and
// read from there whenever it exists. The set draws as a scene object of
// its own, "LandItem": one subset over the merged buffers, whose draw runs
// the patches that are near enough.

#include "world/CGameObject.h"
#include "world/RenderList.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class API3DIndexBuffer;
class API3DMaterial;
class API3DVertexBuffer;
class CLandObject;

struct LandItemVertex {
    float3 vcPosition;
    // The item's base point, with the kind's height offset.
    float3 vcInstance;
    float2 vcTexCoord;
    // Twice the land colour map's red under the item.
    float fBrightness = 0.0f;
};
static_assert(sizeof(LandItemVertex) == 36, "the cache and the stream take 36 bytes per vertex");

// One placed item while a patch is generated.
struct LandItemInstance {
    float3 vcPosition;
    float3 vcNormal;
    float2 vcLand;
    float3x3 mxOrientation = float3x3::Identity();
    float fProbability = 0.0f;
    uint32_t nKind = 0;
    float fScale = 0.0f;
};

// One square of patch_size x patch_size cells.
struct LandItemPatch {
    uint32_t dwLevel = 0;
    uint32_t nItems = 0;
    uint32_t nColumn = 0;
    uint32_t nRow = 0;
    float2 vcCentre;
    // First vertex and first index of each level, then the totals.
    std::vector<uint32_t> aVertexOffsets;
    std::vector<uint32_t> aIndexOffsets;
    AABB box = AABB::Empty();
    float fFade = 0.0f;
    // Per kind, the scale of the item in each cell (0 where none).
    std::vector<std::vector<float>> aScaleGrids;
    std::vector<LandItemVertex> aVertices;
    std::vector<uint32_t> aIndices;
    std::vector<LandItemInstance> aInstances;

    uint32_t GetLevelCount() const noexcept
    {
        return aVertexOffsets.empty() ? 0 : uint32_t(aVertexOffsets.size() - 1);
    }
    void Write(std::vector<uint8_t>& out) const;
    // Reads one record from p, moving p past it. False, with the patch
    // unspecified, for a record that does not fit the bytes left or whose
    // counts and offsets disagree; nothing is allocated beyond what the
    // bytes hold.
    bool Read(const uint8_t*& p, const uint8_t* pEnd, uint32_t nCells);
};

// A node of the circle tree over the patches.
struct LandItemCircleNode {
    float2 vcCentre;
    float fRadius = 0.0f;
    float fRadiusSq = 0.0f;
    LandItemPatch* pPatch = nullptr;
    std::unique_ptr<LandItemCircleNode> apChildren[2];

    // Appends the patches whose circles hold the point, first child first.
    void CollectPatchesAt(float x, float z, std::vector<LandItemPatch*>& out) const;
};

// A kind's mesh flattened for placement: per level its positions, texture
// coordinates and indices.
struct LandItemMesh {
    struct Level {
        std::vector<float3> aPositions;
        std::vector<float2> aTexCoords;
        std::vector<uint32_t> aIndices;
    };
    std::vector<Level> aLevels;
    AABB box = AABB::Empty();
};

// An 8-bit map read on the processor.
struct LandItemMap {
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    std::vector<uint8_t> aBytes;

    // The byte at map coordinates (u, v), clamped to the map; 0 for an
    // empty map.
    uint8_t At(float u, float v) const noexcept;
};

// What generation reads of the land and the data files.
struct LandItemSources {
    std::vector<LandItemMesh> aMeshes;     // per kind; an unreadable mesh is empty
    std::vector<LandItemMap> aProbability; // per kind
    LandItemMap colourRed;
    // The land mesh's box in land space; empty when there is no land mesh.
    AABB landBox = AABB::Empty();
    bool bHasLand = false;
    float4x3 mxLand = float4x3::Identity();
    // The ground's normal and height at (x, z).
    std::function<void(float x, float z, float3& vcNormal, float& fHeight)> fnSurface;
    // 0..kMax, drawn in the order the placement asks.
    std::function<int()> fnRandom;
};

class CLandItem : public CGameObject {
public:
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LandItem";

    class LANDITEM : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;

        StringA mesh;
        StringA prob_map;
        float prob_factor = 1.0f;
        float3 pos_error;
        float item_height_offs = 0.0f;
        uint32_t rotate = 0;
        float min_height = 0.0f;
        float max_angle = 90.0f;
        float min_scale = 1.0f;
        float max_scale = 1.0f;
        uint32_t lod_bias = 0;
        float max_visible_dist = 2500.0f;
        float item_scale = 1.0f;
        LIST<float> dist;
    };

    explicit CLandItem(CLandObject* pLand = nullptr);
    ~CLandItem() override;

    void Transfer(EdaxArchive& ar) override;
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    // Rebuilds everything: reads the cache, or generates and writes it first.
    void Build();
    // Back to unbuilt; the description stays.
    void Release();
    bool IsBuilt() const noexcept { return m_bBuilt; }

    // ---- generation and the cache (public for the tools and tests) ----
    void Generate(const LandItemSources& sources);
    // The ".itm" bytes of what Generate made.
    std::vector<uint8_t> EncodeItemCache() const;
    // Replaces the patches and tables by the bytes' content; false (nothing
    // changed) for bytes that are not a whole, consistent cache.
    bool DecodeItemCache(const uint8_t* pData, size_t nSize);
    bool SaveItemCache(const StringA& sPath) const;
    bool LoadItemCache(const StringA& sPath);
    // True when the loaded cache holds one table per described item kind.
    bool CacheMatchesKinds(const StringA& sPath) const;
    // The cache's path: the newest data folder, the mesh sequence's folder,
    // m_sFileName and ".itm".
    StringA GetCachePath(const StringA& sMeshSequence) const;
    void BuildPatchCircleTree();
    // Level and fade of a patch seen from an eye; false when it is not drawn.
    bool SelectPatchLod(LandItemPatch& patch, const float3& vcEye, const float3& vcOrigin) const;
    // The patches whose circles hold the point, emptied first.
    void CollectPatchesAt(float x, float z);

    const std::vector<std::unique_ptr<LandItemPatch>>& GetPatches() const noexcept { return m_aPatches; }
    const std::vector<LandItemPatch*>& GetCameraPatches() const noexcept { return m_aCameraPatches; }
    const std::vector<std::vector<float2>>& GetJitter() const noexcept { return m_aJitter; }
    const LandItemCircleNode* GetCircleTree() const noexcept { return m_pCircleTree.get(); }
    uint32_t GetItemCount() const noexcept { return m_nItems; }
    const float2& GetCellSize() const noexcept { return m_vcCellSize; }
    const float2& GetCentre() const noexcept { return m_vcCentre; }
    // The world (x, z) of a cell's corner in a patch, where the cell's item
    // stands before its jitter.
    float2 GetCellCorner(const LandItemPatch& patch, uint32_t nCell) const;

    // ---- the description ----
    StringA m_sFileName{"Items"};
    StringA items_effect{"LandItem"};
    ARRAY<LANDITEM> land_items;
    uint32_t reflect_enable = 0;
    uint32_t xsz = 16;
    uint32_t ysz = 16;
    uint32_t patch_size = 30;
    uint32_t lod_bias = 0;
    float max_dist = 2500.0f;
    StringA texture{"Houses.dds"};
    float ambient = 1.0f;

private:
    LandItemSources GatherSources() const;
    void GeneratePatch(const LandItemSources& sources, LandItemPatch& patch, const float3& vcMin,
                       const float3& vcMax) const;
    void MergePatchLevels(const LandItemSources& sources, LandItemPatch& patch) const;
    void CreateBuffers();
    // The "LandItem" scene object over the merged buffers, shown by every
    // camera pass (its one level group "default" takes pass mask 255).
    CSceneObject* CreateSceneObject() const;

    CLandObject* m_pLand = nullptr;
    bool m_bBuilt = false;
    uint32_t m_nItems = 0;
    std::unique_ptr<LandItemCircleNode> m_pCircleTree;
    std::vector<LandItemPatch*> m_aCameraPatches;
    float2 m_vcCentre;
    float2 m_vcCellSize;
    std::vector<std::vector<float2>> m_aJitter;
    std::vector<std::unique_ptr<LandItemPatch>> m_aPatches;
    std::vector<uint32_t> m_aPatchFirstVertex;
    std::vector<uint32_t> m_aPatchFirstIndex;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    RefPtr<API3DMaterial> m_pMaterial;
    TextureRefArray m_aTextures;
    RefPtr<API3DBaseTexture> m_pColourMap;
};
