// Rain and lens drops: an environment file with the Weather bit builds the
// rain quads, hands the rain effect its block of values with the right
// projection, feeds the camera's "rain_drops" post effect and draws rain on
// the real drawing path.
#include "EnvironmentFixture.h"

#include "AllocationCounter.h"
#include "config/ISceneRoot.h"
#include "environment/WeatherObject.h"
#include "platform/window/Dxut.h"
#include "render/API3DMaterial.h"
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <pugixml.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace {

using environmenttest::EnvironmentGl;
using testsupport::LevelLog;

constexpr uint32_t kWeatherBit = CEnvironmentObject::Weather;
constexpr uint32_t kPostBit = CEnvironmentObject::PostProcessing;

struct RainFile {
    uint32_t dwBehaviour = kWeatherBit | kPostBit;
    uint32_t dwWeatherBehaviour = 1;
    uint32_t dwParticles = 500;
    uint32_t dwDrops = 20;
    float fScale = 0.1f;
};

// An environment of the bits with a "Weather" element and "rain_drops" in
// its post-effect list.
std::string RainEnvironment(const RainFile& f)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\"?>\n<root><dx9c><behaviour val=\"" << f.dwBehaviour
         << "\" /><wind><x val=\"2\" /><y val=\"-3\" /></wind>"
         << "<weather><behaviour val=\"" << f.dwWeatherBehaviour << "\" /><num_particles val=\"" << f.dwParticles
         << "\" /><emmiter_size><x val=\"8\" /><y val=\"9\" /><z val=\"10\" /></emmiter_size>"
         << "<movement_params><transparency val=\"0.75\" /><particle_scale><x val=\"" << f.fScale
         << "\" /><y val=\"" << 2.0f * f.fScale << "\" /></particle_scale><fall_speed val=\"12\" />"
         << "<random_gravity val=\"0.5\" /><random_wind val=\"0.25\" /><random_transparency val=\"0.125\" />"
         << "<random_particle_scale val=\"0.375\" /><random_position><x val=\"1\" /><y val=\"2\" /><z val=\"3\" />"
         << "</random_position></movement_params>"
         << "<drops><num_drops val=\"" << f.dwDrops << "\" /><drop_size><x val=\"0.05\" /><y val=\"0.06\" /></drop_size>"
         << "<drop_trickle_speed val=\"0.002\" />"
         << "<random_drop_size><x val=\"0.01\" /><y val=\"0.02\" /></random_drop_size>"
         << "<camera_shake_power><x val=\"0.5\" /><y val=\"0.25\" /></camera_shake_power></drops></weather>"
         << "<post_processing><post_effect><name>rain_drops</name><enabled val=\"1\" /></post_effect>"
         << "</post_processing></dx9c></root>\n";
    return text.str();
}

class WeatherGl : public EnvironmentGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        // The drops' quad comes from the particle meshes of the built data.
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        std::filesystem::copy(built / "PARTICLES", GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        PostEffectQueue::Register();
        m_pSettings->image_quality = 1;
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetCamera(m_pCamera.get());
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*m_pRoot);
        frame.fStep = 1.0f / 30.0f;
        const float fAspect = float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight);
        m_camera.SetProjection(0.8f, fAspect, 0.25f, 500.0f);
        m_camera.SetLookAt({0, 5, 0}, {0, 5, 10}, {0, 1, 0});
        m_camera.SetOrigin({0, 0, 0});
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        m_pEnvironment.reset();
        m_pRoot->SetCamera(nullptr);
        m_pRoot->Release();
        m_pCamera.reset();
        CameraPostEffects::SetMaker(nullptr);
        ClearLevelKinds();
        EnvironmentGl::TearDown();
    }

    CWeatherObject& LoadRain(const RainFile& file = RainFile())
    {
        WriteEnvironment("Rain.xml", RainEnvironment(file));
        // The old one goes first: its release switches the camera's queue off.
        m_pEnvironment.reset();
        m_pEnvironment = Load("Rain.xml");
        m_pEnvironment->SetRootObject(m_pRoot);
        return *m_pEnvironment->GetWeather();
    }
    PostEffectQueue* Queue() const { return dynamic_cast<PostEffectQueue*>(m_camera.GetPostEffects()); }
    PostProcessing::PostEffect* Drops() const
    {
        PostEffectQueue* pQueue = Queue();
        return pQueue ? pQueue->FindEffect("rain_drops") : nullptr;
    }
    void Step() { m_pEnvironment->Update(float4x3::Identity()); }
    uint32_t Queued()
    {
        uint32_t n = 0;
        RenderList& list = *m_camera.GetRenderList();
        for (uint32_t i = 0; i < list.GetBucketCount(); ++i)
            for (const RenderTextureGroup& group : list.GetBucket(i).m_aGroups)
                n += group.m_aDraws.GetSize();
        return n;
    }

    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    CCamera& m_camera = *m_pCamera;
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

