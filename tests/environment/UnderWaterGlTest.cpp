// The underwater view on a real device over the generated data: the shipped
// sea builds it, the caustic frames end at the first missing number, each
// camera kind dives and surfaces on its own, the bubbles fit the rain quads,
// the lens trickle runs after surfacing, and a camera below the surface sees
// the water's colour toward the horizon and the sand floor below it.
#include "EnvironmentFixture.h"

#include "environment/UnderWater.h"
#include "environment/WeatherObject.h"
#include "scene/CSceneObject.h"
#include "platform/os/Random.h"
#include "platform/window/Dxut.h"
#include "render/API3DMaterial.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "view/CMainCamera.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"
#include "view/PostEffectSemantics.h"
#include "world/CRootObject.h"

#include <sstream>

namespace {

using environmenttest::EnvironmentGl;
using UNDERWATER = CEnvironmentObject::UNDERWATER;

// Tests that pass these bits alone run without the environment's own post effects; the default in
// UnderFile adds the PostProcessing bit to them.
constexpr uint32_t kUnderBits = CEnvironmentObject::Sea | CEnvironmentObject::UnderWater;

// Tests fill this by position, as {bits, caustics, extra, quads}, so the order of the fields
// matters. Both strings go into the file as raw XML without escaping: sCaustics inside the
// caustics element, sExtra after it inside under_water, so each has to be made of whole elements.
struct UnderFile {
    uint32_t dwBehaviour = kUnderBits | CEnvironmentObject::PostProcessing;
    std::string sCaustics;
    std::string sExtra;
    uint32_t dwRainQuads = 0;
};

// An environment of a calm sea with the underwater view in a bright green
// water, "water_trickle" in its post-effect list (off).
std::string UnderEnvironment(const UnderFile& f)
{
    std::ostringstream text;
    // Water and bottom share the colour (0.2, 0.6, 0.4), so a view full of water has one expected
    // result: times 255 it is (51, 153, 102), the numbers the drawing test compares with. The
    // trickle effect is listed but off, so a test that finds it on knows the underwater code
    // enabled it.
    text << "<?xml version=\"1.0\"?>\n<root><dx9c><behaviour val=\"" << f.dwBehaviour << "\" />"
         << "<sea><amplitude val=\"1\" /></sea>"
         << "<under_water><fog><end val=\"200\" /><water_color><x val=\"0.2\" /><y val=\"0.6\" /><z val=\"0.4\" />"
         << "</water_color><bottom_color><x val=\"0.2\" /><y val=\"0.6\" /><z val=\"0.4\" /></bottom_color></fog>"
         << "<caustics>" << f.sCaustics << "</caustics>" << f.sExtra << "</under_water>"
         << "<weather><num_particles val=\"" << f.dwRainQuads << "\" /></weather>"
         << "<post_processing><post_effect><name>water_trickle</name><enabled val=\"0\" /></post_effect>"
         << "</post_processing></dx9c></root>\n";
    return text.str();
}

// A camera of a kind whose medium the test sets.
class KindCamera : public ICamera {
public:
    // The kind is handed out as the pass flags, by which the underwater code tells cameras apart.
    // A test flips bUnder between two collects to move the camera through the surface.
    explicit KindCamera(uint32_t dwKind) : m_dwKind(dwKind) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return m_dwKind; }
    bool IsUnderWater() const override { return bUnder; }
    bool bUnder = false;

private:
    uint32_t m_dwKind;
};

