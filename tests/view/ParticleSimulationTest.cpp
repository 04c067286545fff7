/*
 * Checks the life of particles, from the values they are spawned with, through motion, water and
 * gravity, to their end and the effects that end starts. The first fixture drives single particles
 * by hand with Init, Move, UpdateAppearance and Kill. The other two run a whole ParticleSystem,
 * setting the game time in CurrentFrame before its PreStep and PostStep. That frame state is
 * global, so each fixture unbinds it before and after a test. Init raises the layer's live count
 * and Kill lowers it, and many tests read this count to see which particles still exist.
 */
#include "config/FrameValues.h"
#include "physics/WaterSeam.h"
#include "view/CParticleEmitter.h"
#include "view/Particle.h"
#include "view/ParticleDesc.h"
#include "view/ParticleSpawner.h"
#include "view/ParticleSystem.h"
#include "view/ParticleWater.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The old keys are cleared first, so a second call replaces the value instead of adding to it. The
// single key at time 0 makes the curve constant over the life.
void SetKey(KeyCurve& curve, float fValue) {
    curve.Clear();
    curve.AddKey(0.0f, fValue);
}

// The layer lives for one second unless a test replaces the key. Tests that change curves or
// options call UpdateBehaviourFlags afterwards, because flags such as USES_RANDOM_GRAVITY are
// derived from the curves.
ParticleDesc MakeLayer(int32_t nType, uint32_t dwOptions = 0) {
    ParticleDesc layer;
    layer.type = nType;
    layer.behaviour = ParticleDesc::ENABLED | dwOptions;
    SetKey(layer.life_time, 1.0f);
    return layer;
}

// Starts p at time 0 for one second without a gravity record and hands the same particle back.
// Each call raises the layer's live count, so the caller has to end the particle with Kill.
Particle& Spawned(Particle& p, const ParticleDesc& layer, float3 vcPosition = {}, float3 vcVelocity = {}) {
    ParticleInit init;
    init.pLayer = &layer;
    init.fBirth = 0.0f;
    init.fLifetime = 1.0f;
    init.vcPosition = vcPosition;
    init.vcVelocity = vcVelocity;
    p.Init(init, nullptr);
    return p;
}

// The same number at every draw.
class FixedRandom : public ParticleRandom {
public:
    explicit FixedRandom(float r) : m_r(r) {}
    float Uniform() override { return m_r; }
    // The fraction is scaled to 0..32767 and cut off, so 0.5 gives 16383 and integer draws agree
    // with the float ones.
    int Next() override { return static_cast<int>(m_r * 32767.0f); }

private:
    float m_r;
};

// A sea whose height is 0.5 sin(x + t), registered through the water seam.
class WaveWater : public WaterSeam {
public:
    bool IsInitialized() const override { return true; }
    std::unique_ptr<WaveSnapshot> CreateSnapshot() const override { return std::make_unique<WaveSnapshot>(); }
    // The time is all this sea needs to keep, since its height follows from x and that time alone.
    void MakeHeightSnapshot(WaveSnapshot& out, float fTime) const override { out.fTime = fTime; }
    // The sine never exceeds 1, so the amplitude is also the bound.
    float GetHeightBound() const override { return 0.5f; }
    void CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const override { to.fTime = from.fTime; }
    void CollectWaveSourcesNear(WaveSnapshot&, const ARRAY<float4>&) const override {}
    // The height uses the snapshot's time, not that of the particle, so the sea stands still while
    // particles are moved through several sub-steps.
    float GetWaterHeightWithWaves(const WaveSnapshot& snapshot, float x, float) const override
    {
        return Height(x, snapshot.fTime);
    }
    // The live surface is never read by particles.
    float GetWaterHeight(float, float) const override { return 1000.0f; }
    static float Height(float x, float t) { return 0.5f * std::sin(x + t); }
};

class ParticleSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the draws repeat from run to run.
        os::Random::Seed(5);
        CurrentFrame().Unbind();
    }
    void TearDown() override
    {
        // This runs after every test, also those that never registered the wave, so that the seam
        // does not keep a pointer to a member about to be destroyed.
        WaterSeam::Unregister(&m_wave);
        CurrentFrame().Unbind();
    }

    testsupport::LogCapture m_log;
    WaveWater m_wave;
};

} // namespace