// The quads: four corners sharing one random place in the unit box and one
// weight in 0.5..1, corners (0,0) (1,0) (0,1) (1,1), six indices each. A
// count past what 16-bit indices reach is cut to 16384 quads, whose last
// index is 65535; the weather's own field is cut with a warning, as is a
// lens-drop count past its limit.
TEST_F(WeatherGl, RainQuadsAreBuiltWithinTheSixteenBitIndexRange)
{
    const uint16_t kOrder[6] = {0, 1, 2, 1, 2, 3};
    const float2 kCorners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const uint32_t n : {1u, 3u, 16384u, 16385u, 40000u}) {
        SCOPED_TRACE(n);
        std::vector<RainVertex> vertices;
        std::vector<uint16_t> indices;
        CWeatherObject::FillRainGeometry(n, vertices, indices);
        const uint32_t nBuilt = std::min(n, CWeatherObject::kMaxParticles);
        ASSERT_EQ(vertices.size(), size_t(nBuilt) * 4);
        ASSERT_EQ(indices.size(), size_t(nBuilt) * 6);
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), nBuilt * 4 - 1);
        for (uint32_t q = 0; q < nBuilt; ++q) {
            const RainVertex& first = vertices[q * 4];
            ASSERT_LE(std::fabs(first.position.x), 1.0f);
            ASSERT_LE(std::fabs(first.position.z), 1.0f);
            ASSERT_GE(first.fWeight, 0.5f);
            ASSERT_LE(first.fWeight, 1.0f);
            for (uint32_t k = 0; k < 4; ++k) {
                ASSERT_EQ(vertices[q * 4 + k].position, first.position);
                ASSERT_EQ(vertices[q * 4 + k].fWeight, first.fWeight);
                ASSERT_EQ(vertices[q * 4 + k].corner, kCorners[k]);
            }
            for (uint32_t k = 0; k < 6; ++k)
                ASSERT_EQ(indices[q * 6 + k], q * 4 + kOrder[k]);
        }
    }

    LevelLog log;
    CWeatherObject weather;
    weather.m_dwNumParticles = 20000;
    weather.BuildRainGeometry();
    EXPECT_EQ(weather.m_dwNumParticles, CWeatherObject::kMaxParticles);
    EXPECT_EQ(log.LevelOf("16-bit index range"), Logger::Warning);
    EXPECT_TRUE(weather.IsBuilt());
    EXPECT_TRUE(weather.GetRainVertexBuffer());
    EXPECT_TRUE(weather.GetRainIndexBuffer());

    // A broken drop count cannot ask for gigabytes of drops.
    weather.m_Drops.dwNumDrops = 0xFFFFFFFFu;
    weather.m_Drops.ResetDrops(nullptr);
    EXPECT_EQ(weather.m_Drops.m_aDrops.GetSize(), WEATHERRAINDROPS::kMaxDrops);
    EXPECT_EQ(log.LevelOf("lens drops are too many"), Logger::Warning);
}

