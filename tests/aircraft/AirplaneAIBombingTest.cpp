// The bombing attacks: how racks are asked to release, the geometry of the
// runs, and the traces of level, point, mast-height and dive attacks.
#include "AirWeaponFixture.h"
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"

#include <cmath>

namespace airtest {
namespace {

using AirplaneAI::SBombingPoint;
using AirplaneAI::SBombingTarget;
using AirplaneAI::SJunkersBombing;
using AirplaneAI::SManeuver;
using AirplaneAI::STopMastBombing;

// Scene for the bombing tests: the base fixture supplies m_pRoot, a ship hangs under it as the
// target, and Build loads an aircraft whose AI is then driven. Most tests put a pooled manoeuvre
// into a phase by hand and step it directly, so the flight state has to be filled in by FlyAt
// rather than by frames.
class AirplaneAIBombingTest : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the ship is attached to its m_pRoot.
        AirWeaponFixture::SetUp();
        m_pShip = new ShipAt();
        m_pRoot->AttachChild(m_pShip);
    }
    void TearDown() override
    {
        // One put into the scene goes with it.
        if (m_pAirPlane && !m_pAirPlane->GetParent())
            m_pAirPlane->Release();
        // The base goes last, so an aircraft outside the scene has been released before the rest
        // is torn down.
        AirWeaponFixture::TearDown();
    }
    // An aircraft with racks of these launcher names (two bombs each), level
    // at a height at the origin heading +z at 60.
    void Build(const std::vector<std::string>& racks, float fHeight = 600.0f)
    {
        std::string sSockets;
        for (size_t i = 0; i < racks.size(); ++i)
            sSockets += Socket("CAirBombSocket", "rack" + std::to_string(i), "airbomb_launcher",
                               Launcher(racks[i], "Air_Bomb_250", 2));
        // The old pointer is overwritten without a release, so a test that builds repeatedly
        // releases its aircraft before the next Build.
        m_pAirPlane = Loaded<CAirPlane>(Plane(sSockets));
        m_pAI = m_pAirPlane->GetAI();
        FlyAt({0.0f, fHeight, 0.0f});
        // The count is of racks, not bombs: two racks with two bombs each give 2.
        SetBombsReady(int32_t(racks.size()));
    }
    // Writes the transform and the values derived from it together. A manoeuvre stepped directly
    // reads these fields with no frame in between to refresh them, so position, heading, velocity
    // and altitude must agree here.
    void FlyAt(const float3& p)
    {
        SFlightController& flight = m_pAI->Flight();
        flight.SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, p));
        flight.m_vcPosition = p;
        flight.m_vcForward = {0.0f, 0.0f, 1.0f};
        flight.m_vcVelocity = {0.0f, 0.0f, 60.0f};
        flight.m_fForwardSpeed = 60.0f;
        flight.m_fAltitude = p.y;
        flight.m_fPitch = 0.0f;
    }
    // Overrides the main part's count without touching the clips, so a test can have loaded racks
    // and still report nothing ready.
    void SetBombsReady(int32_t n) { m_pAirPlane->GetMainPart()->OwnState().m_nBombsReady = n; }
    const SPlaneCharacteristics& Tuning() const { return m_pAirPlane->GetCharacteristics(); }
    SPlaneControls& Controls() const { return *m_pAirPlane->GetControls(); }
    // Gives -99 on an empty stack, so a comparison with a manoeuvre id fails instead of reading
    // through null.
    int32_t Top() const { return m_pAI->GetCurrentManeuver() ? m_pAI->GetCurrentManeuver()->m_nId : -99; }
    // Fetches the AI's own instance for an id, the same object its commands set up and push, so
    // phases written through the pointer take effect. Null when the id belongs to another type.
    template <class T>
    T* Pool(int32_t nId) const
    {
        return dynamic_cast<T*>(m_pAI->FindManeuver(nId));
    }
    // Belongs to the test until it is attached to a parent; from then on the scene releases it.
    CAirPlane* m_pAirPlane = nullptr;
    CAirplaneAI* m_pAI = nullptr;
    // Belongs to the scene through m_pRoot. Tests that release it to play a destroyed target set
    // it to null at once.
    ShipAt* m_pShip = nullptr;
};