// One second of life moves in sub-steps of at most 0.1 s; the drawn state
// lies between the last two; gravity alone follows the steps' own path
// p_n = -0.05 g n (n + 1) exactly.
TEST_F(ParticleSimulationTest, SubStepsFollowTheFramesAndEndTheLife)
{
    ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD);
    // With steps of 0.1 s the velocity after n steps is -n. Each position step uses the velocity
    // already updated, so the places sum to -0.1 (1 + 2 + ... + n) = -0.05 n (n + 1), for example
    // -1.0 after four steps.
    SetKey(layer.gravity.y, -10.0f);
    layer.UpdateBehaviourFlags();
    Particle p;
    Spawned(p, layer);
    EXPECT_EQ(layer.live_count.Get(), 1);
    const auto stepPath = [](int n) { return -0.05f * 10.0f * float(n * (n + 1)) / 10.0f; };
    // The steps may run past the frame. At 0.35 the last one ends at 0.4, so the drawn place is
    // halfway between 0.3 and 0.4: (-0.6 - 1.0) / 2 = -0.8. At 0.7 the last step ends on the frame
    // itself and is drawn unmixed. At 1.0 no step is left to take, and the age has reached the
    // lifetime, so Move returns false.
    struct Frame {
        float t;
        float last;
        float prev;
        bool alive;
        float drawnY;
    } frames[] = {
        {0.35f, 0.4f, 0.3f, true, 0.5f * (stepPath(3) + stepPath(4))},
        {0.7f, 0.7f, 0.6f, true, stepPath(7)},
        {0.95f, 1.0f, 0.9f, true, 0.5f * (stepPath(9) + stepPath(10))},
        {1.0f, 1.0f, 0.9f, false, 0.0f},
    };
    ParticleStepValues values;
    for (const Frame& f : frames) {
        EXPECT_EQ(p.Move(f.t, float3{}, float3{}, values), f.alive) << f.t;
        EXPECT_NEAR(p.fLastTime, f.last, 1e-5f) << f.t;
        EXPECT_NEAR(p.fPrevTime, f.prev, 1e-5f) << f.t;
        if (f.alive)
            EXPECT_NEAR(p.vcDrawnPosition.y, f.drawnY, 1e-4f) << f.t;
    }
    EXPECT_NEAR(p.vcPosition.y, stepPath(10), 1e-4f);
    p.Kill(true);
    // The second Kill must have no effect; otherwise the live count would fall to -1.
    p.Kill(true);
    EXPECT_EQ(layer.live_count.Get(), 0);
}

// Resistance pulls the velocity toward the wind (x and z only).
TEST_F(ParticleSimulationTest, ResistanceActsAgainstTheWind)
{
    ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD, ParticleDesc::RESISTANCE_TO_WIND);
    SetKey(layer.resistance, 1.0f);
    layer.UpdateBehaviourFlags();
    ParticleEffectInstance binding;
    // The large y part would show at once if the vertical wind reached the velocity. The particle
    // finds the wind through the binding given in its init values.
    binding.m_vcWind = float3{4.0f, 100.0f, 0.0f};
    ParticleInit init;
    init.pBinding = &binding;
    init.pLayer = &layer;
    init.fLifetime = 1.0f;
    Particle p;
    p.Init(init, nullptr);
    ParticleStepValues values;
    ASSERT_TRUE(p.Move(0.1f, float3{}, float3{}, values));
    // w = v - wind = (-4, 0, 0); v -= w * 0.1.
    EXPECT_NEAR(p.vcVelocity.x, 0.4f, 1e-5f);
    EXPECT_EQ(p.vcVelocity.y, 0.0f);
    p.Kill(true);
}