// Each test gets a new root and camera but loads the environment itself: Under(), Aim(), Collect()
// and Draw() all go through m_pEnvironment, so LoadUnder() or Adopt() has to come first.
class UnderWaterGl : public EnvironmentGl {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function. The macro ends this
        // one too, so nothing below runs on a fixture that was not finished.
        ASSERT_NO_FATAL_FAILURE(EnvironmentGl::SetUp());
        ClearLevelKinds();
        RegisterLevelKind("MAIN", 0x0F);
        PostEffectQueue::Register();
        m_pRoot = new CRootObject();
        m_pRoot->SetLayerMask(0x0F);
        m_pRoot->Resume();
        m_pRoot->SetCamera(m_pCamera.get());
        // The frame values outlive the fixture, so the binding and the logic flag set here are
        // taken back in TearDown().
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*m_pRoot);
        frame.fStep = 1.0f / 30.0f;
        const float fAspect = float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight);
        m_camera.SetProjection(0.8f, fAspect, 0.25f, 500.0f);
        m_camera.SetOrigin({0, 0, 0});
    }
    void TearDown() override
    {
        // The order matters: the frame lets go of the root first, the environment goes while the
        // camera whose queue its release switches off still lives, and the root drops its plain
        // pointer before the camera is destroyed.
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

    // Takes ownership and ties environment, root and frame together. SetUp() bound the frame to a
    // root that had no environment yet, so it is bound again once the root has one. References
    // into the earlier environment, those from Under() included, are dead after this call.
    CEnvironmentObject& Adopt(std::unique_ptr<CEnvironmentObject> pEnvironment)
    {
        m_pEnvironment.reset();
        m_pEnvironment = std::move(pEnvironment);
        m_pEnvironment->SetRootObject(m_pRoot);
        m_pRoot->SetEnvironment(m_pEnvironment.get());
        CurrentFrame().Bind(*m_pRoot);
        return *m_pEnvironment;
    }
    CEnvironmentObject& LoadUnder(const UnderFile& file = UnderFile())
    {
        // The old one goes first: its release switches the camera's queue off.
        m_pEnvironment.reset();
        WriteEnvironment("Under.xml", UnderEnvironment(file));
        return Adopt(Load("Under.xml"));
    }
    UNDERWATER& Under() const { return m_pEnvironment->GetUnderWater(); }

    // The camera at the eye looking at the target, its medium tested.
    void Aim(const float3& vcEye, const float3& vcTarget)
    {
        m_camera.SetLookAt(vcEye, vcTarget, {0, 1, 0});
        // As the camera's frame step asks its environment.
        m_camera.m_bUnderWater = m_pEnvironment->IsCameraUnderWater(m_camera);
    }
    // Runs only the underwater part of the cycle, so switching and timing can be tested without
    // rendering a picture; Draw() sends the whole environment through.
    void Collect() { Under().AddToRenderCycle(m_camera, *m_pEnvironment); }
    dxut::BmpImage Draw()
    {
        m_pEnvironment->AddToRenderCycle(m_camera, 0, -1);
        return testsupport::ShowCamera(m_camera, *m_pApi);
    }
    // Null also when the camera has no queue or one of another type, since dynamic_cast passes a
    // null pointer through.
    PostProcessing::PostEffect* Trickle() const
    {
        auto* pQueue = dynamic_cast<PostEffectQueue*>(m_camera.GetPostEffects());
        return pQueue ? pQueue->FindEffect(UNDERWATER::TRICKLES::kEffectName) : nullptr;
    }

    std::unique_ptr<CCamera> m_pCamera = std::make_unique<CCamera>(1);
    // Members are initialised in the order of their declaration, so this reference has to stay
    // below m_pCamera. It dangles once TearDown() has reset the pointer.
    CCamera& m_camera = *m_pCamera;
    // Given back with Release() in TearDown(), so it is a plain pointer and not an owning one like
    // its neighbours.
    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentObject> m_pEnvironment;
};

TEST_F(UnderWaterGl, TheShippedSeaBuildsEveryLayerAndAnswersTheFloorAndTheFog)
{
    CEnvironmentObject& sea = Adopt(Load("Ocean.xml"));
    UNDERWATER& under = Under();
    ASSERT_NE(under.Fog.GetObject(), nullptr);
    ASSERT_NE(under.Floor.GetObject(), nullptr);
    EXPECT_EQ(under.Caustics.GetFrames(true).GetSize(), 16u);
    EXPECT_EQ(under.Caustics.GetFrames(false).GetSize(), 16u);
    // The fog and floor meshes keep one level for the main passes.
    for (CGameObject* pObject : {under.Fog.GetObject(), under.Floor.GetObject()}) {
        const CSceneObject& mesh = *pObject->GetMesh();
        ASSERT_EQ(mesh.m_aLodGroups.GetSize(), 1u);
        EXPECT_EQ(mesh.m_aLodGroups[0].sName, "Default");
        EXPECT_EQ(mesh.SelectLevel(0.0f, 1), 0);
    }
    ASSERT_EQ(under.Floor.GetObject()->GetRenderSubsets()[0].m_aTextures.GetSize(), 1u);
    // Every layer draws with a compiled effect of its own.
    for (CGameObject* pLayer : {under.Fog.GetObject(), under.Floor.GetObject(), static_cast<CGameObject*>(under.Dreg.get()),
                                static_cast<CGameObject*>(under.Lights.get()), static_cast<CGameObject*>(under.Bubbles.get())}) {
        ASSERT_EQ(pLayer->GetRenderSubsets().GetSize(), 1u);
        const RefPtr<API3DMaterial>& pMaterial = pLayer->GetRenderSubsets()[0].m_pMaterial;
        ASSERT_TRUE(pMaterial);
        EXPECT_TRUE(pMaterial->GetEffect(0)) << pMaterial->m_sName.c_str();
    }
    EXPECT_EQ(under.Bubbles->dwNumParticles, 40u);
    EXPECT_FLOAT_EQ(sea.GetBottomLevel(), -100.0f);
    EXPECT_FLOAT_EQ(sea.GetSeaFloorHeight(), -100.0f);
    // The second value tells the two sides apart, 120 below the surface and 12000 above it; the
    // third repeats the floor height of -100 checked just before.
    float fog[9];
    ASSERT_TRUE(sea.GetFog(true, fog));
    EXPECT_FLOAT_EQ(fog[1], 120.0f);
    EXPECT_FLOAT_EQ(fog[2], -100.0f);
    EXPECT_FLOAT_EQ(fog[5], 0.192f);
    ASSERT_TRUE(sea.GetFog(false, fog));
    EXPECT_FLOAT_EQ(fog[1], 12000.0f) << "above the water the environment's own fog";
    // Without the UnderWater bit nothing is built.
    CEnvironmentObject& dry = LoadUnder({CEnvironmentObject::Sea, "", "", 0});
    EXPECT_EQ(dry.GetUnderWater().Fog.GetObject(), nullptr);
}

