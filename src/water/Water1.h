#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/API3DVertexBuffer.h"
#include "render/RenderTargetSet.h"
#include "view/CCameraDynamicObject.h"
#include "water/HeightSequence.h"
#include "water/HeightSnapshot.h"
#include "water/IWaterSurface.h"
#include "water/Water1Records.h"
#include "water/Water1Worker.h"

#include <cstdint>
#include <memory>
#include <vector>

class CReflectCamera;
class CSceneObject;
class CWaterObject;
class ICamera;

// The sea of water mode 1: concentric square rings of grid cells around the
// camera, each twice as coarse as the one inside it, closed by a far ring out
// to the camera's far distance, rebuilt for every frame. Vertices carry grid
// coordinates around a snapped origin; the water effect turns them into
// positions from the constant block "WATER_DATA".
class CWater1 : public IWaterSurface {
public:
    static constexpr uint32_t kCommandReinitialize = 100;
    static constexpr uint32_t kDrawFlare = 1;
    static constexpr uint32_t kDrawFoam = 2;
    // 16-bit indices with 0xFFFF kept for "no vertex" in the ring maps.
    static constexpr uint32_t kMaxVertices = 0xFFFF;
    static constexpr uint32_t kInitialIndexCapacity = 262144;
    // Grid coordinates are signed bytes: no ring reaches beyond this.
    static constexpr int32_t kMaxRingRow = 127;
    static constexpr uint32_t kWaterDataCount = 44;
    static constexpr uint32_t kDropDataCount = 46;
    static constexpr uint32_t kFoamDataCount = 27;
    static constexpr uint32_t kDataHeaderCount = 10;
    // The levels of a full chain of the largest texture.
    static constexpr uint32_t kMaxBumpMips = 16;

    // One ring. The map holds, per grid point, its vertex in the frame.
    struct LOD : public EdaxStruct {
        int32_t iStartRow = 0;
        int32_t iEndRow = 0;
        int32_t iSmoothRow = 0;
        std::vector<uint16_t> aMap;
        uint32_t dwSide = 0;
        uint32_t dwCentre = 0;

        void Transfer(EdaxArchive& ar) override;
        void AllocateMap();
        // The map slot of a grid point of this ring; null outside it.
        uint16_t* MapSlot(int32_t row, int32_t column) noexcept;
    };

    // The vertex record the effect reads: 12 bytes.
    struct GridVertex {
        uint8_t level = 0;
        int8_t row = 0;
        int8_t column = 0;
        uint8_t weight = 0xFF;
        int16_t height = 0;
        uint16_t unused = 0;
        int16_t slopeX = 0;
        int16_t slopeZ = 0;
    };
    static_assert(sizeof(GridVertex) == 12);

    struct IndexRange {
        uint32_t dwFirst = 0;
        uint32_t dwEnd = 0;
    };
    struct TemplateVertex {
        int16_t x = 0;
        int16_t z = 0;
        int16_t level = 0;
    };
    struct TemplateStrip {
        std::vector<int16_t> entries;
        int32_t iInner = 0;
        int32_t iOuter = 0;
    };
    struct FarRingTemplate {
        std::vector<TemplateVertex> vertices;
        std::vector<TemplateStrip> strips;
    };
    // What a camera pass queues: one material per draw, with its kind.
    struct WaterDraw {
        RefPtr<API3DMaterial> pMaterial;
        uint32_t dwKind = 0;
    };
    // The camera values one frame of geometry is built from.
    struct FrameCamera {
        float3 vcEye;
        float3 vcTarget;
        float3 vcUp{0.0f, 1.0f, 0.0f};
        float4x4 mxProj = float4x4::Identity();
        float fFar = 0.0f;
        const ICamera* pCamera = nullptr;  // answers the far ring's visibility tests
    };

    explicit CWater1(CWaterObject& owner);
    ~CWater1() override;

    // Edax and editor.
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    StringA GetEditorCaption() const override;
    // Whether an edit of the field reloads the surface.
    static bool IsReloadField(uint32_t dwFieldId) noexcept;

    // The surface as the water object drives it.
    bool Init() override { return Load(); }
    void ReleaseResources() override { Unload(); }
    RefPtr<API3DBaseTexture> GetPublishedTexture() const override { return m_pFoamTexture; }
    float2 GetDetailDistances() const override { return m_vcInterpolateHeight; }