// Matching racks are fired two at a time, 0.3 s between pairs: of five, racks 0 and 1 get 0, racks
// 2 and 3 get 0.3 and rack 4 gets 0.6. The pairs count matching racks only, so in A, B, A, B the
// racks 0 and 2 form the first pair.
TEST_F(AirplaneAIBombingTest, AStaggeredReleaseDropsTheFirstReadyBombTypeInPairs)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> racks;
        // Racks emptied before the release.
        std::vector<size_t> empty;
        std::vector<float> timers;
        uint32_t nRequest;
        const char* pszWeapon;
    };
    // 9 marks a rack the release leaves alone.
    const Case cases[] = {
        {"five of one type", {"A", "A", "A", "A", "A"}, {}, {0.0f, 0.0f, 0.3f, 0.3f, 0.6f}, 5, "A"},
        {"two types", {"A", "B", "A", "B"}, {}, {0.0f, 9.0f, 0.0f, 9.0f}, 2, "A"},
        {"an empty first rack", {"B", "A", "A", "B"}, {0}, {9.0f, 0.0f, 0.0f, 9.0f}, 2, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Build(c.racks);
        const std::vector<CAirWeaponSocket*> sockets = Sockets(*m_pAirPlane);
        ASSERT_EQ(sockets.size(), c.racks.size());
        for (CAirWeaponSocket* p : sockets)
            p->SetFireTimer(9.0f);
        // In the third case this empties rack 0, the first B. The choice then falls to A on rack
        // 1, and rack 3 keeps its 9 although its B bombs are still there.
        for (size_t i : c.empty)
            for (CWeaponAmmoClip* pClip : sockets[i]->GetWeapon()->GetDevice(0)->GetClips())
                pClip->ammo_count = 0;
        m_pAI->DropBombsStaggered();
        for (size_t i = 0; i < sockets.size(); ++i)
            EXPECT_FLOAT_EQ(sockets[i]->GetFireTimer(), c.timers[i]) << "rack " << i;
        // The request equals the number of racks given a timer, not the bombs they hold.
        EXPECT_EQ(Controls().m_nBombRequest, c.nRequest);
        EXPECT_STREQ(Controls().m_sBombWeapon.c_str(), c.pszWeapon);
        EXPECT_FLOAT_EQ(Controls().m_LaunchParams.vcInitialVelocity.z, 60.0f) << "bombs leave at the aircraft's speed";
        m_pAirPlane->Release();
        // Cleared so that TearDown does not release the same aircraft again.
        m_pAirPlane = nullptr;
    }
}

// The gate is the count on the part, not the clips: both racks are loaded throughout, yet a count
// of 0 leaves the request at 0, and raising it to 2 lets the same call through.
TEST_F(AirplaneAIBombingTest, RequestsAndBaysReachOnlyWhatHasBombs)
{
    Build({"A", "A"});
    SetBombsReady(0);
    EXPECT_FALSE(m_pAI->BombsReady());
    m_pAI->RequestBombs(2, StringA("A"));
    EXPECT_EQ(Controls().m_nBombRequest, 0u) << "no part has a bomb ready";
    SetBombsReady(2);
    EXPECT_TRUE(m_pAI->BombsReady());
    m_pAI->RequestBombs(2, StringA("A"));
    EXPECT_EQ(Controls().m_nBombRequest, 2u);
    m_pAI->OpenBombBays();
    for (CAirWeaponSocket* p : Sockets(*m_pAirPlane))
        EXPECT_EQ(p->GetBayRequest(), CAirWeaponSocket::kBayOpen);
}