// The spawn's place in the area and its random factors for fixed draws.
TEST_F(ParticleSimulationTest, SpawnsTakeTheirAreaPointAndFactorsFromTheDraws)
{
    CParticleEmitter emitter(nullptr);
    // kAtEmitter in x marks a spawn without a point of its own, which leaves the place to the
    // layer's area. A spawn with a real point ignores the area, as the burst test below shows.
    const ParticleSpawn atEmitter{0, 0.0f, float3{ParticleSpawn::kAtEmitter, 0.0f, 0.0f}};
    struct Case {
        // A draw of 0.5 is the middle of the range, so the volume sphere gives its centre; a NaN
        // from a direction without length would fail the comparison. A draw of 0.25 lies halfway
        // out, at length 0.5. A draw of 0 puts all three cube coordinates at their extreme of one
        // unit, which gives the square root of 3. The surface and edge areas give length 1
        // whatever the draw.
        int32_t area;
        float r;
        float length;
    } cases[] = {
        {ParticleDesc::POINT, 0.3f, 0.0f},   {ParticleDesc::SPHERE_V, 0.5f, 0.0f},
        {ParticleDesc::SPHERE_V, 0.25f, 0.5f}, {ParticleDesc::SPHERE_S, 0.1f, 1.0f},
        {ParticleDesc::CIRCLE_L, 0.9f, 1.0f},  {ParticleDesc::CUBE_V, 0.0f, std::sqrt(3.0f)},
        {ParticleDesc::LINE, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD);
        layer.area = c.area;
        layer.UpdateBehaviourFlags();
        FixedRandom random(c.r);
        ParticleInit init;
        ASSERT_TRUE(ComputeParticleSpawn(emitter, layer, atEmitter, random, init));
        EXPECT_NEAR(Length(init.vcPosition), c.length, 1e-5f) << c.area << " " << c.r;
    }
    // Aspect 1 + |a| with a = 1 - 2r, inverted when a < 0.
    for (const auto& [r, sizeX, sizeY] : {std::tuple{0.0f, 2.0f, 0.5f}, std::tuple{1.0f, 0.5f, 2.0f}}) {
        ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD);
        SetKey(layer.random_aspect, 1.0f);
        layer.UpdateBehaviourFlags();
        FixedRandom random(r);
        ParticleInit init;
        ASSERT_TRUE(ComputeParticleSpawn(emitter, layer, atEmitter, random, init));
        EXPECT_FLOAT_EQ(init.fBaseSizeX, sizeX) << r;
        EXPECT_FLOAT_EQ(init.fBaseSizeY, sizeY) << r;
    }
}

// Bursts start at their point with the layer's direction times its speed;
// a life of 0.00001 s or less is never spawned.
TEST_F(ParticleSimulationTest, BurstsKeepTheirPointAndShortLivesAreDropped)
{
    CParticleEmitter emitter(nullptr);
    ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD);
    // This area would push the point out by one unit if it were applied, so the unchanged place
    // below proves that a burst skips it.
    layer.area = ParticleDesc::SPHERE_S;
    SetKey(layer.direction.z, 2.0f);
    SetKey(layer.velocity, 3.0f);
    layer.UpdateBehaviourFlags();
    FixedRandom random(0.7f);
    ParticleInit init;
    ASSERT_TRUE(ComputeParticleSpawn(emitter, layer, ParticleSpawn{0, 1.0f, float3{5, 6, 7}}, random, init));
    EXPECT_EQ(init.vcPosition, (float3{5, 6, 7}));
    // The direction is not normalised first: its length 2 times the speed 3 gives 6.
    EXPECT_EQ(init.vcVelocity, (float3{0, 0, 6}));
    EXPECT_EQ(init.fBirth, 1.0f);
    // The limit itself is tested, so the comparison has to reject a life equal to it, not just a
    // shorter one.
    SetKey(layer.life_time, 0.00001f);
    EXPECT_FALSE(ComputeParticleSpawn(emitter, layer, ParticleSpawn{0, 1.0f, float3{5, 6, 7}}, random, init));
}