    using Worker = Water1Worker;
    // At most two workers: a single one, or a primary with its secondary.
    void SetWorkerCount(uint32_t dwCount);
    const Worker* GetWorker() const noexcept { return m_pWorker.get(); }
    // The frame's camera values, read on the main thread when it starts.
    const FrameCamera& GetFrameCamera() const noexcept { return m_frameCamera; }
    // The frame's vertex heights, slopes and weights (after the geometry):
    // the open sea from the height sequence, then the rings' outer bands
    // blended toward the coarser ring.
    void ShapeSurface();
    void SampleHeights();
    // The local waves of the sources gathered when the frame started, and
    // the wave trails of the wakes, on the rings first .. end - 1.
    void ApplyWaveSources(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ);
    void ApplyWakes(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ);
    void BlendRings();
    // How much a trail point counts: by its speed between the trail's lower
    // and upper speed, fading out over the last tenth of its life.
    static float TrailPointWeight(float fSpeed, float fLower, float fUpper, float fAge) noexcept;

    // Marks on the sea, after both halves of the frame: foam paths, then drops.
    void BuildMarks();
    // Appends the indices of the existing grid cells under a polygon (world
    // units relative to the grid origin) after every index of the frame;
    // returns their number.
    uint32_t ExtractPatch(const float2* pPolygon, uint32_t nPoints, uint32_t dwFirst, uint32_t dwEnd);
    void BuildDrops(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ);
    void BuildFoamPaths(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ);
    using DrawRecord = Water1DrawRecord;
    using DropRecord = Water1DropRecord;
    using FoamPathRecord = Water1FoamPathRecord;
    using StripVertex = Water1StripVertex;
    const std::vector<DrawRecord>& GetDrawRecords() const noexcept { return m_aDrawRecords; }
    const std::vector<DropRecord>& GetDropRecords() const noexcept { return m_aDropRecords; }
    const std::vector<FoamPathRecord>& GetFoamPathRecords() const noexcept { return m_aFoamPathRecords; }
    const std::vector<Water1StripChunk>& GetStripChunks() const noexcept { return m_aStripChunks; }
    const std::vector<StripVertex>& GetStripVertices() const noexcept { return m_aStripVertices; }
    const std::vector<uint16_t>& GetStripIndices() const noexcept { return m_aStripIndices; }
    // The common head of "DROP_DATA" and "PATH_FOAM_DATA".
    void ComputeMarkHeader(float* pOut) const;
    void ComputeDropData(const DropRecord& record, float* pOut) const;
    void ComputeFoamData(const FoamPathRecord* pRecord, float fWidth, float* pOut) const;

    // (Re)builds every resource; true once loaded.
    bool Load();
    void Unload();
    bool IsLoaded() const noexcept { return m_bLoaded; }

