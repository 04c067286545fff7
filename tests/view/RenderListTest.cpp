/*
 * Draws are queued into a RenderList, grouped, sorted and swept to the screen, and each stage is
 * checked with real effects on a Direct3D 9 device. The lower tests submit draws by hand and
 * inspect buckets, groups and the order of binding through a probe object. The upper ones place
 * game objects under a root and follow a frame: update the scene, apply lights, add to the render
 * cycle, then sort, draw and empty the list. SideCamera supplies a fixed view in which world
 * positions translate directly into pixels. Level kinds, world services, the mesh registry and the
 * frame values are global, so the fixture sets them up and clears them around each test.
 */
#include "AllocationCounter.h"
#include "Dx9ApiFixture.h"
#include "../core/LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "view/RenderListDraw.h"
#include "world/CGameObject.h"
#include "world/CLight.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"
#include "world/ShadowPassRecord.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Records what the sweep hands back.
class DrawProbe : public CAbstract3DObject {
public:
    // The log is held by reference and must outlive the probe; the tests pass the fixture's own.
    explicit DrawProbe(std::vector<std::string>& log) : m_log(log) {}
    void DrawQueuedItem(ICamera&, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwParam2) override
    {
        // One line for each draw: effect name, then both parameters, so a draw with parameters 7
        // and 0 ends in "7 0".
        m_log.push_back(std::string(pEffect->m_sName.c_str()) + " " + std::to_string(dwParam1) + " " +
                        std::to_string(dwParam2));
    }
    std::vector<std::string>& m_log;
};

// Counts the roots the sweep binds.
struct BindCountingServices : WorldServices {
    // Records before passing on to the base, so the root is still really bound. Repeats are kept,
    // since their number is what the sweep test checks.
    void MakeCurrentForDraw(CRootObject& root) override
    {
        bound.push_back(&root);
        WorldServices::MakeCurrentForDraw(root);
    }
    std::vector<CRootObject*> bound;
};

// A camera that looks along +x at the origin: screen x is world z / 16,
// screen y is world y / 16, and everything lies inside its view.
class SideCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    // With the scale at 1 an object's projected size is its own size at any distance, which keeps
    // the level of detail steady while a test moves things.
    float GetProjectedSize(const float3&, float fSize) const override { return fSize * fScale; }
    int32_t IsBoxVisibleRelative(const AABB&, const float4x3&) const override { return nVisibility; }
    RenderList* GetRenderList() override { return &list; }
    ShadowPassRecord* GetShadowPass() override { return pShadow; }

    // Rows are multiplied by positions as row vectors: z feeds screen x, y feeds screen y. On a
    // 64-pixel screen z = 12 gives 0.75, which is column (0.75 + 1) * 32 = 56.
    static float4x4 ViewProjection()
    {
        float4x4 m;
        // Depth is x / 20 + 0.5, so x from -10 to 10 fills the range 0 to 1 and geometry beyond
        // that is clipped.
        m.m[0][2] = 1.0f / 20.0f;
        m.m[1][1] = 1.0f / 16.0f;
        m.m[2][0] = 1.0f / 16.0f;
        m.m[3][2] = 0.5f;
        // w stays 1 for every point, so there is no perspective and distance does not change a
        // size on screen.
        m.m[3][3] = 1.0f;
        return m;
    }

    RenderList list;
    ShadowPassRecord* pShadow = nullptr;
    int32_t nVisibility = 1;
    float fScale = 1.0f;
};

class RenderListTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        // The kinds are a global table; it is emptied first so that the two masks below are the
        // whole of it.
        ClearLevelKinds();
        // The two masks share no bits. Tests that draw give their root 0x0F and so take part in
        // MAIN and not in REFLECT.
        RegisterLevelKind("MAIN", 0x0F);
        RegisterLevelKind("REFLECT", 0xF0);
        CurrentFrame().bInLogic = true;
        WorldServices::Set(&m_services);
    }
    void TearDown() override
    {
        // The global pointer must let go of m_services before the fixture, which owns it, is
        // destroyed.
        WorldServices::Set(nullptr);
        // Drops the loaded meshes. One test rewrites the levels of the torpedo boat's mesh, and
        // another that asks for the same path must get it fresh from disk.
        ClearSceneObjectRegistry();
        ClearLevelKinds();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        CurrentFrame().bMissionLoading = false;
        Dx9ApiFixture::TearDown();
    }
    RefPtr<API3DMaterial> Material(const char* pszName) { return m_pApi->GetMaterial(pszName, nullptr); }
    RefPtr<API3DBaseTexture> Texture(uint8_t shade)
    {
        // Two by two pixels of four bytes make 16 bytes, and a row is 8 bytes long. Each channel
        // gets the same shade.
        const std::vector<uint8_t> bgra(16, shade);
        TextureInitialData init{bgra.data(), 8, 0};
        TextureLoadParams params;
        params.Width = 2, params.Height = 2, params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.InitialData = &init;
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, params);
        EXPECT_TRUE(out);
        return out;
    }
    // The side camera's view for the effects.
    void UseSideView()
    {
        const float4x4 viewProj = SideCamera::ViewProjection();
        // Goes to the shared effect, from which the drawn materials take the matrix; it is passed
        // as 16 floats. Tests that read pixels must call this before their first frame.
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    }
    // A frame of the camera's list over a blue clear; the list is emptied.
    void DrawListFrame(SideCamera& camera)
    {
        // Sorting comes before the sweep, which takes the buckets in the order they stand.
        camera.list.Sort();
        m_pApi->BeginScene();
        // Blue reads back as 0x0000FF, the value the tests take to mean that nothing was drawn at
        // a pixel.
        const float4 clear(0.0f, 0.0f, 1.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(camera.list, camera);
        m_pApi->EndScene();
        m_pApi->Present();
        // Without this the next frame would add its draws to those of this one and draw them
        // again.
        camera.list.Reset();
    }
    static TextureRefArray Textures(std::initializer_list<RefPtr<API3DBaseTexture>> textures)
    {
        TextureRefArray out;
        for (const auto& p : textures)
            out.Add(p);
        return out;
    }

    testsupport::LogCapture m_logCapture;
    BindCountingServices m_services;
    std::vector<std::string> m_log;
};

