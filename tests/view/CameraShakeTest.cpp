// Camera shake: oscillators from the shared generator, explosions that start
// a shake, its offset over time, and the end of a mission.
#include "CameraFixture.h"

#include "platform/os/Random.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace viewtest {
namespace {

// Checks how a camera turns explosions into a shake, using a fixed configuration and a game clock
// moved by hand. Explode sends an event through a shared signal, so a single call reaches the
// fixture's own camera as well as cameras a test makes itself. Each camera copes with the event on
// its own and records the start time, source and peak, which the tests read directly from its
// fields. GetShakeOffset then works out the offset from those fields and the current game time. A
// start time below zero means that no shake has begun.
GameSettings::ShakeConfig MakeShakeConfig() {
    GameSettings::ShakeConfig c;
    c.freq_min = 10.0f;
    c.freq_max = 20.0f;
    c.ampl_min = 0.1f;
    c.ampl_max = 0.2f;
    c.noise_freq_min = 1.0f;
    c.noise_freq_max = 2.0f;
    c.noise_ampl_min = 0.01f;
    c.noise_ampl_max = 0.02f;
    c.duration = 3.0f;
    c.energy_mul_coef = 2.0f;
    c.min_energy_forshake = 50.0f;
    c.max_dist = 100.0f;
    return c;
}

class CameraShakeTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        // The seed comes before the camera is made, because a new camera draws its oscillators
        // from this generator. The fixed seed gives the same shake in each run.
        os::Random::Seed(7);
        m_pCamera = std::make_unique<CCamera>(1, &m_config);
        m_pCamera->SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        // Shakes begun without moving the clock therefore start at 10, and a shake's age is the
        // game time minus 10.
        SetGameTime(10.0f);
    }
    void TearDown() override {
        m_pCamera.reset();
        CameraFixture::TearDown();
    }
    static void SetGameTime(float t) { CurrentFrame().fGameTime = t; }
    static void Explode(const float3& p, float fEnergy, float fRadius, bool bUnconditional = false) {
        // The slots run inside emit, so the camera's fields can be read as soon as this returns.
        ExplosionSignal().emit(ExplosionEvent{p, fEnergy, fRadius, bUnconditional});
    }

    // The camera is given the address of this configuration. Members are destroyed in reverse
    // order, so declaring it first keeps it alive longer than the camera.
    GameSettings::ShakeConfig m_config = MakeShakeConfig();
    std::unique_ptr<CCamera> m_pCamera;
};

TEST_F(CameraShakeTest, OscillatorsDrawFromTheSharedGeneratorWithinTheirRanges) {
    os::Random::Seed(3);
    // Four components with a frequency and an amplitude each take eight draws, in turn: even
    // indices are frequencies, odd ones amplitudes.
    int draws[8];
    for (int& d : draws)
        d = os::Random::Next();
    os::Random::Seed(3);
    ShakeOscillator osc;
    ShakeOscillator::Randomize(osc, 1.0f, 3.0f, -1.0f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        // A draw is mapped linearly onto the range: 0 gives 1 and 32767 gives 3.
        EXPECT_FLOAT_EQ(osc.frequency[i], 1.0f + float(draws[2 * i]) * 2.0f / 32767.0f) << i;
        EXPECT_FLOAT_EQ(osc.amplitude[i], -1.0f + float(draws[2 * i + 1]) * 2.0f / 32767.0f) << i;
    }
    ShakeOscillator one;
    one.frequency[0] = 0.25f;
    one.amplitude[0] = 2.0f;
    one.frequency[1] = 100.0f;
    one.amplitude[1] = 1e-8f;  // negligible: counts nothing
    // At frequency 0.25, one second is a quarter of a cycle, where a sine stands at its peak, so
    // the full amplitude of 2 comes back.
    EXPECT_NEAR(ShakeOscillator::Evaluate(one, 1.0f), 2.0f, 1e-5f);
    EXPECT_EQ(ShakeOscillator::Evaluate(ShakeOscillator(), 0.3f), 0.0f);

    // Each camera draws six oscillators, noise first, each axis its own values.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(m_pCamera->m_shakeOsc[i].frequency[0], 10.0f);
        EXPECT_LE(m_pCamera->m_shakeOsc[i].frequency[0], 20.0f);
        EXPECT_GE(m_pCamera->m_noiseOsc[i].amplitude[3], 0.01f);
        EXPECT_LE(m_pCamera->m_noiseOsc[i].amplitude[3], 0.02f);
    }
    EXPECT_NE(m_pCamera->m_shakeOsc[0].frequency[0], m_pCamera->m_shakeOsc[1].frequency[0]);
}

