// The cloud layer without a device: how generation shares the particles out
// and places the clouds, the lighting towards the sun, the particle sort,
// the drift and wrap, the distance to the camera, the shadow texture's
// sampling and the sunlight query's early answers.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "edax/FieldName.h"
#include "environment/Cloud.h"
#include "environment/CloudObject.h"
#include "environment/CloudShadow.h"
#include "environment/EnvironmentObject.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// A camera with a place and pass bits the test sets.
class PlacedCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return dwFlags; }
    float3 GetEyePosition() const override { return eye; }
    float GetFarDistance() const override { return 20000.0f; }
    bool IsUnderWater() const override { return bUnder; }
    float3 eye;
    // Bit 0x1 marks a main pass, in which the layer sorts its clouds; the draw order test swaps in
    // 0x10, which does not.
    uint32_t dwFlags = 0x1;
    bool bUnder = false;
};

// Gives a test its own layer and a fixed random sequence. The frame values are reached through
// CurrentFrame() and outlive a single test, so Unbind runs before and after the body; otherwise a
// step or clock time set by one test could reach the next.
class CloudLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().vcOrigin = float3();
        // Generate draws from this shared generator, so a fixed seed makes the clouds the same on
        // each run. Tests that need another sequence seed again right before they generate.
        os::Random::Seed(7);
    }
    void TearDown() override { CurrentFrame().Unbind(); }

    CCloudObject layer;
};

// Adds up the particles assigned to the clouds, not the ones drawn; GetDrawnParticles() may be
// lower than nParticles, so the two sums can differ.
uint32_t SumOfParticles(const CCloudObject& clouds)
{
    uint32_t n = 0;
    for (const CLOUD& cloud : clouds.GetClouds())
        n += cloud.nParticles;
    return n;
}

// nExpectedTotal differs from nParticles only where the request is larger than the layer accepts.
struct SplitCase {
    const char* name;
    uint32_t nClouds;
    uint32_t nParticles;
    uint32_t nExpectedTotal;
};

TEST_F(CloudLayer, GenerationSharesTheParticlesOutAndPlacesEachCloudsSpheres)
{
    // The same layer is generated anew for each row, so nothing of the previous clouds may remain:
    // the second row must shrink six clouds to one. In the last row 40000 particles at four
    // vertices each would need 160000 vertices, more than the 65536 a 16-bit index can address, so
    // the total is cut to kMaxParticles.
    const SplitCase cases[] = {
        {"several clouds", 6, 1800, 1800},
        {"one cloud takes all", 1, 300, 300},
        {"fewer particles than seeds", 3, 7, 7},
        {"more than 16-bit indices reach", 2, 40000, CCloudObject::kMaxParticles},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer.num_clouds = c.nClouds;
        layer.num_particles = c.nParticles;
        layer.Generate();
        ASSERT_TRUE(layer.IsGenerated());
        ASSERT_EQ(layer.GetClouds().GetSize(), c.nClouds);
        EXPECT_EQ(SumOfParticles(layer), c.nExpectedTotal);
        // The even share, rounded down: 1800 / 6 = 300, but 7 / 3 = 2. What the rounding leaves
        // over has to land in the last cloud, or the sum above would fall short.
        const uint32_t q = c.nExpectedTotal / c.nClouds;
        uint32_t nUsed = 0;
        for (uint32_t k = 0; k < c.nClouds; ++k) {
            const CLOUD& cloud = layer.GetClouds()[k];
            EXPECT_EQ(cloud.dwIndex, k);
            nUsed += cloud.nParticles;
            // Every cloud but the last ends between k + 0.5 and k + 1 shares.
            if (k + 1 < c.nClouds) {
                // With q = 300 the first cloud ends between 150 and 300 and the second between 450
                // and 600. The + 1 leaves room for rounding down, which matters for small shares
                // such as q = 2.
                EXPECT_GE(nUsed + 1, uint32_t(double(q) * (k + 0.5)));
                EXPECT_LE(nUsed, q * (k + 1));
            }
            // A cloud with fewer particles than kMaxSeedSpheres gets one sphere per particle, so
            // the sphere count never exceeds the particle count.
            EXPECT_EQ(cloud.nSpheres, std::min(cloud.nParticles, CLOUD::kMaxSeedSpheres));
            EXPECT_LE(cloud.GetDrawnParticles(), cloud.nParticles);
            EXPECT_GE(cloud.GetDrawnParticles(), cloud.nSpheres);
            EXPECT_EQ(cloud.mxWorld.Translation().y, layer.height);
        }
        // The clouds' ranges follow each other through the shared buffers.
        EXPECT_EQ(layer.GetNextVertex(), 4 * c.nExpectedTotal);
        // A particle is a quad of four vertices and six indices, so 1800 particles end at 7200 and
        // 10800. The ranges follow the assigned counts, even where a cloud draws fewer.
        EXPECT_EQ(layer.GetNextIndex(), 6 * c.nExpectedTotal);
    }
}

