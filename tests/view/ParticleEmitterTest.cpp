/*
 * Drives particle emitters through simulated frames and checks how many spawns they request, when
 * and where. The fixture installs a recording ParticleServices, so an emitter's Update ends in a
 * list of ParticleSpawn entries instead of live particles. Tests share the global CurrentFrame
 * values, the installed services and the static quality level, so SetUp prepares these before each
 * test. RunFrames advances the clock and updates the emitter; a test that reuses the emitter
 * rewinds fGameTime, clears what was recorded and calls Start again. The baseline effect has one
 * layer of 10 particles per 2-second period, one every 0.2 seconds, and many expected counts
 * follow from that.
 */
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticleServices.h"
#include "view/ParticleWorldBridge.h"
#include "world/CRootObject.h"

#include "FakeParticleSound.h"

#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Spawns are recorded instead of becoming particles.
struct RecordingParticleServices : ParticleServices {
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        // The name is only recorded, not matched: every lookup yields pEffect, so a test that
        // cares which name was asked for must check sFound.
        sFound = sName.c_str();
        return pEffect;
    }
    CParticleEmitter* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pFor, uint32_t) override
    {
        pCreatedUnder = pParent;
        // Each instance sits behind its own unique_ptr because the emitter keeps a bare pointer to
        // it: the vector may reallocate as it grows, but the instances stay put. The emitter
        // itself belongs to the caller and must go before this service does.
        instances.push_back(std::make_unique<ParticleEffectInstance>());
        instances.back()->m_pEffect = pFor;
        return new CParticleEmitter(instances.back().get());
    }
    // Emitters emit nothing before this time, whatever start time they were given themselves. At 0
    // it holds nothing back.
    float GetStartTime() const override { return fStartTime; }
    void Spawn(CParticleEmitter&, const ParticleSpawn& spawn) override { spawns.push_back(spawn); }

    const ParticleEffectDesc* pEffect = nullptr;
    std::string sFound;
    CAbstract3DObject* pCreatedUnder = nullptr;
    std::vector<std::unique_ptr<ParticleEffectInstance>> instances;
    float fStartTime = 0.0f;
    std::vector<ParticleSpawn> spawns;
};

// Supplies just the eye position that the distance rules measure from. nVisible stays 0, so the
// sphere test answers no throughout, yet nearby layers are still expected to emit at their full
// rate.
struct EyeCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    int32_t IsSphereVisibleRelative(const float3&, float) const override { return nVisible; }
    float3 vcEye;
    int32_t nVisible = 0;
};

struct WaterEnvironment : IEnvironment {
    // The comparison is strict, so a point exactly at the water level counts as above it. An
    // emitter at height 0 is therefore dry at level 0 and submerged at level 5.
    bool IsPointUnderWater(const float3& p) const override { return p.y < fLevel; }
    float fLevel = 0.0f;
};

// A vessel's type id as the vessel library spells it (another address).
struct FakeVessel : CAbstract3DObject {
    explicit FakeVessel(const char* pszTypeId) { m_pTypeId = pszTypeId; }
};

class ParticleEmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping and thinning draw random numbers. A fixed seed gives each test the same
        // sequence on every run, so the tolerances on measured shares cannot fail by chance from
        // one run to the next.
        os::Random::Seed(7);
        CParticleEmitter::SetQuality(2);
        FrameValues& frame = CurrentFrame();
        frame.Unbind();
        frame.fGameTime = frame.fPrevGameTime = 0.0f;
        frame.vcOrigin = float3{};
        ParticleServices::Set(&m_services);
        m_services.pEffect = &m_effect;
        m_effect.period_time = 2.0f;
        m_effect.periods = 2;
        AddLayer("smoke", 10.0f);
        m_instance.m_pEffect = &m_effect;
        m_pEmitter = std::make_unique<CParticleEmitter>(&m_instance);
    }
    void TearDown() override
    {
        // The emitter is destroyed while its services are still installed and its instance still
        // exists; only then is the global service pointer cleared.
        m_pEmitter.reset();
        ParticleServices::Set(nullptr);
        CParticleEmitter::SetQuality(2);
        CurrentFrame().Unbind();
    }

    ParticleDesc& AddLayer(const char* pszName, float fNumber)
    {
        ParticleDesc& layer = *m_effect.particles.AddNew();
        layer.name = pszName;
        layer.behaviour = ParticleDesc::ENABLED;
        layer.camera_mask = 1;
        // A single key at 0 makes the number constant over the whole period. A layer given 0 never
        // emits on schedule and can only spawn through a burst.
        layer.number.AddKey(0.0f, fNumber);
        return layer;
    }

    // Frames of a fixed step from the current time to fEnd; the spawns of
    // each frame are appended to perFrame.
    void RunFrames(float fStep, float fEnd, const float4x3& mParent = float4x3::Identity())
    {
        FrameValues& frame = CurrentFrame();
        // The half-step margin absorbs rounding in the summed clock, so the last frame is neither
        // dropped nor run twice. With a step of 0.1 and an end of 0.1, 0.05 is below the end and
        // one frame runs; then 0.15 is not, and the loop stops. If the clock already stands at
        // fEnd, no frame runs and m_bLastUpdate keeps its old value.
        while (frame.fGameTime + fStep * 0.5f < fEnd) {
            frame.fPrevGameTime = frame.fGameTime;
            frame.fGameTime += fStep;
            frame.fStep = fStep;
            const size_t nBefore = m_services.spawns.size();
            m_bLastUpdate = m_pEmitter->Update(mParent);
            // Entries pile up over successive calls, so a test that works out a share of frames
            // has to clear perFrame before each case.
            perFrame.push_back(m_services.spawns.size() - nBefore);
        }
    }

    RecordingParticleServices m_services;
    ParticleEffectDesc m_effect;
    ParticleEffectInstance m_instance;
    std::unique_ptr<CParticleEmitter> m_pEmitter;
    std::vector<size_t> perFrame;
    bool m_bLastUpdate = true;
};

} // namespace

TEST_F(ParticleEmitterTest, ANumberOfTenPerPeriodEmitsTenEveryPeriodSpreadOverEachFrame)
{
    m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
    // A step of 0.125 is exact in binary, so the frame times carry no rounding error. Six seconds
    // are three periods of 10 spawns.
    RunFrames(0.125f, 6.0f);
    ASSERT_EQ(m_services.spawns.size(), 30u);
    for (int nPeriod = 0; nPeriod < 3; ++nPeriod) {
        int n = 0;
        // Each window excludes its start and includes its end, so a spawn due exactly at 2.0
        // belongs to the first period. The 1e-4 shift keeps rounding from moving it into the next
        // one.
        for (const ParticleSpawn& spawn : m_services.spawns)
            n += spawn.time > 2.0f * nPeriod + 1e-4f && spawn.time <= 2.0f * (nPeriod + 1) + 1e-4f;
        EXPECT_EQ(n, 10) << nPeriod;
    }
    for (const ParticleSpawn& spawn : m_services.spawns) {
        EXPECT_TRUE(spawn.IsAtEmitter());
        EXPECT_EQ(spawn.layer, 0);
    }
    // Two particles due in one half-second frame fall at its middle and its end.
    m_services.spawns.clear();
    RunFrames(0.5f, 6.5f);
    ASSERT_EQ(m_services.spawns.size(), 2u);
    // Spawns due in one frame share it evenly, the last falling on the frame's end: with two due
    // between 6.0 and 6.5 they land at 6.0 + 0.5 * 1/2 and 6.0 + 0.5 * 2/2.
    EXPECT_EQ(m_services.spawns[0].time, 6.25f);
    EXPECT_EQ(m_services.spawns[1].time, 6.5f);
    EXPECT_TRUE(m_pEmitter->IsActive());
}

TEST_F(ParticleEmitterTest, EmissionEndsAfterItsPeriods)
{
    struct Case {
        int32_t count;
        bool oneShot;
        bool updateResult;
        bool active;
    } cases[] = {{1, false, true, false},
                 // A finished one-shot emitter is not stopped: its parent releases it.
                 {1, true, false, true},
                 {CParticleEmitter::kEndless, true, true, true}};
    for (const Case& c : cases) {
        // Rewinding fGameTime alone is enough, because RunFrames sets fPrevGameTime from it before
        // each step.
        CurrentFrame().fGameTime = 0.0f;
        m_services.spawns.clear();
        m_pEmitter = std::make_unique<CParticleEmitter>(&m_instance);
        // A negative start time means the current game time, which is 0 here.
        m_pEmitter->Start(-1.0f, c.count, c.oneShot);
        RunFrames(0.5f, 200.0f);
        EXPECT_EQ(m_bLastUpdate, c.updateResult) << c.count;
        EXPECT_EQ(m_pEmitter->IsActive(), c.active) << c.count;
        // One period gives 10 spawns. The endless emitter runs for 200 seconds, which is 100
        // periods of 10, and its one-shot flag does not end it.
        EXPECT_EQ(m_services.spawns.size(), c.count == 1 ? 10u : 1000u) << c.count;
    }
}

