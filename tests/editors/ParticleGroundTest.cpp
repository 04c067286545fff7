// The particle ground on an injected game clock, over a particle service of
// the test's own: its first play command only places it, the wheel moves it
// in whole units never nearer than 5, and the loop, periodic and single
// modes drive its emitter.
#include "editors/CParticleGround.h"

#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticleServices.h"
#include "world/CRootObject.h"

#include "config/Forum.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/InputSystem.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class GroundTestCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    float3 GetEyePosition() const override { return {1.0f, 2.0f, 3.0f}; }
    float3 GetLookVector() const override { return {0.0f, 0.0f, 1.0f}; }
    // Twenty units from the eye at z 3. The first play puts the ground at twice that distance, 3 +
    // 2 × 20 = 43.
    float3 GetTargetPosition() const override { return {1.0f, 2.0f, 23.0f}; }
};

// Keeps the texts drawn into it.
class TextRecordingCamera : public CCamera {
public:
    explicit TextRecordingCamera(uint32_t dwKind) : CCamera(dwKind) {}
    // Replaces the drawing, so a test can check both the wording and the place of a label without
    // a device.
    void DrawText3DDefault(const float3& vcAnchor, const StringA& sText) override
    {
        texts.push_back(sText.c_str());
        anchors.push_back(vcAnchor);
    }
    std::vector<std::string> texts;
    std::vector<float3> anchors;
};

// One effect; emitters bound to instances the service keeps; spawns counted.
class GroundTestParticles : public ParticleServices {
public:
    GroundTestParticles()
    {
        effect.name = "puff";
        effect.period_time = 0.5f;
        effect.periods = 3;
        // Two layers, so each burst has to bring two spawns; the period tests count on that.
        effect.particles.AddNew();
        effect.particles.AddNew();
    }
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        return sName.CompareNoCase("puff") == 0 ? &effect : nullptr;
    }
    CParticleEmitter* CreateEmitter(CAbstract3DObject*, const ParticleEffectDesc* pEffect, uint32_t) override
    {
        // The service keeps the instance and the emitter only points at it. Holding each one by
        // unique_ptr keeps its address fixed when the vector grows.
        auto& instance = instances.emplace_back(std::make_unique<ParticleEffectInstance>());
        instance->m_pEffect = pEffect;
        // A real stream is added because LiveBatch reaches into the head of this list to fake
        // living particles.
        instance->m_streams.AddTail(ParticleStream());
        return new CParticleEmitter(instance.get());
    }
    void Spawn(CParticleEmitter&, const ParticleSpawn& spawn) override { spawns.push_back(spawn); }

    ParticleEffectDesc effect;
    std::vector<std::unique_ptr<ParticleEffectInstance>> instances;
    std::vector<ParticleSpawn> spawns;
};

class ParticleGroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().vcOrigin = float3{};
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        CurrentFrame().pRoot = m_pRoot;
        CurrentFrame().pCamera = &m_camera;
        ParticleServices::Set(&m_particles);
        SetTime(1.0f);
    }
    void TearDown() override
    {
        // Releasing the root has to destroy the ground as well. Otherwise its static pointer would
        // carry over into the next test.
        m_pRoot->Release();
        EXPECT_EQ(CParticleGround::Get(), nullptr) << "the ground goes with its scene";
        ParticleServices::Set(nullptr);
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }
    // Keeps the old time as the previous one, so the ground sees a proper interval between two
    // steps.
    static void SetTime(float fTime)
    {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime = fTime;
    }
    // The ground's frame at the time.
    void Step(float fTime)
    {
        SetTime(fTime);
        // The forum runs before the ground, so a deflection posted ahead of Step already counts in
        // this update.
        m_forum.Update(fTime);
        ASSERT_NE(CParticleGround::Get(), nullptr);
        CParticleGround::Get()->Update(float4x3::Identity());
    }
    CParticleGround& Ground() { return *CParticleGround::Get(); }
    CParticleEmitter& Emitter() { return *Ground().GetEmitter(); }
    // Every call adds another batch to the first stream, so a test keeps the reference and changes
    // nLive through it.
    ParticleBatch& LiveBatch() { return Emitter().GetBinding()->m_streams.GetHead()->value.batches.AddNew()[0]; }

    testsupport::LogCapture m_log;
    Forum m_forum;
    InputSystem m_input;
    GroundTestCamera m_camera;
    GroundTestParticles m_particles;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(ParticleGroundTest, TheFirstPlayOnlyPlacesTheGroundAndTheSecondStarts)
{
    CParticleGround::StopPlaying();
    EXPECT_EQ(CParticleGround::Get(), nullptr) << "stop without a ground changes nothing";
    // With no ground in the scene, this call creates and places one but starts nothing; the same
    // call has to be repeated to get an emitter.
    CParticleGround::Play("puff", CParticleGround::kLoop);
    ASSERT_NE(CParticleGround::Get(), nullptr);
    EXPECT_EQ(Ground().GetParent(), m_pRoot);
    EXPECT_EQ(Ground().GetEmitter(), nullptr);
    EXPECT_EQ(Ground().GetMode(), CParticleGround::kStopped);
    // Twice the camera's distance (20) along its view.
    EXPECT_EQ(Ground().GetLocalMatrix().Translation(), (float3{1.0f, 2.0f, 43.0f}));
    EXPECT_EQ(m_input.GetBlocks().GetSize(), 1u);
    EXPECT_EQ(StringA("CParticleGround"), m_input.GetBlocks().GetHead()->value->m_sName);

    CParticleGround::Play("puff", CParticleGround::kLoop);
    ASSERT_NE(Ground().GetEmitter(), nullptr);
    EXPECT_EQ(Emitter().GetParent(), &Ground());
    EXPECT_EQ(Ground().GetMode(), CParticleGround::kLoop);
    EXPECT_FALSE(Emitter().IsActive()) << "the ground starts it";

    CParticleGround::PlaceAt({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Ground().GetLocalMatrix().Translation(), (float3{5.0f, 0.0f, 0.0f}));
    CParticleGround::StopPlaying();
    EXPECT_EQ(Ground().GetEmitter(), nullptr);
    EXPECT_EQ(Ground().GetMode(), CParticleGround::kStopped);
    EXPECT_EQ(Ground().GetChildCount(), 0u);

    // The service returns null for any name but "puff". The ground then stays without an emitter,
    // and the name turns up in the log.
    CParticleGround::Play("nothing", CParticleGround::kLoop);
    EXPECT_EQ(Ground().GetEmitter(), nullptr);
    EXPECT_TRUE(m_log.Contains("nothing"));
    // Toggle works both ways: with a ground present it removes it, along with its input block.
    CParticleGround::Toggle({});
    EXPECT_EQ(CParticleGround::Get(), nullptr);
    EXPECT_EQ(m_pRoot->GetChildCount(), 0u);
    EXPECT_TRUE(m_input.GetBlocks().IsEmpty()) << "the block leaves with the ground";
}

TEST_F(ParticleGroundTest, TheWheelMovesTheGroundInWholeUnitsNoNearerThanFive)
{
    CParticleGround::Toggle({});
    ASSERT_FLOAT_EQ(10.0f, Ground().GetDistance());
    struct Case {
        float wheel;   // raw wheel input; 0.003 of it reaches the binding
        float distance;
    };
    // Away from the viewer the distance grows.
    const Case cases[] = {{-500.0f, 25.0f}, {120.0f, 21.0f}, {1000.0f, 5.0f}, {-10.0f, 5.0f}};
    float t = 1.0f;
    for (const Case& c : cases) {
        m_input.PostDeflection(IMOUSE_AXISZ, c.wheel);
        Step(t += 0.1f);
        EXPECT_FLOAT_EQ(c.distance, Ground().GetDistance()) << c.wheel;
    }
}

TEST_F(ParticleGroundTest, LoopRestartsOnlyAfterTheLastParticleDied)
{
    CParticleGround::Toggle({});
    CParticleGround::Play("puff", CParticleGround::kLoop);
    Step(2.0f);
    // Play left the emitter idle; the ground's update started it, which is why its start time is
    // that of the step, with the count taken from the effect's three periods.
    ASSERT_TRUE(Emitter().IsActive());
    EXPECT_FLOAT_EQ(2.0f, Emitter().GetStartTime());
    EXPECT_EQ(3, Emitter().GetCount());
    // The periods end while a particle still lives.
    Emitter().Stop();
    ParticleBatch& batch = LiveBatch();
    batch.nLive = 1;
    Step(4.0f);
    EXPECT_FALSE(Emitter().IsActive());
    batch.nLive = 0;
    Step(4.5f);
    EXPECT_TRUE(Emitter().IsActive());
    EXPECT_FLOAT_EQ(4.5f, Emitter().GetStartTime());
}

TEST_F(ParticleGroundTest, PeriodicBurstsComeOncePerPeriodAndOnceOnlyOnce)
{
    CParticleGround::Toggle({});
    SetTime(10.0f);
    CParticleGround::Play("puff", CParticleGround::kPeriodic);
    // Play counts as the last burst time although nothing has been spawned, so the first burst
    // waits a full period.
    EXPECT_FLOAT_EQ(10.0f, Ground().GetLastBurstTime());
    const float times[] = {10.2f, 10.4f, 10.6f, 10.8f, 11.0f, 11.2f, 11.4f};
    std::vector<float> bursts;
    for (float t : times) {
        const size_t before = m_particles.spawns.size();
        Step(t);
        if (m_particles.spawns.size() > before)
            bursts.push_back(t);
    }
    // The period of 0.5 is measured from the step that really burst. 10.6 is the first step past
    // 10.5; from there 11.0 is only 0.4 on, so the next burst falls at 11.2, and 11.4 is too early
    // again.
    EXPECT_EQ((std::vector<float>{10.6f, 11.2f}), bursts);
    ASSERT_FALSE(m_particles.spawns.empty());
    EXPECT_EQ(2u, m_particles.spawns.size() / bursts.size()) << "one spawn per layer";
    EXPECT_TRUE(m_particles.spawns.back().IsAtEmitter());
    // Bursts go through the service's Spawn and leave the emitter itself inactive, unlike loop
    // mode.
    EXPECT_FALSE(Emitter().IsActive());

    m_particles.spawns.clear();
    // Playing again replaces the mode and clears the done mark. The single burst does not wait for
    // a period: it comes at the first step, 12.0, and the later steps add nothing to its two
    // spawns.
    CParticleGround::Play("puff", CParticleGround::kOnce);
    EXPECT_FALSE(Ground().IsBurstDone());
    for (float t : {12.0f, 12.5f, 20.0f})
        Step(t);
    EXPECT_EQ(2u, m_particles.spawns.size());
    EXPECT_FLOAT_EQ(12.0f, m_particles.spawns[0].time);
    EXPECT_TRUE(Ground().IsBurstDone());
}

TEST_F(ParticleGroundTest, TheMainCamerasShowTheDistanceBesideTheGround)
{
    CParticleGround::Toggle({1.0f, 2.0f, 13.5f});
    Step(1.1f);
    TextRecordingCamera main(1);
    TextRecordingCamera reflection(0x10);
    TextRecordingCamera away(2);
    for (TextRecordingCamera* pCamera : {&main, &reflection, &away}) {
        pCamera->SetOrigin({});
        // The main and reflection cameras look along +z towards the ground at z 13.5, while the
        // third looks along -z and has it behind.
        pCamera->SetLookAt({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, pCamera == &away ? 2.0f : 4.0f}, {0.0f, 1.0f, 0.0f});
        Ground().AddToRenderCycle(*pCamera, 1, -1);
    }
    // The figure is measured from the camera, 13.5 - 3 = 10.5; it is not the wheel's distance,
    // which starts at 10.
    EXPECT_EQ((std::vector<std::string>{"Particle Ground. Distance: 10.50"}), main.texts);
    ASSERT_EQ(1u, main.anchors.size());
    EXPECT_NEAR(0.0f, main.anchors[0].x, 1e-4f) << "straight ahead: the middle of the screen";
    EXPECT_NEAR(0.0f, main.anchors[0].y, 1e-4f);
    EXPECT_TRUE(reflection.texts.empty()) << "not a main camera";
    EXPECT_TRUE(away.texts.empty()) << "behind the camera";
}

} // namespace
