#include "CameraFixture.h"
#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/API3DTexture.h"
#include "render/API3DSemantic.h"
#include "render/CAPID3D.h"
#include "render/RenderTargetSet.h"
#include "render/VERTEXDECLARATION.h"
#include "view/CCamera.h"
#include "view/CParticleManager.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "view/RenderListDraw.h"
#include "view/TargetParams.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A camera that keeps the list its objects queue into.
class ListCamera : public CCamera {
public:
    ListCamera() : CCamera(1) {}
    RenderList* GetRenderList() override { return &list; }
    RenderList list;
};

constexpr uint32_t kBackground = 0x0000FFu;

// Red sprites of size 4 for two seconds, fading from opaque to clear.
void MakeFadingSmoke(ParticleDesc& layer) {
    layer.type = ParticleDesc::BILLBOARD;
    layer.behaviour = ParticleDesc::ENABLED;
    layer.camera_mask = 1;
    layer.mesh = "particle.vq";
    layer.LoadMesh();
    layer.life_time.AddKey(0.0f, 2.0f);
    layer.size.x.AddKey(0.0f, 4.0f);
    layer.size.y.AddKey(0.0f, 4.0f);
    layer.color.rgb.m_keys[0] = RGBModifier::Key{0.0f, 255, 0, 0};
    layer.color.rgb.m_nCount = 1;
    layer.color.rgb.Prepare();
    layer.color.alpha.m_keys[0] = AlphaModifier::Key{0.0f, 255};
    layer.color.alpha.m_keys[1] = AlphaModifier::Key{1.0f, 0};
    layer.color.alpha.m_nCount = 2;
    layer.color.alpha.Prepare();
    layer.UpdateBehaviourFlags();
}

class ParticleDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        m_camera.SetProjection(1.0f, 1.0f, 0.5f, 100.0f);
        m_camera.SetLookAt(float3{0, 0, -10}, float3{}, float3{0, 1, 0});
        m_camera.SetOrigin(float3{});
        m_cameras.AddTail(&m_camera);
        m_system.Load();
    }
    void TearDown() override
    {
        m_system.ReleaseAll();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        Dx9ApiFixture::TearDown();
    }

    // One frame of the particle steps at the time, queued into the camera's list.
    void StepFrame(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_system.PostStep(m_cameras);
        m_system.PreStep();
        m_system.Update();
        m_camera.list.Reset();
        m_system.PrepareCameras(m_cameras);
        m_camera.list.Sort();
        float4x4 viewProj;
        EXPECT_TRUE(m_camera.GetViewProjection(viewProj));
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    }
    // One frame drawn over blue.
    dxut::BmpImage DrawFrame(float fTime)
    {
        StepFrame(fTime);
        m_pApi->BeginScene();
        const float4 clear(0.0f, 0.0f, 1.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(m_camera.list, m_camera);
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    std::pair<uint32_t, uint32_t> PixelOf(const float3& p) const
    {
        return viewtest::PixelOf(m_camera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
    }
    static uint32_t Red(uint32_t rgb) { return rgb >> 16; }
    // A target texture of the back buffer's size, white where not cleared.
    RefPtr<API3DBaseTexture> Picture()
    {
        RefPtr<API3DBaseTexture> pTexture;
        m_pApi->CreateTextureDesc(pTexture, MakeTargetParams(uint32_t(m_pApi->m_nBackBufferWidth),
                                                             uint32_t(m_pApi->m_nBackBufferHeight), gpu::FMT_A8R8G8B8));
        EXPECT_TRUE(pTexture && pTexture->AsTexture());
        const float4 white(1.0f, 1.0f, 1.0f, 1.0f);
        m_pApi->ClearTexture(pTexture.Get(), &white, nullptr);
        return pTexture;
    }
    // Texels as 0x00RRGGBB, top row first.
    std::vector<uint32_t> Read(API3DBaseTexture& texture)
    {
        API3DLockedRect locked;
        std::vector<uint32_t> texels(size_t(m_pApi->m_nBackBufferWidth) * size_t(m_pApi->m_nBackBufferHeight));
        if (!texture.AsTexture()->LockRect(0, locked, nullptr, kReadOnlyTexture))
            return {};
        for (int32_t y = 0; y < m_pApi->m_nBackBufferHeight; ++y)
            for (int32_t x = 0; x < m_pApi->m_nBackBufferWidth; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                texels[size_t(y) * size_t(m_pApi->m_nBackBufferWidth) + size_t(x)] = texel & 0xFFFFFF;
            }
        texture.AsTexture()->UnlockRect(0);
        return texels;
    }
    static constexpr uint32_t kReadOnlyTexture = 0x10000000;

    testsupport::LogCapture m_log;
    ListCamera m_camera;
    ParticleSystem::CameraList m_cameras;
    ParticleSystem m_system;
};

} // namespace

// Sprites appear where they were spawned, nowhere else, and fade with
// their colour curve's alpha.
TEST_F(ParticleDrawGlTest, SmokeAppearsWhereSpawnedAndFades)
{
    ParticleEffectDesc effect;
    MakeFadingSmoke(*effect.particles.AddNew());
    ASSERT_FALSE(effect.particles[0].mesh_indices.IsEmpty()) << "the sprite quad of the built game data";
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitter(pRoot, &effect, 0);
    pRoot->AttachChild(pEmitter);
    const float3 left{-3.0f, 0.0f, 0.0f};
    const float3 right{3.0f, 1.0f, 0.0f};
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, left});
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, right});

    const dxut::BmpImage early = DrawFrame(1.1f);
    for (const float3& p : {left, right}) {
        const auto [x, y] = PixelOf(p);
        EXPECT_GT(Red(early.PixelRgb(x, y)), 200u) << x << ", " << y;
    }
    for (const float3& p : {float3{0, 0, 0}, float3{0, -4, 0}, float3{-3, 4, 0}}) {
        const auto [x, y] = PixelOf(p);
        EXPECT_EQ(early.PixelRgb(x, y), kBackground) << x << ", " << y;
    }

    const dxut::BmpImage late = DrawFrame(2.8f);
    const auto [x, y] = PixelOf(left);
    EXPECT_LT(Red(late.PixelRgb(x, y)), 60u) << "alpha 0.1 of red over blue";
    EXPECT_GT(Red(late.PixelRgb(x, y)), 0u);

    const dxut::BmpImage gone = DrawFrame(3.5f);
    EXPECT_EQ(gone.PixelRgb(x, y), kBackground);
    pRoot->Release();
}