TEST_F(UnderWaterGl, FramesEndAtTheFirstMissingNumberAndAMissingSideShowsTheDefault)
{
    const std::filesystem::path built = GameData() / "ENVIRONMENTS" / "UnderWater" / "CAUSTICS" / "Under";
    const std::filesystem::path gap = GameData() / "ENVIRONMENTS" / "Gap";
    std::filesystem::create_directories(gap);
    // Number 02 is left out on purpose: 00 and 01 are found, the search ends at the gap, and 03 is
    // never reached, which gives two frames and not three.
    for (const char* pszName : {"00.dds", "01.dds", "03.dds"})
        std::filesystem::copy_file(built / pszName, gap / pszName);
    // Above water a pattern that is not a single number: no frames, and
    // printf never sees it.
    LoadUnder({kUnderBits, "<under_texture>Gap/%02d.dds</under_texture><over_texture>Gap/%s%n.dds</over_texture>"
                           "<under_period val=\"2\" />"});
    const UNDERWATER::CAUSTICS& caustics = Under().Caustics;
    ASSERT_EQ(caustics.GetFrames(true).GetSize(), 2u);
    EXPECT_TRUE(caustics.GetFrames(false).IsEmpty());
    FrameValues& frame = CurrentFrame();
    // With two frames over a period of 2, a time of 1.5 is three quarters of the way through and
    // falls in the second frame, index 1.
    frame.fGameTime = 1.5f;
    Aim({0, 20, 0}, {0, 20, 10});
    ASSERT_FALSE(m_camera.IsUnderWater());
    EXPECT_EQ(caustics.GetCurrentFrame().Get(), m_pApi->GetDefaultTexture().Get());
    Aim({0, -20, 0}, {0, -20, 10});
    ASSERT_TRUE(m_camera.IsUnderWater());
    EXPECT_EQ(caustics.GetCurrentFrame().Get(), caustics.GetFrames(true)[1].Get());
}

// The file asks for 10 bubbles but the weather has only 4 quads to draw them with, so the smaller
// number wins.
TEST_F(UnderWaterGl, TheBurstFitsTheRainQuads)
{
    LoadUnder({kUnderBits, "", "<bubbles><num_particles val=\"10\" /></bubbles>", 4});
    EXPECT_EQ(Under().Bubbles->dwNumParticles, 4u);
    ASSERT_TRUE(m_pEnvironment->GetWeather()->IsBuilt()) << "the specks build the rain quads";
}

// The frame's side: switching, the lens trickle and the drawing, apart from
// the loading above so each set stays short.
class UnderWaterViewGl : public UnderWaterGl {};