// The Weather bit of the file reaches the weather: its fields are read,
// the rain is active with its material and its subset (4n corners, 2n
// triangles, stride 24); no particles or no bit leave it inactive.
TEST_F(WeatherGl, TheEnvironmentFileBuildsTheWeather)
{
    CWeatherObject& weather = LoadRain();
    EXPECT_TRUE(weather.IsActive());
    EXPECT_EQ(weather.m_dwNumParticles, 500u);
    EXPECT_EQ(weather.m_vcEmmiterSize, float3(8, 9, 10));
    EXPECT_FLOAT_EQ(weather.m_MovementParams.fFallSpeed, 12.0f);
    EXPECT_EQ(weather.m_Drops.vcCameraShakePower, float2(0.5f, 0.25f));
    ASSERT_TRUE(weather.GetMaterial());
    EXPECT_EQ(weather.GetMaterial()->m_sName, "WeatherRain");
    const CSceneObject& mesh = *weather.GetMesh();
    ASSERT_EQ(mesh.m_aSubsets.GetSize(), 1u);
    EXPECT_EQ(mesh.m_aSubsets[0].m_nVertexCount, 2000);
    EXPECT_EQ(mesh.m_aSubsets[0].m_nTriangleCount, 1000);
    ASSERT_EQ(mesh.m_aSubsets[0].m_aStreams.GetSize(), 1u);
    EXPECT_EQ(mesh.m_aSubsets[0].m_aStreams[0].dwStride, 24u);
    EXPECT_EQ(weather.m_Drops.m_aDrops.GetSize(), 20u);

    for (const RainFile file : {RainFile{kWeatherBit, 1, 0}, RainFile{kPostBit, 1, 500}}) {
        CWeatherObject& other = LoadRain(file);
        EXPECT_FALSE(other.IsActive());
        EXPECT_TRUE(other.GetMesh()->m_aSubsets.IsEmpty());
    }
}

// The shipped open sea describes its rain but leaves it off; the same file
// with the Weather bit rains with that record.
TEST_F(WeatherGl, TheShippedOceanRainsOnlyWithItsWeatherBit)
{
    m_pEnvironment = Load("Ocean.xml");
    EXPECT_FALSE(m_pEnvironment->GetWeather()->IsActive());
    EXPECT_EQ(m_pEnvironment->m_eBehaviour & kWeatherBit, 0u);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(EnvironmentFile("Ocean.xml").c_str()));
    for (pugi::xml_node renderer : doc.document_element().children()) {
        pugi::xml_attribute bits = renderer.child("behaviour").attribute("val");
        bits.set_value(bits.as_uint() | kWeatherBit);
    }
    ASSERT_TRUE(doc.save_file(EnvironmentFile("RainyOcean.xml").c_str()));
    m_pEnvironment.reset();
    m_pEnvironment = Load("RainyOcean.xml");
    const CWeatherObject& weather = *m_pEnvironment->GetWeather();
    EXPECT_TRUE(weather.IsActive());
    EXPECT_EQ(weather.m_sTextureName, "Rain.dds");
    EXPECT_EQ(weather.m_dwNumParticles, 1500u);
    EXPECT_FLOAT_EQ(weather.m_MovementParams.fFallSpeed, 9.0f);
    EXPECT_EQ(weather.m_Drops.dwNumDrops, 24u);
    EXPECT_EQ(weather.m_Drops.vcRandomDropTrickleSpeed, float2(0.2f, 0.1f));
    EXPECT_FLOAT_EQ(weather.m_Drops.fDropTrickleSpeed, 0.02f);
}