namespace {

// Stands in for the cloud shadows' provider of the sunlight at the viewer.
class ParticleSunlightProvider : public API3DSemantic {
public:
    ParticleSunlightProvider() { m_sName = "fCloudShadowIntensity"; }
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t, uint32_t) override
    {
        ++nApplied;
        effect.SetValue(h, &fSunlight, 1);
    }
    float fSunlight = 1.0f;
    int nApplied = 0;
};

// Built before the fixture's device, so that it binds to the particle
// effects as they load.
class ParticleSunlightGlTest : public ParticleDrawGlTest {
protected:
    ParticleSunlightProvider m_sunlight;
};

} // namespace

// The sunlight a cloud's shadow leaves at the viewer darkens the sprites in
// step with it: full sun draws them as bright as ever.
TEST_F(ParticleSunlightGlTest, SpritesDimWithTheSunlightLeftAtTheViewer)
{
    ParticleEffectDesc effect;
    MakeFadingSmoke(*effect.particles.AddNew());
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitter(pRoot, &effect, 0);
    pRoot->AttachChild(pEmitter);
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, float3{}});
    const auto [x, y] = PixelOf(float3{});

    const uint32_t sunny = Red(DrawFrame(1.01f).PixelRgb(x, y));
    EXPECT_GT(m_sunlight.nApplied, 0) << "the particle draw hands the effect its providers' values";
    EXPECT_GT(sunny, 200u);
    m_sunlight.fSunlight = 0.25f;
    const uint32_t shaded = Red(DrawFrame(1.02f).PixelRgb(x, y));
    EXPECT_NEAR(double(shaded), sunny * 0.25, 12.0);
    m_sunlight.fSunlight = 1.0f;
    EXPECT_NEAR(double(Red(DrawFrame(1.03f).PixelRgb(x, y))), double(sunny), 4.0);
    pRoot->Release();
    m_system.ReleaseAll(); // the particles still live, and their layer goes first
}

