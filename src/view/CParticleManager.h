#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/RenderTargetSet.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>
#include <vector>

class ParticleSystem;
class ParticleWater;
class VERTEXDECLARATION;
struct ParticleDesc;
struct Particle;
struct ParticleBatch;
struct ParticleStepValues;
struct ParticleStream;

// The values a batch update works with, taken once per post-step.
struct ParticleFrame {
    float fTime = 0.0f;
    float fStep = 0.0f;
    float fWaterClearance = 0.0f;
    float3 vcPosition;
    float3 vcDirection;
};

// One stream's share of the frame's vertex and index data.
struct ParticleRenderRecord {
    uint32_t dwWord = 0;
    ParticleStream* pStream = nullptr;
    float fDistance = 0.0f;
    float fSortKey = 0.0f;
    int32_t nFirstVertex = 0;
    int32_t nFirstIndex = 0;
    int32_t nVertexCount = 0;
    int32_t nIndexCount = 0;
    const void* pEmitter = nullptr;
    uint8_t bOrigin = 0;
};

// The vertex and index data of one frame: CPU copies filled on the particle
// task, device buffers written on the main thread.
struct GpuSortTarget {
    static constexpr uint32_t kDynamicAccess = 0x08800000;
    static constexpr uint32_t kLockDiscard = 0x8000000;
    static constexpr uint32_t kIndex32 = 102;
    static constexpr uint32_t kSortFormat = 114;  // R32F
    static constexpr uint32_t kSortWidth = 1024;  // texels per row of the sort targets

    RefPtr<API3DVertexBuffer> pVertexBuffer;
    uint32_t dwStride = 0;
    RefPtr<API3DIndexBuffer> pIndexBuffer;
    uint32_t nVertexCapacity = 0;
    uint32_t nIndexCapacity = 0;
    uint32_t nVertexCount = 4;
    uint32_t nIndexCount = 6;
    RefPtr<API3DEffect> pSortEffect;
    // The sorting passes' two targets (only when the target sorts): the
    // vertex words as R32F texels, source and destination in turn.
    RefPtr<API3DBaseTexture> aSortTextures[2];
    RenderTargetSet aSortTargets[2];
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    // The cameras the frame's streams were queued for.
    uint32_t dwMask = 0;
    // Device capacities (the device buffers follow the CPU copies).
    uint32_t nDeviceVertexCapacity = 0;
    uint32_t nDeviceIndexCapacity = 0;

    // Capacities that fall short become 1.5 times the need; the CPU copies
    // keep their contents.
    void Reserve(uint32_t nVertices, uint32_t nIndices);
    // Main thread, device locked: device buffers as large as the capacities.
    void ReserveDevice();
    static uint32_t Grown(uint32_t nCapacity, uint32_t nNeed) noexcept;
};

// Turns the live particles of one particle kind into vertices and draws them
// for every camera. The particle system owns one per kind and hands it the
// streams of that kind each frame.
class CParticleManager : public CAbstract3DObject {
public:
    static const char TYPEID[];
    static constexpr uint32_t kDrawMask = 0x80000000u;
    // Camera ids: the main cameras' four low bits and the reflections'.
    static constexpr uint32_t kMainCameras = 0xFu;
    static constexpr uint32_t kReflectionCameras = 0xFF0u;
    static constexpr uint32_t kShaderDataFloats = 14;

    // Byte offsets of the written elements in one vertex (-1: absent).
    struct ElementOffsets {
        int32_t nPosition = -1;
        int32_t nNormal = -1;
        int32_t nColor = -1;
        int32_t nShadowColor = -1;
        int32_t nTexCoord = -1;
        uint32_t nPositionFloats = 0;
        uint32_t nNormalFloats = 0;
        uint32_t nTexCoordFloats = 0;
        uint32_t dwStride = 0;
    };
    static constexpr const char* kSortEffect = "Particles/GPUSorting";

    CParticleManager(ParticleSystem* pOwner, int32_t nKind, const RefPtr<API3DMaterial>& pMaterial, bool bInstanced);
    ~CParticleManager() override;

    // The particle task's share of the frame: motion, then the buffers.
    virtual void PreStep();
    // The main thread's upload after the particle task is joined.
    virtual void Fill();
    virtual void SwapTargets();
    // Submits the frame's draw when the camera sees one of its streams.
    virtual void QueueDraw(ICamera& camera);
    // The main thread's post-step before the instances are updated.
    virtual void PostStep();
    // Kills the batch's ended particles; false once none lives.
    virtual bool UpdateBatch(ParticleStream& stream, ParticleBatch& batch, const ParticleFrame& frame);
    // Frees what the batch holds.
    virtual void ReleaseBatch(ParticleStream& stream, ParticleBatch& batch);