    // The scene object's share of a pass: nothing to update; for a main
    // camera the bump frame (and the sun-flare quad once flare cameras exist).
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Hands the frame to the worker (computed here when there is none).
    void StartFrame(ICamera& camera) override;
    // Waits for the worker's frame, uploads it, turns quad diagonals and
    // queues the frame's draws on the camera's render list.
    void WaitForWorker(ICamera& camera) override;
    // Called back for each queued draw with the bound effect: constants and
    // the draw call.
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwKind, uint32_t dwIndex) override;

    // The frame's geometry for a camera: visible region, rings, far ring.
    void BuildSurfaceGeometry(const FrameCamera& camera);
    static FrameCamera ReadFrameCamera(const ICamera& camera);
    // The convex polygon (x, z) in which the frustum meets the plane y = h.
    static uint32_t SectionFrustum(const float4x4& mInvViewProj, float h, float2* pOut);
    // First and last column of a row of cells of size c, false for none.
    static bool RowSpan(int32_t row, int32_t cell, const std::vector<float4>& edges, int32_t& first,
                        int32_t& last);
    void ComputeVisibleRegion(const FrameCamera& camera);
    void TessellateRings();
    void AddFarRing(const FrameCamera& camera);
    void AddFarRingSide(uint32_t dwSide, const FarRingTemplate& tmpl);
    void BuildFarRingTemplates();
    static int16_t FindTemplateVertex(FarRingTemplate& tmpl, int32_t x, int32_t z);
    void FlipDiagonals();
    void GrowIndexArray();
    // Ring maps, vertex and index storage and the far-ring templates from
    // the stored rings: the part of loading that needs no device.
    void PrepareGrid();
    // The constant block for a drawing camera's field of view and aspect.
    void ComputeWaterData(float fFov, float fAspect, float* pOut) const;
    // Index of the bump frame at a game time; 0 without frames or period.
    uint32_t BumpFrameAt(float fGameTime) const noexcept;
    // The material name for the water mode: "%s" replaced as text.
    static StringA ExpandTechnique(const StringA& sTemplate, uint32_t dwMode);

    // The reflection and flare cameras the client made for the loaded
    // surface (null when none), drawing into faces 5 and 4 of the cube texture.
    ICamera* GetReflectCamera() const noexcept { return m_pReflectCamera; }
    ICamera* GetFlareCamera() const noexcept { return m_pFlareCamera; }
    const RefPtr<API3DBaseTexture>& GetCubeTexture() const noexcept { return m_pCubeTexture; }
    // The shared flat mesh that drops beyond the grid are drawn on.
    CSceneObject* GetFlatMesh() const noexcept { return m_pFlatMesh; }
    // The sun-flare quad as handed to the flare camera: 24-byte vertices
    // (position, packed colour, texture coordinate) and six indices.
    struct FlareVertex {
        float3 vcPosition;
        uint32_t dwColor = 0;
        float2 vcUv;
    };
    static_assert(sizeof(FlareVertex) == 24);
    const DynamicMeshChunk& GetSunFlareChunk() const noexcept { return m_flareChunk; }
    // ARGB of the colour's w, x, y, z, each clamped to 0..1.
    static uint32_t PackFlareColor(const float4& vcColor) noexcept;

    // Frame results.
    uint32_t GetVertexCount() const noexcept { return m_dwVertexCount; }
    uint32_t GetGridVertexCount() const noexcept { return m_dwGridVertexCount; }
    uint32_t GetGridIndexCount() const noexcept { return m_dwGridIndexCount; }
    uint32_t GetFarIndexCount() const noexcept { return m_dwFarIndexCount; }
    uint32_t GetPatchIndexCount() const noexcept { return m_dwPatchIndexCount; }
    uint32_t GetFirstRing() const noexcept { return m_dwFirstRing; }
    uint32_t GetEndRing() const noexcept { return m_dwEndRing; }
    int32_t GetOriginX() const noexcept { return m_iOriginX; }
    int32_t GetOriginZ() const noexcept { return m_iOriginZ; }
    const GridVertex* GetVertices() const noexcept { return m_aVertices.data(); }
    const uint16_t* GetIndices() const noexcept { return m_aIndices.data(); }
    uint32_t GetIndexCapacity() const noexcept { return uint32_t(m_aIndices.size()); }
    const std::vector<IndexRange>& GetProtectedRanges() const noexcept { return m_aProtected; }
    const std::vector<float4>& GetEdges() const noexcept { return m_aEdges; }
    const FarRingTemplate& GetTemplateA() const noexcept { return m_templateA; }
    const FarRingTemplate& GetTemplateB() const noexcept { return m_templateB; }
    const ARRAY<WaterDraw>& GetWaterDraws() const noexcept { return m_aWaterDraws; }
    const ARRAY<RefPtr<API3DBaseTexture>>& GetTextureList() const noexcept { return m_aTextures; }
    uint32_t GetBumpFrameCount() const noexcept { return uint32_t(m_aBumpFrames.size()); }
    const RefPtr<API3DVertexBuffer>& GetVertexBuffer() const noexcept { return m_pVertexBuffer; }
    const RefPtr<API3DIndexBuffer>& GetIndexBuffer() const noexcept { return m_pIndexBuffer; }
    float GetCellSize() const noexcept { return m_fCellSize; }
    // Vertices and indices of a frame that is edited by hand (tests of the
    // diagonal flip).
    GridVertex* EditVertices() noexcept { return m_aVertices.data(); }
    uint16_t* EditIndices() noexcept { return m_aIndices.data(); }
    void SetFrameCounts(uint32_t dwVertices, uint32_t dwGridIndices, uint32_t dwFarIndices);

    // Stored.
    uint32_t m_dwBehaviour = kDrawFoam;
    StringA m_sRenderTechnique{"WATER/SeaWater%s"};
    StringA m_sFlareTechnique{"WATER/SeaWaterFlare%s"};
    StringA m_sFoamTechnique{"WATER/SeaWaterFoam%s"};
    StringA m_sFoamAndFlareTechnique{"WATER/SeaWaterFoamAndFlare%s"};
    StringA m_sRenderCubeTex{"cubemap/sky_Cube1g.dds"};
    StringA m_sFoamTex{"Pena.dds"};
    StringA m_sFlatProjTexMesh{"proj_tex.vq"};
    float m_fDisplacement = 0.7f;
    float m_fNormalPower = 1.0f;
    float3 m_vcWaterColor{0.188f, 0.31f, 0.288f};
    float3 m_vcSkyColor{0.63f, 0.63f, 0.63f};
    float3 m_vcAmbient{0.63f, 0.63f, 0.63f};
    float3 m_vcFresnel{1.36363f, 0.1f, 1.0f};
    float3 m_vcTransparency{0.2f, 0.9f, 5.0f};
    float2 m_vcInterpolateHeight{250.0f, 500.0f};
    ARRAY<LOD> m_vecLods;
    uint32_t m_dwSectorEndDensity = 10;
    float m_fReflectCameraScaleArea = 1.5f;
    StringA m_sBumpSequence{"Bump5_1/Ocean2.%02d.dds"};
    uint32_t m_dwBumpMips = 3;
    float m_fBumpPeriod = 3.0f;
    float2 m_vcNearBumpScale{10.0f, 0.5f};
    float2 m_vcFarBumpScale{128.0f, 1.0f};
    float4 m_vcInterpolateBump{250.0f, 350.0f, 450.0f, 550.0f};
    float2 m_vcFlareBumpScale{16.0f, 1.5f};
    StringA m_sSunFlareTechnique{"WaterFlare"};
    StringA m_sSunFlareTex{"WaterFlare_Sun.dds"};
    float2 m_vcSunFlareScale{0.2f, 0.6f};
    float4 m_vcSunFlareColor{0.7f, 0.7f, 0.3f, 1.0f};
    float2 m_vcInterpolateFoam{500.0f, 5000.0f};
    float2 m_vcFoamPower{0.05f, 1.45f};
    float2 m_vcFoamScale{0.125f, 0.5f};
    float2 m_vcFoamDirection{0.0f, 0.0f};