TEST_F(CloudLayer, NoCloudsDescribedBuildsNothing)
{
    layer.num_clouds = 0;
    layer.Generate();
    EXPECT_FALSE(layer.IsGenerated());
    EXPECT_EQ(layer.GetClouds().GetSize(), 0u);
    PlacedCamera camera;
    // An empty layer answers with the same distance as one that is far out of reach, so a caller
    // needs no special case for it.
    EXPECT_EQ(layer.GetDistanceToCamera(camera), CCloudObject::kFarDistance);
}

TEST_F(CloudLayer, TheLargestDrawPicksTheLastCandidate)
{
    // A seed whose first value is the largest the generator gives: the
    // first draw picks the candidate one past the list's end.
    uint32_t seed = 0;
    for (;; ++seed) {
        os::Random::Seed(seed);
        if (os::Random::Next() == os::Random::kMax)
            break;
        // Ends the test with a failure, instead of searching on, if no seed below 2^24 starts with
        // the largest value.
        ASSERT_LT(seed, 1u << 24);
    }
    // The search has already consumed the value it looked for. Seeding again puts it back at the
    // front, so that Generate receives it as its first draw.
    os::Random::Seed(seed);
    layer.num_clouds = 1;
    layer.num_particles = 40;
    layer.bounding = float3(1000.0f, 0.0f, 1000.0f);
    layer.Generate();
    ASSERT_EQ(layer.GetClouds().GetSize(), 1u);
    // The last of the 2 x 2 candidates is the (+500, +500) corner; the
    // jitter moves it at most a quarter of the field.
    const float2 p = layer.GetClouds()[0].vcPosition;
    // The corner lies at 500 and the jitter takes away at most 1000 / 4 = 250, which leaves 250 as
    // the lowest possible coordinate.
    EXPECT_GE(p.x, 250.0f);
    EXPECT_GE(p.y, 250.0f);
}

TEST_F(CloudLayer, GenerationRepeatsWithTheSameSeed)
{
    layer.num_clouds = 3;
    layer.num_particles = 300;
    os::Random::Seed(99);
    layer.Generate();
    std::vector<float> first;
    for (const CLOUD& cloud : layer.GetClouds())
        first.insert(first.end(), {cloud.vcPosition.x, cloud.vcPosition.y, float(cloud.GetDrawnParticles())});
    // The first Generate moved the generator on, so the seed must be set again for the second run
    // to see the same draws. Exact float equality is fair here because identical steps run on
    // identical inputs.
    os::Random::Seed(99);
    layer.Generate();
    std::vector<float> second;
    for (const CLOUD& cloud : layer.GetClouds())
        second.insert(second.end(), {cloud.vcPosition.x, cloud.vcPosition.y, float(cloud.GetDrawnParticles())});
    EXPECT_EQ(first, second);
}

// Two particles, the second straight above the first, lit by a sun
// straight above.
CLOUD TwoParticleCloud(float fOccluderSize)
{
    CLOUD cloud;
    cloud.vcScale = float3(100.0f, 100.0f, 100.0f);
    cloud.vcSizeFactor = float2(1.0f, 1.0f);
    cloud.mxWorld = float4x3::Identity();
    cloud.fLightK = 0.7f;
    // The order matters to the callers: index 0 is the lower particle and index 1 the upper one.
    // Only the upper takes fOccluderSize; the lower stays at 10.
    for (const float y : {0.0f, 100.0f}) {
        CLOUDPARTICLE& p = *cloud.m_aParticles.AddNew();
        p.position = float3(0.0f, y, 0.0f);
        p.size = y > 0.0f ? float3(fOccluderSize, fOccluderSize, fOccluderSize) : float3(10.0f, 10.0f, 10.0f);
    }
    return cloud;
}

