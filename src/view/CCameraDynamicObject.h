#pragma once
#include "world/CGameObject.h"

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CCamera;
class CRootObject;

// The vertex of a line list: position and ARGB colour (opaque white).
struct LineVertex {
    float3 vcPosition;
    uint32_t dwColor = 0xFFFFFFFFu;
};
static_assert(sizeof(LineVertex) == 16);

// One vertex stream of a chunk: its bytes, their stride and the stream word
// handed on to the draw.
struct DynamicStream {
    const void* pData = nullptr;
    uint32_t nBytes = 0;
    uint32_t nStride = 0;
    uint32_t dwStream = 0;
};

// One piece of geometry that lives for one frame (a text, lines, a rope
// segment), given to the camera that draws it.
struct DynamicMeshChunk {
    static constexpr uint32_t kMaxStreams = 4;
    static constexpr uint32_t kTriangleList = 4;
    static constexpr uint32_t kLineList = 2;

    DynamicStream aStreams[kMaxStreams];
    uint32_t nStreams = 0;
    uint32_t nIndexCount = 0;
    // Relative to the chunk's own vertices.
    const uint16_t* pIndices = nullptr;
    uint32_t nPrimitiveType = kTriangleList;
    uint32_t nPrimitiveCount = 0;
    uint32_t nVertexCount = 0;
    float3 vcMin;
    float3 vcMax;
    // Origin-relative.
    float4x3 mxWorld = float4x3::Identity();
    CRootObject* pRoot = nullptr;
    // Material, textures and channels; read only while the chunk is added
    // (the camera copies it into storage it keeps), null for none.
    const GameObjectSubset* pSubset = nullptr;

    void AddStream(const void* pData, uint32_t nBytes, uint32_t nStride)
    {
        if (nStreams < kMaxStreams)
            aStreams[nStreams++] = DynamicStream{pData, nBytes, nStride, 0};
    }
};

// The camera's drawer of a frame's chunks: a game object whose mesh is its
// own, with one dynamic index buffer, one dynamic vertex buffer, one level
// and one subset per chunk. The camera owns it.
class CCameraDynamicObject : public CGameObject {
public:
    static const char TYPEID[];

    CCameraDynamicObject();
    ~CCameraDynamicObject() override;

    // A camera's object carries the camera's type id.
    void SetTypeId(TypeId pTypeId) { m_pTypeId = pTypeId; }

    // The buffers of the capacities, named after the camera.
    void CreateBuffers(uint32_t nIndexBytes, uint32_t nVertexBytes, const StringA& sCameraName);
    void ReleaseBuffers();
    bool HasBuffers() const;
    // Queues a chunk into the camera's staging; false when it does not fit.
    bool AddChunk(CCamera& camera, const DynamicMeshChunk& chunk);
    // The mesh's subset for a chunk whose data the camera has staged. The
    // slots of earlier frames are reused in place, so a frame of the same
    // chunks allocates nothing.
    void AppendChunk(const DynamicMeshChunk& chunk, uint32_t nFirstIndex, uint32_t nVertexOffset);
    void ResetChunks();
    uint32_t GetChunkCount() const { return m_aChunkWorld.GetSize(); }
    // The subset the camera fills for its own chunks (lines, texts), kept so
    // its arrays keep their memory from frame to frame.
    GameObjectSubset& GetOwnSubset() { return m_ownSubset; }
    // The material of the camera's own lines or texts, looked up on first use
    // and kept with the buffers: the lookup normalises a key under the device
    // lock, too much for every chunk. Null without a graphics API.
    enum OwnMaterial : uint32_t { kLineMaterial, kTextMaterial, kOwnMaterials };
    const RefPtr<API3DMaterial>& GetOwnMaterial(OwnMaterial kind);
    const RefPtr<API3DIndexBuffer>& GetIndexBuffer() const;
    const RefPtr<API3DVertexBuffer>& GetVertexBuffer() const;

    // One draw per chunk into the camera's list.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Draws chunk dwSubset under its own transform.
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

private:
    ARRAY<float4x3> m_aChunkWorld;
    ARRAY<CRootObject*> m_aChunkRoots;
    GameObjectSubset m_ownSubset;
    RefPtr<API3DMaterial> m_aOwnMaterials[kOwnMaterials];
};
