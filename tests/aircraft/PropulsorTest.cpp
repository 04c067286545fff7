// The seaplane's engine: its spin from the thrust and without controls, the
// still and running propellers switching at 3 revolutions a second, the
// engine's flags in its part's state, the exhausts seen up to 200 m, fire
// by chance when its part is destroyed, the bent propeller after a fast
// strike on the water with its splash, and its push on a body flying on its own.
#include "AirPlanePartFixture.h"
#include "AirWeaponFixture.h"

#include "aircraft/CFoamEmy.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/SPlaneControls.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "world/CGameObject.h"

#include <filesystem>
#include <string>

namespace airtest {
namespace {

// A camera that sees everything from where the test puts it.
class PropulsorCamera : public ICamera {
public:
    int32_t GetType() const override { return 1; }
    // The origin is ignored, so the eye stays where a test writes vcEye and distances to the
    // exhaust are exact.
    void SetOrigin(const float3& vcOrigin) override { (void)vcOrigin; }
    float3 GetEyePosition() const override { return vcEye; }
    float3 vcEye;
};

// The extra elements go in last, inside the component, so a test can add its own spin-down or
// ignition chance. The checks depend on the figures here: traction 0.5 turns thrust into spin, 40
// caps the spin, and the exhaust density of 3 scales the particle multiplier.
std::string PropulsorXml(const std::string& sExtra)
{
    return "<component><clsid>CPropulsor</clsid><name>engine</name><joint_locator>propeller</joint_locator>"
           "<breakable val=\"1\"/><traction_coefficient val=\"0.5\"/><min_angular_speed val=\"5\"/>"
           "<max_angular_speed val=\"40\"/><animation>spin</animation>"
           "<stat_mesh>AIRPLANES\\Seaplane\\propeller.vq</stat_mesh>"
           "<run_mesh>AIRPLANES\\Seaplane\\propeller_running.vq</run_mesh>"
           "<bent_mesh>AIRPLANES\\Seaplane\\propeller_bent.vq</bent_mesh>"
           "<exhaust><emitter>exhaust</emitter><locator>propeller</locator><density val=\"3\"/></exhaust>"
           "<burning><emitter>burning</emitter><locator>propeller</locator><density val=\"1\"/></burning>"
           "<rad val=\"1.4\"/>" +
           sExtra + "</component>";
}

// Builds one aircraft with one engine and drives that engine by hand: Load makes the pair, a test
// sets the thrust through Controls, and Step runs a single engine update of 0.1 s. No scene frames
// run in between, so the speeds after a Step can be worked out on paper.
class PropulsorTest : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        AirWeaponFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        // The particle files are copied before this call, and the system is registered before a
        // test loads an aircraft whose emitters are checked.
        m_particles.Load();
        ParticleServices::Set(&m_particles);
        // The frame values are shared beyond this fixture, so the old step is kept for TearDown to
        // put back.
        m_fStep = CurrentFrame().fStep;
        CurrentFrame().fStep = 0.1f;
    }
    void TearDown() override
    {
        CurrentFrame().fStep = m_fStep;
        // The camera is a member of this fixture, so a pointer to it must not stay in the shared
        // frame values; another camera is left alone.
        if (CurrentFrame().pCamera == &m_camera)
            CurrentFrame().pCamera = nullptr;
        // The aircraft goes while the particle system is still registered. A test that releases it
        // itself sets the pointer to null, or it would be released twice here.
        if (m_pPlane)
            m_pPlane->Release();
        AirWeaponFixture::TearDown();
        ParticleServices::Set(nullptr);
        m_particles.ReleaseAll();
    }
    // The plane pointer is overwritten without a release, so a test that loads in a loop releases
    // the previous aircraft first. The engine is found by the name given in PropulsorXml, and
    // callers check it for null.
    CPropulsor* Load(const std::string& sExtra, float fHeight = 300.0f, const std::string& sOthers = {})
    {
        m_pPlane = Loaded(Plane(PropulsorXml(sExtra) + sOthers), fHeight);
        m_pPlane->GetMainPart()->SetLocalMatrix(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, fHeight, 0.0f}));
        return Component<CPropulsor>(*m_pPlane, "engine");
    }
    void Step(CPropulsor& engine) { engine.Update(m_pPlane->GetMainPart()->GetWorldMatrixRelative()); }
    SPlaneControls& Controls() { return *m_pPlane->GetControls(); }
    // The part leaves its controls, as when it breaks off.
    void DropControls() { m_pPlane->Part()->SetControls(nullptr); }

    ParticleSystem m_particles;
    PropulsorCamera m_camera;
    StandInAirPlane* m_pPlane = nullptr;
    float m_fStep = 0.0f;
};

} // namespace