TEST(CloudLighting, AParticleAloneIsFullyLitAndAnOccluderTowardsTheSunShadesIt)
{
    const float3 sun(0.0f, 100000.0f, 0.0f);
    CLOUD lone;
    CLOUDPARTICLE& p = *lone.m_aParticles.AddNew();
    p.size = float3(10.0f, 10.0f, 10.0f);
    lone.ComputeLighting(sun);
    for (const float fLight : p.afLight)
        EXPECT_EQ(fLight, 1.0f);

    CLOUD pair = TwoParticleCloud(50.0f);
    pair.ComputeLighting(sun);
    for (uint32_t k = 0; k < 4; ++k) {
        // The limit is 0.999 and not 1, so that a mere rounding difference does not pass for
        // shade.
        EXPECT_LT(pair.m_aParticles[0].afLight[k], 0.999f) << "corner " << k;
        // Nothing lies between the top particle and the sun.
        EXPECT_EQ(pair.m_aParticles[1].afLight[k], 1.0f) << "corner " << k;
    }
    // A larger occluder shades more.
    CLOUD larger = TwoParticleCloud(100.0f);
    larger.ComputeLighting(sun);
    EXPECT_LT(larger.m_aParticles[0].afLight[0], pair.m_aParticles[0].afLight[0]);
    // With the sun below, the top particle is the one in the shade.
    CLOUD fromBelow = TwoParticleCloud(50.0f);
    // The helper leaves the lower particle at size 10. With the sun below, that one is the
    // occluder, so it gets the size the upper one had in the first pair.
    fromBelow.m_aParticles[0].size = float3(50.0f, 50.0f, 50.0f);
    fromBelow.ComputeLighting(float3(0.0f, -100000.0f, 0.0f));
    EXPECT_EQ(fromBelow.m_aParticles[0].afLight[0], 1.0f);
    EXPECT_LT(fromBelow.m_aParticles[1].afLight[0], 0.999f);
}

TEST(CloudSort, KeysComeOutLargestFirstWithTiesInTheirOrder)
{
    const std::vector<std::vector<float>> cases = {
        {},
        {5.0f},
        {1.0f, 9.0f, 3.0f, 9.0f, 0.0f, 1e9f, 2.5f},
        {0.0f, 0.0f, 0.0f},
        {1e-30f, 7.0f, 1e-30f, 65536.0f, 256.5f},
    };
    // Both vectors are reused over inputs of 0, 1, 7, 3 and 5 keys, so the sort has to resize its
    // output and must not depend on what an earlier call left in them.
    std::vector<uint32_t> order, scratch;
    for (const std::vector<float>& keys : cases) {
        SortByKeyDescending(keys.data(), uint32_t(keys.size()), order, scratch);
        std::vector<uint32_t> expected(keys.size());
        std::iota(expected.begin(), expected.end(), 0u);
        // A stable sort with a strict comparison keeps equal keys in index order. The third case,
        // with 9 at places 1 and 3, gives 5, 1, 3, 2, 6, 0, 4.
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
        EXPECT_EQ(order, expected);
    }
}

TEST_F(CloudLayer, TheWindMovesCloudsOnlyWhileTheClockRuns)
{
    layer.num_clouds = 1;
    layer.num_particles = 20;
    layer.hight_wind = float2(10.0f, -5.0f);
    layer.Generate();
    layer.Update(float4x3::Identity());
    const float2 start = layer.GetClouds()[0].vcPosition;
    // Drift is wind times step: 10 * 2 = 20 along x and -5 * 2 = -10 along the second axis. The
    // start was read after an earlier Update, so the difference holds this one step alone.
    CurrentFrame().fStep = 2.0f;
    layer.Update(float4x3::Identity());
    const float2 moved = layer.GetClouds()[0].vcPosition;
    EXPECT_FLOAT_EQ(moved.x - start.x, 20.0f);
    EXPECT_FLOAT_EQ(moved.y - start.y, -10.0f);
    // Update must carry the new position into the world matrix too, or the cloud would be drawn
    // where it was before the step.
    EXPECT_FLOAT_EQ(layer.GetClouds()[0].mxWorld.Translation().x, moved.x);
}

