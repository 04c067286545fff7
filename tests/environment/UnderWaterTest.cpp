// The underwater view without a device: the light projection of known
// points, the caustic frame choice, the shafts' placement and count, the
// bubbles' decay, the trickle's progress and the record's field names.
#include "config/FrameValues.h"
#include "edax/FieldName.h"
#include "environment/LightProjection.h"
#include "environment/UnderWater.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using UNDERWATER = CEnvironmentObject::UNDERWATER;

float3 Project(const float4x3& m, const float3& p)
{
    return TransformPoint(p, m);
}

struct ProjectionCase {
    const char* name;
    float3 scale, origin, direction;
    float fAngle;
    float3 point;
    float3 expected;
};

TEST(UnderWaterProjection, KnownPointsMapAlongTheLightOntoTheTiledPlane)
{
    const float kQuarter = 1.5707963f;
    const ProjectionCase cases[] = {
        // Straight down: x and z divided by the tile, centred by 0.5; y kept.
        {"top-down", {50, 1, 50}, {}, {0, -1, 0}, 0.0f, {25, -7, -50}, {1.0f, -7, -0.5f}},
        // A horizontal light gives the same top-down mapping.
        {"horizontal light", {50, 1, 50}, {}, {1, 0, 0}, 0.0f, {25, -7, -50}, {1.0f, -7, -0.5f}},
        // Along a slanted light a point slides back to where its ray meets y = 0:
        // L = (1, -1, 0) puts (10, -10, 0) over (0, 0, 0).
        {"slanted", {10, 1, 10}, {}, {1, -1, 0}, 0.0f, {10, -10, 0}, {0.5f, -10, 0.5f}},
        {"slanted in z", {10, 1, 10}, {}, {0, -2, 1}, 0.0f, {0, -20, 10}, {0.5f, -20, 0.5f}},
        // The origin moves the tiling.
        {"origin", {10, 1, 10}, {20, 0, -10}, {0, -1, 0}, 0.0f, {20, 3, -10}, {0.5f, 3, 0.5f}},
        // A quarter turn takes x into -w.
        {"rotated", {10, 1, 10}, {}, {0, -1, 0}, kQuarter, {10, 0, 0}, {0.5f, 0, -0.5f}},
    };
    for (const ProjectionCase& c : cases) {
        const float3 p = Project(BuildLightProjection(c.scale, c.origin, c.direction, c.fAngle), c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.name;
    }
}

TEST(UnderWaterCaustics, TheFrameFollowsTheGameTimeOverThePeriod)
{
    struct Case {
        uint32_t nFrames;
        float fPeriod, fTime;
        uint32_t nExpected;
    };
    const Case cases[] = {
        {16, 2.0f, 1.0f, 8},  {16, 2.0f, 2.0f, 0},   {16, 2.0f, 0.0f, 0}, {16, 2.0f, 0.99f, 7},
        {2, 1.0f, 0.75f, 1},  {1, 1.0f, 123.0f, 0},
        // A period of 0 or less would divide by it: the first frame shows.
        {16, 0.0f, 1.0f, 0},  {16, -1.0f, 1.0f, 0},
        // Before the clock runs (a negative time) the choice stays in range.
        {16, 2.0f, -1.0f, 8}, {16, 1e-30f, 1e30f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UNDERWATER::CAUSTICS::FrameAt(c.nFrames, c.fPeriod, c.fTime), c.nExpected)
            << c.nFrames << " frames, period " << c.fPeriod << ", time " << c.fTime;
}

TEST(UnderWaterCaustics, TheValuesKeepTheirSideWhenTheSunTurns)
{
    UNDERWATER::CAUSTICS caustics;
    caustics.Init(float3(0.5f, -1, 0));
    // Without frames on disk both lists are empty.
    EXPECT_TRUE(caustics.GetFrames(true).IsEmpty());
    EXPECT_FALSE(caustics.HoldsUnder());
    EXPECT_FLOAT_EQ(caustics.GetData()[13], 1.0f) << "the over light points up";
    EXPECT_FLOAT_EQ(caustics.GetData()[15], -350.0f);
    EXPECT_FLOAT_EQ(caustics.GetData()[16], -350.0f);
    caustics.SelectUnder();
    caustics.SetUnderDirection(float3(1, -1, 0));
    EXPECT_TRUE(caustics.HoldsUnder());
    EXPECT_FLOAT_EQ(caustics.GetData()[12], 1.0f) << "the new under direction";
    // The slope reaches the projection: one tile of 50 per unit of depth.
    EXPECT_FLOAT_EQ(caustics.GetData()[3], 1.0f / 50.0f);
    caustics.SelectOver();
    caustics.SetUnderDirection(float3(0, -1, 1));
    EXPECT_FALSE(caustics.HoldsUnder());
    EXPECT_FLOAT_EQ(caustics.GetData()[3], 0.0f);
}

struct ShaftFixture {
    UNDERWATER::CAUSTICS caustics;
    UNDERWATER::FLOOR floor;
    UNDERWATER::LIGHTS lights;
    std::vector<UNDERWATER::LIGHTS::Vertex> vertices;
    std::vector<uint16_t> indices;

    void Fill(const float3& vcLight)
    {
        caustics.Init(vcLight);
        lights.FillShafts(caustics, floor, vertices, indices);
    }
};

TEST(UnderWaterLights, ShaftsStandWithinTheSquareAndRiseAlongTheLight)
{
    for (const float3& light : {float3(0.5f, -1.0f, 0.25f), float3(0, -1, 0), float3(1, 0, 0)}) {
        ShaftFixture f;
        f.lights.dwNumParticles = 50;
        f.lights.fDistance = 4.0f;
        f.Fill(light);
        ASSERT_EQ(f.vertices.size(), 200u);
        ASSERT_EQ(f.indices.size(), 300u);
        const float fLength = 100.0f;  // min(|-350|, |-100|) x 1
        const float kx = std::fabs(light.y) < 1e-6f ? 0.0f : light.x / light.y;
        const float kz = std::fabs(light.y) < 1e-6f ? 0.0f : light.z / light.y;
        const float4x3 under = f.caustics.GetUnderProjection();
        for (uint32_t i = 0; i < 50; ++i) {
            const UNDERWATER::LIGHTS::Vertex& top = f.vertices[i * 4 + 1];
            const float3 plane = Project(under, top.base);
            EXPECT_LE(std::fabs(plane.x), 4.0f + 1e-3f);
            EXPECT_LE(std::fabs(plane.z), 4.0f + 1e-3f);
            EXPECT_NEAR(top.base.y, -fLength / 2, 1e-3f);
            EXPECT_FLOAT_EQ(top.fGlow, 1.0f);
            EXPECT_NEAR(top.rise.x, kx * 50.0f, 1e-3f);
            EXPECT_NEAR(top.rise.z, kz * 50.0f, 1e-3f);
            EXPECT_FLOAT_EQ(f.vertices[i * 4 + 2].rise.y, -50.0f);
            const float fWidth = f.vertices[i * 4 + 3].fSide * 2.0f;
            EXPECT_GE(fWidth, 50.0f * 0.2f - 1e-3f);
            EXPECT_LE(fWidth, 50.0f * 0.325f + 1e-3f);
            const uint16_t expected[6] = {uint16_t(4 * i), uint16_t(4 * i + 1), uint16_t(4 * i + 2),
                                          uint16_t(4 * i + 2), uint16_t(4 * i + 1), uint16_t(4 * i + 3)};
            for (uint32_t k = 0; k < 6; ++k)
                EXPECT_EQ(f.indices[i * 6 + k], expected[k]);
        }
    }
}

TEST(UnderWaterLights, MoreShaftsThanSixteenBitIndicesReachAreCut)
{
    ShaftFixture f;
    f.lights.dwNumParticles = 20000;
    f.Fill(float3(0, -1, 0));
    EXPECT_EQ(f.lights.dwNumParticles, UNDERWATER::LIGHTS::kMaxShafts);
    ASSERT_EQ(f.vertices.size(), 4u * UNDERWATER::LIGHTS::kMaxShafts);
    EXPECT_EQ(f.indices.back(), 65535u);
}

TEST(UnderWaterBubbles, TheBurstDecaysByItsAttenuation)
{
    struct Case {
        float fAttenuation, fStep, fExpected;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 0.0f},   // the step limits k to 1: empty in one frame
        {0.5f, 1.0f, 20.0f},  // half of 40
        {1.0f, 0.0f, 40.0f},  // a paused frame keeps them
        {-3.0f, 1.0f, 40.0f}, // a negative rate never adds bubbles
    };
    for (const Case& c : cases) {
        UNDERWATER::BUBBLES bubbles;
        bubbles.dwNumParticles = 40;
        bubbles.fAttenuation = c.fAttenuation;
        bubbles.Refill();
        bubbles.Decay(c.fStep);
        EXPECT_FLOAT_EQ(bubbles.GetRemaining(), c.fExpected) << c.fAttenuation << " over " << c.fStep;
    }
}

TEST(UnderWaterTrickles, ProgressRunsOverThePeriodAfterTheLastDive)
{
    UNDERWATER::TRICKLES trickles;
    FrameValues& frame = CurrentFrame();
    const float fOld = frame.fRealTime;
    // Never under water: the trickle is long over.
    frame.fRealTime = 10.0f;
    EXPECT_FLOAT_EQ(trickles.GetProgress(), 1.0f);
    trickles.fPeriod = 0.0f;
    EXPECT_FLOAT_EQ(trickles.GetProgress(), 1.0f) << "no period: over at once";
    frame.fRealTime = fOld;
}

TEST(UnderWaterRecord, FieldsKeepTheirDeclaredNames)
{
    const std::pair<const char*, const char*> names[] = {
        {"(float&)fDisplacement", "float_f_displacement"},
        {"(float&)fSpeed", "float_f_speed"},
        {"(float2&)vcSize", "float2_vc_size"},
        {"(float4&)vcColor", "float4_vc_color"},
        {"vcEmmiterSize", "emmiter_size"},
        {"fBlackHeight", "black_height"},
    };
    for (const auto& [pszMember, pszCaption] : names)
        EXPECT_EQ(FieldNameToCaption(pszMember), pszCaption) << pszMember;
}

} // namespace