// The 51 values: the description's on the next update, the camera's each
// time it is queued; a camera near plane up to 0.3 draws with the camera's
// projection and depth test, a farther one with the weather's own
// projection (near plane 0.1) over everything.
TEST_F(WeatherGl, TheRainEffectGetsItsValuesAndProjectionByTheNearPlane)
{
    struct Case {
        float fNear;
        const char* pszTechnique;
        bool bOwn;
    };
    for (const Case c : {Case{0.1f, "zenable", false}, Case{0.3f, "zenable", false}, Case{1.5f, "zdisable", true}}) {
        SCOPED_TRACE(c.fNear);
        m_camera.SetProjection(0.9f, 1.5f, c.fNear, 400.0f);
        CWeatherObject& weather = LoadRain();
        Step();
        const float* d = weather.GetShaderData();
        const float expected[] = {8, 9, 10, 12, 2, -3, 0.75f, 0.1f, 0.2f, 0.5f, 0.25f, 0.125f, 0.375f, 1, 2, 3};
        for (uint32_t i = 0; i < std::size(expected); ++i)
            EXPECT_FLOAT_EQ(d[34 + i], expected[i]) << "value " << 34 + i;

        m_camera.SetLookAt({1, 5, 0}, {1, 5, 10}, {0, 1, 0});
        weather.AddToRenderCycle(m_camera, 0, -1);
        m_camera.SetLookAt({3, 6, 2}, {3, 6, 12}, {0, 1, 0});
        CurrentFrame().fGameTime = 42.5f;
        m_camera.GetRenderList()->Reset();
        weather.AddToRenderCycle(m_camera, 0, -1);
        EXPECT_EQ(Queued(), 1u);
        EXPECT_EQ(float3(d[0], d[1], d[2]), float3(3, 6, 2));
        EXPECT_FLOAT_EQ(d[3], 0.02f);
        EXPECT_FLOAT_EQ(d[4], 0.01f);
        EXPECT_FLOAT_EQ(d[5], 0.02f);
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(d[6 + i], m_camera.m_mxRelView.Data()[i]);
        const float4x4 projection = c.bOwn ? CWeatherObject::ComputeOwnProjection(0.9f, 1.5f, 400.0f) : m_camera.m_mxProj;
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(d[18 + i], (&projection.m[0][0])[i]);
        EXPECT_FLOAT_EQ(d[50], 42.5f);
        EXPECT_EQ(weather.GetMaterial()->m_sTechnique, c.pszTechnique);
    }
    // The own projection: the camera's view cone, depth 0 at 0.1 and 1 at the far plane.
    const float4x4 p = CWeatherObject::ComputeOwnProjection(0.9f, 1.5f, 400.0f);
    const float s = 1.0f / std::tan(0.45f);
    EXPECT_FLOAT_EQ(p.m[0][0], s / 1.5f);
    EXPECT_FLOAT_EQ(p.m[1][1], s);
    EXPECT_FLOAT_EQ(p.m[2][3], -1.0f);
    for (const auto [fDistance, fDepth] : {std::pair{0.1f, 0.0f}, std::pair{400.0f, 1.0f}}) {
        const float z = -fDistance * p.m[2][2] + p.m[3][2];
        EXPECT_NEAR(z / fDistance, fDepth, 1e-5f);
    }
}

// An edit in any of the weather's three records reaches the rain effect at
// the next update, not before.
TEST_F(WeatherGl, AnEditTakesEffectAtTheNextUpdate)
{
    CWeatherObject& weather = LoadRain();
    Step();
    const std::vector<std::pair<EdaxStruct*, std::function<void()>>> edits = {
        {&weather, [&] { weather.m_vcEmmiterSize.x = 30.0f; }},
        {&weather.m_MovementParams, [&] { weather.m_MovementParams.fFallSpeed = 20.0f; }},
        {&weather.m_Drops, [&] { weather.m_MovementParams.fTransparency = 0.5f; }},
    };
    for (const auto& [pRecord, edit] : edits) {
        const std::vector<float> before(weather.GetShaderData(), weather.GetShaderData() + 51);
        edit();
        Step();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), weather.GetShaderData())) << "no refresh asked";
        edit();
        pRecord->ReadFromEditor(0, nullptr);
        Step();
        EXPECT_FALSE(std::equal(before.begin(), before.end(), weather.GetShaderData()));
    }
    EXPECT_FLOAT_EQ(weather.GetShaderData()[34], 30.0f);
    EXPECT_FLOAT_EQ(weather.GetShaderData()[37], 20.0f);
    EXPECT_FLOAT_EQ(weather.GetShaderData()[40], 0.5f);
}