TEST_F(RenderListTest, DrawsGroupByEffectThenBySharedTextures)
{
    const RefPtr<API3DMaterial> pLit = Material("lit");
    ASSERT_TRUE(pLit && pLit->GetEffect(0));
    const RefPtr<API3DBaseTexture> a = Texture(10), b = Texture(20), c = Texture(30);
    const StreamSlotArray streams;
    DrawProbe probe(m_log);
    RenderList list;

    // The object is the one called back to draw, so a submission without one has nothing to do and
    // must leave no empty bucket behind.
    SubmitDraw(list, pLit, 0, Textures({a}), streams, {}, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(list.IsEmpty()) << "a null object queues nothing";

    struct Case {
        const char* what;
        std::vector<TextureRefArray> submissions;
        std::vector<std::vector<API3DBaseTexture*>> groups;
    };
    // A submission joins the first group whose textures do not conflict, a null slot matching
    // anything. So {a, null} and {null, b} merge into {a, b}, whereas a and c in the same slot
    // part.
    const Case cases[] = {
        {"holes fill each other", {Textures({a, {}}), Textures({{}, b})}, {{a.Get(), b.Get()}}},
        {"different textures part", {Textures({a}), Textures({c})}, {{a.Get()}, {c.Get()}}},
        {"nulls stay between", {Textures({a, {}, c})}, {{a.Get(), nullptr, c.Get()}}},
        {"no textures join the first group", {Textures({a}), Textures({c}), TextureRefArray()}, {{a.Get()}, {c.Get()}}},
    };
    for (const Case& k : cases) {
        list.Reset();  // storage kept: nothing of the last case may show through
        for (const TextureRefArray& textures : k.submissions)
            SubmitDraw(list, pLit, 0, textures, streams, {}, &probe, nullptr, 1, 2);
        // The effect and the mask are the same throughout, so the textures may split groups but
        // must not split the bucket.
        ASSERT_EQ(list.GetBucketCount(), 1u) << k.what;
        const RenderBucket& bucket = list.GetBucket(0);
        ASSERT_EQ(bucket.m_aGroups.GetSize(), k.groups.size()) << k.what;
        uint32_t nDraws = 0;
        for (uint32_t g = 0; g < k.groups.size(); ++g) {
            const RenderTextureGroup& group = bucket.m_aGroups[g];
            ASSERT_EQ(group.m_aTextures.GetSize(), k.groups[g].size()) << k.what;
            for (uint32_t j = 0; j < k.groups[g].size(); ++j)
                EXPECT_EQ(group.m_aTextures[j].Get(), k.groups[g][j]) << k.what << " group " << g << " slot " << j;
            nDraws += group.m_aDraws.GetSize();
        }
        // Merging textures must not merge draws: each submission stays a draw of its own.
        EXPECT_EQ(nDraws, k.submissions.size()) << k.what;
    }
    // The short form with one texture: mask and params 0.
    list.Reset();
    SubmitDrawSlotTexture(list, pLit, b, {}, &probe, nullptr, VertexStreamSlot{{}, 0, 0, 32});
    ASSERT_EQ(list.GetBucketCount(), 1u);
    const QueuedDraw& draw = list.GetBucket(0).m_aGroups[0].m_aDraws[0];
    EXPECT_EQ(draw.m_aStreams.GetSize(), 1u);
    EXPECT_EQ(draw.m_aStreams[0].dwStride, 32u);
    EXPECT_EQ(draw.m_dwParam1 + draw.m_dwParam2, 0u);
    EXPECT_EQ(list.GetBucket(0).m_aGroups[0].m_aTextures[0].Get(), b.Get());
}

TEST_F(RenderListTest, ShadowReceivingSplitsOnlyEffectsThatCanReceive)
{
    const RefPtr<API3DMaterial> pLit = Material("lit");
    const RefPtr<API3DMaterial> pDefault = Material("default");
    ASSERT_TRUE(pLit->GetEffect(0)->m_pUseShadowMapTechnique) << "lit receives shadows";
    ASSERT_FALSE(pDefault->GetEffect(0)->m_pUseShadowMapTechnique);
    DrawProbe probe(m_log);
    RenderList list;
    const StreamSlotArray streams;
    // The top bit of the mask asks for shadows to be received. An effect without that technique
    // ignores it, so both submissions share one bucket.
    for (const uint32_t dwMask : {0u, 0x80000000u})
        SubmitDraw(list, pDefault, dwMask, {}, streams, {}, &probe, nullptr, 0, 0);
    EXPECT_EQ(list.GetBucketCount(), 1u) << "default has no shadow-receiving technique";

    list.Reset();
    // The draw without the bit opens the first bucket; the two with it share the second. The order
    // of the buckets here is the order of submission, as the list is not sorted.
    for (const uint32_t dwMask : {0u, 0x80000000u, 0x80000000u})
        SubmitDraw(list, pLit, dwMask, {}, streams, {}, &probe, nullptr, 0, 0);
    ASSERT_EQ(list.GetBucketCount(), 2u);
    EXPECT_FALSE(list.GetBucket(0).m_bUseShadowMap);
    EXPECT_TRUE(list.GetBucket(1).m_bUseShadowMap);
}

TEST_F(RenderListTest, SortedByPriorityWithEffectsWithoutOneLast)
{
    DrawProbe probe(m_log);
    RenderList list;
    const StreamSlotArray streams;
    const RefPtr<API3DMaterial> pDefault = Material("default");
    const RefPtr<API3DMaterial> pLit = Material("lit");
    const RefPtr<API3DMaterial> pFullscreen = Material("fullscreen");
    ASSERT_TRUE(pDefault && pLit && pFullscreen);
    // What loading gives an effect that names no priority.
    API3DEffect* pUnranked = pFullscreen->GetEffect(0).Get();
    // The effect is shared by whoever asks for this material, so its priority is kept here and put
    // back at the end of the test.
    const float fKept = pUnranked->m_fRenderPriority;
    pUnranked->m_fRenderPriority = FLT_MAX;
    // The effect without a priority is submitted first, so the list is in the wrong order until
    // Sort moves it to the end.
    for (const auto& p : {pFullscreen, pDefault, pLit})
        SubmitDraw(list, p, 0, {}, streams, {}, &probe, nullptr, 0, 0);
    list.Sort();
    ASSERT_EQ(list.GetBucketCount(), 3u);
    EXPECT_EQ(list.GetBucket(0).m_pEffect->m_fRenderPriority, 10.0f);
    EXPECT_EQ(list.GetBucket(1).m_pEffect->m_fRenderPriority, 100.0f);
    EXPECT_EQ(list.GetBucket(2).m_pEffect, pUnranked);
    // The comparison is 1 when the first bucket belongs later and 0 for equal priorities, so lower
    // numbers are drawn first.
    EXPECT_EQ(CompareBucketPriority(list.GetBucket(2), list.GetBucket(0)), 1);
    EXPECT_EQ(CompareBucketPriority(list.GetBucket(0), list.GetBucket(0)), 0);
    pUnranked->m_fRenderPriority = fKept;
}

TEST_F(RenderListTest, SweepBindsRootsOnChangeAndDrawsNothingWhileLoading)
{
    const RefPtr<API3DMaterial> pLit = Material("lit");
    DrawProbe probe(m_log);
    CRootObject* pRoot = new CRootObject();
    SideCamera camera;
    const StreamSlotArray streams;
    // The cast gives each entry the same type; a bare nullptr would keep the compiler from
    // deducing one for the list.
    for (CRootObject* p : {pRoot, static_cast<CRootObject*>(nullptr), pRoot, pRoot})
        SubmitDraw(camera.list, pLit, 0, {}, streams, {}, &probe, p, 7, uint32_t(m_log.size()));
    m_pApi->BeginScene();
    CurrentFrame().bMissionLoading = true;
    // Skipping the sweep leaves the list as it was: the same four draws come out below once
    // loading is over.
    DrawRenderList(camera.list, camera);
    EXPECT_TRUE(m_log.empty()) << "nothing while a mission loads";
    EXPECT_TRUE(m_services.bound.empty());
    CurrentFrame().bMissionLoading = false;
    DrawRenderList(camera.list, camera);
    m_pApi->EndScene();
    EXPECT_EQ(m_log.size(), 4u);
    // The draw without a root makes the sweep forget what is bound, so the next R is bound again,
    // while the last R directly follows another and is not.
    EXPECT_EQ(m_services.bound, (std::vector<CRootObject*>{pRoot, pRoot})) << "R, null, R, R binds R twice";
    pRoot->Release();

    RenderList empty;
    m_log.clear();
    DrawRenderList(empty, camera);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(RenderListTest, TheTorpedoBoatIsDrawnInsideItsProjectedBox)
{
    // KORVANE_BIN has to be set for this test, as a std::string cannot be built from a null
    // pointer.
    const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Elco/hull.vq";
    CSceneObject* pMesh = GetSceneObject(sPath.c_str());
    ASSERT_NE(pMesh, nullptr);
    CRootObject* pRoot = new CRootObject();
    // Shares its bits with the MAIN kind registered in SetUp, so the root's objects are drawn at
    // that level.
    pRoot->SetLayerMask(0x0F);
    auto* pBoat = new CGameObject(pMesh);
    pRoot->AttachChild(pBoat);
    // Positions have to be brought up to date before lights are matched against boxes and draws
    // are queued.
    pRoot->UpdateScene();
    // Objects take their subsets from the mesh; with none, the pixel checks below would fail
    // without saying why.
    ASSERT_FALSE(pBoat->GetRenderSubsets().IsEmpty());

    SideCamera camera;
    UseSideView();
    pRoot->ApplyLights();
    pRoot->AddToRenderCycle(camera);
    ASSERT_FALSE(camera.list.IsEmpty());
    DrawListFrame(camera);
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    // The hull spans z -12..12 and y -1.2..2.4: screen x 8..56, rows about 27..34.
    EXPECT_NE(shown.PixelRgb(32, 31), 0x0000FFu) << "the hull covers the middle";
    // Column 16 is z = -8, well inside the hull, so the boat must reach towards its end and not
    // merely cover the centre.
    EXPECT_NE(shown.PixelRgb(16, 31), 0x0000FFu);
    // Just outside the box on each side: rows 4 and 60 are y = 14 and -14, columns 2 and 62 are z
    // = -15 and 15.
    for (const auto& [x, y] : {std::pair{32, 4}, std::pair{32, 60}, std::pair{2, 31}, std::pair{62, 31}})
        EXPECT_EQ(shown.PixelRgb(uint32_t(x), uint32_t(y)), 0x0000FFu) << x << ", " << y;

    // Out of view: nothing is queued.
    camera.nVisibility = -1;
    pRoot->AddToRenderCycle(camera);
    EXPECT_TRUE(camera.list.IsEmpty());
    pRoot->Release();
}

// A light that reaches boxes whose centre lies within its range of it.
class TestLight : public CLight {
public:
    TestLight(const float3& vcAt, float fRange, bool bPoint) : m_vcAt(vcAt), m_fRange(fRange)
    {
        // The range is also written to the record, the part that is handed to the effects;
        // m_fRange serves the touch test alone.
        m_spot.Range = fRange;
        // The type name decides whether a subset files the light under its point lights or its
        // spot lights, though both kinds share one record here.
        m_pTypeId = bPoint ? "CPointLight::TYPEID" : "CSpotLight::TYPEID";
    }
    bool TouchesBox(const AABB& box, const float4x3& mWorld) const override
    {
        // Measures to the box's centre in world space and ignores the box's size. A light at x =
        // 500 with range 5 therefore misses a boat at the origin.
        return Length(TransformPoint(box.Center(), mWorld) - m_vcAt) <= m_fRange;
    }
    const API3DPOINTLIGHT& GetLightRecord() const override { return m_spot; }

private:
    float3 m_vcAt;
    float m_fRange;
    API3DSPOTLIGHT m_spot;
};

// Counts the lights handed down to it.
class LightProbe : public CAbstract3DObject {
public:
    void ApplyLights(const LightList& lights) override { nLights = int(lights.GetSize()); }
    // Starts at -1 so that "was handed no lights", which is 0, differs from "was never called".
    int nLights = -1;
};

class GameObjectDrawingTest : public RenderListTest {
protected:
    // The object is attached to the root, which keeps it; the returned pointer is for use until
    // the root is released.
    CGameObject* Place(const char* pszRelative, CRootObject& root)
    {
        const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/" + pszRelative;
        CSceneObject* pMesh = GetSceneObject(sPath.c_str());
        EXPECT_NE(pMesh, nullptr) << sPath;
        auto* pObject = new CGameObject(pMesh);
        root.AttachChild(pObject);
        return pObject;
    }
};

TEST_F(GameObjectDrawingTest, BlendShapeSlotsStopAtTheEffectsCount)
{
    CRootObject* pRoot = new CRootObject();
    CGameObject* pFlag = Place("ENVIRONMENT/Flag/flag.vq", *pRoot);
    const ARRAY<GameObjectSubset>& subsets = pFlag->GetRenderSubsets();
    ASSERT_EQ(subsets.GetSize(), 2u);
    // The pole's effect takes no blend shapes: it draws with the mesh's slots.
    EXPECT_TRUE(subsets[0].m_aStreams.IsEmpty());
    EXPECT_TRUE(subsets[0].m_aChannels.IsEmpty());
    // A reference into the object's own subsets, so the checks below see what each sampling
    // writes.
    const GameObjectSubset& cloth = subsets[1];
    const uint32_t nMeshSlots = pFlag->GetMesh()->m_aSubsets[1].m_aStreams.GetSize();
    // The effect takes two blend shapes, so two stream slots follow the mesh's own and the channel
    // holds one weight for each.
    ASSERT_EQ(cloth.m_aStreams.GetSize(), nMeshSlots + 2);
    ASSERT_EQ(cloth.m_aChannels.GetSize(), 1u);
    EXPECT_EQ(cloth.m_aChannels[0].m_sName, "BS_PARAM");
    ASSERT_EQ(cloth.m_aChannels[0].m_Values.GetSize(), 2u);
    // The added slots go on counting from the mesh's streams, so a slot's index is also its stream
    // number.
    EXPECT_EQ(cloth.m_aStreams[nMeshSlots + 1].nStream, int(nMeshSlots + 1));

    // "wave" at three quarters lies between key 1 (weight 1) and key 2
    // (weight 0). From slot 1: key 1 goes into slot 1 at half its weight,
    // key 2 would go into slot 2, which the effect does not have.
    const int nWave = pFlag->GetMesh()->FindAnimation("wave");
    pFlag->SampleBlendShapeAnimation(nWave, 0.75f, 1, 1.0f);
    // Slot 0 lies before the starting slot and is left alone: its weight stays 0 and it gets no
    // buffer.
    EXPECT_EQ(cloth.m_aChannels[0].m_Values[0], 0.0f);
    EXPECT_FLOAT_EQ(cloth.m_aChannels[0].m_Values[1], 0.5f);
    EXPECT_TRUE(cloth.m_aStreams[nMeshSlots + 1].pBuffer) << "slot 1 took the cloth's shape stream";
    EXPECT_FALSE(cloth.m_aStreams[nMeshSlots].pBuffer);
    // From slot 0 both keys fit.
    pFlag->SampleBlendShapeAnimation(nWave, 0.75f, 0, 1.0f);
    EXPECT_FLOAT_EQ(cloth.m_aChannels[0].m_Values[0], 0.5f);
    // Key 2 has weight 0 and now lands in slot 1, replacing the 0.5 that the first sampling left
    // there.
    EXPECT_FLOAT_EQ(cloth.m_aChannels[0].m_Values[1], 0.0f);
    EXPECT_TRUE(cloth.m_aStreams[nMeshSlots].pBuffer) << "slot 0 took the cloth's shape stream";
    pRoot->Release();
}

TEST_F(GameObjectDrawingTest, LightsReachOnlyWhatTheyTouch)
{
    CRootObject* pRoot = new CRootObject();
    CGameObject* pBoat = Place("NAVALS/Elco/hull.vq", *pRoot);
    // Sits below the boat to show what passes down the tree: lights already sorted out by the
    // parent's box.
    auto* pChild = new LightProbe();
    pBoat->AttachChild(pChild);
    pRoot->UpdateScene();
    // The lights live on the stack and the root merely refers to them, so each is removed again
    // before the test ends.
    TestLight nearPoint({0, 0, 0}, 5.0f, true);
    TestLight nearSpot({0, 1, 0}, 5.0f, false);
    TestLight far({500, 0, 0}, 5.0f, true);
    for (CLight* pLight : std::initializer_list<CLight*>{&nearPoint, &nearSpot, &far})
        pRoot->AddLight(pLight);
    pRoot->ApplyLights();
    EXPECT_EQ(pChild->nLights, 2) << "the far light misses the parent's box";
    for (const GameObjectSubset& subset : pBoat->GetRenderSubsets()) {
        EXPECT_EQ(subset.m_aPointLights.GetSize(), 1u);
        EXPECT_EQ(subset.m_aSpotLights.GetSize(), 1u);
        EXPECT_EQ(subset.m_dwFlags, 0x80000003u);
    }
    pRoot->RemoveLight(&nearPoint);
    pRoot->RemoveLight(&nearSpot);
    // Applying again must replace the earlier lights. The far one is still on the root, yet the
    // child is called with an empty list and shows 0, not the old 2.
    pRoot->ApplyLights();
    EXPECT_EQ(pChild->nLights, 0);
    pRoot->RemoveLight(&far);
    pRoot->Release();
}

TEST_F(GameObjectDrawingTest, OutOfViewCastersUnderTheSeaCastNoShadow)
{
    CRootObject* pRoot = new CRootObject();
    CGameObject* pBoat = Place("NAVALS/Elco/hull.vq", *pRoot);
    API3DEffect* pEffect = pBoat->GetRenderSubsets()[0].m_pMaterial->GetEffect(0).Get();
    // An empty record is enough, for the test looks at which casters are collected and does not
    // draw them. Any technique here marks the effect as able to cast.
    TechniqueRecord casting;
    TechniqueRecord* pKept = pEffect->m_pGenShadowMapTechnique;
    pEffect->m_pGenShadowMapTechnique = &casting;
    ShadowPassRecord pass;
    // Wide enough that neither height in the cases falls outside the pass's range, so depth cannot
    // be what rejects the caster.
    pass.fNear = -1000.0f;
    pass.fFar = 1000.0f;
    SideCamera camera;
    camera.pShadow = &pass;
    // Outside the view the boat queues no ordinary draw, but its shadow may still fall into the
    // picture, so it can be collected as a caster.
    camera.nVisibility = -1;
    struct Case {
        float y;
        bool casts;
    };
    for (const Case& c : {Case{0.0f, true}, Case{-100.0f, false}}) {
        // Casters gather over calls; without the reset the second case would still see the boat
        // from the first.
        pass.ResetCasters();
        pBoat->SetLocalMatrix(MakeYRotation({0, c.y, 0}, 0.0f));
        pRoot->UpdateScene();
        pBoat->Render(camera, -1, -1, true);
        EXPECT_EQ(!pass.m_CasterList.IsEmpty(), c.casts) << c.y;
        // One caster adds the eight corners of its box; a rejected one must not leave any behind.
        EXPECT_EQ(pass.m_aCasterCorners.GetSize(), c.casts ? 8u : 0u) << c.y;
    }
    // The effect outlives this test while the record above does not, so the pointer has to be put
    // back.
    pEffect->m_pGenShadowMapTechnique = pKept;
    pRoot->Release();
}

// Objects shrink on screen with their distance from an eye at x = -100.
class DistanceCamera : public SideCamera {
public:
    float GetProjectedSize(const float3& vcCentre, float fSize) const override
    {
        // At x = 0 the distance is 100 and an object keeps its size; at x = 400 it is 500 and a
        // fifth is left; at x = 5000 about a 51st.
        return fSize * 100.0f / Length(vcCentre - float3(-100.0f, 0.0f, 0.0f));
    }
};

// The subsets an object queued, in queue order.
std::vector<uint32_t> QueuedSubsets(const RenderList& list)
{
    // A game object passes its subset's index as the second parameter of the draw, which is how
    // the queue is traced back to subsets.
    std::vector<uint32_t> out;
    for (uint32_t b = 0; b < list.GetBucketCount(); ++b)
        for (const RenderTextureGroup& group : list.GetBucket(b).m_aGroups)
            for (const QueuedDraw& draw : group.m_aDraws)
                out.push_back(draw.m_dwParam2);
    // Grouping by effect and texture mixes the indices, so they are put in ascending order to
    // compare with an expected list.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(GameObjectDrawingTest, AFartherHullSwitchesLevel)
{
    CRootObject* pRoot = new CRootObject();
    pRoot->SetLayerMask(0x0F);
    CGameObject* pBoat = Place("NAVALS/Elco/hull.vq", *pRoot);
    // The change is made to the loaded mesh itself, not to the boat, and lasts until TearDown
    // clears the registry.
    CSceneObject& mesh = *pBoat->GetMesh();
    ASSERT_GE(mesh.m_aSubsets.GetSize(), 2u);
    ASSERT_FALSE(mesh.m_aLodGroups.IsEmpty());
    // A far level of the cabin alone: the whole boat down to a projected
    // size of 5, the far level down to 0.5, nothing below.
    SceneObjectLevel* pFar = mesh.m_aLevels.AddNew();
    pFar->m_sName = "FAR";
    pFar->m_aSubsets.Add(1u);
    // The new level is the last one, so its index is the count less one. The steps refer to levels
    // by this index.
    const int nFar = int(mesh.m_aLevels.GetSize()) - 1;
    LodBucket& bucket = mesh.m_aLodGroups[0].aBuckets[0];
    // Matches the root's layer mask; the steps of a bucket count for the layers in its mask.
    bucket.dwMask = 0x0F;
    bucket.aSteps.SetSize(0);
    // Steps run from large to small, and the first whose size the object still reaches gives the
    // level.
    bucket.aSteps.Add(LodStep{5.0f, 0});
    bucket.aSteps.Add(LodStep{0.5f, nFar});
    std::vector<uint32_t> all;
    for (uint32_t i : mesh.m_aLevels[0].m_aSubsets)
        all.push_back(i);
    std::sort(all.begin(), all.end());

    DistanceCamera camera;
    struct Case {
        float x;
        int level;
        std::vector<uint32_t> subsets;
    };
    // Sizes shrink to 1, 1/5 and 1/51, so these results hold for a hull of size 5 to 25: at 20 it
    // projects to 20, then 4, then about 0.4, which is below the last step and gives -1.
    for (const Case& c : {Case{0.0f, 0, all}, Case{400.0f, nFar, {1u}}, Case{5000.0f, -1, {}}}) {
        pBoat->SetLocalMatrix(MakeYRotation({c.x, 0, 0}, 0.0f));
        pRoot->UpdateScene();
        EXPECT_EQ(pBoat->SelectLod(camera), c.level) << c.x;
        camera.list.Reset();
        pRoot->AddToRenderCycle(camera);
        EXPECT_EQ(QueuedSubsets(camera.list), c.subsets) << c.x;
    }
    pRoot->Release();
}

TEST_F(GameObjectDrawingTest, DrawingFramesAllocateNothing)
{
    CRootObject* pRoot = new CRootObject();
    pRoot->SetLayerMask(0x0F);
    Place("NAVALS/Elco/hull.vq", *pRoot);
    CGameObject* pTarget = Place("NAVALS/Transport/hull.vq", *pRoot);
    pTarget->SetLocalMatrix(MakeYRotation({0, 0, 8}, 0.0f));
    pRoot->UpdateScene();
    TestLight light({0, 2, 0}, 50.0f, true);
    pRoot->AddLight(&light);
    SideCamera camera;
    // The fixture's services append each bound root to a vector, whose growth would be counted as
    // an allocation of the frame.
    WorldServices services;  // binds roots without recording them
    WorldServices::Set(&services);
    UseSideView();
    uint32_t nQueued = 0;
    const auto frame = [&] {
        pRoot->ApplyLights();
        pRoot->AddToRenderCycle(camera);
        // Read before DrawListFrame, which empties the list.
        nQueued = camera.list.GetBucketCount();
        DrawListFrame(camera);
    };
    // The first frames let the lists and light arrays grow to their working size. Later ones reuse
    // that storage, because Reset keeps it.
    for (int i = 0; i < 10; ++i)
        frame();
    // Guards against an empty success: frames that queue nothing would allocate nothing either.
    ASSERT_GT(nQueued, 0u);
    testsupport::AllocationWindow window;
    for (int i = 0; i < 200; ++i)
        frame();
    // Counting ends before the checks, since a test macro may allocate on its own account.
    const int nAllocations = window.Stop();
    EXPECT_EQ(nAllocations, 0);
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    pRoot->RemoveLight(&light);
    pRoot->Release();
}

// A square of side 4 in the x = 0 plane, bound wholly to the bone "arm"
// under the node "body", drawn with the skinned effect; both windings.
CSceneObject* MakeSkinnedSquare()
{
    XMesh mesh;
    mesh.m_sPath = "skinned_square.vq";
    // The arm becomes a child of the body, so references to both levels of the tree hold while no
    // sibling is added.
    XHierarchy& body = *mesh.m_Hierarchy.m_aChildren.AddNew();
    body.m_sName = "body";
    body.m_aChildren.AddNew()->m_sName = "arm";
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    XSubset& subset = *level.m_aSubsets.AddNew();
    subset.m_sName = "square";
    subset.m_sNodeName = "body";
    subset.m_sMaterial = "lit_skinned";
    // The position in this list is the bone index used by the vertices. The arm is entry 0, which
    // is what their zeroed indices name.
    subset.m_aBoneNames.Add(StringA("arm"));
    subset.nWeightsPerVertex = 1;
    subset.m_nVertexCount = 4;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    // The elements must follow the order and sizes of Vertex below: 12 + 4 + 4 + 12 + 8 = 40
    // bytes.
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::BlendWeight, 0, XVertexStream::Float1, 4);
    stream.AddElement(XVertexStream::BlendIndices, 0, XVertexStream::Color, 4);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    struct Vertex {
        float3 position;
        float fWeight;
        uint8_t abyBones[4];
        float3 normal;
        float u, v;
    };
    // The vertices are copied as raw bytes, so padding inside the struct would shift each element
    // after it.
    static_assert(sizeof(Vertex) == 40);
    // Weight 1 on a single bone makes the square follow the arm rigidly, with no share left for
    // the body.
    const Vertex vertices[4] = {{{0, -2, -2}, 1, {}, {-1, 0, 0}, 0, 0},
                                {{0, -2, 2}, 1, {}, {-1, 0, 0}, 1, 0},
                                {{0, 2, 2}, 1, {}, {-1, 0, 0}, 1, 1},
                                {{0, 2, -2}, 1, {}, {-1, 0, 0}, 0, 1}};
    stream.m_aData.SetSize(sizeof(vertices));
    std::memcpy(stream.m_aData.GetData(), vertices, sizeof(vertices));
    // Two triangles, then the same two with their corners turned round, so one side is visible
    // whichever way the effect culls.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u})
        subset.m_aIndices.Add(i);
    return CSceneObject::Create(mesh, nullptr, false);
}

TEST_F(GameObjectDrawingTest, ASkinnedSquareIsDrawnWhereItsBoneIsPosed)
{
    CSceneObject* pMesh = MakeSkinnedSquare();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_EQ(pMesh->m_aSubsets.GetSize(), 1u);
    // The bone's name must have been found in the hierarchy; otherwise the pose below would have
    // nothing to move.
    ASSERT_EQ(pMesh->m_aSubsets[0].m_aBoneNodes.GetSize(), 1u);
    CRootObject* pRoot = new CRootObject();
    pRoot->SetLayerMask(0x0F);
    auto* pObject = new CGameObject(pMesh);
    pRoot->AttachChild(pObject);
    pRoot->UpdateScene();
    const int nArm = pObject->FindNode("arm");
    ASSERT_GE(nArm, 0);

    SideCamera camera;
    UseSideView();
    // One complete frame, read back after it was presented. The scene is not updated here, so a
    // pose has to reach the draw through the object itself.
    const auto draw = [&] {
        pRoot->ApplyLights();
        pRoot->AddToRenderCycle(camera);
        DrawListFrame(camera);
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    };
    // Screen x is z / 16 and y is y / 16: the square at rest covers the middle.
    dxut::BmpImage rest = draw();
    EXPECT_NE(rest.PixelRgb(32, 32), 0x0000FFu) << "drawn at rest";
    // At rest z runs from -2 to 2, which is columns 28 to 36, so column 50 must still be the clear
    // colour.
    EXPECT_EQ(rest.PixelRgb(50, 32), 0x0000FFu);

    // The arm posed 9 along z: the square follows it to screen x 50.
    ASSERT_TRUE(pObject->SetNodeObjectMatrix(nArm, MakeYRotation({0, 0, 9}, 0.0f)));
    dxut::BmpImage posed = draw();
    EXPECT_EQ(posed.PixelRgb(32, 32), 0x0000FFu) << "gone from the rest place";
    EXPECT_NE(posed.PixelRgb(50, 32), 0x0000FFu) << "drawn where the bone is";
    pRoot->Release();
}

} // namespace