TEST_F(ParticleEmitterTest, BurstsQueueOneSpawnPerLayerAsFarAsTheQueueHasRoom)
{
    AddLayer("flash", 0.0f);
    AddLayer("Debris", 0.0f);
    const float3 point{4.0f, 5.0f, 6.0f};
    m_pEmitter->EmitBurst(3.0f, point);
    ASSERT_EQ(m_pEmitter->GetPendingCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pEmitter->GetPendingSpawn(i).layer, i);
        EXPECT_EQ(m_pEmitter->GetPendingSpawn(i).time, 3.0f);
        EXPECT_EQ(m_pEmitter->GetPendingSpawn(i).position, point);
    }
    // Layer names match without regard to case: "debris" finds the layer added as "Debris", index
    // 2. An unknown name queues nothing, which is why the count stays at 4 below.
    m_pEmitter->EmitLayerByName("debris", -1.0f, point);
    EXPECT_EQ(m_pEmitter->GetPendingSpawn(3).layer, 2);
    m_pEmitter->EmitLayerByName("none", -1.0f, point);
    EXPECT_EQ(m_pEmitter->GetPendingCount(), 4);

    // The return value is the number of slots granted. The queue holds 256, so 4 used plus 251
    // reserved leaves room for exactly one more.
    EXPECT_EQ(m_pEmitter->ReservePendingSpawns(251), 251);
    // The burst wants three slots and gets one. Layers are queued in index order, so layer 0 is
    // kept and the other two are dropped without an error.
    m_pEmitter->EmitBurst(-1.0f, point);
    EXPECT_EQ(m_pEmitter->GetPendingCount(), 256);
    EXPECT_EQ(m_pEmitter->GetPendingSpawn(255).layer, 0);
    EXPECT_EQ(m_pEmitter->ReservePendingSpawns(5), 0);

    // The next update hands every queued spawn over and empties the queue.
    RunFrames(0.1f, 0.1f);
    // The emitter was never started, so the queue is flushed independently of scheduled emission.
    // The count includes the 251 slots that were reserved but never filled in.
    EXPECT_EQ(m_services.spawns.size(), 256u);
    EXPECT_EQ(m_pEmitter->GetPendingCount(), 0);
}

TEST_F(ParticleEmitterTest, CrowdedLayersEmitLessAndOvercrowdedOnesNothing)
{
    struct Case {
        int32_t live;
        double expected;  // share of frames that emit
    } cases[] = {{0, 1.0}, {90, 1.0}, {120, 0.7}, {150, 0.5}, {180, 0.2}, {250, 0.0}};
    // One particle due per frame.
    m_effect.particles[0].max_global = 100;
    // The fixture's key has to go first, as it also sits at 0. Then 16 particles per 2 seconds at
    // 0.125 seconds a frame make exactly one due per frame, so the share of emitting frames equals
    // the chance of a particle being let through.
    m_effect.particles[0].number.Clear();
    m_effect.particles[0].number.AddKey(0.0f, 16.0f);
    for (const Case& c : cases) {
        // The recorder creates no particles, so the live count stays at this value for the whole
        // run. What matters is its ratio to the limit of 100: 90 is still unrestricted, 120 lets
        // about 0.7 through, and 250 lets nothing through.
        m_effect.particles[0].live_count.Set(c.live);
        CurrentFrame().fGameTime = 0.0f;
        perFrame.clear();
        m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        RunFrames(0.125f, 400.0f);
        int nEmitting = 0;
        for (size_t n : perFrame)
            nEmitting += n > 0;
        // The run is 3200 frames long. At a chance of one half the standard deviation of the share
        // is about 0.009, so 0.05 is a wide margin that still tells neighbouring bands apart.
        EXPECT_NEAR(double(nEmitting) / double(perFrame.size()), c.expected, 0.05) << c.live;
    }
}