TEST_F(AirplaneAIBombingTest, RunsStartFromTheSidePointOffTheBeamAndDivesAtTheThrowDistance)
{
    struct SideCase {
        float3 vcForward;
        float3 vcExpected;
    };
    // A target at (100, 0, 200) heading +z: the side line runs along x.
    for (const SideCase& c : {SideCase{{1, 0, 0}, {600, 600, 200}}, SideCase{{-1, 0, 0}, {-400, 600, 200}},
                              SideCase{{0.6f, 0, 0.8f}, {600, 600, 200}}}) {
        // The side is the one the aircraft's heading leans towards. Heading (0.6, 0, 0.8) has a
        // positive x part, so the point is 100 + 500 = 600 in x; heading (-1, 0, 0) gives 100 -
        // 500 = -400. The z of the target stays, and the height argument becomes y.
        const float3 p = AirplaneAI::SidePoint({100, 0, 200}, {0, 0, 1}, c.vcForward, 500.0f, 600.0f);
        EXPECT_NEAR(p.x, c.vcExpected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.vcExpected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.vcExpected.z, 1e-3f);
    }
    EXPECT_EQ(AirplaneAI::SidePoint({5, 0, 5}, {}, {1, 0, 0}, 500.0f, 10.0f), (float3{5, 10, 5}))
        << "a target without a heading has no side";

    // Initial 600, critical 100, coefficient 1, pitch 0.5, speed 60: 500 /
    // tan 0.5 down to the critical height, then a 129 m throw.
    Build({"A"});
    // The glide part is 500 / 0.5463 = 915.2 m. The throw starts at 28.8 m/s down and 52.7 m/s
    // forward, falls the last 100 m in 2.45 s and so covers 129.1 m, which makes 1044.3 m in all.
    m_pAI->BombingPoint({0.0f, 0.0f, 5000.0f});
    EXPECT_NEAR(Pool<SBombingPoint>(SManeuver::BOMBING_POINT)->m_fDiveDistance, 1044.33f, 0.05f);
    EXPECT_NEAR(AirplaneAI::BombThrow(0.0f, 60.0f, 100.0f), 60.0f * std::sqrt(200.0f / 9.81f), 0.05f)
        << "level, the throw is speed times fall time";
}

// A refused value is stored as 0, and the attack must then take a path that does not divide by it.
// Each case edits the aircraft's text before loading, so the check runs through the real loader.
TEST_F(AirplaneAIBombingTest, DivisorsThatCannotBeUsedAreRefusedAtLoadAndAttacksDoWithout)
{
    struct Case {
        const char* pszPitch;
        const char* pszBullet;
        float fPitch;
        float fBullet;
        // True when the load should complain about at least one of the two values; a plain 0 is
        // accepted without a line.
        bool bLogged;
    };
    // 1.5708 lies just beyond a quarter turn, 1.570796, where the tangent is huge and negative.
    const Case cases[] = {
        {"0.5", "800", 0.5f, 800.0f, false},
        {"1.5708", "-5", 0.0f, 0.0f, true},
        // The reader itself refuses what is no number: as if absent.
        {"nan", "nan", 0.0f, 0.0f, false},
        {"0", "0", 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPitch);
        // Remembered so that only lines written by this load are searched, not those of earlier
        // cases.
        const size_t nLinesBefore = m_log.Lines().size();
        std::string sText = Plane("");
        // The searched text must occur in Plane's output exactly as written. If it does not, find
        // returns npos and replace throws, so a changed default cannot pass unnoticed.
        const auto replace = [&sText](const std::string& sFrom, const std::string& sTo) {
            sText.replace(sText.find(sFrom), sFrom.size(), sTo);
        };
        replace("<bombing_min_pitch val=\"0.5\"/>", std::string("<bombing_min_pitch val=\"") + c.pszPitch + "\"/>");
        replace("<ground_firing_bullet_velocity val=\"800\"/>",
                std::string("<ground_firing_bullet_velocity val=\"") + c.pszBullet + "\"/>");
        m_pAirPlane = Loaded<CAirPlane>(sText);
        m_pAI = m_pAirPlane->GetAI();
        EXPECT_FLOAT_EQ(Tuning().m_fBombingMinPitch, c.fPitch);
        EXPECT_FLOAT_EQ(Tuning().m_fGroundFiringBulletVelocity, c.fBullet);
        bool bLogged = false;
        for (size_t i = nLinesBefore; i < m_log.Lines().size(); ++i)
            bLogged = bLogged || m_log.Lines()[i].find("no usable tangent") != std::string::npos ||
                      m_log.Lines()[i].find("is no speed") != std::string::npos;
        EXPECT_EQ(bLogged, c.bLogged);
        // Without a dive angle the dive starts at the level throw from the
        // critical height.
        m_pAI->BombingPoint({0.0f, 0.0f, 5000.0f});
        // With a pitch of 0 the tangent is 0 and a plain division would give infinity. The
        // expected distance is 60 * sqrt(200 / 9.81), about 270.9 m.
        const float fDive = Pool<SBombingPoint>(SManeuver::BOMBING_POINT)->m_fDiveDistance;
        EXPECT_TRUE(std::isfinite(fDive));
        if (c.fPitch == 0.0f)
            EXPECT_NEAR(fDive, AirplaneAI::BombThrow(0.0f, 60.0f, 100.0f), 0.01f);
        m_pAirPlane->Release();
        m_pAirPlane = nullptr;
    }
}

