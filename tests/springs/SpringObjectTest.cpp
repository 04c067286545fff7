// The spring base on a test kind with a fixed force: the gate, sub-steps,
// Verlet with fade, relaxation and the motion estimate.
#include "springs/CSpringObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "config/ISceneRoot.h"
#include "edax/FieldName.h"
#include "view/CPointLight.h"
#include "view/CSpotLight.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pushes every particle with one force; can end the frame's simulation.
class PushedSpring : public CSpringObject {
public:
    explicit PushedSpring(size_t nParticles)
    {
        m_particles.resize(nParticles);
        for (SpringParticle& p : m_particles)
            p.nMovable = 1;
        m_timeQuantum = 0.01f;
        m_relaxPasses = 1;
        m_verletFade = 1.0f;
        m_bVisible = true;
    }
    bool ApplyForces() override
    {
        ++nCalls;
        if (!bContinue)
            return false;
        for (SpringParticle& p : m_particles)
            p.vcForce = vcForce;
        return true;
    }

    float3 vcForce{1.0f, 0.0f, 0.0f};
    bool bContinue = true;
    int nCalls = 0;
};

class StillRoot : public ISceneRoot {
public:
    const SceneClock& Clock() const override { return clock; }
    void AdvanceClock() override {}
    void ResetClock() override {}
    void Pause() override {}
    void Resume() override {}
    void SetFixedTimeMode(bool) override {}
    void UpdateScene() override {}
    SceneClock clock;
};

// Sees boxes whose placed centre lies within 10 units of the origin.
class NearCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    int32_t IsBoxVisibleRelative(const AABB& box, const float4x3& mWorld) const override
    {
        return Length(TransformPoint(box.Center(), mWorld)) <= 10.0f ? 0 : -1;
    }
};

class WindyEnvironment : public IEnvironment {
public:
    float2 GetWind() const override { return wind; }
    float2 wind;
};

class SpringObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = CurrentFrame();
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().pRoot = &m_root;
        CurrentFrame().pEnvironment = nullptr;
    }
    void TearDown() override { CurrentFrame() = m_saved; }

    static void Step(CSpringObject& spring, float dt)
    {
        CurrentFrame().fStep = dt;
        spring.Update(float4x3::Identity());
    }

    FrameValues m_saved;
    StillRoot m_root;
};

TEST_F(SpringObjectTest, TheGateLetsThroughOnlyVisibleRunningSaneSteps)
{
    const struct {
        float dt;
        bool paused;
        bool visible;
        bool simulated;
    } cases[] = {
        {0.5f, false, true, true},      {0.5001f, false, true, false}, {0.02f, true, true, false},
        {0.02f, false, false, false},   {0.0000005f, false, true, false}, {-0.02f, false, true, true},
        {std::nanf(""), false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        m_root.clock.bPaused = c.paused;
        PushedSpring spring(1);
        spring.m_bVisible = c.visible;
        spring.SetLocalMatrix(float4x3{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}});
        Step(spring, c.dt);
        EXPECT_EQ(spring.nCalls > 0, c.simulated);
        // The world matrix follows every frame.
        EXPECT_EQ(spring.GetWorldMatrixRelative().Translation(), (float3{2, 0, 0}));
    }
}

TEST_F(SpringObjectTest, SubStepsOfTheQuantumEndWithTheRest)
{
    // 0.025 s in quanta of 0.01: steps of 0.01, 0.01 and 0.005 s from rest
    // under a unit force.
    PushedSpring spring(1);
    spring.m_relaxPasses = 0;
    Step(spring, 0.025f);
    EXPECT_EQ(spring.nCalls, 3);
    const float x1 = 0.0001f, x2 = x1 + x1 + 0.0001f, x3 = x2 + (x2 - x1) + 0.000025f;
    EXPECT_NEAR(spring.m_particles[0].vcPosition.x, x3, 1e-7f);
    EXPECT_NEAR(spring.m_particles[0].vcPrevious.x, x2, 1e-7f);
    EXPECT_EQ(spring.m_particles[0].vcForce, float3{}) << "cleared after each step";

    // Fade 0 keeps no momentum: every step moves by the force alone.
    PushedSpring damped(1);
    damped.m_verletFade = 0.0f;
    Step(damped, 0.03f);
    EXPECT_NEAR(damped.m_particles[0].vcPosition.x, 0.0003f, 1e-7f);
}