// With an angular acceleration of 4 and a step of 0.1 s, half the spin-down of a step is 4 x 0.1 /
// 2 = 0.2, which comes off the speed while the controls are present.
TEST_F(PropulsorTest, TheSpinFollowsTheThrustAndWindsDownWithoutControls)
{
    CPropulsor* pEngine = Load("<angular_acceleration val=\"4\"/>");
    ASSERT_NE(pEngine, nullptr);
    CAirPlane::CPart::SPartState& state = m_pPlane->GetMainPart()->OwnState();
    // Thrust x 0.5, less half the spin-down of a step: 20 - 0.2.
    Controls().m_fThrust = 40.0f;
    Step(*pEngine);
    EXPECT_FLOAT_EQ(pEngine->GetSpeed(), 19.8f);
    EXPECT_EQ(state.m_bEngineRunning, 1);
    EXPECT_EQ(state.m_bEngineIdle, 0);
    EXPECT_EQ(state.m_bEngineAtMax, 0);
    // Above the largest speed: held there, at full power.
    Controls().m_fThrust = 1000.0f;
    Step(*pEngine);
    // 1000 x 0.5 = 500 is cut to 40 before the 0.2 comes off, so the at-max flag is set although
    // the speed ends at 39.8.
    EXPECT_FLOAT_EQ(pEngine->GetSpeed(), 40.0f - 0.2f);
    EXPECT_EQ(state.m_bEngineAtMax, 1);
    // No thrust: still at once, idle and not running.
    Controls().m_fThrust = 0.0f;
    Step(*pEngine);
    // Taking 0.2 from nothing must not leave a negative spin; the result is held at zero.
    EXPECT_FLOAT_EQ(pEngine->GetSpeed(), 0.0f);
    EXPECT_EQ(state.m_bEngineIdle, 1);
    EXPECT_EQ(state.m_bEngineRunning, 0);
    // Without controls it falls by 1.5 x 4 a second until it stops.
    Controls().m_fThrust = 12.0f;
    Step(*pEngine);
    EXPECT_FLOAT_EQ(pEngine->GetSpeed(), 5.8f);
    DropControls();
    Step(*pEngine);
    // One step without controls takes off 1.5 x 4 x 0.1 = 0.6, from 5.8 to 5.2, whatever thrust
    // was set before.
    EXPECT_NEAR(pEngine->GetSpeed(), 5.2f, 1e-5f);
    // From 5.2 at 0.6 a step, nine steps reach zero; the rest show that the speed stays there and
    // does not go below.
    for (int i = 0; i < 20; ++i)
        Step(*pEngine);
    EXPECT_FLOAT_EQ(pEngine->GetSpeed(), 0.0f);
}

