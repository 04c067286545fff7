// The mode-3 sea's frames on the real drawing path allocate nothing once the
// frame's patch list, its value arrays and the scratch of the level and
// drawing passes have grown to the scene: a foam band, two spot trails (one
// lifting the sea), a wave ribbon, rings of a water effect and a decal.
#include "water/FoamTrail.h"
#include "water/Sea3Helper.h"
#include "water/Sea3Object.h"
#include "water/WaterRenderItem.h"
#include "water/WaveTrail.h"

#include "AllocationCounter.h"
#include "SeaGlFixture.h"
#include "WaterDataFixture.h"

#include <gtest/gtest.h>

namespace {

using watertest::ListCamera;

FOAM_TRAIL Band(float x)
{
    FOAM_TRAIL band;
    band.bActive = true;
    band.nDirection = 1;
    band.fLifeTime = 1000.0f;
    band.fWidth = 8.0f;
    band.fUpperSpeed = 10.0f;
    for (float z = 10.0f; z <= 120.0f; z += 10.0f) {
        FOAM_TRAIL::SPOT p;
        p.vcPos = float2(x, z);
        p.vcDirection = float2(0.0f, 10.0f);
        band.lstSpots.AddTail(p);
    }
    return band;
}

// Twelve spots across the view, 20 m ahead, drifting back.
FOAM_TRAIL Spots(int32_t nKind)
{
    FOAM_TRAIL trail;
    trail.bActive = true;
    trail.nKind = nKind;
    trail.nDirection = 1;
    trail.nSecondMode = 1;
    trail.bForwardSpawn = true;
    trail.bThreeDimensional = nKind == 2;
    trail.fWidth = 4.0f;
    trail.fSecondWidth = 1.0f;
    trail.fLifeTime = 1000.0f;
    for (int i = 0; i < 12; ++i) {
        FOAM_TRAIL::SPOT s;
        // Grown and faded in long ago.
        s.fTime = -10.0f;
        s.fLife = 1000.0f;
        s.fFullLife = 1.0f;
        s.vcPos = float2(-30.0f + 5.0f * float(i), nKind == 2 ? 30.0f : 20.0f);
        s.vcDrift = float2(0.0f, -2.0f);
        trail.lstSpots.AddTail(s);
    }
    return trail;
}

WAVE_TRAIL Ribbon()
{
    WAVE_TRAIL trail;
    trail.bActive = true;
    trail.nDirection = 1;
    trail.fLifeTime = 1000.0f;
    trail.fWidth = 12.0f;
    trail.fHeightAmplitude = 0.5f;
    for (int i = 0; i < 20; ++i) {
        WAVE_TRAIL::POINT p;
        p.vcPos = float2(10.0f, 5.0f + 6.0f * float(i));
        p.vcVelocity = float2(0.0f, 8.0f);
        p.vcOwnerVelocity = float2(0.0f, 12.0f);
        trail.lstPoints.AddTail(p);
    }
    return trail;
}

class Sea3FrameAllocation : public watertest::SeaGlFixture {
protected:
    // A frame as the client makes it: the water updated, the decal queued,
    // the camera's list filled, sorted and drawn into the target.
    void Frame(ListCamera& camera, const WaterRenderItem& decal, float t)
    {
        CurrentFrame().fGameTime = t;
        CurrentFrame().fStep = 0.016f;
        CurrentFrame().pCamera = &camera;
        camera.list.Reset();
        m_pWater->Update();
        m_pWater->AddRenderItem(decal);
        m_pWater->AddToRenderCycle(camera);
        camera.list.Sort();
        m_pApi->SetRenderTarget(*m_pTarget, true);
        DrawRenderList(camera.list, camera);
    }
};

TEST_F(Sea3FrameAllocation, SteadyFramesAllocateNothing)
{
    m_dir.write("prog/gamedata/ENVIRONMENTS/SEA/EFFECTS/ring.xml", watertest::RingEffect(1000.0f, 6.0f));
    LoadShippedSea("dx9c", 3);
    ASSERT_EQ(m_pWater->m_dwWaterMode, 3u);
    CSea3Object& sea = *static_cast<CSea3Object*>(m_pWater->GetSurface(3));
    CSea3Helper& helper = sea.GetHelper();
    m_pWater->m_lstFoamTrails.AddTail(Band(3.0f));
    m_pWater->m_lstFoamTrails.AddTail(Spots(1));
    m_pWater->m_lstFoamTrails.AddTail(Spots(2));
    m_pWater->m_lstWaveTrails.AddTail(Ribbon());
    CurrentFrame().fGameTime = 0.5f;
    for (int i = 0; i < 4; ++i)
        m_pWater->PlayWaterEffect("ring", float2(-10.0f + 8.0f * float(i), 25.0f), nullptr, -1.0f, 0.0f, false,
                                  float3x3::Identity());
    WaterRenderItem decal;
    decal.pSeaMaterial = sea.GetPassMaterials().pFoamTrail;
    decal.aTextures.Add(helper.GetTextures()[2]);
    decal.mWorld = float4x4::Identity();
    decal.mWorld.m[0][0] = decal.mWorld.m[1][2] = 4.0f;
    decal.mWorld.m[3][0] = 0.0f;
    decal.mWorld.m[3][2] = 15.0f;
    decal.vcColor = float4(1.0f, 1.0f, 1.0f, 1.0f);
    RefPtr<API3DBaseTexture> pColour;
    m_pApi->CreateTextureDesc(pColour, MakeTargetParams(64, 64, 21));
    m_pTarget = std::make_unique<RenderTargetSet>(pColour, true, -1);

    // The eye low enough for height patches; the frames move it a little.
    ListCamera camera({3, 6, -7}, {3, 0, 60}, 0.6283185f, 1.0f, 1.0f, 5000.0f);
    float t = 0.5f;
    for (int i = 0; i < 5; ++i, t += 0.016f)
        Frame(camera, decal, t);
    const size_t nPatches = helper.GetPatches().GetCapacity();
    // The band's segments, the spots, the ribbon's halves, the rings, the
    // decal and the helper's bump circles.
    EXPECT_GT(nPatches, 40u) << "the scene makes the passes' patches";
    testsupport::AllocationWindow window;
    for (int i = 0; i < 20; ++i, t += 0.016f)
        Frame(camera, decal, t);
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    EXPECT_EQ(helper.GetPatches().GetCapacity(), nPatches) << "patches are handed out again";
    CurrentFrame().pCamera = nullptr;
}

} // namespace
