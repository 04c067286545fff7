// The environment's answers without a device: the under-water test of
// cameras, points and the near-surface band, and the reverb choice.
#include "config/FrameValues.h"
#include "environment/EnvironmentObject.h"
#include "environment/TreeImpostor.h"
#include "sound/SoundPlayParams.h"
#include "view/CCamera.h"
#include "water/WaterObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A camera whose medium the test sets.
class MediumCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 0xF; }
    bool IsUnderWater() const override { return bUnder; }
    bool bUnder = false;
};

// One row of the table: flags, camera pose and wave amplitude go in, the expected medium and
// near-surface flag come out. The last field is an int because it needs a third value beside yes
// and no.
struct CameraCase {
    const char* name;
    uint32_t dwBehaviour;
    uint32_t dwPassFlags;
    float3 eye;
    float3 target;
    float fAmplitude;
    bool bUnder;
    // -1: the near-surface flag is left as it was.
    int nNearSurface;
};

TEST(EnvironmentQueries, CamerasAreUnderWaterByTheirNearPlaneAndTheSea)
{
    const CameraCase cases[] = {
        // Without the Sea bit the water is at height 0 everywhere.
        {"below zero without sea", 0, 0xF, {0, -1, 0}, {0, -1, 10}, 1.0f, true, 1},
        {"above zero without sea", 0, 0xF, {0, 1, 0}, {0, 1, 10}, 1.0f, false, 1},
        {"far above", 0, 0xF, {0, 30, 0}, {0, 30, 10}, 1.0f, false, 0},
        // Reflection passes are never under water and keep the flag.
        {"reflection pass", 0, 0xF0, {0, -50, 0}, {0, -50, 10}, 1.0f, false, -1},
        // The near plane's centre decides, not the eye.
        {"eye above, near plane below", 0, 0xF, {0, 0.2f, 0}, {0, -10, 0}, 1.0f, true, 1},
        // The band is 4 x max(amplitude, 1) around the surface.
        {"band of a calm sea", 0, 0xF, {0, 3.9f, 0}, {0, 3.9f, 10}, 0.25f, false, 1},
        {"outside a calm sea's band", 0, 0xF, {0, 4.1f, 0}, {0, 4.1f, 10}, 0.25f, false, 0},
        {"band of a rough sea", 0, 0xF, {0, 7.9f, 0}, {0, 7.9f, 10}, 2.0f, false, 1},
        // An uninitialised sea answers height 0 as well.
        {"sea bit, sea not started", CEnvironmentObject::Sea, 0xF, {5, -0.5f, 5}, {5, -0.5f, 15}, 1.0f, true, 1},
    };
    for (const CameraCase& c : cases) {
        // A new environment for each row keeps one case's flags and amplitude out of the next.
        CEnvironmentObject environment;
        environment.m_eBehaviour = c.dwBehaviour;
        // Amplitudes below 1 count as 1, so 0.25 gives a band of 4 (3.9 is inside, 4.1 outside)
        // and 2.0 gives a band of 8 (7.9 is inside).
        environment.GetSea()->m_fAmplitude = c.fAmplitude;
        CCamera camera(c.dwPassFlags);
        // The near distance of 0.25 is what the straight-down case rests on: from an eye at 0.2
        // the near plane's centre lies at -0.05, below the surface.
        camera.SetProjection(1.0f, 1.0f, 0.25f, 1000.0f);
        // The up vector is the x axis because one case looks straight down. An up of +y would be
        // parallel to that view and give the camera no basis.
        camera.SetLookAt(c.eye, c.target, {1, 0, 0});
        // Starting from true lets the -1 row pass only if the call leaves the flag alone, and the
        // 0 rows pass only if the call clears it.
        bool bNear = true;
        EXPECT_EQ(environment.IsCameraUnderWater(camera, &bNear), c.bUnder) << c.name;
        EXPECT_EQ(bNear, c.nNearSurface != 0) << c.name;
        // Seven is neither 0 nor 1, so a match below proves that the call wrote the value.
        uint8_t detail = 7;
        EXPECT_EQ(environment.TestCameraUnderWater(camera, detail), c.bUnder) << c.name;
        if (c.nNearSurface >= 0) {
            EXPECT_EQ(detail, uint8_t(c.nNearSurface)) << c.name;
        }
        // A point answers from the same sea.
        EXPECT_EQ(environment.IsPointUnderWater(c.eye), c.eye.y < 0.0f) << c.name;
    }
}

