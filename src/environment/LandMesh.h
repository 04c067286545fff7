#pragma once
// The land's drawable geometry: every piece mesh file's subsets sorted by
// layer name into six layers, each layer's subsets of every piece merged into
// one vertex and one index buffer. Per piece it keeps its box, its collision
// tree, its ground circle trees and the draw range of each layer; it draws
// the pieces nearest first, choosing layers by the camera's medium.

#include "environment/LandSurfState.h"
#include "scene/CCollisionSurface.h"
#include "scene/LANDCIRCLENODE.h"
#include "world/CGameObject.h"
#include "world/RenderList.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>
#include <memory>
#include <vector>

class API3DIndexBuffer;
class API3DMaterial;
class API3DVertexBuffer;
class XMesh;
class XSubset;

class CLandMesh : public CGameObject {
public:
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LandMesh";

    enum Layer : uint32_t { Top, Mid, Shore, Bottom, Foam, Reflect, kLayerCount };

    // Where one piece's part of a layer lies in the layer's buffers.
    struct LandLayerRange {
        uint32_t dwBaseVertex = 0;
        uint32_t dwStartIndex = 0;
        uint32_t dwVertexCount = 0;
        uint32_t dwTriangleCount = 0;
    };

    struct LandPiece {
        AABB box = AABB::Empty();
        std::unique_ptr<LANDCIRCLENODE> pPositionTree;
        std::unique_ptr<LANDCIRCLENODE> pTexCoordTree;
        std::unique_ptr<CCollisionSurface> pCollision;
        uint32_t bVisible = 0;
        LandLayerRange aRanges[kLayerCount];
    };

    // One layer's material, buffers, textures and shader values.
    struct LandLayer {
        RefPtr<API3DMaterial> pMaterial;
        uint32_t nVertices = 0;
        uint32_t nTriangles = 0;
        uint32_t dwStride = 0;
        StreamSlotArray aStreams;
        RefPtr<API3DIndexBuffer> pIndexBuffer;
        TextureRefArray aTextures;
        ARRAY<NamedFloatArray> aChannels;
    };

    struct BuildOptions {
        // The texture trees are kept only for the land's items.
        bool bKeepTexCoordTrees = false;
        // The sea's foam switch: foam subsets are taken only while it is on.
        bool bFoam = true;
        // Numbered pattern of the surf frame textures; empty: none.
        StringA sSurfFrames;
        float fSurfPeriod = 1.0f;
        // The sea's waves the foam follows; without frames it stays still.
        LandSurfSource surf;
    };

    // Reads every piece's mesh file (pieces in order), builds and stores
    // (rewriting the file) what a file lacks, and fills the layers.
    CLandMesh(const ARRAY<StringA>& aMeshFiles, const BuildOptions& options);
    // The same over piece meshes already read (null: a piece without a
    // file); a mesh without a path is not written back.
    CLandMesh(std::vector<std::unique_ptr<XMesh>> meshes, const BuildOptions& options);
    ~CLandMesh() override;

    // The layer a subset's layer name falls into, by the first of "FOAM",
    // "TOP", "SHORE", "MID", "BOTTOM" it holds (any letter case); -1 for a
    // name holding none, or a foam name while foam is off.
    static int ClassifySubset(const StringA& sLayerName, bool bFoam);
    // The level a camera draws: 1 (the reflect layer) for a reflection pass,
    // 0 for a main pass, -1 for a camera without pass flags.
    static int32_t SelectLevel(const ICamera& camera);
    // The surf frame shown at a game time: floor(time x count / period)
    // modulo count; 0 without frames or with a period that is not positive.
    static uint32_t SurfFrameAt(float fGameTime, uint32_t nFrames, float fPeriod);

    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwPiece, uint32_t dwLayer) override;

    const std::vector<LandPiece>& GetPieces() const noexcept { return m_aPieces; }
    std::vector<LandPiece>& MutablePieces() noexcept { return m_aPieces; }
    const AABB& GetLandBounds() const noexcept { return m_Bounds; }
    LandLayer& GetLayer(uint32_t nLayer) noexcept { return m_aLayers[nLayer]; }
    const LandLayer& GetLayer(uint32_t nLayer) const noexcept { return m_aLayers[nLayer]; }
    uint32_t GetSurfFrameCount() const noexcept { return m_aSurfFrames.GetSize(); }
    const LandSurfState& GetSurf() const noexcept { return m_Surf; }
    // The mid layer's specular values, set by the land's refresh.
    float m_afSpecular[5] = {0.7f, 60.0f, -1.0f, 4.0f, 0.9f};

private:
    struct PlacedSubset {
        const XSubset* pSubset = nullptr;
        uint32_t nPiece = 0;
    };

    void Build(std::vector<std::unique_ptr<XMesh>>& meshes);
    void LoadSurfFrames();
    void ReadPiece(XMesh& mesh, uint32_t nPiece, std::vector<PlacedSubset> (&layers)[kLayerCount]);
    void FillLayer(uint32_t nLayer, const std::vector<PlacedSubset>& subsets);
    // The foam vertices' wave terms into texture sets 1 to 3, where the
    // layer's material declares them.
    void WriteSurfHarmonics(int nPosition, int nHarmonics, uint32_t dwStride, std::vector<uint8_t>& converted,
                            uint32_t nVertices) const;

    BuildOptions m_Options;
    AABB m_Bounds = AABB::Empty();
    std::vector<LandPiece> m_aPieces;
    LandLayer m_aLayers[kLayerCount];
    ARRAY<RefPtr<API3DBaseTexture>> m_aSurfFrames;
    LandSurfState m_Surf;
    // The drawing order of the pieces, kept between frames.
    std::vector<uint32_t> m_aOrder;
    std::vector<float> m_aDistances;
};