// A distortion layer over vertical black and white stripes: its sprite
// shows the camera's picture bent (taken from the copy of it the draw made
// first), never its own red, and leaves the picture around it alone.
TEST_F(ParticleDrawGlTest, DistortionBendsACopyOfTheCamerasPicture)
{
    ParticleEffectDesc effect;
    ParticleDesc& layer = *effect.particles.AddNew();
    MakeFadingSmoke(layer);
    layer.behaviour |= ParticleDesc::DISTORTION;
    layer.color.alpha.m_keys[1] = AlphaModifier::Key{1.0f, 255};
    layer.color.alpha.Prepare();
    layer.UpdateBehaviourFlags();
    m_system.SetDistortionDistance(100.0f);
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitter(pRoot, &effect, 0);
    pRoot->AttachChild(pEmitter);
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, float3{}});

    const int32_t nWidth = m_pApi->m_nBackBufferWidth, nHeight = m_pApi->m_nBackBufferHeight;
    const RefPtr<API3DBaseTexture> pStripes = Picture();
    const float4 black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t x = 0; x < nWidth; x += 8) {
        const API3DRect stripe{x, 0, x + 4, nHeight};
        m_pApi->ClearTexture(pStripes.Get(), &black, &stripe);
    }
    const RefPtr<API3DBaseTexture> pTarget = Picture();
    m_camera.SetRenderTargets(RenderTargetSet(pTarget, true, -1));
    StepFrame(1.1f);
    m_pApi->SetRenderTarget(m_camera.GetTargets(), true);
    m_pApi->Clear(CAPID3D::CLEAR_ZBUFFER, nullptr, 1.0f, 0, 0, nullptr);
    m_pApi->DrawTextureFullScreen(pStripes.Get());
    DrawRenderList(m_camera.list, m_camera);
    m_pApi->RestoreDefaultTargets(false, nullptr);

    const std::vector<uint32_t> stripes = Read(*pStripes), drawn = Read(*pTarget);
    ASSERT_FALSE(drawn.empty());
    const auto [cx, cy] = PixelOf(float3{});
    const size_t nCentre = size_t(cy) * size_t(nWidth);
    int nBent = 0;
    for (uint32_t x = cx - 6; x <= cx + 6; ++x) {
        const uint32_t texel = drawn[nCentre + x];
        EXPECT_EQ(texel >> 16, texel & 0xFF) << "grey, not the layer's red, at " << x;
        nBent += texel != stripes[nCentre + x];
    }
    EXPECT_GT(nBent, 0) << "the sprite bends the stripes";
    for (const size_t nPixel : {size_t(0), size_t(nWidth - 1), drawn.size() - 1})
        EXPECT_EQ(drawn[nPixel], stripes[nPixel]) << "untouched outside the sprite";
    pRoot->Release();
    m_system.ReleaseAll(); // the particles still live, and their layer goes first
    m_camera.SetRenderTargets(RenderTargetSet()); // its textures go while the device lives
}