TEST_F(ParticleEmitterTest, QualityBandsScaleNumberPopulationAndLifetime)
{
    // Levels outside 0 to 2 take the nearest band: 5 behaves like 2, and -3 like 0. Level 1 leaves
    // the number alone and trims only population and lifetime.
    struct Case {
        int32_t quality;
        float number, population, lifetime;
    } cases[] = {{5, 1, 1, 1}, {2, 1, 1, 1}, {1, 1, 0.9f, 0.9f}, {0, 0.5f, 0.7f, 0.6f}, {-3, 0.5f, 0.7f, 0.6f}};
    for (const Case& c : cases) {
        const CParticleEmitter::QualityFactors f = CParticleEmitter::GetQualityFactors(c.quality);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.population, c.population);
        EXPECT_EQ(f.lifetime, c.lifetime);
    }
    CParticleEmitter::SetQuality(0);
    m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
    RunFrames(0.125f, 4.0f);
    // Two periods of 10 at the lowest quality's number factor of 0.5 give 10 spawns instead of 20.
    EXPECT_EQ(m_services.spawns.size(), 10u);
    EXPECT_FLOAT_EQ(m_pEmitter->GetLifetimeFactor(), 0.6f);
}

TEST_F(ParticleEmitterTest, DistantLayersEmitHalfAndFarLayersNothing)
{
    EyeCamera camera;
    CurrentFrame().pCamera = &camera;
    m_effect.particles[0].far_distance = 100.0f;
    m_effect.particles[0].number.Clear();
    m_effect.particles[0].number.AddKey(0.0f, 16.0f);
    // The distances stand for the three bands around a far distance of 100: within it, between one
    // and two times it, and beyond twice it.
    struct Case {
        float distance;
        double expected;
    } cases[] = {{50.0f, 1.0}, {150.0f, 0.5}, {250.0f, 0.0}};
    for (const Case& c : cases) {
        camera.vcEye = float3{0.0f, 0.0f, c.distance};
        CurrentFrame().fGameTime = 0.0f;
        perFrame.clear();
        m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        RunFrames(0.125f, 200.0f);
        int nEmitting = 0;
        for (size_t n : perFrame)
            nEmitting += n > 0;
        EXPECT_NEAR(double(nEmitting) / double(perFrame.size()), c.expected, 0.05) << c.distance;
    }
}

