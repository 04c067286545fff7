#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/TrackedPtr.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/API3DVertexBuffer.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>
#include <memory>
#include <vector>

// The tracers of shells in flight: one process-wide manager keeps every
// tracer as a small record and draws all streaks, all smoke trails and the
// shells of each shell mesh as instanced copies of fixed geometry, a batch
// per draw, handing each instance's values to the shader as one entry of a
// constant array. Bullets add a tracer, move it every step and release it;
// a released tracer flies on along its last velocity and is freed once it
// has flown its own length. Main thread only.
class CTracerManager : public CAbstract3DObject {
public:
    // A vertex of a shell mesh as the record keeps it.
    struct ShellVertex {
        float3 position;
        float3 normal;
        float2 uv;
    };

    // What a tracer looks like: streak and smoke sizes and colours (by name
    // in the file, resolved by the ammunition-type manager), its shell mesh
    // and the effects it leaves.
    struct TRACER : EdaxStruct {
        StringA shellMesh;
        StringA m_sTracerColor;
        float2 tracerSize{};
        float4 tracerIntensity{};
        float2 smokeSize{};
        StringA m_sSmokeColor;
        StringA smokeEffect;
        StringA explosionEffect;
        float creationTimeOffset = 0.0f;
        // Filled at load from the colour names; not in the file.
        float4 tracerColor{};
        float4 smokeColor{};
        // The shell mesh's geometry and texture, read at load.
        ARRAY<ShellVertex> shellVertices;
        ARRAY<uint16_t> shellIndices;
        RefPtr<API3DBaseTexture> shellTexture;

        void Transfer(EdaxArchive& ar) override;
        // The fields, then the shell mesh found from the file's folder.
        void LoadXml(XmlDocument& doc) override;
        // Reads a ".vq" shell mesh found from the folder of sFilePath; any
        // other name (or a mesh that cannot be read) leaves no shell.
        void LoadShell(const StringA& sFilePath);
    };

    // One flying tracer. A free slot has start time -1.
    struct TRACER_DATA {
        static constexpr float kUnplaced = 123456.0f;

        float3 position{kUnplaced, 0.0f, 0.0f};
        float3 velocity{};
        float2 tracerSize{};
        float4 tracerColor{};
        float4 tracerIntensity{};
        float2 smokeSize{};
        float4 smokeColor{};
        TrackedPtr<CAbstract3DObject> smokeEmitter;
        float releaseTime = -1.0f;
        bool hasShell = false;
        float startTime = -1.0f;

        bool IsTaken() const noexcept { return startTime >= 0.0f; }
    };

    // The per-instance entries the shaders read, in float order.
    struct SHELL_SHADER_DATA {
        float3 position;
        float3 velocity;
    };
    struct TRACER_SHADER_DATA {
        float3 position;
        float3 velocity;
        float2 size;
        float4 colour;
        float4 intensity;
        float age;
        float sinceRelease;
    };
    struct SMOKE_SHADER_DATA {
        float3 position;
        float3 velocity;
        float2 size;
        float4 colour;
        float age;
        float sinceRelease;
    };

    // The tracers of one shell mesh (group 0 also takes those of records
    // without one) with the mesh repeated for a batch.
    struct TRACER_GROUP {
        StringA name;
        RefPtr<API3DVertexBuffer> vertexBuffer;
        RefPtr<API3DIndexBuffer> indexBuffer;
        RefPtr<API3DBaseTexture> texture;
        // The texture as the draws bind it.
        ARRAY<RefPtr<API3DBaseTexture>> drawTextures;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        std::vector<TRACER_DATA> tracers;
        std::vector<SHELL_SHADER_DATA> shells;
    };

    static constexpr const char* kLogSource = "WEAPONS\\TracerManager";
    static constexpr int32_t kNoTracer = -1;
    static constexpr uint32_t kTracerVertexCount = 11;
    static constexpr uint32_t kTracerIndexCount = 21;
    static constexpr uint32_t kSmokeVertexCount = 8;
    static constexpr uint32_t kSmokeIndexCount = 18;
    // Queued draw items of the two lists; a group's shells use its index.
    static constexpr uint32_t kTracerItem = 0xFFFFFFFFu;
    static constexpr uint32_t kSmokeItem = 0xFFFFFFFEu;
    // Pass bits that draw smoke, and those that draw tracers.
    static constexpr uint32_t kSmokePasses = 0x00Fu;
    static constexpr uint32_t kTracerPasses = 0xFFFu;
    static constexpr float kNotReleased = -10.0f;

    // The manager, built on first use and attached to the current scene root.
    static CTracerManager* GetInstance();
    // The manager if one exists, without building it.
    static CTracerManager* Existing() noexcept;

    CTracerManager();
    ~CTracerManager() override;