namespace {

using ParticleGpuSortGlTest = testsupport::Dx9ApiFixture;
constexpr uint32_t kReadOnlyLock = 0x10000000;

// One vertex of the mesh declaration: its position (NORMAL 0) and a tag
// in COLOR 0 whose bits read as a float that is not a number, so that
// the passes must move every word unchanged.
struct SortVertex {
    float afPosition[4];
    float afNormal[4];
    uint32_t dwColour;
    uint32_t dwShadow;
    float afTexCoord[4];
};

// Vertex counts of 0 and 1 (nothing to sort), odd counts, and more vertices
// than one row of the sort targets holds: the passes read back far to near
// from the camera, ties in their order, a position that is not a number
// last; the previous targets are bound again.
TEST_F(ParticleGpuSortGlTest, VerticesReadBackFarToNear)
{
    VERTEXDECLARATION decl;
    ASSERT_TRUE(decl.ParseSource(
        "// VDADD(0, POSITION4)\n// VDADD(0, NORMAL4)\n// VDADD(0, DIFFUSE)\n// VDADD(0, SPECULAR)\n// VDADD(0, TEX4)\n"));
    CParticleManager manager(nullptr, ParticleDesc::MESH, RefPtr<API3DMaterial>(), true);
    manager.TakeOffsets(decl);
    ASSERT_EQ(manager.GetOffsets().dwStride, sizeof(SortVertex));
    ASSERT_EQ(manager.GetOffsets().nNormal, 16);
    GpuSortTarget target;
    target.dwStride = sizeof(SortVertex);
    target.pSortEffect = m_pApi->GetEffect(StringA(CParticleManager::kSortEffect), nullptr, 0);
    ASSERT_TRUE(target.pSortEffect);
    const float3 eye{1.0f, 2.0f, -3.0f};
    m_pApi->GetSharedEffect()->SetValueByName("vcCamPos", &eye.x, 3);
    const RefPtr<API3DBaseTexture> pBound = m_pApi->m_CurrentTargets.GetTarget(0);

    for (const uint32_t nCount : {0u, 1u, 2u, 7u, 37u, 1100u}) {
        std::vector<SortVertex> vertices(nCount);
        for (uint32_t i = 0; i < nCount; ++i) {
            SortVertex& v = vertices[i];
            v = SortVertex{};
            // Every fifth vertex mirrors the one before through the eye: the
            // same distance to the bit. The others have distinct distances.
            const float fRadius = float((i * 7919u) % 1103u + 1u);
            const float fAngle = float(i);
            const bool bMirror = i % 5 == 4;
            v.afNormal[0] = bMirror ? 2.0f * eye.x - vertices[i - 1].afNormal[0] : eye.x + fRadius * std::cos(fAngle);
            v.afNormal[1] = eye.y;
            v.afNormal[2] = bMirror ? 2.0f * eye.z - vertices[i - 1].afNormal[2] : eye.z + fRadius * std::sin(fAngle);
            v.dwColour = 0xFFC00000u | i;
            v.dwShadow = ~i;
        }
        if (nCount > 2)
            vertices[1].afNormal[0] = std::numeric_limits<float>::quiet_NaN();
        auto key = [&](const SortVertex& v) {
            const float d = std::hypot(v.afNormal[0] - eye.x, v.afNormal[1] - eye.y, v.afNormal[2] - eye.z);
            return std::isnan(d) ? -1.0f : d;
        };
        std::vector<SortVertex> expected = vertices;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const SortVertex& a, const SortVertex& b) { return key(a) > key(b); });

        target.Reserve(std::max(nCount, 1u), 0);
        target.nVertexCount = nCount;
        target.nIndexCount = 0;
        target.ReserveDevice();
        ASSERT_TRUE(target.pVertexBuffer);
        void* pData = nullptr;
        m_pApi->LockVertexBuffer(target.pVertexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
        ASSERT_NE(pData, nullptr);
        if (nCount)
            std::memcpy(pData, vertices.data(), nCount * sizeof(SortVertex));
        m_pApi->UnlockVertexBuffer(target.pVertexBuffer, &pData);

        manager.GpuSort(target);
        EXPECT_EQ(m_pApi->m_CurrentTargets.GetTarget(0), pBound) << nCount;

        m_pApi->LockVertexBuffer(target.pVertexBuffer, 0, 0, &pData, kReadOnlyLock);
        ASSERT_NE(pData, nullptr);
        const auto* pSorted = static_cast<const SortVertex*>(pData);
        uint32_t nWrong = 0;
        for (uint32_t i = 0; i < nCount; ++i)
            nWrong += std::memcmp(&pSorted[i], &expected[i], sizeof(SortVertex)) != 0;
        EXPECT_EQ(nWrong, 0u) << nCount << " vertices";
        if (nCount > 2)
            EXPECT_EQ(pSorted[nCount - 1].dwColour, 0xFFC00001u) << "the position that is not a number is nearest";
        m_pApi->UnlockVertexBuffer(target.pVertexBuffer, &pData);
    }

    // An effect without the sort's source (one standing in for a sorting
    // effect that failed) leaves the uploaded vertices as they are.
    target.pSortEffect = m_pApi->GetEffect(StringA("fullscreen"), nullptr, 0);
    ASSERT_TRUE(target.pSortEffect);
    const float afWords[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    void* pData = nullptr;
    m_pApi->LockVertexBuffer(target.pVertexBuffer, 0, sizeof(afWords), &pData, 0x80000000u);
    ASSERT_NE(pData, nullptr);
    std::memcpy(pData, afWords, sizeof(afWords));
    m_pApi->UnlockVertexBuffer(target.pVertexBuffer, &pData);
    manager.GpuSort(target);
    m_pApi->LockVertexBuffer(target.pVertexBuffer, 0, sizeof(afWords), &pData, kReadOnlyLock);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(std::memcmp(pData, afWords, sizeof(afWords)), 0);
    m_pApi->UnlockVertexBuffer(target.pVertexBuffer, &pData);
}

} // namespace