TEST_F(CloudLayer, ACloudLeavingTheFieldJumpsToItsFarSide)
{
    layer.num_clouds = 1;
    layer.num_particles = 20;
    layer.bounding = float3(2000.0f, 0.0f, 2000.0f);
    layer.Generate();
    layer.Update(float4x3::Identity());
    CLOUD& cloud = layer.MutableClouds()[0];
    // A cloud counts as gone once its whole box has left the field, hence half the field plus half
    // the box: a box 600 wide gives (600 + 2000) / 2 = 1300. The earlier Update is needed because
    // worldBox is read here.
    const float half = (cloud.worldBox.Size().x + 2000.0f) * 0.5f;
    cloud.vcPosition = float2(half + 5.0f, 0.0f);
    layer.Update(float4x3::Identity());
    // The cloud lands exactly on the opposite limit; the 5 units of overshoot are not carried
    // over. With a limit of 1300 it goes from 1305 to -1300.
    EXPECT_FLOAT_EQ(cloud.vcPosition.x, -half);
    EXPECT_FLOAT_EQ(cloud.vcPosition.y, 0.0f);
}

TEST_F(CloudLayer, DistanceToTheCameraIsNeverNegativeAndMeasuresToTheNearestBox)
{
    layer.num_clouds = 1;
    layer.num_particles = 30;
    layer.Generate();
    layer.Update(float4x3::Identity());
    const AABB& box = layer.GetClouds()[0].worldBox;
    PlacedCamera camera;
    camera.eye = box.Center();
    EXPECT_EQ(layer.GetDistanceToCamera(camera), 0.0f);
    // The eye is 300 above the top face, not above the centre: half the box height is added first.
    // A distance measured to the centre would come out too large.
    camera.eye = box.Center() + float3(0.0f, 300.0f, 0.0f) + float3(0.0f, box.Size().y * 0.5f, 0.0f);
    EXPECT_NEAR(layer.GetDistanceToCamera(camera), 300.0f, 0.01f);
    camera.eye = float3(box.Center().x + 1e6f, layer.height, box.Center().z);
    EXPECT_EQ(layer.GetDistanceToCamera(camera), CCloudObject::kFarDistance);
}

TEST_F(CloudLayer, MainPassesSortTheCloudsFarthestFirstAndUnderWaterCamerasQueueNone)
{
    layer.num_clouds = 4;
    layer.num_particles = 80;
    layer.Generate();
    layer.Update(float4x3::Identity());
    PlacedCamera camera;
    // Cloud positions are two-dimensional, and their y is the world's z. The camera therefore
    // stands straight below cloud 2, which makes that cloud the nearest.
    camera.eye = float3(layer.GetClouds()[2].vcPosition.x, 0.0f, layer.GetClouds()[2].vcPosition.y);
    // This pass comes before any sorting one, so the order compared below is still the one
    // Generate left.
    camera.dwFlags = 0x10;
    layer.AddToRenderCycle(camera, 0, -1);
    // A pass without main bits keeps the generation order.
    EXPECT_EQ(layer.GetDrawOrder(), (std::vector<uint32_t>{0, 1, 2, 3}));
    camera.dwFlags = 0x1;
    layer.AddToRenderCycle(camera, 0, -1);
    const std::vector<uint32_t>& order = layer.GetDrawOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), 2u);
    // Squared horizontal distance is enough to compare clouds: the root would not change the
    // order, and the clouds share the layer's height.
    const auto distance = [&](uint32_t k) {
        const float3 t = layer.GetClouds()[k].mxWorld.Translation();
        return (t.x - camera.eye.x) * (t.x - camera.eye.x) + (t.z - camera.eye.z) * (t.z - camera.eye.z);
    };
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_GE(distance(order[i - 1]), distance(order[i]));
}

// A camera whose box test the test decides.
class ShowingCamera : public PlacedCamera {
public:
    // Zero means visible and -1 means outside. The box is ignored, so the step table alone decides
    // when the cloud is in view.
    int32_t IsBoxVisibleRelative(const AABB&, const float4x3&) const override { return bShows ? 0 : -1; }
    bool bShows = true;
};