// A floating particle rides the registered sea whatever its motion; one that
// lands on the water stays on it once it has reached it; a layer bound to
// the air ends below the water plane.
TEST_F(ParticleSimulationTest, ParticlesRideTheWaterSeamsSnapshot)
{
    // The sea has to be registered before Take, which captures its heights at time 2. All heights
    // below are therefore 0.5 sin(x + 2), whatever time the particles have reached.
    WaterSeam::Register(&m_wave);
    ParticleWater water;
    water.Take(2.0f);
    ParticleStepValues values;
    values.pWater = &water;

    ParticleDesc floating = MakeLayer(ParticleDesc::FLOATING);
    floating.UpdateBehaviourFlags();
    // The start height of 7 and the vertical speeds must leave no trace in the drawn height, while
    // sideways motion still counts. With speed 3 in x the particle is drawn at 1 + 3 * 0.45 =
    // 2.35, so its height is 0.5 sin(4.35).
    for (const float3& v : {float3{0, 0, 0}, float3{3, 40, -1}, float3{-2, -50, 5}}) {
        Particle p;
        Spawned(p, floating, float3{1, 7, 0}, v);
        ASSERT_TRUE(p.Move(0.45f, float3{}, float3{}, values));
        p.UpdateAppearance(0.45f, water);
        EXPECT_NEAR(p.vcDrawnPosition.y, WaveWater::Height(p.vcDrawnPosition.x, 2.0f), 1e-5f);
        p.Kill(true);
    }

    ParticleDesc landing = MakeLayer(ParticleDesc::BILLBOARD, ParticleDesc::LANDS_ON_WATER);
    SetKey(landing.gravity.y, -10.0f);
    landing.UpdateBehaviourFlags();
    Particle p;
    Spawned(p, landing, float3{0, 2, 0});
    // One step takes the particle from 2 to 1.9, still well above the sea at about 0.45.
    ASSERT_TRUE(p.Move(0.1f, float3{}, float3{}, values));
    p.UpdateAppearance(0.1f, water);
    EXPECT_GT(p.vcDrawnPosition.y, 1.0f) << "above the water nothing changes";
    // After nine steps free fall would have reached 2 - 4.5 = -2.5, far below the surface, so the
    // drawn height is the sea's instead.
    ASSERT_TRUE(p.Move(0.9f, float3{}, float3{}, values));
    p.UpdateAppearance(0.9f, water);
    EXPECT_FLOAT_EQ(p.vcDrawnPosition.y, WaveWater::Height(0.0f, 2.0f));
    EXPECT_EQ(p.bTouchedWater, 1);
    p.Kill(true);

    ParticleDesc airborne = MakeLayer(ParticleDesc::BILLBOARD, ParticleDesc::WATER_DEPENDENT);
    airborne.UpdateBehaviourFlags();
    Particle high;
    Spawned(high, airborne, float3{0, 1.0f, 0}, float3{0, -1, 0});
    // At 0.2 s the particle is at 0.8, above the sea. At 0.8 s it is at 0.2 and below it, so Move
    // ends it although its life of 1 s is not over.
    EXPECT_TRUE(high.Move(0.2f, float3{}, float3{}, values));
    EXPECT_FALSE(high.Move(0.8f, float3{}, float3{}, values)) << "below 0.5 sin(2) = 0.45";
    high.Kill(true);
}

// Random gravity joins both key sets at once: beyond 64 keys the inner ones
// go, and the layer says so once, not once per particle.
TEST_F(ParticleSimulationTest, RandomGravityMergesItsKeysOnceAndLogsOncePerLayer)
{
    ParticleDesc layer = MakeLayer(ParticleDesc::BILLBOARD);
    // The random keys lie halfway between the gravity keys, so no two times coincide and the
    // joined curve would need 128 keys, twice what fits.
    for (int i = 0; i < 64; ++i) {
        layer.gravity.y.AddKey(float(i) / 127.0f, -10.0f);
        layer.random_gravity.y.AddKey(float(i) / 127.0f + 0.5f / 127.0f, 2.0f);
    }
    layer.UpdateBehaviourFlags();
    ASSERT_TRUE(layer.Has(ParticleDesc::USES_RANDOM_GRAVITY));
    ParticlePools pools;
    for (int n = 0; n < 5; ++n) {
        Particle p;
        // The test owns the record and lends it to the particle through Init. It goes back to the
        // pool only after Kill, when the particle no longer needs it.
        ParticleGravity* pGravity = pools.AcquireGravity();
        Spawned(p, layer);
        ASSERT_EQ(p.pGravity, nullptr) << "no record was given";
        ParticleInit init;
        init.pLayer = &layer;
        init.fLifetime = 1.0f;
        // The particle is ended before it is initialised again, so that each Init has its own Kill
        // and the live count stays balanced.
        p.Kill(true);
        p.Init(init, pGravity);
        ASSERT_EQ(p.pGravity, pGravity);
        EXPECT_EQ(pGravity->y.GetCount(), KeyCurve::kMaxKeys);
        EXPECT_FLOAT_EQ(pGravity->y.m_keys[0].time, 0.0f);
        // The outermost keys survive the cut, so the curve still spans from 0 to the last random
        // key at 63.5 / 127.
        EXPECT_FLOAT_EQ(pGravity->y.m_keys[KeyCurve::kMaxKeys - 1].time, 63.5f / 127.0f);
        // The random part adds at most 2 either way to the gravity of -10; the small extra allows
        // for rounding.
        for (int k = 0; k < pGravity->y.GetCount(); ++k)
            EXPECT_LE(std::fabs(pGravity->y.m_keys[k].value + 10.0f), 2.0f + 1e-4f);
        p.Kill(true);
        pools.ReleaseGravity(pGravity);
    }
    int nLines = 0;
    for (const std::string& line : m_log.Lines())
        nLines += line.find("inner keys dropped") != std::string::npos ? 1 : 0;
    // Ten initialisations of the same layer, five of them with a record, may leave one line in
    // total.
    EXPECT_EQ(nLines, 1);
    EXPECT_EQ(m_log.Lines().size(), 1u) << "no per-key lines";
}