// The choice is made when the attack is ordered, from the distance to the ship: at 1.4 P the run
// begins with the side point, at 1.6 P it goes straight to the run-in.
TEST_F(AirplaneAIBombingTest, TheTargetRunFliesToTheSidePointOnlyWhenStartedClose)
{
    Build({"A"});
    const float P = Tuning().m_fBombingPitchAimingDistance;
    m_pShip->PlaceAt({0.0f, 0.0f, 1.4f * P});
    m_pAI->BombingTarget(m_pShip, true);
    auto* pRun = Pool<SBombingTarget>(SManeuver::BOMBING_TARGET);
    ASSERT_EQ(Top(), SManeuver::BOMBING_TARGET);
    EXPECT_EQ(pRun->m_nPhase, SBombingTarget::kSidePoint);
    // The run does not fly the leg itself; its step pushes a GO_TO_TARGET on top and hands the
    // side point over as a fixed point.
    pRun->Step();
    ASSERT_EQ(Top(), SManeuver::GO_TO_TARGET);
    const float R = m_pAI->Flight().m_fTurnRadius;
    const float3 vcLeg = Pool<AirplaneAI::SGoToTarget>(SManeuver::GO_TO_TARGET)->m_vcFixedPoint;
    // The heading along +z leans to neither side, so only the size of the offset is checked, not
    // its sign.
    EXPECT_NEAR(std::fabs(vcLeg.x), 2.0f * R + P, 1e-2f);
    EXPECT_FLOAT_EQ(vcLeg.y, Tuning().m_fBombingInitialHight);

    m_pShip->PlaceAt({0.0f, 0.0f, 1.6f * P});
    // Ordering the attack again reuses the pooled run and chooses its phase afresh, so pRun stays
    // valid.
    m_pAI->BombingTarget(m_pShip, true);
    EXPECT_EQ(pRun->m_nPhase, SBombingTarget::kRunIn);
    EXPECT_FALSE(pRun->IsBombRun());
    pRun->m_nPhase = SBombingTarget::kBombRun;
    EXPECT_TRUE(pRun->IsBombRun());
}

// With nothing ready, the level run leaves the stack empty while the point and mast-height attacks
// leave a patrol on top. The completion signals reach listeners only when EmitAISignals is called.
TEST_F(AirplaneAIBombingTest, WithoutBombsEveryBombingEndsAtItsFirstStepAndSaysSo)
{
    Build({"A"});
    SetBombsReady(0);
    m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f});
    int nBombing = 0;
    int nTorpedo = 0;
    m_pAirPlane->signalBombingCompleted.connect([&nBombing] { ++nBombing; });
    m_pAirPlane->m_signalTorpedoCompleted.connect([&nTorpedo] { ++nTorpedo; });

    m_pAI->BombingTarget(m_pShip, true);
    m_pAI->Step(kAIStep);
    EXPECT_EQ(m_pAI->GetStackSize(), 0u) << "the level run finishes and is popped";
    m_pAI->BombingPoint({0.0f, 0.0f, 3000.0f});
    m_pAI->Step(kAIStep);
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    // Two attacks have ended since the last emission, but the pending signal is a flag and not a
    // counter.
    EXPECT_EQ(nBombing, 1) << "signals raised in one frame are emitted once";

    m_pAI->TopMastBombingPoint({0.0f, 0.0f, 3000.0f}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true);
    m_pAI->Step(kAIStep);
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nTorpedo, 1) << "the mast-height run reports as the torpedo runs do";
}