// Every update hands every drop to "rain_drops" with the sizes; a camera
// under water or an inactive weather switches the effect off and queues no
// rain; no drop array gives an empty record list.
TEST_F(WeatherGl, TheDropsReachTheRainDropsEffectAndStopUnderWater)
{
    CWeatherObject& weather = LoadRain();
    ASSERT_NE(Drops(), nullptr);
    Step();
    EXPECT_TRUE(Drops()->IsEnabled());
    EXPECT_EQ(Drops()->m_aElements.GetSize(), 20u);
    EXPECT_EQ(Drops()->m_vcElementsData, float4(0.05f, 0.06f, 0.01f, 0.02f));
    for (uint32_t i = 0; i < 20; ++i) {
        const WeatherDrop& drop = weather.m_Drops.m_aDrops[i];
        EXPECT_EQ(Drops()->m_aElements[i].position, drop.position);
        EXPECT_EQ(Drops()->m_aElements[i].fRandomFactor, drop.fSize);
        EXPECT_EQ(Drops()->m_aElements[i].direction, drop.velocity);
    }
    uint32_t nPlaying = 0;
    for (const PostProcessing::PostEffect* pEffect : Queue()->GetActive())
        nPlaying += pEffect->m_sName == "rain_drops";
    EXPECT_EQ(nPlaying, 1u) << "played again on the refresh, not twice";

    // Under the sea plane of an environment with a sea.
    m_pEnvironment->m_eBehaviour |= CEnvironmentObject::Sea;
    m_camera.SetLookAt({0, -5, 0}, {0, -5, 10}, {0, 1, 0});
    Step();
    EXPECT_FALSE(Drops()->IsEnabled());
    weather.AddToRenderCycle(m_camera, 0, -1);
    EXPECT_EQ(Queued(), 0u);
    m_camera.SetLookAt({0, 5, 0}, {0, 5, 10}, {0, 1, 0});
    Step();
    EXPECT_TRUE(Drops()->IsEnabled());

    CWeatherObject& none = LoadRain(RainFile{kWeatherBit | kPostBit, 1, 500, 0});
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(none.m_Drops.m_nActive, 0u);
    ASSERT_NE(Drops(), nullptr);
    EXPECT_TRUE(Drops()->m_aElements.IsEmpty());

    LoadRain(RainFile{kWeatherBit | kPostBit, 1, 0});
    ASSERT_NE(Drops(), nullptr);
    Drops()->SetEnabled(true);
    Step();
    EXPECT_FALSE(Drops()->IsEnabled());
}

// Drops start only while some are free and the camera does not look
// steeply down; the running ones keep moving either way. With every drop
// running nothing starts (the free count is tested before it divides).
TEST_F(WeatherGl, DropsStartOnlyWhenFreeAndNotLookingSteeplyDown)
{
    CWeatherObject& weather = LoadRain();
    // The first update's refresh resets the drops it started.
    Step();
    EXPECT_EQ(weather.m_Drops.m_nActive, 0u);
    Step();
    const uint32_t nFirst = weather.m_Drops.m_nActive;
    EXPECT_GT(nFirst, 0u);

    m_camera.SetLookAt({0, 5, 0}, {0, -5, 1}, {0, 1, 0});
    Step();
    const uint32_t nDown = weather.m_Drops.m_nActive;
    std::vector<float2> before;
    for (const WeatherDrop& drop : weather.m_Drops.m_aDrops)
        before.push_back(drop.position);
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_LE(weather.m_Drops.m_nActive, nDown) << "looking down starts none";
    m_camera.SetLookAt({0, 5, 0}, {0, 5, 10}, {0, 1, 0});

    // All running: none free.
    for (WeatherDrop& drop : weather.m_Drops.m_aDrops) {
        drop.nActive = 1;
        drop.position = float2();
    }
    weather.m_Drops.m_nActive = 20;
    weather.AddPendingDrops(7);
    Step();
    EXPECT_LE(weather.m_Drops.m_nActive, 20u);
    EXPECT_EQ(weather.GetPendingDrops(), 0u);
}