namespace {

class ParticleEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::Random::Seed(3);
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        // The files have to exist before Load reads them. The flags are written from the enum, so
        // the data follows if their values change. Each spark lives for 0.5 s and names puff as an
        // effect; it has no speed or gravity, so it dies where it was born.
        m_data.Write("PARTICLES/spark.xml",
                     "<root><period_time val=\"1\"/><periods val=\"1\"/><particle><type val=\"1\"/>"
                     "<behaviour val=\"" + std::to_string(ParticleDesc::ENABLED | ParticleDesc::DEATH_EFFECT) +
                         "\"/><camera_mask val=\"1\"/><life_time><node><t val=\"0\"/><v val=\"0.5\"/></node>"
                         "</life_time><PartEmi3>puff</PartEmi3></particle></root>");
        m_data.Write("PARTICLES/puff.xml", "<root><period_time val=\"1\"/><periods val=\"1\"/><particle>"
                                           "<type val=\"1\"/></particle></root>");
        m_system.Load();
        ParticleServices::Set(&m_system);
    }
    void TearDown() override
    {
        // The global pointer is cleared first, so nothing can reach the system through it while
        // its effects are released or after the fixture is gone.
        ParticleServices::Set(nullptr);
        m_system.ReleaseAll();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }

    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    ParticleSystem m_system;
    ParticleSystem::CameraList m_cameras;
};

// Looks at direct children only and skips those that are no emitters or have no effect. pFirst
// receives the local place of the first match in child order and is left untouched if there is
// none.
int CountEmittersOf(CAbstract3DObject& root, const char* pszEffect, float3* pFirst = nullptr) {
    int n = 0;
    for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
        auto* pEmitter = dynamic_cast<CParticleEmitter*>(root.GetChild(i));
        if (!pEmitter || !pEmitter->GetEffect() || pEmitter->GetEffect()->name != pszEffect)
            continue;
        // n still counts the matches before this one, so the test has to come ahead of the
        // increment.
        if (pFirst && n == 0)
            *pFirst = pEmitter->GetLocalMatrix().Translation();
        ++n;
    }
    return n;
}

} // namespace

// Each particle of a layer with a death effect starts one burst where it
// dies, and only once.
TEST_F(ParticleEffectsTest, TheDeathEffectBurstsOnceWhereEachParticleDies)
{
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitterByName("spark", pRoot, 0);
    ASSERT_NE(pEmitter, nullptr);
    pRoot->AttachChild(pEmitter);
    const float3 points[] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    for (const float3& p : points)
        m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, p});
    const ParticleDesc& layer = pEmitter->GetEffect()->particles[0];
    EXPECT_EQ(layer.live_count.Get(), 3);
    // The time is still that of the births, so this step may start no burst.
    m_system.PostStep(m_cameras);
    EXPECT_EQ(CountEmittersOf(*pRoot, "puff"), 0);
    // The sparks were born at 1.0 and live for 0.5 s, so at 1.6 all three are over.
    CurrentFrame().fGameTime = 1.6f;
    m_system.PreStep();
    m_system.PostStep(m_cameras);
    EXPECT_EQ(layer.live_count.Get(), 0);
    float3 first;
    EXPECT_EQ(CountEmittersOf(*pRoot, "puff", &first), 3);
    EXPECT_EQ(first, points[0]);
    // A further step finds the sparks already gone; a second burst from any of them would raise
    // the count above 3.
    CurrentFrame().fGameTime = 2.0f;
    m_system.PreStep();
    m_system.PostStep(m_cameras);
    EXPECT_EQ(CountEmittersOf(*pRoot, "puff"), 3);
    pRoot->Release();
}

