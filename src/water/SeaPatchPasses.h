#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "water/SeaPatch.h"
#include "water/SeaPatchList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ICamera;
struct FOAM_TRAIL;
struct SeaLookParams;
struct WAVE_TRAIL;
struct WaterRenderItem;
struct WaveSource;

// The materials a projected-grid surface lays on the patches of its wakes,
// drops and decals; the two height materials are its height designer's.
struct SeaPassMaterials {
    RefPtr<API3DMaterial> pPaths;
    RefPtr<API3DMaterial> pFoamTrail;
    RefPtr<API3DMaterial> pFoamTrail2;
    RefPtr<API3DMaterial> pWaveTrail2h;
    RefPtr<API3DMaterial> pWaveTrail2n;
    RefPtr<API3DMaterial> pDrops;
    RefPtr<API3DMaterial> pWaveHeights;
    RefPtr<API3DMaterial> pDropHeights;
};

// The passes that turn the water object's wakes, drops and projected decals
// into sea patches for one camera pass of a surface (both projected-grid
// surfaces run the same passes with their own materials). Patches are built
// on the current projector and appended to the surface helper's list.
class SeaPatchPasses {
public:
    // Most spots a spot trail keeps after a pass; older ones are deleted.
    static constexpr uint32_t kMaxSpots = 41;
    // Spots from this index (counted from the newest) fade out, a tenth each.
    static constexpr uint32_t kSpotFadeIndex = 30;

    // The frame's time, step and world origin come from the bound frame.
    SeaPatchPasses(const SeaLookParams& look, const SeaPassMaterials& materials,
                   SeaPatchList& patches, const ICamera& camera);

    // Flat bands segment by segment; spot trails go to AddFoamSpots.
    void AddFoamTrails(LIST<FOAM_TRAIL>& trails);
    // One quad per live spot; keeps sizes and smoothing and prunes the trail.
    void AddFoamSpots(FOAM_TRAIL& trail);
    // Two half-bands per segment, lifting the sea near the camera.
    void AddWaveTrails(const LIST<WAVE_TRAIL>& trails);
    // The ring of every drop within reach, lifting the sea when near.
    void AddDrops(const ARRAY<WaveSource>& sources);
    // Each decal's quad, drawn by the surface right after its grid.
    void AddProjectedEffects(const ARRAY<WaterRenderItem>& items);

    // The cell rectangle of a patch as the grid coordinates of its corners,
    // in the order a height pass's quad takes them.
    static std::array<float2, 4> QuadCorners(uint32_t dwRect);
    // Flags the patch's height pass and gives it the material, the bump
    // pass's textures and values, and the quad of its cells.
    static void AddHeightPass(SEA_PATCH& patch, const RefPtr<API3DMaterial>& pMaterial);
    // Where the lines through a with direction da and through b with
    // direction db meet, with 1 in z when that is within 100 of the plane's
    // origin; zero for parallel lines.
    static float3 LineFocus(const float2& a, const float2& da, const float2& b, const float2& db);
    // The opacity of a point of a strip: its age and its drift against the
    // zero and normal speeds.
    static float PointOpacity(float fNow, float fTime, float fLifetime, float fDrift, float fZero, float fNormal);

    // Frame values; tests may set them after construction.
    float m_fTime = 0.0f;
    float m_fStep = 0.0f;
    float2 m_vcOrigin;

private:
    SEA_PATCH* AddPatch(const std::array<float2, 4>& corners);
    float EyeDistance(const float2& p) const;
    void SmoothSpots(FOAM_TRAIL& trail) const;

    const SeaLookParams& m_look;
    const SeaPassMaterials& m_materials;
    SeaPatchList& m_patches;
    const ICamera& m_camera;
    float3 m_vcEye;
};

// A pass's value arrays, appended by semantic; a recycled pass's storage is
// written over before anything new is allocated.
void AddPassValue(SEA_PATCH_PASS& pass, const char* pszName, const float* pValues, uint32_t nCount);