TEST_F(PropulsorTest, TheRunningPropellerShowsAboveThreeTurnsASecondAndExactlyThreeKeepsEither)
{
    CPropulsor* pEngine = Load("<angular_acceleration val=\"0\"/>");
    ASSERT_NE(pEngine, nullptr);
    CGameObject* pNose = m_pPlane->GetMainPart()->GetMesh();
    struct Case {
        float fSpeed;
        CPropulsor::SHOWN eShown;
    };
    // The order of the rows matters, as each starts with the propeller the last one left. A speed
    // of 3 appears after still, after running and after still again, and keeps what it finds; only
    // 3.5 and 2.5 switch.
    const Case cases[] = {
        {3.0f, CPropulsor::SHOWN_STILL},   {3.5f, CPropulsor::SHOWN_RUNNING}, {3.0f, CPropulsor::SHOWN_RUNNING},
        {2.5f, CPropulsor::SHOWN_STILL},   {3.0f, CPropulsor::SHOWN_STILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSpeed);
        // The traction of 0.5 halves the thrust, and with no angular acceleration nothing is taken
        // off, so twice the wanted speed gives it exactly.
        Controls().m_fThrust = c.fSpeed * 2.0f;
        Step(*pEngine);
        ASSERT_FLOAT_EQ(pEngine->GetSpeed(), c.fSpeed);
        EXPECT_EQ(pEngine->GetShown(), c.eShown);
        // Being shown means hanging under the body's mesh; the mesh not in use has no parent.
        EXPECT_EQ(pEngine->GetShownMesh()->GetParent(), pNose);
        const CPropulsor::SHOWN eOther =
            c.eShown == CPropulsor::SHOWN_STILL ? CPropulsor::SHOWN_RUNNING : CPropulsor::SHOWN_STILL;
        EXPECT_EQ(pEngine->GetMeshOf(eOther)->GetParent(), nullptr) << "one propeller at a time";
    }
    // The still propeller turns by the spin; the blurred one slowly.
    Controls().m_fThrust = 2.0f;
    // This step settles the speed at one turn a second, with the still propeller shown, before the
    // phase is measured.
    Step(*pEngine);
    const float fPhase = pEngine->GetPhase();
    Step(*pEngine);
    const float fTurned = pEngine->GetPhase() - fPhase;
    // One turn a second for 0.1 s is 0.1 of a turn. The phase wraps at 1, so going from 0.95 to
    // 0.05 reads as -0.9, and adding 1 gives 0.1 back.
    EXPECT_NEAR(fTurned < 0.0f ? fTurned + 1.0f : fTurned, 0.1f, 1e-5f);
}

TEST_F(PropulsorTest, AnExhaustRunsWithinTwoHundredMetresOfTheCameraAndStopsBeyond)
{
    CPropulsor* pEngine = Load("<angular_acceleration val=\"0\"/>");
    ASSERT_NE(pEngine, nullptr);
    ASSERT_EQ(pEngine->m_vecExhaust.GetSize(), 1u);
    CParticleEmitter* pExhaust = pEngine->m_vecExhaust[0].GetEmitter();
    ASSERT_NE(pExhaust, nullptr);
    EXPECT_TRUE(pExhaust->IsActive()) << "started as the engine is mounted";
    ASSERT_EQ(pEngine->m_vecBurning.GetSize(), 1u);
    ASSERT_NE(pEngine->m_vecBurning[0].GetEmitter(), nullptr);
    EXPECT_FALSE(pEngine->m_vecBurning[0].GetEmitter()->IsActive()) << "fire waits";
    // Row 3 holds the position. The eye is then put straight above it, so the offset in y is the
    // whole distance.
    const float3 vcAt = pExhaust->GetWorldMatrixRelative().Row(3);
    CurrentFrame().pCamera = &m_camera;
    Controls().m_fThrust = 20.0f;
    struct Case {
        float fDistance;
        bool bActive;
    };
    // The exhaust starts active and every row flips it, so a state left over from the row before
    // cannot pass. Exactly 200 still counts as near, and the last row leaves the exhaust running
    // for the density check.
    for (const Case& c : {Case{250.0f, false}, Case{200.0f, true}, Case{200.5f, false}, Case{100.0f, true}}) {
        SCOPED_TRACE(c.fDistance);
        m_camera.vcEye = vcAt + float3{0.0f, c.fDistance, 0.0f};
        Step(*pEngine);
        EXPECT_EQ(pExhaust->IsActive(), c.bActive);
    }
    // Its density follows the spin: 10 turns x 3 / 30.
    EXPECT_FLOAT_EQ(pExhaust->m_fNumberMultiplier, 1.0f);
    // Starting the engines with the still propeller shown: twice the density.
    Controls().m_fThrust = 4.0f;
    // Thrust 4 gives 2 turns a second, which brings the still propeller back. The spin rule would
    // give 2 x 3 / 30 = 0.2; the start flag gives 2 x 3 = 6 instead.
    Controls().m_bEngineStart = 1;
    Step(*pEngine);
    EXPECT_FLOAT_EQ(pExhaust->m_fNumberMultiplier, 6.0f);
    // Without a camera nothing is seen.
    CurrentFrame().pCamera = nullptr;
    Step(*pEngine);
    EXPECT_FALSE(pExhaust->IsActive());
}