TEST_F(AirplaneAIBombingTest, APointDiveAbandonsBeyondARadianAndDropsWhenTheImpactFallsOnThePoint)
{
    Build({"A"}, 2000.0f);
    auto* pDive = Pool<SBombingPoint>(SManeuver::BOMBING_POINT);
    // Close in, the point off to the side by more than a radian.
    m_pAI->BombingPoint({800.0f, 0.0f, 300.0f});
    // The bearing to the point is atan(800 / 300), about 1.21 radians, over the limit of 1.
    // Setting the phase by hand skips the approach.
    pDive->m_nPhase = SBombingPoint::kDive;
    pDive->Step();
    EXPECT_EQ(pDive->m_nPhase, SBombingPoint::kClimb);
    EXPECT_EQ(Controls().m_nBombRequest, 0u);

    // Level, beyond the dive distance: a bomb released now falls 1211 m on.
    m_pAI->SharpBombingPoint({0.0f, 0.0f, 1211.6f});
    pDive->m_nPhase = SBombingPoint::kDive;
    pDive->Step();
    EXPECT_EQ(Controls().m_nBombRequest, 1u);
    EXPECT_EQ(pDive->m_nPhase, SBombingPoint::kClimb);
    EXPECT_EQ(Controls().m_LaunchParams.dwGuidance, 1u);
    // The attacked point travels to the bomb in the launch record, together with the aircraft's
    // velocity.
    EXPECT_EQ(Controls().m_LaunchParams.vcGuidancePoint, (float3{0.0f, 0.0f, 1211.6f}));
    EXPECT_FLOAT_EQ(Controls().m_LaunchParams.vcInitialVelocity.z, 60.0f);
}

// The shipped aircraft dive at their point nose down: the dive angle counts
// positive downward.
TEST_F(AirplaneAIBombingTest, TheShippedAircraftDiveNoseDownAtTheirPoint)
{
    for (const char* pszFolder : {"Ju-87D", "Seaplane"}) {
        SCOPED_TRACE(pszFolder);
        m_pAirPlane = ShippedInScene(pszFolder, 0.0f);
        m_pAI = m_pAirPlane->GetAI();
        ASSERT_NE(m_pAI, nullptr);
        EXPECT_GT(Tuning().m_fBombingMinPitch, 0.0f);
        FlyAt({0.0f, Tuning().m_fBombingInitialHight, 0.0f});
        // Set by hand because the manoeuvre is stepped directly and not through the AI's own Step.
        m_pAI->Flight().m_fStep = kAIStep;
        // Without a ready bomb the attack would end at its first step and never touch the stick.
        SetBombsReady(1);
        // The point straight ahead, inside the dive distance.
        m_pAI->BombingPoint({0.0f, 0.0f, 50.0f});
        auto* pDive = Pool<SBombingPoint>(SManeuver::BOMBING_POINT);
        ASSERT_NE(pDive, nullptr);
        ASSERT_GT(pDive->m_fDiveDistance, 50.0f);
        pDive->m_nPhase = SBombingPoint::kDive;
        pDive->Step();
        EXPECT_GT(m_pAI->Flight().m_vcControl.x, 0.0f) << "the stick goes forward";
    }
}