    // A tracer for the record; its handle (group x 65536 + slot), or -1 for
    // a record without shell mesh on a shot without tracer.
    int32_t AddTracer(const TRACER& record, bool bTracerShot, float fStartTime);
    // The tracer of a handle; null for -1 or a handle out of range.
    TRACER_DATA* GetTracer(int32_t nHandle) noexcept;
    void SetTracerPosition(TRACER_DATA& tracer, const float3& vcPosition);
    // Moves the tracer of a handle; nothing for an invalid handle.
    void SetTracerPosition(int32_t nHandle, const float3& vcPosition);
    // Lets the tracer fly on from the time given; the handle becomes -1.
    void ReleaseTracer(int32_t& nHandle, float fTime);

    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override { (void)lights; }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    uint32_t GetGroupCount() const noexcept { return uint32_t(m_groups.size()); }
    const TRACER_GROUP& GetGroup(uint32_t i) const noexcept { return *m_groups[i]; }
    const std::vector<TRACER_SHADER_DATA>& GetTracerList() const noexcept { return m_tracerList; }
    const std::vector<SMOKE_SHADER_DATA>& GetSmokeList() const noexcept { return m_smokeList; }
    uint32_t GetShellBatch() const noexcept { return uint32_t(m_shellStaging.size()); }
    uint32_t GetTracerBatch() const noexcept { return uint32_t(m_tracerStaging.size()); }
    uint32_t GetSmokeBatch() const noexcept { return uint32_t(m_smokeStaging.size()); }

private:
    // A batch vertex: position, normal, texture coordinates and the
    // instance's number within the batch.
    struct BatchVertex {
        float3 position;
        float3 normal;
        float2 uv;
        float instance;
    };

    // Looks the group up by shell mesh and texture, or appends it; null
    // when a record without shell mesh on a shot without tracer has none.
    TRACER_GROUP* FindOrAddGroup(const TRACER& record, bool bTracerShot, uint32_t& nIndex);
    void FillSlot(TRACER_DATA& tracer, const TRACER& record, bool bTracerShot, float fStartTime);
    static void FreeSlot(TRACER_DATA& tracer);
    // The frame's lists from the taken slots; expired slots are freed.
    void Collect();
    void CollectGroup(TRACER_GROUP& group, float fNow);
    void QueueDraws(ICamera& camera);

    // Drawing resources: the materials' batch sizes, the repeated geometry.
    void CreateResources();
    static uint32_t BatchSize(const RefPtr<API3DMaterial>& pMaterial);
    static void RepeatGeometry(const BatchVertex* pVertices, uint32_t nVertices, const uint16_t* pIndices,
                               uint32_t nIndices, uint32_t nBatch, std::vector<BatchVertex>& vertices,
                               std::vector<uint16_t>& indices);
    static void CreateBuffers(const std::vector<BatchVertex>& vertices, const std::vector<uint16_t>& indices,
                              RefPtr<API3DVertexBuffer>& pVertexBuffer, RefPtr<API3DIndexBuffer>& pIndexBuffer);
    void BuildShellBuffers(TRACER_GROUP& group, const TRACER& record);
    template <class Entry>
    void DrawList(API3DEffect& effect, const char* pszParameter, const std::vector<Entry>& list,
                  std::vector<Entry>& staging, uint32_t nVertexCount, uint32_t nIndexCount);

    RefPtr<API3DVertexBuffer> m_pTracerVertices;
    RefPtr<API3DIndexBuffer> m_pTracerIndices;
    RefPtr<API3DBaseTexture> m_pTracerTexture;
    ARRAY<RefPtr<API3DBaseTexture>> m_aTracerTextures;
    RefPtr<API3DVertexBuffer> m_pSmokeVertices;
    RefPtr<API3DIndexBuffer> m_pSmokeIndices;
    RefPtr<API3DBaseTexture> m_pSmokeTexture;
    ARRAY<RefPtr<API3DBaseTexture>> m_aSmokeTextures;
    std::vector<std::unique_ptr<TRACER_GROUP>> m_groups;
    RefPtr<API3DMaterial> m_pShellMaterial;
    RefPtr<API3DMaterial> m_pTracerMaterial;
    RefPtr<API3DMaterial> m_pSmokeMaterial;
    std::vector<TRACER_SHADER_DATA> m_tracerList;
    std::vector<SMOKE_SHADER_DATA> m_smokeList;
    std::vector<SHELL_SHADER_DATA> m_shellStaging;
    std::vector<TRACER_SHADER_DATA> m_tracerStaging;
    std::vector<SMOKE_SHADER_DATA> m_smokeStaging;
    bool m_bCollect = true;
};

static_assert(sizeof(CTracerManager::SHELL_SHADER_DATA) == 6 * sizeof(float));
static_assert(sizeof(CTracerManager::TRACER_SHADER_DATA) == 18 * sizeof(float));
static_assert(sizeof(CTracerManager::SMOKE_SHADER_DATA) == 14 * sizeof(float));