TEST_F(SpringObjectTest, PinnedParticlesAndRelaxationPasses)
{
    // A unit rod pinned at one end, pulled by 0.2 a sub-step from rest over two
    // sub-steps: each pass takes half the error off the moving end (the pinned
    // end takes none).
    const struct {
        uint32_t passes;
        float length;
        float tolerance;
    } cases[] = {{0, 1.6f, 1e-4f}, {1, 1.2f, 1e-4f}, {6, 1.0f, 0.02f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passes);
        PushedSpring spring(2);
        spring.m_relaxPasses = c.passes;
        spring.m_particles[0].nMovable = 0;
        spring.m_particles[0].vcForce = float3{5, 5, 5}; // a pinned particle keeps even its force
        spring.m_particles[1].vcPosition = spring.m_particles[1].vcPrevious = float3{1, 0, 0};
        spring.m_constraints.push_back({&spring.m_particles[0], &spring.m_particles[1], 1.0f});
        spring.vcForce = float3{2000.0f, 0.0f, 0.0f};
        Step(spring, 0.02f);
        EXPECT_EQ(spring.m_particles[0].vcPosition, float3{});
        EXPECT_EQ(spring.m_particles[0].vcForce, (float3{2000.0f, 0.0f, 0.0f}));
        const float length = Length(spring.m_particles[1].vcPosition - spring.m_particles[0].vcPosition);
        EXPECT_NEAR(length, c.length, c.tolerance);
    }
    // Two pinned ends, or two coinciding particles, change nothing.
    PushedSpring fixed(2);
    for (SpringParticle& p : fixed.m_particles)
        p.nMovable = 0;
    fixed.m_particles[1].vcPosition = float3{3, 0, 0};
    fixed.m_constraints.push_back({&fixed.m_particles[0], &fixed.m_particles[1], 1.0f});
    fixed.Relax();
    EXPECT_EQ(fixed.m_particles[1].vcPosition, (float3{3, 0, 0}));
    PushedSpring same(2);
    same.m_constraints.push_back({&same.m_particles[0], &same.m_particles[1], 1.0f});
    same.Relax();
    EXPECT_EQ(same.m_particles[0].vcPosition, float3{});
    EXPECT_EQ(same.m_particles[1].vcPosition, float3{});
}

TEST_F(SpringObjectTest, ForcesThatStopLeaveTheParticlesButKeepTheMotion)
{
    PushedSpring spring(3);
    spring.bContinue = false;
    spring.m_vcPrevPos = float3{0.1f, 0.0f, 0.0f};
    Step(spring, 0.1f);
    EXPECT_EQ(spring.nCalls, 1);
    for (const SpringParticle& p : spring.m_particles)
        EXPECT_EQ(p.vcPosition, float3{});
    EXPECT_NEAR(spring.m_vcNegVelocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(spring.m_vcAcceleration.x, -10.0f, 1e-3f);
    EXPECT_EQ(spring.m_vcPrevPos, float3{});
}

TEST_F(SpringObjectTest, MotionUpAndAirFlowInTheLocalFrame)
{
    // Turned a quarter round the z axis (rows X = (0, 1, 0), Y = (-1, 0, 0)):
    // world up is local x.
    PushedSpring spring(1);
    spring.bContinue = false;
    spring.SetLocalMatrix(float4x3{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}});
    Step(spring, 0.1f);
    EXPECT_NEAR(spring.m_vcLocalUp.x, 1.0f, 1e-6f);
    EXPECT_NEAR(spring.m_vcLocalUp.y, 0.0f, 1e-6f);
    // Moving +x at 1 unit a second in still air: the flow comes from +x,
    // which is local -y.
    spring.m_vcPrevPos = float3{0.1f, 0.0f, 0.0f};
    Step(spring, 0.1f);
    EXPECT_NEAR(spring.m_vcAirFlow.x, 1.0f, 1e-5f);
    EXPECT_NEAR(spring.m_vcLocalAirFlow.y, -1.0f, 1e-5f);

    // A jump faster than about 31.6 units a second is no motion.
    spring.SetLocalMatrix(float4x3::Identity());
    spring.m_vcPrevPos = float3{10, 0, 0};
    Step(spring, 0.1f);
    EXPECT_EQ(spring.m_vcNegVelocity, float3{});

    // A singular world matrix: zero up and zero local air flow.
    PushedSpring flat(1);
    flat.bContinue = false;
    flat.SetLocalMatrix(float4x3{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}});
    Step(flat, 0.1f);
    EXPECT_EQ(flat.m_vcLocalUp, float3{});
    EXPECT_EQ(flat.m_vcLocalAirFlow, float3{});
}

TEST_F(SpringObjectTest, CamerasDecideTheNextFramesSimulation)
{
    NearCamera camera;
    PushedSpring spring(1);
    spring.m_boxLocal = AABB({-1, -1, -1}, {1, 1, 1});
    const struct {
        float3 at;
        int32_t parentVisibility;
        int32_t answer;
        bool visible;
    } cases[] = {
        {{0, 0, 5}, 0, 0, true}, {{0, 0, 50}, 0, -1, false}, {{0, 0, 50}, 1, 1, true}, {{0, 0, 10.5f}, 0, -1, false},
    };
    for (const auto& c : cases) {
        spring.SetLocalMatrix(float4x3{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, c.at});
        spring.Update(float4x3::Identity());
        EXPECT_EQ(spring.AddToRenderCycle(camera, c.parentVisibility, 0), c.answer);
        EXPECT_EQ(spring.m_bVisible, c.visible);
    }
}