// The ship is 150 m ahead and 300 m below, so the nose must point about 63 degrees down. Level
// flight at the same place keeps aiming and requests nothing.
TEST_F(AirplaneAIBombingTest, ThePitchAimedAttackReleasesCloseInWithTheNoseOnTheTarget)
{
    Build({"A"}, 300.0f);
    auto* pAimed = Pool<AirplaneAI::SBombing>(SManeuver::BOMBING);
    ASSERT_NE(pAimed, nullptr);
    m_pShip->PlaceAt({0.0f, 0.0f, 150.0f});
    pAimed->SetTarget(m_pShip, 0.05f, 0.05f, 10000.0f);
    struct Case {
        const char* pszName;
        float3 vcForward;
        uint32_t nRequest;
    };
    const float3 vcAtShip = Normalize(float3{0.0f, -300.0f, 150.0f});
    for (const Case& c : {Case{"level", {0.0f, 0.0f, 1.0f}, 0u}, Case{"nose on the ship", vcAtShip, 1u}}) {
        SCOPED_TRACE(c.pszName);
        // A request stays in the controls until something takes it, so it is cleared before each
        // case.
        Controls().m_nBombRequest = 0;
        m_pAI->ClearManeuvers();
        m_pAI->PushManeuver(pAimed);
        pAimed->m_nPhase = AirplaneAI::SBombing::kAim;
        m_pAI->Flight().m_vcForward = c.vcForward;
        pAimed->Step();
        EXPECT_EQ(Controls().m_nBombRequest, c.nRequest);
        EXPECT_EQ(pAimed->m_nPhase, c.nRequest ? AirplaneAI::SBombing::kClimb : AirplaneAI::SBombing::kAim);
    }
    // No target: patrol and say so.
    int nDone = 0;
    m_pAirPlane->signalBombingCompleted.connect([&nDone] { ++nDone; });
    m_pShip->Release();
    m_pShip = nullptr;
    // The manoeuvre finds the released ship gone by itself; nobody tells it to stop.
    pAimed->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 1);
}

// The distance at the order decides the first phase: 1000 m is inside the window and descends,
// while 500 m is too near and 2500 m too far, and both climb out first.
TEST_F(AirplaneAIBombingTest, MastHeightRunsDescendInsideTheWindowAndThrowAtAPointWithoutAShip)
{
    Build({"A"}, 30.0f);
    auto* pMast = Pool<STopMastBombing>(SManeuver::TOP_MAST_BOMBING);
    struct Case {
        float fDistance;
        int32_t nPhase;
    };
    for (const Case& c : {Case{1000.0f, STopMastBombing::kDescend}, Case{2500.0f, STopMastBombing::kClimbOut},
                          Case{500.0f, STopMastBombing::kClimbOut}}) {
        SCOPED_TRACE(c.fDistance);
        m_pShip->PlaceAt({0.0f, 0.0f, c.fDistance});
        m_pAirPlane->TopMastBombing(m_pShip);
        EXPECT_EQ(pMast->m_nPhase, c.nPhase);
    }
    EXPECT_FLOAT_EQ(pMast->m_fFinalMiddle, 30.0f);
    EXPECT_FLOAT_EQ(pMast->m_fFirstRadius, Tuning().m_fTopMastBombingFirstRad);
    m_pShip->PlaceAt({0.0f, 0.0f, 1000.0f});
    m_pAirPlane->TopMastBombing(m_pShip);
    // The descent is delegated: the step pushes a LIFT with the attack height as its goal.
    pMast->Step();
    ASSERT_EQ(Top(), SManeuver::LIFT) << "the descent starts at once";
    EXPECT_FLOAT_EQ(Pool<AirplaneAI::SLift>(SManeuver::LIFT)->m_fHeight, Tuning().m_fTorpedingAttackHight);

    // The point form: the throw falls where a 30 m fall at 60 m/s lands;
    // the launch record names no ship.
    const float fThrow = 60.0f * std::sqrt(60.0f / 9.81f);
    m_pAI->TopMastBombingPoint({0.0f, 0.0f, fThrow}, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, true);
    // Jumps to the run, where the ground distance of about 148.4 m (2.47 s of fall at 60 m/s)
    // matches the throw and the first step releases.
    pMast->m_nPhase = STopMastBombing::kRun;
    pMast->Step();
    EXPECT_EQ(Controls().m_nBombRequest, 1u);
    EXPECT_EQ(Controls().m_LaunchParams.GetTarget(), nullptr);
    EXPECT_EQ(pMast->m_nPhase, STopMastBombing::kAfterThrow);

    // Against a ship the record names it.
    Controls().m_nBombRequest = 0;
    m_pShip->PlaceAt({0.0f, 0.0f, fThrow});
    m_pAirPlane->TopMastBombing(m_pShip);
    pMast->m_nPhase = STopMastBombing::kRun;
    pMast->Step();
    EXPECT_EQ(Controls().m_nBombRequest, 1u);
    EXPECT_EQ(Controls().m_LaunchParams.GetTarget(), m_pShip);
}