    // The element offsets and stride of a vertex declaration's stream 0.
    void TakeOffsets(const VERTEXDECLARATION& decl);
    // Moves the particles of the streams with live batches to the time.
    void MoveStreams(const ParticleStepValues& values);
    // Ranges of the queued streams, then their vertices and indices.
    void PrepareBuffers(const ParticleStepValues& values);
    // Device locked: the filled data into the device buffers, then the sort.
    void SortAndUpload();
    // Steps of the sorting network for a vertex count (0 for none).
    static uint32_t GpuSortSteps(uint32_t nVertices) noexcept;
    // The uploaded vertices far to near from the shared effect's camera
    // ("vcCamPos"), by the sorting effect's passes over the target's two
    // sort targets; the previous render targets are restored. 0 or 1 vertex
    // needs no sort.
    void GpuSort(GpuSortTarget& target);
    void Draw(ICamera& camera, API3DEffect* pEffect, uint32_t dwPass);
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    // Draw records far to near by distance plus priority (not when sorted).
    static void SortRecords(ARRAY<ParticleRenderRecord>& records, const float3& vcEye);

    // A stream some camera sees this frame; the list starts empty at each post-step.
    void QueueStream(ParticleStream* pStream);
    // A stream with live particles this frame (they move on the next pre-step).
    void AddLiveStream(ParticleStream* pStream);
    // The stream goes away: nothing of the manager refers to it any more.
    void ForgetStream(const ParticleStream* pStream);
    const ARRAY<ParticleStream*>& GetQueuedStreams() const noexcept { return m_queued; }
    const ARRAY<ParticleStream*>& GetLiveStreams() const noexcept { return m_live; }
    void AddFrameMask(uint32_t dwMask) noexcept { m_dwFrameMask |= dwMask; }
    uint32_t GetFrameMask() const noexcept { return m_dwFrameMask; }

    ParticleSystem* GetOwner() const noexcept { return m_pOwner; }
    int32_t GetKind() const noexcept { return m_nKind; }
    const RefPtr<API3DMaterial>& GetMaterial() const noexcept { return m_pMaterial; }
    bool IsInstanced() const noexcept { return m_bInstanced; }
    const ElementOffsets& GetOffsets() const noexcept { return m_offsets; }
    const ARRAY<ParticleRenderRecord>& GetFillRecords() const noexcept { return m_fillRecords; }
    const ARRAY<ParticleRenderRecord>& GetDrawRecords() const noexcept { return m_drawRecords; }
    // 0: the target the preparation fills; 1: the one the draws submit.
    const GpuSortTarget& GetFillTarget() const noexcept { return m_targets[1]; }
    const GpuSortTarget& GetDrawTarget() const noexcept { return m_targets[0]; }
    // Asks for the sorting passes on both targets ("Particles/GPUSorting.fx").
    void EnableGpuSort();

    int32_t m_bSorted = 0;

protected:
    // Brings the drawable particles of the record's stream up to the time and
    // writes their vertices and indices from the record's first ones on;
    // returns how many it wrote.
    int32_t FillStream(GpuSortTarget& target, const ParticleRenderRecord& record, const ParticleStepValues& values,
                       const ParticleWater& water);
    void UploadTarget(GpuSortTarget& target);
    void SetRecordValues(API3DEffect& effect, const ParticleRenderRecord& record, ICamera& camera);
    void DrawRecord(API3DEffect& effect, const ParticleRenderRecord& record);
    void BindInstancedMesh(API3DEffect& effect, const ParticleDesc& layer);
    // Ends the effect's pass and begins it again with the default (0),
    // "hard" (1) or "distorter" (2) technique.
    static void SwitchTechnique(API3DEffect& effect, int nTechnique);
    // The instanced draw's corner stream for meshes of n indices.
    void MakeCorners(uint32_t nCorners);
    float GetDistortionDistance() const;

    ParticleSystem* m_pOwner = nullptr;
    int32_t m_nKind = 0;
    RefPtr<API3DMaterial> m_pMaterial;
    bool m_bInstanced = false;
    uint32_t m_dwFrameMask = 0;
    ElementOffsets m_offsets;
    ARRAY<ParticleStream*> m_queued;
    ARRAY<ParticleStream*> m_live;
    ARRAY<ParticleRenderRecord> m_drawRecords;
    ARRAY<ParticleRenderRecord> m_fillRecords;
    GpuSortTarget m_targets[2];
    // The instanced draw's corner stream and indices 0..n-1.
    RefPtr<API3DVertexBuffer> m_pCornerBuffer;
    RefPtr<API3DIndexBuffer> m_pCornerIndices;
    uint32_t m_nCorners = 0;
    // Textures last bound by the draw (changes only are set).
    const void* m_pLastLayer = nullptr;
    // The camera whose passes the list is drawing, and how many it drew.
    const ICamera* m_pPassCamera = nullptr;
    uint32_t m_nPassCalls = 0;
    std::vector<float> m_meshConstants;
};