TEST_F(ParticleEmitterTest, LayersFollowTheirSwitchMaskWaterAndSkipChance)
{
    WaterEnvironment water;
    CurrentFrame().pEnvironment = &water;
    // A row expects either 20 spawns, two periods of 10, or none. Water is consulted only for
    // WATER_DEPENDENT layers: without UNDER_WATER they emit above the surface, with it they emit
    // below. The row with mask 0x10 is enabled but shares no bit with the mask of 1 that the
    // emitting rows use.
    struct Case {
        uint32_t behaviour;
        int32_t mask;
        float level;
        float skip;
        size_t expected;
    } cases[] = {
        {ParticleDesc::ENABLED, 1, 0.0f, 0.0f, 20},
        {0, 1, 0.0f, 0.0f, 0},
        {ParticleDesc::ENABLED, 0x10, 0.0f, 0.0f, 0},
        {ParticleDesc::ENABLED | ParticleDesc::WATER_DEPENDENT, 1, 0.0f, 0.0f, 20},
        {ParticleDesc::ENABLED | ParticleDesc::WATER_DEPENDENT, 1, 5.0f, 0.0f, 0},
        {ParticleDesc::ENABLED | ParticleDesc::WATER_DEPENDENT | ParticleDesc::UNDER_WATER, 1, 5.0f, 0.0f, 20},
        {ParticleDesc::ENABLED | ParticleDesc::WATER_DEPENDENT | ParticleDesc::UNDER_WATER, 1, 0.0f, 0.0f, 0},
        {ParticleDesc::ENABLED, 1, 0.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        m_effect.particles[0].behaviour = c.behaviour;
        m_effect.particles[0].camera_mask = c.mask;
        m_effect.particles[0].random_skip = c.skip;
        water.fLevel = c.level;
        CurrentFrame().fGameTime = 0.0f;
        m_services.spawns.clear();
        m_pEmitter->Start(0.0f, 2, false);
        // Two periods end at 4 seconds. Running on to 5 also shows that nothing is emitted after
        // them.
        RunFrames(0.125f, 5.0f);
        EXPECT_EQ(m_services.spawns.size(), c.expected) << c.behaviour << " level " << c.level;
    }
    // Half the particles are skipped at a chance of one half.
    m_effect.particles[0].behaviour = ParticleDesc::ENABLED;
    m_effect.particles[0].random_skip = 0.5f;
    m_effect.particles[0].number.Clear();
    m_effect.particles[0].number.AddKey(0.0f, 2000.0f);
    CurrentFrame().fGameTime = 0.0f;
    m_services.spawns.clear();
    m_pEmitter->Start(0.0f, 1, false);
    // 2000 particles over 200 frames are 10 per frame, and each is skipped or kept by its own
    // draw, not the frame as a whole. About 1000 remain, with a standard deviation of about 22.
    RunFrames(0.01f, 2.0f);
    EXPECT_NEAR(double(m_services.spawns.size()), 1000.0, 60.0);
}

TEST_F(ParticleEmitterTest, BrokenRatesAndPeriodsScheduleNothing)
{
    // Each row breaks one of the three inputs to the rate and keeps the others at working values,
    // so a failure points to a single input. Zero, negative, infinite and not-a-number values must
    // all end in no spawns instead of an unbounded count.
    struct Case {
        float period;
        float multiplier;
        float number;
    } cases[] = {{0.0f, 1.0f, 10.0f},
                 {-2.0f, 1.0f, 10.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f, 10.0f},
                 {2.0f, std::numeric_limits<float>::infinity(), 10.0f},
                 {2.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()},
                 {2.0f, 1.0f, std::numeric_limits<float>::infinity()},
                 {2.0f, 1.0f, -10.0f}};
    for (const Case& c : cases) {
        m_effect.period_time = c.period;
        m_pEmitter->m_fNumberMultiplier = c.multiplier;
        m_effect.particles[0].number.Clear();
        m_effect.particles[0].number.AddKey(0.0f, c.number);
        CurrentFrame().fGameTime = 0.0f;
        m_services.spawns.clear();
        m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        RunFrames(0.1f, 3.0f);
        EXPECT_TRUE(m_services.spawns.empty()) << c.period << " " << c.multiplier << " " << c.number;
    }
}

TEST_F(ParticleEmitterTest, ACollapsedParentStopsTheEmitterAndARestoredOneRestartsIt)
{
    m_pEmitter->Start(0.0f, 1, false);
    RunFrames(0.125f, 0.5f);
    float4x3 collapsed = float4x3::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            collapsed.m[r][c] = 0.0f;
    // The translation stays non-zero on purpose: it is the zeroed axes alone that suspend the
    // emitter.
    collapsed.SetTranslation(float3{1.0f, 2.0f, 3.0f});
    RunFrames(0.125f, 1.0f, collapsed);
    EXPECT_TRUE(m_pEmitter->IsSuspended());
    EXPECT_FALSE(m_pEmitter->IsActive());
    m_services.spawns.clear();
    RunFrames(0.125f, 1.5f, collapsed);
    EXPECT_TRUE(m_services.spawns.empty());

    RunFrames(0.125f, 1.625f);
    EXPECT_FALSE(m_pEmitter->IsSuspended());
    EXPECT_TRUE(m_pEmitter->IsActive());
    // The restart takes the time of the frame that first sees a usable matrix, not the original
    // start time, so the pause leaves no backlog. The count also becomes the effect's own 2
    // periods, replacing the 1 passed to Start.
    EXPECT_EQ(m_pEmitter->GetStartTime(), 1.625f);
    EXPECT_EQ(m_pEmitter->GetCount(), m_effect.periods);
    EXPECT_FALSE(m_pEmitter->IsOneShot());
    RunFrames(0.125f, 3.625f);
    // From 1.625 to 3.625 is one full period of the restarted emission, hence 10.
    EXPECT_EQ(m_services.spawns.size(), 10u);
}

// Velocity lags the world matrix by one update, is smoothed over the frame
// step and dropped above 400 units per second.
TEST_F(ParticleEmitterTest, TheBindingTakesThePositionAndTheSmoothedVelocity)
{
    // The speed is the same 10 in the first and last rows. After three updates the half-second
    // step has taken it over in full, while the quarter-second step has reached only 5. The middle
    // row exceeds the limit and yields zero, not a clamped value.
    struct Case {
        float step;
        float speed;
        float expected;
    } cases[] = {{0.5f, 10.0f, 10.0f}, {0.5f, 600.0f, 0.0f}, {0.25f, 10.0f, 5.0f}};
    for (const Case& c : cases) {
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().vcOrigin = float3{100.0f, 7.0f, 200.0f};
        // A new emitter for each case, so that no earlier matrix or smoothed velocity leaks into
        // the measurement.
        m_pEmitter = std::make_unique<CParticleEmitter>(&m_instance);
        m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        for (int i = 1; i <= 3; ++i) {
            m_pEmitter->SetLocalMatrix(float4x3{float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1},
                                                float3{c.speed * c.step * float(i), 0.0f, 0.0f}});
            // Exactly one frame runs per pass, so each matrix set above is seen by one update.
            RunFrames(c.step, c.step * float(i));
        }
        EXPECT_NEAR(m_instance.m_vcDirection.x, c.expected, 1e-3f) << c.speed;
        EXPECT_NEAR(m_instance.m_vcPosition.x, 100.0f + c.speed * c.step * 3.0f, 1e-2f);
        EXPECT_NEAR(m_instance.m_vcPosition.z, 200.0f, 1e-3f);
        // Only the x and z of the frame's origin are added to the position; its height of 7 is
        // left out.
        EXPECT_NEAR(m_instance.m_vcPosition.y, 0.0f, 1e-3f);
    }
}