TEST_F(UnderWaterViewGl, EachCameraKindDivesAndSurfacesOnItsOwn)
{
    LoadUnder();
    int nDives = 0, nSurfaces = 0;
    Under().m_signalDive.connect([&] { ++nDives; });
    Under().m_signalSurface.connect([&] { ++nSurfaces; });
    // Two cameras share kind 1 to show that the state belongs to the kind and not to the camera
    // object. Kind 0x10 lies outside the 0x0F mask of the main passes.
    KindCamera main(1), other(2), sameKind(1), reflection(0x10);
    const auto collect = [&](KindCamera& camera, bool bUnder) {
        camera.bUnder = bUnder;
        Under().AddToRenderCycle(camera, *m_pEnvironment);
    };
    collect(main, false);
    EXPECT_EQ(nDives + nSurfaces, 0) << "a first look above water changes nothing";
    collect(main, true);
    EXPECT_EQ(nDives, 1);
    EXPECT_TRUE(Under().Caustics.HoldsUnder());
    // A dive starts the burst with its full number of bubbles still to come.
    EXPECT_FLOAT_EQ(Under().Bubbles->GetRemaining(), float(Under().Bubbles->dwNumParticles));
    collect(other, false);
    EXPECT_EQ(nSurfaces, 0) << "the other kind was never under water";
    collect(other, true);
    EXPECT_EQ(nDives, 2) << "the other kind dives on its own";
    // One state per kind: a second camera of the first kind is already under.
    collect(sameKind, true);
    EXPECT_EQ(nDives, 2);
    collect(sameKind, false);
    EXPECT_EQ(nSurfaces, 1);
    EXPECT_FALSE(Under().Caustics.HoldsUnder());
    collect(main, false);
    EXPECT_EQ(nSurfaces, 1) << "the kind surfaced already";
    collect(reflection, true);
    EXPECT_EQ(nDives, 2) << "reflection passes never switch";
    EXPECT_FALSE(Under().GetKindState(0x10));
}


TEST_F(UnderWaterViewGl, TheLensTrickleRunsForItsPeriodAfterSurfacing)
{
    // A fixed seed makes the random draws, and so the drop counts compared below, the same on
    // every run.
    os::Random::Seed(7);
    LoadUnder({kUnderBits | CEnvironmentObject::PostProcessing, "", "<trickles><period val=\"2\" /></trickles>"});
    ASSERT_NE(Trickle(), nullptr);
    CWeatherObject& weather = *m_pEnvironment->GetWeather();
    FrameValues& frame = CurrentFrame();
    frame.fRealTime = 100.0f;
    Aim({0, -20, 0}, {0, -20, 10});
    Collect();
    EXPECT_FALSE(Trickle()->IsEnabled()) << "no trickle under water";
    EXPECT_FLOAT_EQ(Under().Trickles.GetLastUnderWaterTime(), 100.0f);
    // The camera is moved without a collect in between, so the last time under water stays at 100
    // and the period of 2 runs from there to 102.
    Aim({0, 20, 0}, {0, 20, 10});
    // The first 20 % of the period starts extra lens drops.
    const uint32_t nBefore = weather.GetPendingDrops();
    // A fifth of the period is 0.4, so drops may start until 100.4; the loop stops short of that
    // to keep clear of rounding.
    for (float t = 100.05f; t < 100.38f; t += 0.03f) {
        frame.fRealTime = t;
        Collect();
        EXPECT_TRUE(Trickle()->IsEnabled()) << t;
    }
    EXPECT_GT(weather.GetPendingDrops(), nBefore);
    // The using declaration makes Compute() callable from the test, whatever its access in the
    // base class.
    struct Progress : PostProcessing::PPSemantic05 {
        using PPSemantic05::Compute;
    } progress;
    // One second after the last time under water, in a period of 2, is a progress of 0.5.
    frame.fRealTime = 101.0f;
    EXPECT_NEAR(progress.Compute(), 0.5f, 1e-4f) << "the post effect reads the trickle's progress";
    EXPECT_NEAR(Under().Trickles.GetProgress(), 0.5f, 1e-4f);
    const uint32_t nAfter = weather.GetPendingDrops();
    // Begins past 100.4, where the drops have ended, and stops before 102, so the effect still has
    // to be on at each step.
    for (float t = 100.45f; t < 101.95f; t += 0.1f) {
        frame.fRealTime = t;
        Collect();
        EXPECT_TRUE(Trickle()->IsEnabled()) << t;
    }
    EXPECT_EQ(weather.GetPendingDrops(), nAfter) << "no drops after the first fifth";
    // 2.05 seconds of a period of 2 would be a progress of 1.025; the check below shows it is held
    // at 1.
    frame.fRealTime = 102.05f;
    Collect();
    EXPECT_FALSE(Trickle()->IsEnabled()) << "over after the period";
    EXPECT_FLOAT_EQ(progress.Compute(), 1.0f);
}