TEST_F(SpringObjectTest, TheEnvironmentsWindBlowsAgainstTheMotion)
{
    // Wind (x, z) = (3, -2) on a carrier moving +x at 1: flow (1 - 3, 0, 0 + 2).
    WindyEnvironment environment;
    environment.wind = float2{3.0f, -2.0f};
    CurrentFrame().pEnvironment = &environment;
    PushedSpring spring(1);
    spring.bContinue = false;
    spring.m_vcPrevPos = float3{0.1f, 0.0f, 0.0f};
    Step(spring, 0.1f);
    EXPECT_NEAR(spring.m_vcAirFlow.x, -2.0f, 1e-5f);
    EXPECT_NEAR(spring.m_vcAirFlow.y, 0.0f, 1e-5f);
    EXPECT_NEAR(spring.m_vcAirFlow.z, 2.0f, 1e-5f);
    EXPECT_NEAR(spring.m_vcLocalAirFlow.z, 2.0f, 1e-5f);
}

TEST_F(SpringObjectTest, LightsThatTouchTheBoxAreSortedByKind)
{
    PushedSpring spring(1);
    spring.m_boxLocal = AABB({-1, -1, -1}, {1, 1, 1});
    spring.Update(float4x3::Identity());
    CPointLight nearPoint, farPoint;
    nearPoint.m_world.Range = 5.0f;
    nearPoint.m_world.Position[0] = 3.0f;
    farPoint.m_world.Range = 1.0f;
    farPoint.m_world.Position[0] = 30.0f;
    CSpotLight spot;
    spot.m_world.Theta = 0.5f;
    LightList lights;
    lights.AddTail(&farPoint);
    lights.AddTail(&nearPoint);
    lights.AddTail(&spot);
    lights.AddTail(nullptr);
    spring.m_subset.m_dwFlags = 0x80000000u;
    spring.ApplyLights(lights);
    ASSERT_EQ(spring.m_subset.m_aPointLights.GetSize(), 1u);
    EXPECT_EQ(spring.m_subset.m_aPointLights[0].Position[0], 3.0f);
    ASSERT_EQ(spring.m_subset.m_aSpotLights.GetSize(), 1u);
    EXPECT_EQ(spring.m_subset.m_aSpotLights[0].Theta, 0.5f);
    EXPECT_EQ(spring.m_subset.m_dwFlags, 0x80000003u);

    // The next frame without lights empties both arrays and their bits.
    spring.ApplyLights(LightList{});
    EXPECT_EQ(spring.m_subset.m_aPointLights.GetSize(), 0u);
    EXPECT_EQ(spring.m_subset.m_aSpotLights.GetSize(), 0u);
    EXPECT_EQ(spring.m_subset.m_dwFlags, 0x80000000u);
}

TEST_F(SpringObjectTest, SteadyFramesAllocateNothing)
{
    // Simulation and light collection, once the light arrays have grown.
    PushedSpring spring(8);
    for (uint32_t i = 0; i + 1 < 8; ++i)
        spring.m_constraints.push_back({&spring.m_particles[i], &spring.m_particles[i + 1], 0.1f});
    spring.m_boxLocal = AABB({-1, -1, -1}, {1, 1, 1});
    CPointLight point;
    point.m_world.Range = 5.0f;
    CSpotLight spot;
    LightList lights;
    lights.AddTail(&point);
    lights.AddTail(&spot);
    Step(spring, 0.02f);
    spring.ApplyLights(lights);
    testsupport::AllocationWindow window;
    for (int frame = 0; frame < 5; ++frame) {
        Step(spring, 0.02f);
        spring.ApplyLights(lights);
    }
    EXPECT_EQ(window.Stop(), 0);
    EXPECT_EQ(spring.m_subset.m_aPointLights.GetSize(), 1u);
}

TEST_F(SpringObjectTest, DescriptionsKeepAUsableQuantum)
{
    EXPECT_EQ(FieldNameToCaption("m_relaxPasses"), StringA("relax_passes"));
    const struct {
        const char* quantum;
        float expected;
    } cases[] = {{"0.02", 0.02f}, {"0", CSpringObject::kMinTimeQuantum}, {"-1", CSpringObject::kMinTimeQuantum},
                 {"nan", 0.01f}}; // not a number: the value stays
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantum);
        PushedSpring spring(1);
        spring.LoadFromString((std::string("<?xml version=\"1.0\"?>\n<root><relax_passes val=\"3\"/>"
                                           "<verlet_fade val=\"0.9\"/><time_quantum val=\"") +
                               c.quantum + "\"/></root>")
                                  .c_str());
        EXPECT_EQ(spring.m_relaxPasses, 3u);
        EXPECT_EQ(spring.m_verletFade, 0.9f);
        EXPECT_EQ(spring.m_timeQuantum, c.expected);
    }
    // Passes beyond the cap would stall every frame; the cap itself stays.
    for (const auto& [pszPasses, nExpected] : {std::pair{"4000000000", CSpringObject::kMaxRelaxPasses},
                                              std::pair{"64", 64u}, std::pair{"0", 0u}}) {
        PushedSpring spring(1);
        spring.LoadFromString(
            (std::string("<?xml version=\"1.0\"?>\n<root><relax_passes val=\"") + pszPasses + "\"/></root>").c_str());
        EXPECT_EQ(spring.m_relaxPasses, nExpected) << pszPasses;
    }
}

} // namespace