// While spawns are due a one-shot sound is offered to play at the emitter
// (it keeps its own pause); a looped sound rides on the emitter until it
// stops. An effect without a sound gets none.
TEST_F(ParticleEmitterTest, AnEffectsSoundPlaysAtTheEmitterOnceMadeOrRidesOnItLooped)
{
    viewtest::FakeParticleSounds sounds;
    m_pEmitter = std::make_unique<CParticleEmitter>(&m_instance);
    EXPECT_EQ(m_pEmitter->GetSound(), nullptr);
    EXPECT_EQ(sounds.calls.nMade, 0);
    for (bool bLooped : {false, true}) {
        SCOPED_TRACE(bLooped);
        FrameValues& frame = CurrentFrame();
        frame.fGameTime = frame.fPrevGameTime = 0.0f;
        sounds.calls = viewtest::SoundCalls{};
        perFrame.clear();
        auto pEffectSound = std::make_unique<viewtest::FakeParticleSound>(sounds.calls);
        pEffectSound->sPath = "boom.wav";
        pEffectSound->bLooped = bLooped;
        m_effect.sound = std::move(pEffectSound);
        // The emitter takes its sound from the effect when it is constructed, so it must be made
        // after m_effect.sound is set. The emitter made above, before there was a sound, has none.
        m_pEmitter = std::make_unique<CParticleEmitter>(&m_instance);
        ASSERT_NE(m_pEmitter->GetSound(), nullptr);
        m_pEmitter->SetLocalMatrix(float4x3{float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}, float3{5, 0, 7}});
        m_pEmitter->Start(0.0f, 1, false);
        RunFrames(0.125f, 3.0f);
        const auto nDue = std::count_if(perFrame.begin(), perFrame.end(), [](size_t n) { return n > 0; });
        // One period at 0.625 particles per frame puts its 10 spawns in separate frames, out of 24
        // frames run. The two asserts make sure that both kinds of frame occur, otherwise the
        // sound checks below would prove little.
        ASSERT_GT(nDue, 3);
        ASSERT_LT(size_t(nDue), perFrame.size()) << "frames after the period spawn nothing";
        EXPECT_EQ(sounds.calls.nAssigned, 1);
        const auto& sound = static_cast<const viewtest::FakeParticleSound&>(*m_pEmitter->GetSound());
        if (!bLooped) {
            EXPECT_EQ(sounds.calls.nPrepared, 1);
            EXPECT_EQ(sounds.calls.nLoopedPlays, 0);
            // The sound is offered once for each frame that spawns, not once per emission;
            // limiting repeats is left to the sound itself.
            ASSERT_EQ(sounds.calls.playedAt.size(), size_t(nDue));
            EXPECT_EQ(sounds.calls.playedAt.front(), float3(5.0f, 0.0f, 7.0f));
            EXPECT_EQ(m_pEmitter->GetChildCount(), 0u);
        } else {
            EXPECT_EQ(sounds.calls.nPrepared, 0);
            EXPECT_TRUE(sounds.calls.playedAt.empty());
            EXPECT_EQ(sounds.calls.nLoopedPlays, 1);
            // A looped sound is attached as a child of the emitter and so moves with it, whereas
            // the one-shot sound above is given a position each time and adds no child.
            EXPECT_EQ(m_pEmitter->GetSound()->Object().GetParent(), m_pEmitter.get());
            // The emission is over: the emitter stops, and its sound with it.
            EXPECT_FALSE(m_pEmitter->IsActive());
            EXPECT_FALSE(sound.bPlaying);
            EXPECT_GE(sounds.calls.nStops, 1);
        }
        // The emitter and then the effect's sound are released here because both sounds report to
        // the local `sounds`, which ends before TearDown runs.
        m_pEmitter.reset();
        m_effect.sound.reset();
    }
}

