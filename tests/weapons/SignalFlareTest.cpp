// The signal flare: the climb to its height, the fall at its own speed with
// the wind, the flickering light, removal at the sea, and descriptions that
// leave out or garble their numbers.
#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/IGravitySource.h"
#include "naval/SignalFlareRecord.h"
#include "view/CPointLight.h"
#include "weapons/SignalFlareObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Weather : IEnvironment, IGravitySource {
    float GetGravity() const override { return -9.81f; }
    float2 GetWind() const override { return vcWind; }
    float2 vcWind{};
};

class SignalFlareTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 30.0f;

    void SetUp() override
    {
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        m_pRoot->SetEnvironment(&m_weather);
        v.pEnvironment = &m_weather;
        v.fGameTime = 0.0f;
        v.fStep = kStep;
        m_flare.max_height = 100.0f;
        m_flare.falling_velocity = 3.0f;
        m_flare.light_start = 1.0f;
        m_flare.light_end = 30.0f;
        m_flare.light_color = float3{1.0f, 0.2f, 0.1f};
    }
    void TearDown() override
    {
        m_pRoot->Release();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
    }

    // One frame of the scene: the clock by hand, then the root's update,
    // which releases a flare that answers false.
    void Frame()
    {
        CurrentFrame().fGameTime += kStep;
        CurrentFrame().fStep = kStep;
        m_pRoot->Update(float4x3::Identity());
    }
    // Frames until the flare turns; the number of frames, or -1.
    int FramesToApex(SignalFlareObject& flare, int nMax = 2000)
    {
        for (int i = 1; i <= nMax; ++i) {
            Frame();
            if (flare.GetPhase() == SignalFlareObject::kFalling)
                return i;
        }
        return -1;
    }

    CRootObject* m_pRoot = nullptr;
    Weather m_weather;
    SignalFlareRecord m_flare;
};

TEST_F(SignalFlareTest, TurnsAtItsHeightAboveTheLaunchPoint)
{
    struct Case {
        float fUpward;
        float fLow;
        float fHigh;
    };
    // Straight up, the climb ends at the height within one frame's travel;
    // an upward launch goes higher, a downward one stays lower.
    const float fFrameTravel = std::sqrt(19.62f * 100.0f) * kStep;
    const Case cases[] = {{0.0f, 100.0f - fFrameTravel, 100.0f + fFrameTravel},
                          {10.0f, 100.0f + fFrameTravel, 1e9f},
                          {-10.0f, -1e9f, 100.0f - fFrameTravel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fUpward);
        SignalFlareObject* pFlare = SignalFlareObject::Fire(m_flare, {5.0f, 2.0f, 7.0f}, {0.0f, c.fUpward, 0.0f});
        ASSERT_NE(pFlare, nullptr);
        ObjectPtr flare(pFlare);
        EXPECT_EQ(pFlare->GetParent(), m_pRoot);
        EXPECT_EQ(pFlare->GetLight()->GetParent(), nullptr);
        ASSERT_GT(FramesToApex(*pFlare), 0);
        const float fApex = pFlare->GetFlightPosition().y - 2.0f;
        EXPECT_GE(fApex, c.fLow);
        EXPECT_LE(fApex, c.fHigh);
        // The fall takes its own speed at once, lit.
        EXPECT_EQ(pFlare->GetFlightVelocity().y, -3.0f);
        EXPECT_EQ(pFlare->GetLight()->GetParent(), pFlare);
        EXPECT_TRUE(pFlare->GetLight()->IsEnabled());
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(pFlare->GetFlightVelocity().y, -3.0f);
        pFlare->Release();
    }
}

TEST_F(SignalFlareTest, SecondLaunchChangesNothing)
{
    SignalFlareObject* pFlare = SignalFlareObject::Fire(m_flare, {0.0f, 2.0f, 0.0f}, {});
    ASSERT_NE(pFlare, nullptr);
    Frame();
    const float3 p = pFlare->GetFlightPosition();
    const float3 v = pFlare->GetFlightVelocity();
    pFlare->Launch({100.0f, 50.0f, 100.0f}, {10.0f, 10.0f, 10.0f});
    EXPECT_EQ(pFlare->GetFlightPosition().x, p.x);
    EXPECT_EQ(pFlare->GetFlightPosition().y, p.y);
    EXPECT_EQ(pFlare->GetFlightVelocity().y, v.y);
    EXPECT_EQ(pFlare->GetPhase(), SignalFlareObject::kRising);
    pFlare->Release();
}