// Bursts started by dying particles add effects while the step walks the
// live ones: many at once outgrow the list the step is walking (ASan sees a
// walk over the old list).
TEST_F(ParticleEffectsTest, ManyDeathBurstsInOneStepLeaveTheStepWhole)
{
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitterByName("spark", pRoot, 0);
    ASSERT_NE(pEmitter, nullptr);
    pRoot->AttachChild(pEmitter);
    // A later effect, walked after the sparks' bursts are added.
    CParticleEmitter* pLater = m_system.CreateEmitterByName("puff", pRoot, 0);
    ASSERT_NE(pLater, nullptr);
    pRoot->AttachChild(pLater);
    constexpr int kSparks = 300;
    for (int i = 0; i < kSparks; ++i)
        m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, float3{float(i), 0, 0}});
    m_system.PostStep(m_cameras);
    CurrentFrame().fGameTime = 1.6f;
    m_system.PreStep();
    m_system.PostStep(m_cameras);
    // The extra one is pLater, which carries the same effect name as the bursts.
    EXPECT_EQ(CountEmittersOf(*pRoot, "puff"), kSparks + 1);
    // The bursts are stepped from the next step on.
    CurrentFrame().fGameTime = 2.0f;
    m_system.PreStep();
    m_system.PostStep(m_cameras);
    EXPECT_EQ(CountEmittersOf(*pRoot, "puff"), kSparks + 1);
    pRoot->Release();
}

namespace {

// A system with one billboard layer of the lifetime under gravity, and
// emitters of it.
class ParticlePostStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().vcOrigin = float3{};
        // The layer gets no lifetime here; each test adds its own key before it spawns.
        ParticleDesc& layer = *m_effect.particles.AddNew();
        layer.type = ParticleDesc::BILLBOARD;
        layer.behaviour = ParticleDesc::ENABLED;
        layer.gravity.y.AddKey(0.0f, -9.8f);
        layer.UpdateBehaviourFlags();
    }
    void TearDown() override
    {
        // The emitters go before the system releases its effects. Both refer to m_effect, which is
        // declared first and therefore destroyed last.
        m_emitters.clear();
        m_system.ReleaseAll();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }
    CParticleEmitter& NewEmitter()
    {
        // Without a parent the emitter belongs to the test, so the list owns it. The returned
        // reference stays valid when the vector grows, because only the pointers move.
        m_emitters.emplace_back(m_system.CreateEmitter(nullptr, &m_effect, 0));
        return *m_emitters.back();
    }
    void StepTo(float fTime)
    {
        // The time is set first, so that both steps of the frame run under the new one.
        CurrentFrame().fGameTime = fTime;
        m_system.PreStep();
        m_system.PostStep(m_cameras);
    }
    const ParticleDesc& Layer() const { return m_effect.particles[0]; }

    ParticleEffectDesc m_effect;
    ParticleSystem m_system;
    ParticleSystem::CameraList m_cameras;
    std::vector<std::unique_ptr<CParticleEmitter>> m_emitters;
};

} // namespace