private:
    // The grid point's vertex in a ring, created on first use; 0xFFFF when
    // the frame has no room for another vertex.
    uint16_t RingVertex(uint32_t dwRing, int32_t row, int32_t column);
    bool HasVertexRoom(uint32_t dwCount);
    void EnsureIndexRoom(uint32_t dwCount);
    void AppendIndex(uint16_t index) { m_aIndices[m_dwIndexCount++] = index; }
    void AppendTriangle(uint16_t a, uint16_t b, uint16_t c);
    void Protect(uint32_t dwFirst, uint32_t dwEnd);
    void TessellateRow(uint32_t dwRing, int32_t row, int32_t c0, int32_t c1, bool bHole);
    // A cell of ring L; bExisting (patches) only reuses existing vertices
    // and leaves out a cell that lacks one.
    void AppendCell(uint32_t dwRing, int32_t r, int32_t c, int32_t S, bool bHole, bool bExisting = false);
    // Brings the stored rings into a shape the grid can use, logged.
    void NormalizeRings();
    void RecomputeLastRing();
    void LoadBumpFrames();
    void LoadMaterials();
    void ChooseWaterDraws();
    // The frame's water draws on the camera's render list.
    void QueueWaterDraws(ICamera& camera);
    void UploadFrame();
    void ResetFrame();
    // Targets on the cube texture's faces and the two cameras through the
    // client; the sun-flare material and texture.
    void CreateReflectCameras();
    void DestroyReflectCameras();
    // The sun-flare quad of this pass into the flare camera's immediate geometry.
    void AddSunFlare();
    // What the workers read of the main thread's state, copied when the
    // frame starts: game time, world origin, the local wave sources.
    void CaptureFrameInputs(const ICamera& camera);
    void QueueMarks(ICamera& camera);
    void DrawMark(API3DEffect& effect, uint32_t dwKind, uint32_t dwIndex);
    // At load: the marks' storage and the once-per-load logs.
    void PrepareMarks();
    void ReleaseMarks();
    uint16_t ExistingVertex(uint32_t dwRing, int32_t row, int32_t column) const;
    void PatchRing(uint32_t dwRing, uint32_t dwFirst, const float4* pEdges, uint32_t nEdges, const float2& vcMin,
                   const float2& vcMax);
    // How far the last tessellated ring reaches from the grid origin (world
    // units); -1 when no ring was tessellated.
    float GridHalfSize(uint32_t dwFirst, uint32_t dwEnd) const;
    void AddDropRecord(uint32_t dwItem, const API3DMaterial* pMaterial, bool bFlat, int32_t iFirst, uint32_t dwCount);
    // Divisors of the frame's gains that are 0 are logged once per load.
    float GainDivisor(float fValue, uint32_t dwBit, const char* pszWhat);

    CWaterObject& m_owner;
    std::unique_ptr<Worker> m_pWorker;
    FrameCamera m_frameCamera;
    // The height sequence and its blend at the frame's game time.
    const HeightSequence* m_pFrameSequence = nullptr;
    HeightBlend m_frameBlend;
    float m_fCellSize = 0.25f;
    bool m_bLoaded = false;
    bool m_bVertexLimitLogged = false;
    uint32_t m_dwCoarsestCell = 1;

    RefPtr<API3DBaseTexture> m_pCubeTexture;
    RenderTargetSet m_reflectTargets;
    RenderTargetSet m_flareTargets;
    ICamera* m_pReflectCamera = nullptr;
    ICamera* m_pFlareCamera = nullptr;
    CSceneObject* m_pFlatMesh = nullptr;
    FlareVertex m_aFlareQuad[4];
    DynamicMeshChunk m_flareChunk;
    GameObjectSubset m_flareSubset;
    RefPtr<API3DBaseTexture> m_pFoamTexture;
    RefPtr<API3DBaseTexture> m_pSunFlareTexture;
    RefPtr<API3DMaterial> m_pWaterMaterial;
    RefPtr<API3DMaterial> m_pFlareMaterial;
    RefPtr<API3DMaterial> m_pFoamMaterial;
    RefPtr<API3DMaterial> m_pFoamAndFlareMaterial;
    RefPtr<API3DMaterial> m_pSunFlareMaterial;
    ARRAY<RefPtr<API3DBaseTexture>> m_aTextures;
    std::vector<RefPtr<API3DBaseTexture>> m_aBumpFrames;
    // The textures of the last load, kept until a water pass has drawn with
    // this load's; whether one has.
    std::vector<RefPtr<API3DBaseTexture>> m_aRetiredTextures;
    bool m_bDrawnSinceLoad = false;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    uint32_t m_dwVertexCapacity = 0;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    uint32_t m_dwIndexBufferCapacity = 0;
    ARRAY<WaterDraw> m_aWaterDraws;

    std::vector<GridVertex> m_aVertices;
    std::vector<uint16_t> m_aIndices;
    std::vector<float4> m_aEdges;
    std::vector<IndexRange> m_aProtected;
    uint32_t m_dwVertexCount = 0;
    uint32_t m_dwGridVertexCount = 0;
    uint32_t m_dwIndexCount = 0;
    uint32_t m_dwGridIndexCount = 0;
    uint32_t m_dwFarIndexCount = 0;
    uint32_t m_dwPatchIndexCount = 0;
    uint32_t m_dwFirstRing = 0;
    uint32_t m_dwEndRing = 0;
    int32_t m_iOriginX = 0;
    int32_t m_iOriginZ = 0;
    uint32_t m_aSideBase[4] = {};
    FarRingTemplate m_templateA;
    FarRingTemplate m_templateB;

    // Frame inputs (CaptureFrameInputs) and the marks built from them.
    HeightSnapshot m_frameWaves;
    ARRAY<float4> m_aWaveCircle;
    float m_fFrameTime = 0.0f;
    float3 m_vcFrameOrigin;
    float m_fInvAmplitude = 1.0f;
    float m_fInvNormalPower = 1.0f;
    uint32_t m_dwZeroDivisorLogged = 0;
    uint32_t m_dwFlatIndexCount = 0;
    std::vector<DrawRecord> m_aDrawRecords;
    std::vector<DropRecord> m_aDropRecords;
    std::vector<FoamPathRecord> m_aFoamPathRecords;
    // The flat foam strips: this surface's own scratch.
    std::vector<StripVertex> m_aStripVertices;
    std::vector<uint16_t> m_aStripIndices;
    std::vector<Water1StripChunk> m_aStripChunks;
    GameObjectSubset m_stripSubset;
    ARRAY<RefPtr<API3DBaseTexture>> m_aMarkTextures;
};