TEST_F(SignalFlareTest, OnlyAFallingFlareDriftsAndItsLightFlickers)
{
    m_weather.vcWind = float2{4.0f, -2.0f};
    SignalFlareObject* pFlare = SignalFlareObject::Fire(m_flare, {0.0f, 2.0f, 0.0f}, {6.0f, 0.0f, 0.0f});
    ASSERT_NE(pFlare, nullptr);
    // Climbing, the boat's speed carries it and dies slowly; the wind does not.
    Frame();
    const float fFirstVx = pFlare->GetFlightVelocity().x;
    EXPECT_LT(fFirstVx, 6.0f);
    EXPECT_GT(fFirstVx, 5.9f);
    EXPECT_EQ(pFlare->GetFlightPosition().z, 0.0f);
    ASSERT_GT(FramesToApex(*pFlare), 0);
    // Falling, x and z move with the wind beyond the velocity.
    float fMin = 2.0f;
    float fMax = -1.0f;
    float fPrev = -1.0f;
    int nChanges = 0;
    for (int i = 0; i < 60; ++i) {
        const float3 p = pFlare->GetFlightPosition();
        const float vx = pFlare->GetFlightVelocity().x;
        Frame();
        const float3 q = pFlare->GetFlightPosition();
        // The root steps its own clock.
        const float dt = CurrentFrame().fStep;
        EXPECT_NEAR(q.x - p.x, (pFlare->GetFlightVelocity().x + 4.0f) * dt, 1e-4f);
        EXPECT_NEAR(q.z - p.z, -2.0f * dt, 1e-4f);
        EXPECT_LE(std::fabs(pFlare->GetFlightVelocity().x), std::fabs(vx));
        const float fStrength = pFlare->GetLight()->m_world.Color[0];
        EXPECT_NEAR(pFlare->GetLight()->m_world.Color[1], fStrength * 0.2f, 1e-5f);
        EXPECT_EQ(pFlare->GetLight()->m_world.Specular[0], fStrength);
        fMin = std::min(fMin, fStrength);
        fMax = std::max(fMax, fStrength);
        nChanges += fStrength != fPrev ? 1 : 0;
        fPrev = fStrength;
    }
    EXPECT_GE(fMin, 0.25f);
    EXPECT_LE(fMax, 1.0f);
    EXPECT_GT(nChanges, 50);
    pFlare->Release();
}

TEST_F(SignalFlareTest, SeaEndsTheFlight)
{
    // Launched under the sea: gone on its first update, light and all.
    SignalFlareObject* pUnder = SignalFlareObject::Fire(m_flare, {0.0f, -5.0f, 0.0f}, {});
    ASSERT_NE(pUnder, nullptr);
    ObjectPtr under(pUnder);
    Frame();
    EXPECT_EQ(under.Get(), nullptr);

    // A short flight comes down and leaves the scene at the surface.
    m_flare.max_height = 5.0f;
    m_flare.falling_velocity = 20.0f;
    ObjectPtr flare(SignalFlareObject::Fire(m_flare, {0.0f, 1.0f, 0.0f}, {}));
    ASSERT_NE(flare.Get(), nullptr);
    for (int i = 0; i < 300 && flare.Get(); ++i)
        Frame();
    EXPECT_EQ(flare.Get(), nullptr);
    EXPECT_EQ(m_pRoot->GetChildCount(), 0u);
}

TEST_F(SignalFlareTest, GarbledDescriptionsStillFlyAndComeDown)
{
    const float fNaN = std::nanf("");
    struct Case {
        float fHeight;
        float fFall;
    };
    for (const Case& c : {Case{0.0f, 3.0f}, Case{-50.0f, 3.0f}, Case{fNaN, 3.0f}, Case{20.0f, 0.0f},
                          Case{20.0f, -4.0f}, Case{20.0f, fNaN}}) {
        SCOPED_TRACE(c.fHeight);
        SCOPED_TRACE(c.fFall);
        SignalFlareRecord garbled = m_flare;
        garbled.max_height = c.fHeight;
        garbled.falling_velocity = c.fFall;
        garbled.light_color = float3{fNaN, 1.0f, 1.0f};
        ObjectPtr flare(SignalFlareObject::Fire(garbled, {0.0f, 30.0f, 0.0f}, {fNaN, 0.0f, INFINITY}));
        auto* pFlare = static_cast<SignalFlareObject*>(flare.Get());
        ASSERT_NE(pFlare, nullptr);
        // No climb at all: it turns on the first update.
        if (!(c.fHeight > 0.0f)) {
            Frame();
            EXPECT_EQ(pFlare->GetPhase(), SignalFlareObject::kFalling);
        }
        for (int i = 0; i < 3000 && flare.Get(); ++i) {
            const float3 p = pFlare->GetFlightPosition();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            ASSERT_TRUE(std::isfinite(pFlare->GetLight()->m_world.Color[0]));
            Frame();
        }
        EXPECT_EQ(flare.Get(), nullptr);
    }
}

TEST_F(SignalFlareTest, ReleasedBeforeItsApexTakesItsLightAlong)
{
    // Under the sanitizers a light never attached would show as a leak.
    SignalFlareObject* pFlare = SignalFlareObject::Fire(m_flare, {0.0f, 2.0f, 0.0f}, {});
    ASSERT_NE(pFlare, nullptr);
    Frame();
    EXPECT_EQ(pFlare->GetLight()->GetParent(), nullptr);
    pFlare->Release();
    // Never launched either.
    auto* pIdle = new SignalFlareObject(m_flare);
    EXPECT_EQ(pIdle->GetPhase(), SignalFlareObject::kIdle);
    pIdle->Release();
}

TEST_F(SignalFlareTest, CabinLaunchFiresAFlareInTheScene)
{
    SignalFlareObject::RegisterLaunch();
    EXPECT_TRUE(SignalFlareLaunch::Launch(m_flare, {0.0f, 3.0f, 0.0f}, {}));
    ASSERT_EQ(m_pRoot->GetChildCount(), 1u);
    auto* pFlare = dynamic_cast<SignalFlareObject*>(m_pRoot->GetChild(0));
    ASSERT_NE(pFlare, nullptr);
    EXPECT_EQ(pFlare->GetPhase(), SignalFlareObject::kRising);
    SignalFlareLaunch::Register(nullptr);
}

} // namespace