TEST_F(UnderWaterViewGl, APlayersViewDrawingIntoTheBackBufferTakesTheLensWaterOnItsFirstDive)
{
    // The environment's own post effects are off, and the player's view
    // has no reason to keep a frame of its own.
    LoadUnder({kUnderBits, "", "<trickles><period val=\"2\" /></trickles>"});
    const int32_t nKeptLevel = m_pApi->m_nShaderLevel;
    m_pApi->m_nShaderLevel = 3;
    CMainCamera main(1);
    main.EnablePostEffects(false);
    ASSERT_FALSE(main.NeedsOwnTargets());
    ASSERT_EQ(main.GetTargets().GetTargetCount(), 0u);
    // Looked up afresh at each call, because the view has no such effect until its first dive.
    const auto trickle = [&main]() -> PostProcessing::PostEffect* {
        auto* pQueue = dynamic_cast<PostEffectQueue*>(main.GetPostEffects());
        return pQueue ? pQueue->FindEffect(UNDERWATER::TRICKLES::kEffectName) : nullptr;
    };
    // The medium is set by hand and no position is tested, so only the flag and the real time
    // drive the result.
    const auto collect = [&](bool bUnder, float fRealTime) {
        CurrentFrame().fRealTime = fRealTime;
        main.m_bUnderWater = bUnder;
        Under().AddToRenderCycle(main, *m_pEnvironment);
    };
    collect(false, 100.0f);
    EXPECT_EQ(main.GetTargets().GetTargetCount(), 0u) << "above water it draws into the back buffer";
    EXPECT_EQ(trickle(), nullptr);
    collect(true, 100.0f);
    EXPECT_EQ(main.GetTargets().GetTargetCount(), 1u) << "a dive gives it a frame of its own";
    ASSERT_NE(trickle(), nullptr);
    EXPECT_FALSE(trickle()->IsEnabled()) << "no trickle under water";
    EXPECT_FALSE(main.ArePostEffectsEnabled()) << "the environment's post effects stay off";
    collect(false, 100.5f);
    EXPECT_TRUE(trickle()->IsEnabled()) << "water runs down the lens";
    // Three seconds after the dive at 100 lies past the period of 2, while 100.5 above was still
    // within it.
    collect(false, 103.0f);
    EXPECT_FALSE(trickle()->IsEnabled()) << "over after the period";
    main.EnablePostEffects(false);
    EXPECT_EQ(main.GetTargets().GetTargetCount(), 1u) << "the frame stays its own for the next dive";
    ASSERT_NE(trickle(), nullptr);
    m_pApi->m_nShaderLevel = nKeptLevel;
}

TEST_F(UnderWaterViewGl, BelowTheSurfaceTheWaterAndTheFloorAreDrawnAndAboveNeither)
{
    LoadUnder({kUnderBits, "", "<floor><height val=\"-100\" /></floor>"});
    const auto centre = [](const dxut::BmpImage& image) { return image.PixelRgb(image.width / 2, image.height / 2); };
    // Each channel may be off by up to 4 of 255, which leaves room for rounding and blending.
    const auto near = [](uint32_t rgb, int r, int g, int b) {
        return std::abs(int((rgb >> 16) & 0xFF) - r) <= 4 && std::abs(int((rgb >> 8) & 0xFF) - g) <= 4 &&
               std::abs(int(rgb & 0xFF) - b) <= 4;
    };
    // A level view from -30 meets neither the surface nor the floor at -100, so the centre pixel
    // shows the water's colour alone.
    Aim({0, -30, 0}, {0, -30, 10});
    ASSERT_TRUE(m_camera.IsUnderWater());
    const uint32_t horizon = centre(Draw());
    EXPECT_TRUE(near(horizon, 51, 153, 102)) << std::hex << horizon;
    // The eye is 10 above the floor and looks down on it. The 0.01 along z keeps the view from
    // being parallel to the up vector, for which a look-at has no side axis.
    Aim({0, -90, 0}, {0, -100, 0.01f});
    const uint32_t floor = centre(Draw());
    EXPECT_GT(int((floor >> 16) & 0xFF), 120) << "sand, little water between: " << std::hex << floor;
    // Red above green is what marks sand, since the water's own colour has far more green (153)
    // than red (51).
    EXPECT_GT((floor >> 16) & 0xFF, (floor >> 8) & 0xFF);
    Aim({0, 30, 0}, {0, 30, 10});
    ASSERT_FALSE(m_camera.IsUnderWater());
    EXPECT_FALSE(near(centre(Draw()), 51, 153, 102));
    // The same steep look down, now from above the surface. The check fails only if the pixel
    // passes both sand tests, bright red and red above green.
    Aim({0, 30, 0}, {0, 20, 0.01f});
    const uint32_t below = centre(Draw());
    EXPECT_FALSE(int((below >> 16) & 0xFF) > 120 && ((below >> 16) & 0xFF) > ((below >> 8) & 0xFF))
        << "no floor seen from above: " << std::hex << below;
}

} // namespace