// The post-step ends a particle when "time - birth < lifetime" fails, to the
// last bit: also where the time is still below birth + lifetime as rounded,
// which a batch that keeps its earliest end must not take as alive.
TEST_F(ParticlePostStepTest, AgeEndsParticlesToTheLastBitOfTheLifetime)
{
    const std::pair<float, float> cases[] = {
        {2.12371135f, 5.04424763f}, {6.89690733f, 8.74336243f}, {1000.0f, 0.3f}, {0.1f, 0.2f}, {3.0f, 7.0f}};
    for (const auto& [fBirth, fLifetime] : cases) {
        m_effect.particles[0].life_time.Clear();
        m_effect.particles[0].life_time.AddKey(0.0f, fLifetime);
        // The sum is rounded to a float. Near 1000 floats are about 0.000061 apart, so 1000 + 0.3
        // becomes 1000.299988; the age there is 0.299988 and the particle still lives at its
        // rounded end. The next float gives 0.300049 and ends it.
        float t = fBirth + fLifetime;
        for (int i = 0; i < 4; ++i)
            t = std::nextafter(t, 0.0f);
        // Starting four floats below the rounded sum, the eight values run up to three above it,
        // so both sides of the limit are covered.
        for (int i = 0; i < 8; ++i, t = std::nextafter(t, 1e30f)) {
            CurrentFrame().fGameTime = fBirth;
            m_system.Spawn(NewEmitter(), ParticleSpawn{0, fBirth, float3{1.0f, 2.0f, 3.0f}});
            m_system.PostStep(m_cameras);
            ASSERT_EQ(Layer().live_count.Get(), 1);
            CurrentFrame().fGameTime = t;
            // No pre-step runs in between, so the post-step alone has to notice the end.
            m_system.PostStep(m_cameras);
            // The volatile store forces the difference into a float, so that no wider register
            // precision changes the expected result.
            const volatile float fAge = t - fBirth;
            EXPECT_EQ(Layer().live_count.Get(), fAge < fLifetime ? 1 : 0) << fBirth << " + " << fLifetime << " at " << t;
            // Everything is dropped after each time tried, so the next one starts from a live
            // count of 0.
            m_emitters.clear();
            m_system.ReleaseAll();
            ASSERT_EQ(Layer().live_count.Get(), 0);
        }
    }
}

// The stream's box is that of its particles' drawn places after each frame's
// motion, and the particles the motion ends are gone at the post-step.
TEST_F(ParticlePostStepTest, TheBoxFollowsTheMotionAndEndedParticlesGo)
{
    m_effect.particles[0].life_time.AddKey(0.0f, 1.0f);
    CParticleEmitter& emitter = NewEmitter();
    CurrentFrame().fGameTime = 1.0f;
    // Births run from 1.00 to 1.39 and ends from 2.00 to 2.39. At 2.005 only the first particle is
    // over, at 2.2 part of them, and at 2.5 all of them.
    for (int i = 0; i < 40; ++i)
        m_system.Spawn(emitter, ParticleSpawn{0, 1.0f + 0.01f * float(i), float3{float(i), 100.0f, -float(i)}});
    m_system.PostStep(m_cameras);
    const ParticleStream& stream = emitter.GetBinding()->m_streams.GetHead()->value;
    for (float fTime : {1.2f, 1.5f, 1.9f, 2.005f, 2.2f, 2.5f}) {
        StepTo(fTime);
        // The expected box is built anew from the live particles each frame, so a stream box that
        // still holds places of earlier frames or of ended particles fails.
        AABB expected = AABB::Empty();
        int nLive = 0;
        for (const ParticleBatch& batch : stream.batches)
            for (uint32_t i = 0; batch.pBlock && i < batch.pBlock->nUsed; ++i) {
                const Particle& p = batch.pBlock->particles[i];
                if (!p.bAlive)
                    continue;
                ++nLive;
                expected.AddPoint(p.vcDrawnPosition);
            }
        EXPECT_EQ(Layer().live_count.Get(), nLive) << fTime;
        // With no particle left there are no places to compare a box with.
        if (nLive == 0)
            continue;
        // Drawn places are centres, so the box is widened by the mesh radius on every side. This
        // happens once, after all points are in.
        const float r = Layer().mesh_radius;
        expected.m_vcMin -= float3{r, r, r};
        expected.m_vcMax += float3{r, r, r};
        EXPECT_EQ(stream.box, expected) << fTime;
        // The pre-step moves to the previous post-step's time.
        if (fTime >= 1.5f)
            EXPECT_LT(expected.m_vcMin.y, 100.0f) << "the particles fell";
    }
    EXPECT_EQ(Layer().live_count.Get(), 0);
}