TEST_F(ParticleEmitterTest, NothingHappensWhilePausedBeforeItsStartOrBeforeTheSystemStarts)
{
    CRootObject* pRoot = new CRootObject();
    CurrentFrame().pRoot = pRoot;
    // Pausing the root that the frame points to holds back emission, although the emitter itself
    // is started and updated.
    pRoot->Pause();
    m_pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
    RunFrames(0.125f, 2.0f);
    EXPECT_TRUE(m_services.spawns.empty());
    pRoot->Resume();
    m_services.fStartTime = 4.0f;
    RunFrames(0.125f, 3.875f);
    EXPECT_TRUE(m_services.spawns.empty());
    // The frame that reaches the hold-off emits its own share, no backlog.
    RunFrames(0.125f, 4.0f);
    // At 5 particles a second, 19 are due by 3.875 and 20 by 4.0, so this frame's share is one. A
    // backlog would have released all 20.
    EXPECT_EQ(m_services.spawns.size(), 1u);
    m_services.spawns.clear();
    m_services.fStartTime = 0.0f;
    // A start time in the future is accepted. Nothing is emitted up to and including 10.0, and the
    // following 2 seconds bring one whole period.
    m_pEmitter->Start(10.0f, CParticleEmitter::kEndless, false);
    RunFrames(0.125f, 10.0f);
    EXPECT_TRUE(m_services.spawns.empty());
    RunFrames(0.125f, 12.0f);
    EXPECT_EQ(m_services.spawns.size(), 10u);
    // The frame's pointer is cleared before the root is released, so it never refers to a released
    // object.
    CurrentFrame().pRoot = nullptr;
    pRoot->Release();
}

TEST_F(ParticleEmitterTest, TheOwnerVesselIsTheParentOrTheGrandparentByTypeName)
{
    m_effect.owner_rotation_lock = 0.5f;
    // The ids are held in strings so that their text equals the type names while their addresses
    // differ from any literal; the match has to compare characters. The strings are declared
    // before the vessels because those keep only the pointers.
    const std::string sNaval = "CNavalObject::TYPEID";
    const std::string sSubmarine = "CSubmarine::TYPEID";
    FakeVessel vessel(sNaval.c_str());
    FakeVessel submarine(sSubmarine.c_str());
    CAbstract3DObject locator;
    // The plain locator stands between submarine and emitter, which makes the submarine the
    // grandparent.
    submarine.AttachChild(&locator);
    CParticleEmitter* pOnVessel = new CParticleEmitter(&m_instance);
    CParticleEmitter* pOnLocator = new CParticleEmitter(&m_instance);
    vessel.AttachChild(pOnVessel);
    locator.AttachChild(pOnLocator);
    for (CParticleEmitter* p : {pOnVessel, pOnLocator})
        p->Start(0.0f, 1, false);
    CurrentFrame().fGameTime = 0.1f;
    // The owner is looked up during the emitter's update, which is reached here through the
    // vessel's own Update over its children.
    vessel.Update(float4x3::Identity());
    submarine.Update(float4x3::Identity());
    EXPECT_EQ(pOnVessel->GetOwnerVessel(), &vessel);
    EXPECT_EQ(pOnLocator->GetOwnerVessel(), &submarine);
    CAbstract3DObject child;
    pOnVessel->AttachChild(&child);
    // Once a child has been attached and detached again, the emitter no longer reports an owner,
    // even though it still hangs on the vessel.
    pOnVessel->DetachChild(&child);
    EXPECT_EQ(pOnVessel->GetOwnerVessel(), nullptr);
    // The tree mixes heap emitters with objects on the stack, so it is taken apart by hand: no
    // parent still lists a child when the deletes and the local destructors run.
    vessel.DetachChild(pOnVessel);
    locator.DetachChild(pOnLocator);
    submarine.DetachChild(&locator);
    delete pOnVessel;
    delete pOnLocator;
}