TEST_F(PropulsorTest, ADestroyedPartsEngineStopsAndCatchesFireByItsChance)
{
    for (const char* pszChance : {"0", "1"}) {
        SCOPED_TRACE(pszChance);
        // A fixed seed makes the draws repeat, and the chances 0 and 1 leave the outcome to the
        // setting alone.
        os::Random::Seed(7);
        CPropulsor* pEngine = Load(std::string("<ignition_probability val=\"") + pszChance + "\"/>");
        ASSERT_NE(pEngine, nullptr);
        CAirPlane::CPart* pPart = m_pPlane->GetMainPart();
        // The first blow leaves hit points and must not stop the engine; the second takes the
        // rest.
        pPart->TakeDamage(50.0f, {});
        EXPECT_TRUE(pEngine->IsActive()) << "still running with hit points left";
        pPart->TakeDamage(1000.0f, {});
        EXPECT_FALSE(pEngine->IsActive());
        const bool bFire = pszChance[0] == '1';
        EXPECT_EQ(pEngine->IsBurning(), bFire);
        EXPECT_EQ(pEngine->m_vecBurning[0].GetEmitter()->IsActive(), bFire);
        // The engine goes inactive with the damage itself, while the part's running flag and the
        // exhaust density are checked after one more update.
        Step(*pEngine);
        EXPECT_EQ(pPart->OwnState().m_bEngineRunning, 0);
        EXPECT_FLOAT_EQ(pEngine->m_vecExhaust[0].GetEmitter()->m_fNumberMultiplier, 0.0f);
        m_pPlane->Release();
        m_pPlane = nullptr;
    }
}