// A cloud orders its particles when it turns visible and its period has
// passed since the last order: its first visible frame does, a cloud that
// stays in view does not again, and one that comes back into view sorts
// only once its period is over.
TEST_F(CloudLayer, ACloudSortsWhenItTurnsVisibleAfterItsPeriod)
{
    CurrentFrame().fRealTime = 1000.0f;
    layer.num_clouds = 1;
    layer.num_particles = 40;
    layer.Generate();
    layer.Update(float4x3::Identity());
    CLOUD& cloud = layer.MutableClouds()[0];
    ASSERT_GE(cloud.fSortPeriod, 100.0f);
    ASSERT_LE(cloud.fSortPeriod, 150.0f);
    const float3 centre = cloud.mxWorld.Translation();
    ShowingCamera camera;
    // Copies the particles' sort keys. Comparing copies from before and after CullAndSort reveals
    // a sort, because its return value tells visibility and not whether it sorted.
    const auto depths = [&] {
        std::vector<float> keys;
        for (const CLOUDPARTICLE& p : cloud.m_aParticles)
            keys.push_back(p.fDepth);
        return keys;
    };
    struct Step {
        const char* name;
        float fTime;
        bool bShows;
        bool bSorts;
    };
    const float T = cloud.fSortPeriod;
    // The sort at 1000 + T + 7 restarts the period. The last step comes 2 later, well below the
    // minimum period of 100, so the cloud is visible again but keeps its order. The second step
    // shows the opposite: the period is over, yet the cloud never left view.
    const Step steps[] = {{"first visible frame", 1000.0f, true, true},
                          {"still in view past the period", 1000.0f + T + 5.0f, true, false},
                          {"out of view", 1000.0f + T + 6.0f, false, false},
                          {"back after the period", 1000.0f + T + 7.0f, true, true},
                          {"out again", 1000.0f + T + 8.0f, false, false},
                          {"back within the period", 1000.0f + T + 9.0f, true, false}};
    float fEyeX = 5000.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A new eye every step: a sort shows in the particles' keys.
        fEyeX += 1000.0f;
        camera.eye = centre + float3(fEyeX, 0.0f, 0.0f);
        camera.bShows = step.bShows;
        CurrentFrame().fRealTime = step.fTime;
        const std::vector<float> before = depths();
        EXPECT_EQ(cloud.CullAndSort(layer, camera), step.bShows);
        EXPECT_EQ(depths() != before, step.bSorts);
        if (step.bSorts)
            EXPECT_EQ(cloud.fLastSortTime, step.fTime);
    }
}

// The editor's "Refresh" on the layer's own item relights every cloud with
// the layer's present colours and leaves the clouds where they are; other
// commands and items request nothing.
TEST_F(CloudLayer, TheEditorsRefreshRelightsEveryCloudInPlace)
{
    layer.num_clouds = 2;
    layer.num_particles = 60;
    // Without wind, the Update that relights does not move the clouds, so their places can be
    // compared exactly.
    layer.hight_wind = float2(0.0f, 0.0f);
    layer.Generate();
    layer.Update(float4x3::Identity());
    ASSERT_FALSE(layer.IsRelightRequested());
    // One call has the right item with a wrong command, the other the right command on a foreign
    // item; both parts must match before a relight is requested.
    layer.OnContextCommand(CCloudObject::kOwnItem, CCloudObject::kCommandRefresh + 1, nullptr);
    layer.OnContextCommand(3, CCloudObject::kCommandRefresh, nullptr);
    EXPECT_FALSE(layer.IsRelightRequested());

    std::vector<float2> places;
    for (const CLOUD& cloud : layer.GetClouds())
        places.push_back(cloud.vcPosition);
    const float4 red(0.9f, 0.1f, 0.1f, 1.0f);
    // With both colours equal, any blend between them is the same red, so the expected colour does
    // not depend on where a particle sits in its cloud.
    layer.base_color = layer.bottom_color = red;
    layer.OnContextCommand(CCloudObject::kOwnItem, CCloudObject::kCommandRefresh, nullptr);
    EXPECT_TRUE(layer.IsRelightRequested());
    // The command only records the request; the next Update does the relighting and clears the
    // flag.
    layer.Update(float4x3::Identity());
    EXPECT_FALSE(layer.IsRelightRequested());
    for (uint32_t k = 0; k < layer.GetClouds().GetSize(); ++k) {
        const CLOUD& cloud = layer.GetClouds()[k];
        EXPECT_EQ(cloud.vcPosition, places[k]) << k;
        // An empty cloud would skip the loop below and pass without checking a colour.
        ASSERT_FALSE(cloud.m_aParticles.IsEmpty());
        for (const CLOUDPARTICLE& p : cloud.m_aParticles) {
            EXPECT_FLOAT_EQ(p.colour.x, red.x) << k;
            EXPECT_FLOAT_EQ(p.colour.y, red.y) << k;
        }
    }
}

