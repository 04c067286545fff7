#pragma once
// One cloud of the cloud layer: a few hundred to a few thousand billboard
// particles placed in a flat random box by a density rule, coloured by
// height, lit by tracing each corner towards the sun through the other
// particles, written into the layer's shared vertex buffer and sorted back
// to front into its shared index buffer. Every operation reads the layer's
// settings and buffers from the layer handed to it.

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DResource.h"

#include <cstdint>
#include <vector>

class CCloudObject;
class ICamera;

// The shadow of one cloud as seen from a point: its centre (origin
// relative), height, footprint and texture. The empty value lies far below
// everything.
struct CLOUDSHADOWINFO {
    static constexpr float kNoHeight = -1e12f;

    float x = 0.0f;
    float height = kNoHeight;
    float z = 0.0f;
    float width = 1.0f;
    float one = 1.0f;
    float depth = 1.0f;
    float rotation = 0.0f;
    RefPtr<API3DBaseTexture> pTexture;

    bool IsEmpty() const noexcept { return height == kNoHeight; }
    // The seven numbers in order, as the shaders and the particles take them.
    void GetNumbers(float (&afOut)[7]) const noexcept;
    bool SameNumbers(const CLOUDSHADOWINFO& other) const noexcept;
};

struct CLOUDPARTICLE {
    float3 position;
    float fSpin = 0.0f;
    float fDepth = 0.0f;
    float3 size{1.0f, 1.0f, 1.0f};
    float4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    float4 initialColour{1.0f, 1.0f, 1.0f, 1.0f};
    // One per billboard corner; 1 is fully lit.
    float afLight[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint16_t wIndex = 0;
};

// The shared vertex buffer's layout, four per particle in corner order.
struct CLOUDVERTEX {
    float3 position;
    float fSpin = 0.0f;
    float4 colour;
    float2 uv;
    float2 corner;
};
static_assert(sizeof(CLOUDVERTEX) == 48, "the cloud effect reads 48-byte vertices");

class CLOUD {
public:
    static constexpr float kMinRadius = 10.0f;
    static constexpr float kMaxRadius = 20.0f;
    static constexpr float kAlphaFactor = 0.16621f;
    static constexpr uint32_t kMaxSeedSpheres = 10;
    // The fill loop gives up after this many draws per wanted particle: a
    // cloud whose box the density rule can hardly fill keeps what it found.
    static constexpr uint32_t kFillDrawsPerParticle = 400;
    // Nor does a huge cloud test more candidates against its spheres than
    // this: a broken description never stalls the load.
    static constexpr uint64_t kFillSphereTests = 200000000;

    // A new cloud's sort period of 100 to 150 s (one random draw), run out
    // so that its first visible frame sorts.
    void StartSortClock();

    // Once, by the layer's generation, after colours, counts, position,
    // local box, index and shadow texture are set.
    void Build(CCloudObject& layer);
    void Update(CCloudObject& layer, bool bRebuild);
    // The camera's box test, and the back-to-front sort of the particles when
    // the cloud turns visible after its period.
    bool CullAndSort(CCloudObject& layer, const ICamera& camera);
    CLOUDSHADOWINFO GetShadowInfo(const CCloudObject& layer) const;

    void PlaceParticles();
    void UpdateBoundsAndColours();
    // The light point is far towards the sun (the layer's light direction
    // times the camera's far distance).
    void ComputeLighting(const float3& vcLightPoint);
    void FillVertices(CCloudObject& layer);

    // The size of a billboard from the cloud's volume per particle.
    float ComputeSizeFactor(const CCloudObject& layer) const;
    uint32_t GetDrawnParticles() const noexcept { return m_aParticles.GetSize(); }

    uint32_t dwIndex = 0;
    ARRAY<float4> m_aSpheres;
    ARRAY<CLOUDPARTICLE> m_aParticles;
    float2 vcPosition;
    float3 vcScale{1.0f, 1.0f, 1.0f};
    float fRotation = 0.0f;
    float4x3 mxWorld = float4x3::Identity();
    AABB worldBox = AABB::Empty();
    AABB localBox = AABB::Empty();
    float fLargestRadius = 0.0f;
    float2 vcSizeFactor{1.0f, 1.0f};
    // Particles asked for: the cloud's share of the shared buffers.
    uint32_t nParticles = 0;
    uint32_t nSpheres = 0;
    float fMinRadius = kMinRadius;
    float fMaxRadius = kMaxRadius;
    float fAlphaFactor = kAlphaFactor;
    float fLightK = 0.7f;
    float4 baseColour{1.0f, 1.0f, 1.0f, 1.0f};
    float4 bottomColour{1.0f, 1.0f, 1.0f, 1.0f};
    float4 shadowColour{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t dwFirstVertex = 0;
    uint32_t dwFirstIndex = 0;
    RefPtr<API3DBaseTexture> pShadowTexture;
    bool bVisible = false;
    float fLastSortTime = 0.0f;
    float fSortPeriod = 100.0f;

private:
    float3 DrawCandidate() const;
    // The height rule's weight of the bottom colour at a local height.
    float BottomWeight(float y, float fFloor) const;
    void SortParticles(const float3& vcEye);
    void WriteIndices(CCloudObject& layer);
};

// Sorts by key, largest first, keeping equal keys in their order: a radix
// sort over the keys' bits with scratch kept by the caller. Keys must not be
// negative (squared distances).
void SortByKeyDescending(const float* pKeys, uint32_t n, std::vector<uint32_t>& order, std::vector<uint32_t>& scratch);