// The attack pushes a pursuit first, then flies a loop and releases on the way down. The test pops
// the pursuit by hand and flies the loop frame by frame, since the release depends on how far the
// nose has turned.
TEST_F(AirplaneAIBombingTest, TheDiveBomberReleasesOncePerLoopAsTheNosePassesTheVertical)
{
    Build({"A", "A"});
    m_pShip->PlaceAt({0.0f, 0.0f, 100.0f});
    m_pAI->JunkersBombing(m_pShip, true);
    auto* pDive = Pool<SJunkersBombing>(SManeuver::JUNKERS_BOMBING);
    ASSERT_EQ(Top(), SManeuver::JUNKERS_BOMBING);
    EXPECT_TRUE(pDive->IsDiveBombing());
    pDive->Step();
    ASSERT_EQ(Top(), SManeuver::GO_TO_TARGET) << "first the pursuit";
    m_pAI->PopManeuver();

    SFlightController& flight = m_pAI->Flight();
    flight.m_fStep = kAIStep;
    int nReleases = 0;
    int nReleaseFrame = -1;
    int nFrame = 0;
    // The bound turns a loop that never ends into a failed phase check below instead of a hang.
    for (; nFrame < 3000 && pDive->m_nPhase == SJunkersBombing::PH_DROP; ++nFrame) {
        pDive->Step();
        if (Controls().m_nBombRequest != 0) {
            ++nReleases;
            nReleaseFrame = nFrame;
            // The dot product with the loop's reference direction reaches 0 after a quarter turn
            // and is negative beyond it.
            EXPECT_LT(Dot(flight.m_vcLoopRef, flight.m_vcForward), 0.0f) << "past the vertical";
            EXPECT_EQ(Controls().m_nBombRequest, 2u) << "every rack of the type at once";
            // Taken back as a launcher would do, so that a second release in a later frame would
            // be counted.
            Controls().m_nBombRequest = 0;
        }
        // The step only steers; the path is advanced here and the local motion read again, so the
        // next step sees the turned aircraft.
        flight.StepPath(kAIStep);
        flight.ReadLocalMotion();
    }
    EXPECT_EQ(pDive->m_nPhase, SJunkersBombing::PH_FLY_AWAY);
    EXPECT_EQ(nReleases, 1);
    // Above 0 because the nose has to turn first; -1 would mean no release at all.
    EXPECT_GT(nReleaseFrame, 0);
    EXPECT_FLOAT_EQ(flight.m_fTurnRadius, 600.0f - 310.0f);

    // A destroyed target ends the attack at the next step.
    int nDone = 0;
    m_pAirPlane->signalBombingCompleted.connect([&nDone] { ++nDone; });
    m_pShip->Release();
    m_pShip = nullptr;
    pDive->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 1);
}

TEST_F(AirplaneAIBombingTest, ABombReleasedInADiveFallsStraightDownAtTheAircraftsSpeed)
{
    Build({"A"});
    // In the scene the aircraft is driven by the frames below, and TearDown leaves its release to
    // the scene.
    m_pRoot->AttachChild(m_pAirPlane);
    m_pShip->PlaceAt({0.0f, 0.0f, 100.0f});
    m_pAI->JunkersBombing(m_pShip, true);
    // Held in the dive: the release is already done, the loop never ends.
    auto* pDive = Pool<SJunkersBombing>(SManeuver::JUNKERS_BOMBING);
    pDive->m_nPhase = SJunkersBombing::PH_DROP;
    pDive->m_bLoopStarted = 1;
    pDive->m_bBombsDropped = 1;
    pDive->m_vcLoopAxis = {};
    Controls().m_nBombRequest = 1;
    CountedFrames(5);
    // Five frames and a rack of two bombs, but one request gives one launch.
    ASSERT_EQ(m_launchers.params.size(), 1u);
    // The aircraft was set flying level at 60 along +z; during the dive phase the launch keeps
    // that speed but points it straight down, with no forward part left.
    EXPECT_EQ(m_launchers.params[0].vcInitialVelocity, (float3{0.0f, -60.0f, 0.0f}));
}

} // namespace
} // namespace airtest