// A turn below the threshold throws no drop; a half turn throws them by the
// full shake power. Paused, the step is 0: without a turn no drop moves.
TEST_F(WeatherGl, ATurnShakesTheDropsAndAPausedRootHoldsThem)
{
    CWeatherObject& weather = LoadRain();
    Step();
    struct Case {
        float fDegrees;
        float fShake;
    };
    for (const Case c : {Case{10.0f, 0.0f}, Case{29.0f, 0.0f}, Case{180.0f, 0.5f}}) {
        SCOPED_TRACE(c.fDegrees);
        m_camera.SetLookAt({0, 5, 0}, {0, 5, 10}, {0, 1, 0});
        Step();
        const float a = c.fDegrees * std::numbers::pi_v<float> / 180.0f;
        m_camera.SetLookAt({0, 5, 0}, {10.0f * std::sin(a), 5, 10.0f * std::cos(a)}, {0, 1, 0});
        Step();
        EXPECT_NEAR(Length(weather.GetLastShake()), c.fShake, 1e-4f);
    }

    m_pRoot->Pause();
    Step();
    const ARRAY<WeatherDrop> before = weather.m_Drops.m_aDrops;
    Step();
    for (uint32_t i = 0; i < before.GetSize(); ++i)
        if (before[i].nActive)
            EXPECT_EQ(weather.m_Drops.m_aDrops[i].position, before[i].position) << "drop " << i;
    m_pRoot->Resume();
}

// The frame of the weather allocates nothing once it runs.
TEST_F(WeatherGl, TheWeatherFrameAllocatesNothing)
{
    CWeatherObject& weather = LoadRain();
    for (int i = 0; i < 3; ++i) {
        Step();
        m_camera.GetRenderList()->Reset();
        weather.AddToRenderCycle(m_camera, 0, -1);
    }
    testsupport::AllocationWindow window;
    for (int i = 0; i < 10; ++i) {
        Step();
        m_camera.GetRenderList()->Reset();
        weather.AddToRenderCycle(m_camera, 0, -1);
    }
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
}

// On the real drawing path rain shows in front of the camera: the same
// frame with and without the weather differs.
TEST_F(WeatherGl, RainChangesThePictureInFrontOfTheCamera)
{
    const auto drawFrame = [this] {
        m_pRoot->UpdateScene();
        m_pRoot->ApplyLights();
        m_camera.Render();
        m_pEnvironment->AddToRenderCycle(m_camera, 0, -1);
        m_camera.DrawRenderList();
        m_camera.EndFrame();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    };
    for (const float fNear : {0.25f, 1.0f}) {
        SCOPED_TRACE(fNear);
        m_camera.SetProjection(0.8f, 1.0f, fNear, 500.0f);
        LoadRain(RainFile{kWeatherBit, 0, 4000, 0, 0.3f});
        Step();
        const dxut::BmpImage rain = drawFrame();
        LoadRain(RainFile{kWeatherBit, 0, 0, 0, 0.3f});
        Step();
        const dxut::BmpImage dry = drawFrame();
        uint32_t nChanged = 0;
        for (uint32_t y = 0; y < uint32_t(m_pApi->m_nBackBufferHeight); ++y)
            for (uint32_t x = 0; x < uint32_t(m_pApi->m_nBackBufferWidth); ++x)
                nChanged += rain.PixelRgb(x, y) != dry.PixelRgb(x, y);
        EXPECT_GT(nChanged, 20u);
    }
}

} // namespace