TEST(EnvironmentQueries, ReverbFollowsTheCamerasMediumOnlyWhenItChanges)
{
    // The ids are static, 3 for above the surface and 5 for below. They outlive this environment,
    // so the test sets them back to -1 at its end.
    CEnvironmentObject::SetReverbPresetIds(3, 5);
    // One environment serves all the steps, because a choice depends on the state the step before
    // it left behind.
    CEnvironmentObject environment;
    MediumCamera camera;
    struct Step {
        const char* name;
        bool bUnder;
        int32_t nOverride;
        bool bChanged;
        int32_t nPreset;
    };
    // The order of the rows matters: "still above" sends nothing only because the first frame has
    // already sent preset 3. An expected preset of -1 is the value a new listener starts with.
    const Step steps[] = {
        {"first frame above", false, 0, true, 3},
        {"still above", false, 0, false, -1},
        {"a pending override sends again", false, 1, true, 3},
        {"diving", true, 0, true, 5},
        {"still under", true, 0, false, -1},
        {"surfacing", false, 0, true, 3},
    };
    for (const Step& s : steps) {
        camera.bUnder = s.bUnder;
        LISTENER_PARAMS listener;
        listener.nSpare = s.nOverride;
        environment.SelectReverbPreset(listener, camera);
        EXPECT_EQ((listener.nMask & LISTENER_PARAMS::Environment) != 0, s.bChanged) << s.name;
        EXPECT_EQ(listener.nEnvironment, s.nPreset) << s.name;
        // Sending a preset uses up the override: the third step goes in with 1 and comes out with
        // 0.
        EXPECT_EQ(listener.nSpare, s.bChanged ? 0 : s.nOverride) << s.name;
        EXPECT_EQ(environment.GetLastListenerState(), s.bUnder ? 1 : 0) << s.name;
    }
    // A medium without a preset leaves the listener and the state alone.
    CEnvironmentObject::SetReverbPresetIds(3, -1);
    // The last step left the state at 0, so this is both a change of medium and a pending
    // override. Neither sends anything while the under-water preset is -1.
    camera.bUnder = true;
    LISTENER_PARAMS listener;
    listener.nSpare = 1;
    environment.SelectReverbPreset(listener, camera);
    EXPECT_EQ(listener.nMask, 0);
    EXPECT_EQ(listener.nEnvironment, -1);
    EXPECT_EQ(listener.nSpare, 1);
    EXPECT_EQ(environment.GetLastListenerState(), 0);
    CEnvironmentObject::SetReverbPresetIds(-1, -1);
}

TEST(EnvironmentQueries, IslandsAndTreeLayersKeepTheirOrder)
{
    CEnvironmentObject environment;
    CWaterObject a, b;
    environment.RegisterIsland(&a, &b);
    environment.RegisterIsland(&a, nullptr);
    // Three calls leave two islands: registering a again neither adds it nor displaces the mesh at
    // index 0. The third call passes b as its own mesh, yet index 1 holds no mesh, so an island's
    // index does not promise the mesh it was registered with.
    environment.RegisterIsland(&b, &b);
    ASSERT_EQ(environment.GetIslandCount(), 2u);
    EXPECT_EQ(environment.GetIsland(1), &b);
    EXPECT_EQ(environment.GetIslandMesh(0), &b);
    EXPECT_EQ(environment.GetIslandMesh(1), nullptr);
    // An index one past the end answers null instead of failing, and the tree layers below do the
    // same.
    EXPECT_EQ(environment.GetIsland(2), nullptr);
    TreeImpostor layers[3] = {{"", ""}, {"", ""}, {"", ""}};
    for (TreeImpostor& layer : layers)
        environment.AddTreeLayer(&layer);
    // Removing the middle layer closes the gap: layers[2] moves from index 2 to index 1, so an
    // index held across a removal may name another layer.
    environment.RemoveTreeLayer(&layers[1]);
    ASSERT_EQ(environment.GetTreeLayerCount(), 2u);
    EXPECT_EQ(environment.GetTreeLayer(0), &layers[0]);
    EXPECT_EQ(environment.GetTreeLayer(1), &layers[2]);
    EXPECT_EQ(environment.GetTreeLayer(2), nullptr);
}

TEST(EnvironmentQueries, ANewEnvironmentHasTheDescriptionsDefaults)
{
    CEnvironmentObject environment;
    EXPECT_EQ(environment.GetName(), StringA("NONE"));
    EXPECT_EQ(environment.GetFogSize(), 40001.0f);
    const UnifiedFogParams& fog = environment.GetFog(false);
    EXPECT_EQ(fog.fStart, 40000.0f);
    // The default fog lies between 40000 and 40001, a band one unit deep, and the fog size above
    // equals its end.
    EXPECT_EQ(fog.fEnd, 40001.0f);
    EXPECT_FLOAT_EQ(fog.vcColor.x, 0.7f);
    EXPECT_EQ(fog.vcBottomColor.x, 0.0f);
    EXPECT_FLOAT_EQ(environment.GetSunDirection().x, std::sqrt(0.5f));
    EXPECT_EQ(environment.m_DirLight.Specular.w, 20.0f);
    EXPECT_EQ(environment.GetFloorHeight(), -100.0f);
    EXPECT_EQ(environment.GetWind().x, 3.0f);
    EXPECT_EQ(environment.m_scatteringPower, 0.0f);
    EXPECT_FALSE(environment.IsParticleLightingAllowed());
    // This assignment replaces the whole set of flags, so the Shadows bit alone is enough to allow
    // particle lighting.
    environment.m_eBehaviour = CEnvironmentObject::Shadows;
    EXPECT_TRUE(environment.IsParticleLightingAllowed());
}

} // namespace

namespace {

TEST(EnvironmentQueries, EachEnvironmentKeepsTheFlagManagerOfItsFlags)
{
    auto pFirst = std::make_unique<CEnvironmentObject>();
    auto pSecond = std::make_unique<CEnvironmentObject>();
    CFlagVQManager* pManager = CFlagVQManager::Find(pFirst.get());
    ASSERT_NE(pManager, nullptr);
    EXPECT_NE(CFlagVQManager::Find(pSecond.get()), pManager) << "one manager per environment";
    EXPECT_EQ(pManager->GetEntryCount(), 0u);
    // The address is taken while the object lives and serves afterwards only as a lookup key.
    // Nothing may create another environment before that lookup, as it could get the same address.
    const IEnvironment* pGone = pFirst.get();
    pFirst.reset();
    EXPECT_EQ(CFlagVQManager::Find(pGone), nullptr) << "it goes with its environment";
    EXPECT_NE(CFlagVQManager::Find(pSecond.get()), nullptr);
}

} // namespace