TEST_F(CameraShakeTest, ExplosionsShakeByDistanceRadiusAndEnergy) {
    struct Case {
        const char* name;
        float3 position;
        float energy;
        float radius;
        bool unconditional;
        bool shakes;
    };
    // The energy limit of 50 is inclusive. With radius 10 the reach is 20, so a source at 10
    // shakes and one at 30 does not. The unconditional flag lifts that reach, but not the
    // configured range of 100.
    const Case cases[] = {
        {"energy equal to the minimum", {0, 0, 10}, 50.0f, 10.0f, false, true},
        {"energy below the minimum", {0, 0, 10}, 49.9f, 10.0f, false, false},
        {"beyond twice the radius", {0, 0, 30}, 100.0f, 10.0f, false, false},
        {"beyond twice the radius, unconditional", {0, 0, 30}, 100.0f, 10.0f, true, true},
        {"beyond the range, unconditional", {0, 0, 101}, 100.0f, 1000.0f, true, false},
    };
    for (const Case& c : cases) {
        // A new camera for each case starts without a shake, so an earlier case cannot decide the
        // result.
        CCamera camera(1, &m_config);
        camera.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        Explode(c.position, c.energy, c.radius, c.unconditional);
        EXPECT_EQ(camera.m_fShakeStart >= 0.0f, c.shakes) << c.name;
        if (c.shakes) {
            EXPECT_EQ(camera.m_vcShakeSource, c.position) << c.name;
            EXPECT_FLOAT_EQ(camera.m_fShakeStart, 10.0f) << c.name;
        }
    }
    // The strength grows toward the edge of the range: s = q / R^2 - 0.75.
    Explode({0, 0, 90}, 100.0f, 0.0f, true);
    // At 90 of 100 the ratio of squares is 0.81, so s is 0.06 and the peak 0.5144. The fixture's
    // camera also heard the cases above, but their sources were near and gave 0.5, so this
    // stronger one replaces them.
    const float s = 0.81f - 0.75f;
    EXPECT_NEAR(m_pCamera->m_fShakePeak, 4.0f * s * s + 0.5f, 1e-5f);
    // The camera's own range replaces the game setting.
    m_pCamera->SetShakeMaxDist(-50.0f);
    // The sign is dropped: -50 is stored as 50.
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakeMaxDist, 50.0f);
    // Clearing the running shake by hand means that a start still below zero can only come from
    // the explosion being refused. At 60 it is outside the new range of 50, though inside the
    // configured 100.
    m_pCamera->m_fShakeStart = -1.0f;
    m_pCamera->m_fShakeLevel = 0.0f;
    Explode({0, 0, 60}, 100.0f, 100.0f, true);
    EXPECT_LT(m_pCamera->m_fShakeStart, 0.0f);
}

TEST_F(CameraShakeTest, AWeakerExplosionNeverReplacesARunningShake) {
    Explode({0, 0, 99}, 100.0f, 100.0f);  // near the edge: strong
    const float fPeak = m_pCamera->m_fShakePeak;
    // The clock moves on so that a replaced shake would show a start of 11 instead of 10.
    SetGameTime(11.0f);
    Explode({0, 0, 1}, 100.0f, 100.0f);  // close by: the weakest strength, 0.5
    EXPECT_EQ(m_pCamera->m_vcShakeSource, float3(0, 0, 99));
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakeStart, 10.0f);
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakePeak, fPeak);

    // A fake shake replaces it only when stronger, and keeps the source.
    m_pCamera->FakeShake(fPeak * 0.5f);
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakeStart, 10.0f);
    m_pCamera->FakeShake(fPeak * 2.0f);
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakeStart, 11.0f);
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakePeak, fPeak * 2.0f);
    EXPECT_EQ(m_pCamera->m_vcShakeSource, float3(0, 0, 99));
    // Infinity would win a plain comparison with the peak, so non-finite strengths have to be
    // turned away separately.
    m_pCamera->FakeShake(std::numeric_limits<float>::quiet_NaN());
    m_pCamera->FakeShake(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(m_pCamera->m_fShakePeak, fPeak * 2.0f);
}