TEST(CloudShadowSampling, BilinearAlphaStaysInsideTheMapAtItsFarEdges)
{
    CloudShadowAlphaMap map;
    map.width = 4;
    map.height = 2;
    // Rows follow each other: 0, 40, 80, 120 is the top row and 200, 200, 200, 255 the bottom one.
    // A coordinate is scaled by the map's size, so u = 0.125 gives 0.125 * 4 = 0.5, midway between
    // 0 and 40.
    map.alpha = {0, 40, 80, 120, 200, 200, 200, 255};
    struct Case {
        float u, v, expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.125f, 0.0f, 20.0f},   // half way between the first two texels
        {0.0f, 0.25f, 100.0f},   // half way down the first column
        {1.0f, 0.0f, 120.0f},    // u = 1 reads the last column, not past it
        {1.0f, 1.0f, 255.0f},
        {0.999f, 0.999f, 255.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CCloudShadow::SampleAlpha(map, c.u, c.v), c.expected, 1.5f) << c.u << ", " << c.v;
    // A map without texels answers zero alpha, which means no shadow, and must not be read.
    EXPECT_EQ(CCloudShadow::SampleAlpha(CloudShadowAlphaMap(), 0.5f, 0.5f), 0.0f);
}

TEST(CloudShadowShift, TheSunsShiftPerHeightIsBoundedForALevelSun)
{
    struct Case {
        float3 light;
        float2 expected;
    };
    // The shift is the light's x and z divided by its y: (0.5, -0.5, -1) gives -1 and 2. The last
    // two rows have no usable slope; dividing by 0.0000001 would throw shadows ten million units
    // per unit of height, so the answer is zero.
    const Case cases[] = {
        {{0, -1, 0}, {0, 0}},
        {{1, -1, 0}, {-1, 0}},
        {{0.5f, -0.5f, -1.0f}, {-1, 2}},
        {{1, 0, 0}, {0, 0}},
        {{1, 0.0000001f, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const float2 s = CCloudShadow::LightShift(c.light);
        EXPECT_FLOAT_EQ(s.x, c.expected.x);
        EXPECT_FLOAT_EQ(s.y, c.expected.y);
    }
}

TEST(CloudShadowFootprint, TheSeaFootprintLiesUnderTheCloudAlongTheSun)
{
    CLOUD cloud;
    cloud.localBox = AABB(float3(-5, -1, -4), float3(5, 1, 4));
    cloud.mxWorld = float4x3({100, 0, 0}, {0, 50, 0}, {0, 0, 200}, {1000, 500, -300});
    // Straight down: the footprint's centre is the cloud's.
    float4x4 m = CCloudShadow::SeaFootprint(cloud, float2(), float3(10, 0, 20));
    // Half the local box times the matrix scale: 5 * 100 = 500 across and 4 * 200 = 800 in depth.
    // The third argument is added to the cloud's place, giving 1000 + 10 and -300 + 20.
    EXPECT_FLOAT_EQ(m.m[0][0], 500.0f);
    EXPECT_FLOAT_EQ(m.m[1][2], 800.0f);
    EXPECT_FLOAT_EQ(m.m[2][1], 800.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 1010.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -280.0f);
    // A sun from the west throws it east by the height over the slope.
    m = CCloudShadow::SeaFootprint(cloud, CCloudShadow::LightShift(float3(1, -1, 0)), float3());
    // The shift is -1 per unit of height, and it is subtracted: 1000 + 500 = 1500.
    EXPECT_FLOAT_EQ(m.m[3][0], 1500.0f);
}

TEST(CloudShadowProjection, DrawnShadowsFallWhereThePointQueryLooks)
{
    // A cloud 500 up at (100, -50), 200 by 100, lit from (1, -1, 0.5): the
    // point under its centre along the light takes the texture's centre.
    CLOUDSHADOWINFO info;
    info.x = 100.0f;
    info.height = 500.0f;
    info.z = -50.0f;
    info.width = 200.0f;
    info.depth = 100.0f;
    const float3 light(1.0f, -1.0f, 0.5f);
    const float4x3 m = CCloudShadow::ShadowProjection(info, light);
    // Two heights are needed, since a projection that ignored y could still pass at one. The shift
    // is (-1, -0.5), so the point is (600, 200) in x and z at y = 0 and (480, 140) at y = 120;
    // both lie on one ray and must reach the same texel.
    for (const float y : {0.0f, 120.0f}) {
        const float2 shift = CCloudShadow::LightShift(light);
        const float3 p(info.x - shift.x * (info.height - y), y, info.z - shift.y * (info.height - y));
        // The point is a row vector multiplied by the matrix; u is read from the first column and
        // v from the third.
        const float u = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
        const float v = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
        EXPECT_NEAR(u, 0.5f, 1e-4f) << y;
        EXPECT_NEAR(v, 0.5f, 1e-4f) << y;
    }
}

TEST(CloudShadowQuery, WithoutInitialisationOrShadowsEveryPointIsInFullSun)
{
    CEnvironmentObject environment;
    CCloudShadow& shadows = *environment.GetCloudShadows();
    EXPECT_EQ(shadows.GetShadowAt(float3()), 1.0f);
    EXPECT_TRUE(shadows.FindCloudAbove(float3()).IsEmpty());
    float afValues[7];
    EXPECT_FALSE(environment.QueryLights(float3(), 1.0f, afValues));
    // The count is still marked as not taken after the queries above, so their early answers did
    // not depend on it.
    EXPECT_EQ(shadows.GetCloudCount(), CCloudShadow::kCountNotTaken);
}

TEST(CloudDescription, TheEnvironmentReadsTheCloudRecordsByTheirFieldNames)
{
    const char* pszXml =
        "<root><dx9c><behaviour val=\"0\"/>"
        "<clouds><technique>MyCloud</technique><height val=\"750\"/><hight_wind><x val=\"4\"/><y val=\"-2\"/>"
        "</hight_wind><num_clouds val=\"3\"/><num_particles val=\"600\"/>"
        "<cloud_shadow_texture>A.dds</cloud_shadow_texture><cloud_shadow_texture>B.dds</cloud_shadow_texture>"
        "</clouds>"
        "<cloud_shadows><sea_flat_technique>Flat</sea_flat_technique><show_shadows val=\"1\"/>"
        "<shadow_alpha val=\"0.5\"/></cloud_shadows></dx9c></root>";
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(pszXml));
    CEnvironmentObject environment;
    ASSERT_TRUE(doc.EnterChild("dx9c"));
    // The loader reads from the element the document currently stands in, so dx9c must be entered
    // first. The qualified name calls the base class version directly, without virtual dispatch.
    environment.EdaxStruct::LoadXml(doc);
    const CCloudObject& clouds = *environment.GetClouds();
    EXPECT_STREQ(clouds.technique.c_str(), "MyCloud");
    EXPECT_EQ(clouds.height, 750.0f);
    EXPECT_EQ(clouds.hight_wind.x, 4.0f);
    EXPECT_EQ(clouds.hight_wind.y, -2.0f);
    EXPECT_EQ(clouds.num_clouds, 3u);
    EXPECT_EQ(clouds.num_particles, 600u);
    // A repeated element appends to the list in document order instead of replacing the earlier
    // value.
    ASSERT_EQ(clouds.cloud_shadow_texture.GetSize(), 2u);
    EXPECT_STREQ(clouds.cloud_shadow_texture[1].c_str(), "B.dds");
    // Fields the file leaves out keep their defaults.
    EXPECT_EQ(clouds.light_k, 0.7f);
    EXPECT_STREQ(clouds.texture.c_str(), "Cloud_Particle04.dds");
    const CCloudShadow& shadows = *environment.GetCloudShadows();
    // A member's key drops the m_ and type prefix and splits the words with underscores:
    // m_sSeaFlatTechnique is read from sea_flat_technique, m_bShowShadows from show_shadows.
    // Renaming such a member would therefore change the key it loads from.
    EXPECT_STREQ(shadows.m_sSeaFlatTechnique.c_str(), "Flat");
    EXPECT_TRUE(shadows.m_bShowShadows);
    EXPECT_EQ(shadows.m_fShadowAlpha, 0.5f);
    EXPECT_EQ(shadows.m_fDiffuseInfluence, 1.0f);
    // The shipped ocean names the third sea's technique by this key.
    EXPECT_STREQ(FieldNameToCaption("m_sSea3Technique").c_str(), "sea3_technique");
}

} // namespace