TEST_F(ParticleEmitterTest, EffectsStartFromTheirNamesWithinTheirFarDistance)
{
    EyeCamera camera;
    CurrentFrame().pCamera = &camera;
    m_effect.particles[0].far_distance = 100.0f;
    camera.vcEye = float3{0.0f, 0.0f, 150.0f};
    CAbstract3DObject parent;
    // Starting an effect is stricter than emitting from a layer: at 150 with a far distance of 100
    // no emitter is made at all, whereas a running layer there would still emit half.
    EXPECT_EQ(StartParticleEffectAt("smoke", float3{}, &parent), nullptr);
    camera.vcEye = float3{0.0f, 0.0f, 90.0f};
    std::unique_ptr<CParticleEmitter> pNear(StartParticleEffectAt("smoke", float3{}, &parent));
    ASSERT_NE(pNear, nullptr);
    EXPECT_EQ(m_services.pCreatedUnder, &parent);
    // Despite the function's name, the emitter comes back created but not started, and the caller
    // has to call Start and to own it.
    EXPECT_FALSE(pNear->IsActive());
    EXPECT_EQ(pNear->GetEffect(), &m_effect);

    CRootObject* pRoot = new CRootObject();
    CAbstract3DObject* pOwner = new CAbstract3DObject();
    CurrentFrame().bInLogic = true;
    pRoot->AttachChild(pOwner);
    CurrentFrame().fGameTime = 5.0f;
    EXPECT_EQ(StartObjectParticleEffect(pOwner, "", float3{1, 1, 1}, float3{}, 1), nullptr);
    CParticleEmitter* pEmitter = StartObjectParticleEffect(pOwner, "smoke", float3{2, 3, 4}, float3{5, 6, 7}, 3);
    ASSERT_NE(pEmitter, nullptr);
    // The emitter is created under the root of the owner's tree but attached to the owner itself.
    // The first vector becomes the scale on the matrix diagonal and the second the offset.
    EXPECT_EQ(m_services.pCreatedUnder, pRoot);
    EXPECT_EQ(pEmitter->GetParent(), pOwner);
    EXPECT_EQ(pEmitter->GetLocalMatrix(),
              (float4x3{float3{2, 0, 0}, float3{0, 3, 0}, float3{0, 0, 4}, float3{5, 6, 7}}));
    EXPECT_TRUE(pEmitter->IsActive());
    EXPECT_TRUE(pEmitter->IsOneShot());
    EXPECT_EQ(pEmitter->GetCount(), 3);
    EXPECT_EQ(pEmitter->GetStartTime(), 5.0f);
    pRoot->Release();
}

// The object model starts emitters through the bridge: effect periods, one-shot.
TEST_F(ParticleEmitterTest, TheWorldBridgeStartsParticleEmitters)
{
    ParticleWorldBridge bridge;
    EXPECT_EQ(bridge.FindEffect("smoke"), &m_effect);
    EXPECT_EQ(m_services.sFound, "smoke");
    CAbstract3DObject parent;
    std::unique_ptr<CAbstract3DObject> pEmitter(bridge.CreateEmitter(&parent, &m_effect, 0));
    ASSERT_NE(pEmitter, nullptr);
    CurrentFrame().fGameTime = 2.5f;
    bridge.StartEmitter(pEmitter.get(), -1.0f);
    auto* pParticleEmitter = dynamic_cast<CParticleEmitter*>(pEmitter.get());
    ASSERT_NE(pParticleEmitter, nullptr);
    EXPECT_TRUE(pParticleEmitter->IsActive());
    EXPECT_TRUE(pParticleEmitter->IsOneShot());
    EXPECT_EQ(pParticleEmitter->GetCount(), 2);
    EXPECT_EQ(pParticleEmitter->GetStartTime(), 2.5f);
    CAbstract3DObject plain;
    // An object that is not an emitter is accepted and ignored, so callers need not check the type
    // first.
    bridge.StartEmitter(&plain, -1.0f);

    // A fire's emitter: endless until stopped, with its water-plane offset.
    bridge.SetEmitterWaterPlaneOffset(pEmitter.get(), -3.0f);
    EXPECT_EQ(pParticleEmitter->m_fWaterPlaneOffset, -3.0f);
    bridge.StopEmitter(pEmitter.get());
    EXPECT_FALSE(bridge.IsEmitterActive(pEmitter.get()));
    bridge.StartEmitterEndless(pEmitter.get(), 3.0f);
    // Active means started, not emitting: the clock stands at 2.5 and this start lies at 3.0.
    EXPECT_TRUE(bridge.IsEmitterActive(pEmitter.get()));
    EXPECT_FALSE(pParticleEmitter->IsOneShot());
    EXPECT_EQ(pParticleEmitter->GetCount(), CParticleEmitter::kEndless);
    EXPECT_EQ(pParticleEmitter->GetStartTime(), 3.0f);
    EXPECT_FALSE(bridge.IsEmitterActive(&plain));
}
