#pragma once
// The projected-grid seas on the real drawing path (a back end over OpenGL
// under Xvfb): the shipped sea description and effects, a camera's render
// list drawn as a camera draws it, and the pixels read back.
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "render/CAPID3D.h"
#include "view/RenderListDraw.h"
#include "view/TargetParams.h"
#include "view/ViewMatrix.h"
#include "water/FoamTrail.h"
#include "world/RenderList.h"

#include "NullEffect.h"
#include "Water1GlFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace watertest {

class ListCamera : public TestCamera {
public:
    using TestCamera::TestCamera;
    RenderList* GetRenderList() override { return &list; }
    bool GetInverseViewProjection(float4x4& out) const override
    {
        float4x4 viewProj;
        GetViewProjection(viewProj);
        out = InverseCofactor(viewProj);
        return true;
    }
    RenderList list;
};

// An effect that draws nothing and keeps the calls a drawer makes on it:
// the values set by semantic with their counts, how often it was begun,
// applied and committed, and how deep it is begun when the drawer returns.
class RecordingEffect : public testsupport::NullEffect {
public:
    RecordingEffect() : NullEffect("recording", nullptr) {}
    void SetValueBySemantic(const char* pszSemantic, const void*, uint32_t count) override
    {
        counts[pszSemantic] = count;
        ++sets[pszSemantic];
    }
    void Begin(uint32_t* pPasses, uint32_t) override
    {
        if (pPasses)
            *pPasses = 1;
        ++nBegins;
        ++nBegun;
    }
    void End() override { --nBegun; }
    void BeginPass(uint32_t) override { ++nOpen; }
    void EndPass() override { --nOpen; }
    void ApplySemanticValues(const SemanticValues&) override { ++nApplied; }
    void CommitChanges() override { ++nCommits; }

    std::map<std::string, uint32_t> counts;
    std::map<std::string, int> sets;
    int nBegins = 0, nBegun = 0, nOpen = 0, nApplied = 0, nCommits = 0;
};

// One camera pass of the water at the frame's time into a 64 x 64 target
// (made on first use) cleared to magenta, drawn as the camera draws its
// list; the pixels come back as BGRA.
inline std::vector<uint8_t> DrawSeaFrame(CAPID3D& api, gpu::Device& device, CWaterObject& water, ListCamera& camera,
                                         std::unique_ptr<RenderTargetSet>& pTarget)
{
    CurrentFrame().pCamera = &camera;
    camera.list.Reset();
    water.Update();
    water.AddToRenderCycle(camera);
    camera.list.Sort();
    float4x4 viewProj;
    camera.GetViewProjection(viewProj);
    const float3 eye = camera.GetEyePosition();
    for (uint32_t i = 0; i < camera.list.GetBucketCount(); ++i)
        if (API3DEffect* pEffect = camera.list.GetBucket(i).m_pEffect) {
            pEffect->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
            pEffect->SetValueByName("vcCamPos", &eye, 3);
        }
    if (!pTarget) {
        RefPtr<API3DBaseTexture> pColour;
        api.CreateTextureDesc(pColour, MakeTargetParams(64, 64, 21));
        pTarget = std::make_unique<RenderTargetSet>(pColour, true, -1);
    }
    api.SetRenderTarget(*pTarget, true);
    const float4 magenta(1.0f, 0.0f, 1.0f, 1.0f);
    api.Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &magenta, 1.0f, 0, 0, nullptr);
    DrawRenderList(camera.list, camera);
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(device.ReadRenderTarget(pixels, w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 64u);
    return pixels;
}

// The colour sum of a 64-wide picture's columns x0 .. x1 - 1 over rows
// 36 .. 55 (the sea near a level camera).
inline int SeaBrightness(const std::vector<uint8_t>& pixels, uint32_t x0, uint32_t x1)
{
    int sum = 0;
    for (uint32_t y = 36; y < 56; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += pixels[(size_t(y) * 64 + x) * 4 + c];
    return sum;
}

// A wake along the view's middle: brighter there than the same sea without
// it, and as it was at the picture's edge.
inline void ExpectBrighterOnTrack(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without)
{
    ASSERT_EQ(with.size(), without.size());
    const int area = 20 * 4 * 3;
    EXPECT_GT(SeaBrightness(with, 30, 34), SeaBrightness(without, 30, 34) + area * 8) << "no foam on the track";
    EXPECT_NEAR(SeaBrightness(with, 2, 6), SeaBrightness(without, 2, 6), area * 2) << "foam beside the track";
}

class SeaGlFixture : public Water1GlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Water1GlFixture::SetUp());
        m_pSettings->water_quality = 0;
        CWaterObject::SetCurrent(m_pWater.get());
    }
    void TearDown() override
    {
        CurrentFrame().pCamera = nullptr;
        CWaterObject::SetCurrent(nullptr);
        Water1GlFixture::TearDown();
    }

    // The shipped ocean's sea of a renderer section ("dx9c", "dx10"),
    // loaded as the water object reads it; mode 0 keeps the mode the load
    // chose.
    void LoadShippedSea(const char* pszSection, uint32_t dwMode)
    {
        const std::filesystem::path ocean = m_dir.path() / "prog" / "gamedata" / "ENVIRONMENTS" / "Ocean.xml";
        XmlDocument doc(StringA(ocean.string().c_str()), false);
        EXPECT_TRUE(doc.EnterChild(pszSection));
        EXPECT_TRUE(doc.EnterChild("sea"));
        m_pWater->LoadXml(doc);
        if (dwMode != 0)
            m_pWater->m_dwWaterMode = dwMode;
        EXPECT_TRUE(m_pWater->Init());
    }

    // One camera pass at time t into a 64 x 64 target cleared to magenta,
    // drawn as the camera draws its list; the pixels come back as BGRA.
    std::vector<uint8_t> DrawFrame(ListCamera& camera, float t)
    {
        CurrentFrame().fGameTime = t;
        return DrawSeaFrame(*m_pApi, *m_device, *m_pWater, camera, m_pTarget);
    }

    static bool IsClear(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * 64 + x) * 4];
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    }

    // A foam band astern (x = 3, z from 10 to 120), laid along the view of a
    // camera 10 above the sea, drawn with and without: brighter on its
    // track, as it was beside it.
    void ExpectBandFoamOnTrack(const RefPtr<API3DBaseTexture>& pFoam)
    {
        ListCamera camera({3, 10, -7}, {3, 0, 60}, 0.6283185f, 1.0f, 1.0f, 5000.0f);
        const float t = 0.5f;
        FOAM_TRAIL band;
        band.bActive = true;
        band.fLifeTime = 60.0f;
        band.fWidth = 10.0f;
        band.fLowerSpeed = 0.0f;
        band.fUpperSpeed = 10.0f;
        band.pTexture = pFoam;
        for (float z = 10.0f; z <= 120.0f; z += 10.0f) {
            FOAM_TRAIL::SPOT p;
            p.fTime = t;
            p.vcPos = float2(3.0f, z);
            p.vcDirection = float2(0.0f, 10.0f);
            band.lstSpots.AddTail(p);
        }
        m_pWater->m_lstFoamTrails.AddTail(band);
        const std::vector<uint8_t> with = DrawFrame(camera, t);
        m_pWater->m_lstFoamTrails.Clear();
        const std::vector<uint8_t> without = DrawFrame(camera, t);
        ExpectBrighterOnTrack(with, without);
    }

    std::unique_ptr<RenderTargetSet> m_pTarget;
};

} // namespace watertest