TEST_F(CameraShakeTest, OffsetRunsFromAHundredthOfASecondToTheDurationAndFadesAtTheEnd) {
    float3 offset;
    EXPECT_FALSE(m_pCamera->GetShakeOffset(offset)) << "no shake";
    m_pCamera->FakeShake(1.0f);  // starts at 10
    struct Case {
        float time;
        bool running;
    };
    // The window includes its start and excludes its end: age 0.01 already runs, while age 3 is
    // over.
    const Case cases[] = {{10.005f, false}, {10.01f, true}, {11.0f, true}, {12.9f, true}, {13.0f, false},
                          {14.0f, false}};
    for (const Case& c : cases) {
        SetGameTime(c.time);
        EXPECT_EQ(m_pCamera->GetShakeOffset(offset), c.running) << c.time;
    }

    // The offset is the shake scaled by level and coefficient plus the
    // noise, which fades over the last half second.
    const float ages[] = {1.0f, 2.75f};
    for (float fAge : ages) {
        m_pCamera->FakeShake(0.0f);
        m_pCamera->m_fShakeStart = 10.0f;
        m_pCamera->m_fShakePeak = 1.0f;
        SetGameTime(10.0f + fAge);
        ASSERT_TRUE(m_pCamera->GetShakeOffset(offset));
        // Age 1 gives a third, which is raised to 0.5 and yields a level of about 0.356. Age 2.75
        // gives 0.917 and about 0.017. The subtracted constant is close to exp(-4), so the level
        // comes down to about zero at the full duration.
        const float u = std::max(fAge / 3.0f, 0.5f);
        const float fLevel = (std::exp(-4.0f * u * u) - 0.01832f) * 1.0186619f;
        EXPECT_NEAR(m_pCamera->m_fShakeLevel, fLevel, 1e-6f) << fAge;
        // At age 2.75 a quarter of a second is left, so the noise is halved; at age 1 it is at
        // full strength.
        const float B = fAge > 2.5f ? 2.0f * (3.0f - fAge) : 1.0f;
        // The factor 2 is energy_mul_coef. It and the level apply to the shake alone, not to the
        // noise. Index 1 is the oscillator pair of the y axis.
        const float expected = ShakeOscillator::Evaluate(m_pCamera->m_shakeOsc[1], fAge) * fLevel * 2.0f
            + ShakeOscillator::Evaluate(m_pCamera->m_noiseOsc[1], fAge) * B;
        EXPECT_NEAR(offset.y, expected, 1e-5f) << fAge;
    }
}

TEST_F(CameraShakeTest, ADisabledShakeKeepsItsSourceButGivesNoOffset) {
    m_pCamera->SetShakeEnabled(false);
    Explode({0, 0, 50}, 100.0f, 100.0f);
    EXPECT_EQ(m_pCamera->m_vcShakeSource, float3(0, 0, 50));
    SetGameTime(11.0f);
    float3 offset;
    EXPECT_FALSE(m_pCamera->GetShakeOffset(offset));
    // The shake recorded while disabled is one second old here, out of three, so it shows as soon
    // as shaking is enabled.
    m_pCamera->SetShakeEnabled(true);
    EXPECT_TRUE(m_pCamera->GetShakeOffset(offset));
}

TEST_F(CameraShakeTest, TheEndOfAMissionDisconnectsEveryCamera) {
    CCamera second(2, &m_config);
    second.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // One call cuts both cameras off from the signal, so neither records the next explosion.
    DisconnectExplosionSlots();
    Explode({0, 0, 50}, 100.0f, 100.0f);
    EXPECT_LT(m_pCamera->m_fShakeStart, 0.0f);
    EXPECT_LT(second.m_fShakeStart, 0.0f);
    EXPECT_FALSE(second.m_explosionConnection.connected());
    // Enabling again connects once more.
    second.EnableShake();
    Explode({0, 0, 50}, 100.0f, 100.0f);
    EXPECT_GE(second.m_fShakeStart, 0.0f);
    EXPECT_LT(m_pCamera->m_fShakeStart, 0.0f);
}

} // namespace
} // namespace viewtest