TEST_F(PropulsorTest, AFastStrikeOnTheWaterBendsThePropellerForGoodAndSplashes)
{
    struct Case {
        float fHeight;
        float fThrust;
        bool bBent;
    };
    // The splash the part throws up when it hits the water.
    const std::string sSplash = "<component><clsid>CFoamEmy</clsid><name>splash</name>"
                                "<water_boom_effect>splash</water_boom_effect>"
                                "<water_boom_particle_effect>water_splash</water_boom_particle_effect>"
                                "<water_boom_velocity_threshold val=\"10\"/></component>";
    // Heights over the waves under the hub.
    const float fWater = m_pWater->GetWaterHeight(0.0f, 5.6f);
    // The hub 1.4 m or more up clears the water; lower, 1.4 x the spin must
    // pass 50.
    for (const Case& c : {Case{1.5f, 80.0f, false}, Case{1.0f, 60.0f, false}, Case{1.0f, 80.0f, true}}) {
        SCOPED_TRACE(c.fHeight);
        SCOPED_TRACE(c.fThrust);
        // At a spin of half the thrust, 60 gives 1.4 x 30 = 42, under 50, and 80 gives 1.4 x 40 =
        // 56, over it. The first row has that same 56 but sits 1.5 m up, beyond the 1.4 m radius,
        // so height alone spares it.
        CPropulsor* pEngine = Load("<angular_acceleration val=\"0\"/>", fWater + c.fHeight, sSplash);
        ASSERT_NE(pEngine, nullptr);
        CFoamEmy* pSplash = Component<CFoamEmy>(*m_pPlane, "splash");
        ASSERT_NE(pSplash, nullptr);
        ASSERT_NE(pSplash->GetBurst(), nullptr);
        Controls().m_fThrust = c.fThrust;
        Step(*pEngine);
        EXPECT_EQ(pEngine->IsBent(), c.bBent);
        EXPECT_EQ(pEngine->IsActive(), !c.bBent);
        EXPECT_EQ(pSplash->GetBurst()->IsActive(), c.bBent) << "the blades splash as they hit";
        // The blades set off the burst without using up the splash of the part itself, which is
        // tracked separately.
        EXPECT_FALSE(pSplash->HasSplashed()) << "the part's own entry is still to come";
        if (c.bBent) {
            EXPECT_EQ(pEngine->GetShown(), CPropulsor::SHOWN_BENT);
            EXPECT_EQ(pEngine->GetMeshOf(CPropulsor::SHOWN_BENT)->GetParent(), m_pPlane->GetMainPart()->GetMesh());
            // Slowing down never brings a propeller back, nor splashes again.
            pSplash->GetBurst()->Stop();
            Controls().m_fThrust = 1.0f;
            Step(*pEngine);
            EXPECT_EQ(pEngine->GetShown(), CPropulsor::SHOWN_BENT);
            // The same thrust at the same height would strike again if the propeller were not
            // already bent. The burst was stopped by hand, so a second splash would show as
            // active.
            Controls().m_fThrust = 80.0f;
            Step(*pEngine);
            EXPECT_FALSE(pSplash->GetBurst()->IsActive());
        }
        m_pPlane->Release();
        m_pPlane = nullptr;
    }
}

using PropulsorThrustTest = AirPlanePartFixture;

TEST_F(PropulsorThrustTest, AnEnginePushesItsFreeBodyAlongTheNoseByTheSquareOfItsSpin)
{
    auto* pEngine = new CPropulsor();
    XmlDocument doc;
    doc.ParseText("<root><name>engine</name><traction_coefficient val=\"0.5\"/><max_angular_speed val=\"40\"/>"
                  "</root>");
    pEngine->LoadXml(doc);
    BoxPart* pMain = MainAt(100.0f, 100.0f);
    Pose(pMain);
    // A kinematic body is not moved by forces, so it is freed before the engine pushes it.
    pMain->SetKinematic(false);
    pMain->AddComponent(pEngine);
    pEngine->AttachToPart(*pMain);
    // The part holds a pointer to this local, so the part is released before the test ends.
    SPlaneControls controls;
    pMain->SetControls(&controls);
    controls.m_fThrust = 4.0f;
    const float fFrameStep = CurrentFrame().fStep;
    CurrentFrame().fStep = 0.1f;
    pEngine->Update(pMain->GetWorldMatrixRelative());
    ASSERT_FLOAT_EQ(pEngine->GetSpeed(), 2.0f);
    const float w = 2.0f * 360.0f * 0.0174533f;
    // Two turns a second are 2 x 360 degrees, about 12.566 radians a second; squared and times the
    // traction of 0.5 that is about 78.96.
    EXPECT_NEAR(pEngine->Thrust(), w * w * 0.5f, 1e-3f);
    CPhysActor* pActor = pMain->GetActor();
    // Starting from rest makes the speed after one step equal to what the push added.
    pActor->SetLinearVelocity({});
    pEngine->ApplyForces(pActor->GetGlobalPose());
    const float dt = PhysicsAPI::Instance().GetStep();
    PhysicsAPI::Instance().Simulate(dt);
    // Force over mass times the physics step, not the frame step of 0.1 s. Only z, the nose's
    // direction, is compared, so a fall along y does not disturb it.
    EXPECT_NEAR(pActor->GetLinearVelocity().z, pEngine->Thrust() / pActor->GetMass() * dt, 1e-4f);
    pMain->Release();
    CurrentFrame().fStep = fFrameStep;
}

} // namespace airtest
