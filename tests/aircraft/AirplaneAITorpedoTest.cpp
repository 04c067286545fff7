// The torpedo attacks: the orders that start them, when the run launches,
// abandons or climbs, the approach that is flown again outside the taking
// sector, the quick pattern's radii and launch record, and the patrol that
// ends an attack without a torpedo.
#include "AirWeaponFixture.h"

#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/AirplaneAITorpedo.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <limits>

namespace airtest {
namespace {

using AirplaneAI::SFastTorpeding;
using AirplaneAI::SManeuver;
using AirplaneAI::STorpeding;

// Sets up one aircraft with a single torpedo socket and a ship under the same root. The tests call
// Step on the maneuver itself instead of running the whole AI, so the aircraft stays where it was
// put and each call decides exactly once.
class AirplaneAITorpedoTest : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        AirWeaponFixture::SetUp();
        m_pAirPlane = Loaded<CAirPlane>(Plane(Socket("CAirTorpedoSocket", "torpedo", "torpedo_launcher",
                                          Launcher("t", "Elco_Torpedo", 1))));
        m_pAI = m_pAirPlane->GetAI();
        m_pShip = new ShipAt();
        m_pRoot->AttachChild(m_pShip);
        m_pSocket = Sockets(*m_pAirPlane).at(0);
        // Level at 25 m at the origin, heading along +z.
        SFlightController& flight = m_pAI->Flight();
        flight.m_vcPosition = {0.0f, 25.0f, 0.0f};
        flight.m_vcForward = {0.0f, 0.0f, 1.0f};
        flight.m_vcVelocity = {0.0f, 0.0f, 60.0f};
        flight.m_fForwardSpeed = 60.0f;
        flight.m_fAltitude = 25.0f;
        SetTorpedoes(1, 1);
    }
    void TearDown() override
    {
        // The aircraft is released while the base fixture is still up, the reverse of the order in
        // SetUp.
        m_pAirPlane->Release();
        AirWeaponFixture::TearDown();
    }
    void SetTorpedoes(int32_t nReady, int32_t nOpen)
    {
        // Both counts are written straight into the main part's state, so a test can have a loaded
        // torpedo behind a shut bay without playing the bay doors.
        CAirPlane::CPart::SPartState& own = m_pAirPlane->GetMainPart()->OwnState();
        own.m_nTorpedoesReady = nReady;
        own.m_nTorpedoBaysOpen = nOpen;
    }
    const SPlaneCharacteristics& Tuning() const { return m_pAirPlane->GetCharacteristics(); }
    // A point at a distance and a bearing (radians, from +z toward +x).
    static float3 Bearing(float fDistance, float fAngle)
    {
        // The height is that of the aircraft, so the distance given is also the true one. A
        // bearing of 0 lies dead ahead on +z, and a quarter turn lies on +x, to the right.
        return {fDistance * std::sin(fAngle), 25.0f, fDistance * std::cos(fAngle)};
    }
    // An empty stack gives -99, which is no maneuver's id, so a failed comparison prints a number
    // instead of reading through null.
    int32_t Top() const { return m_pAI->GetCurrentManeuver() ? m_pAI->GetCurrentManeuver()->m_nId : -99; }
    // The pool keeps one object of this kind and each order sets it up anew, so a reference taken
    // from here shows the latest order, not the one it was taken under.
    STorpeding* Torpeding() const { return dynamic_cast<STorpeding*>(m_pAI->FindManeuver(SManeuver::TORPEDING)); }
    SFastTorpeding* Fast() const
    {
        return dynamic_cast<SFastTorpeding*>(m_pAI->FindManeuver(SManeuver::FAST_TORPEDING));
    }

    CAirPlane* m_pAirPlane = nullptr;
    CAirplaneAI* m_pAI = nullptr;
    ShipAt* m_pShip = nullptr;
    CAirWeaponSocket* m_pSocket = nullptr;
};

TEST_F(AirplaneAITorpedoTest, TheOrdersStartTheirAttacksOnShipsAndPointsWithTheirDefaults)
{
    m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f});
    m_pAirPlane->TorpedoAttack(m_pShip);
    ASSERT_EQ(Top(), SManeuver::TORPEDING);
    EXPECT_EQ(m_pAI->GetStackSize(), 1u) << "the order clears the stack";
    EXPECT_EQ(Torpeding()->GetTarget(), m_pShip);
    EXPECT_EQ(Torpeding()->m_bTargetMode, 1);
    EXPECT_FLOAT_EQ(Torpeding()->m_fAzimuthPrecision, 0.025f);
    EXPECT_EQ(Torpeding()->m_nPhase, STorpeding::kApproach);

    m_pAirPlane->TorpedoAttackAt({100.0f, 0.0f, 900.0f});
    // The same object flew at the ship a moment ago, so the point order has to drop the old target
    // as well as switch the mode.
    EXPECT_EQ(Torpeding()->m_bTargetMode, 0);
    EXPECT_EQ(Torpeding()->GetTarget(), nullptr);

    m_pAirPlane->FastTorpedoAttack(m_pShip);
    ASSERT_EQ(Top(), SManeuver::FAST_TORPEDING);
    EXPECT_EQ(Fast()->m_bTargetForm, 1);
    EXPECT_FLOAT_EQ(Fast()->m_fFirstRadius, Tuning().m_fFastTorpedingFirstRad);
    EXPECT_FLOAT_EQ(Fast()->m_fFireRadius, Tuning().m_fFastTorpedingFireRad);
    EXPECT_FLOAT_EQ(Fast()->m_fSecondRadius, Tuning().m_fFastTorpedingSecondRad);
    EXPECT_FLOAT_EQ(Fast()->m_fAzimuthPrecision, Tuning().m_fTorpedingAzimuthPrecision);
    // The arguments are the point, then the first, fire and second radius, then the precision. The
    // -1 stands for no choice and takes the tuning's fire radius, while its neighbours keep the
    // values given.
    m_pAI->FastTorpedoAttackAt({0.0f, 0.0f, 500.0f}, 2000.0f, -1.0f, 300.0f, 0.1f);
    EXPECT_EQ(Fast()->m_bTargetForm, 0);
    EXPECT_FLOAT_EQ(Fast()->m_fFirstRadius, 2000.0f);
    EXPECT_FLOAT_EQ(Fast()->m_fFireRadius, Tuning().m_fFastTorpedingFireRad) << "not above 0: the tuning";
    EXPECT_FLOAT_EQ(Fast()->m_fAzimuthPrecision, 0.1f);

    // Nothing but ships, and only points that are numbers.
    m_pAI->OrderAwaiting();
    auto* pBuoy = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pBuoy);
    m_pAirPlane->TorpedoAttack(pBuoy);
    m_pAirPlane->FastTorpedoAttack(pBuoy);
    m_pAirPlane->TorpedoAttackAt({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    m_pAirPlane->FastTorpedoAttackAt({0.0f, 0.0f, std::numeric_limits<float>::infinity()});
    // A refused order must leave the stack as it was. Had it cleared the stack before checking its
    // target, the waiting order would be gone.
    EXPECT_EQ(Top(), SManeuver::ORDER_AWAITING);
}

struct RunCase {
    const char* pszWhat;
    int32_t nReady;
    int32_t nOpen;
    float fDistance;
    float fBearing;
    bool bLaunch;
    int32_t nPhaseAfter;
    int32_t nBayAfter;
};

TEST_F(AirplaneAITorpedoTest, TheRunLaunchesOnlyWithEveryBayOpenInRangeAndAlignedAndStartsOverWhenItCannot)
{
    const float fMax = Tuning().m_fTorpedingMaxCriticalDistance;
    const float fMin = Tuning().m_fTorpedingMinCriticalDistance;
    const float fSector = Tuning().m_fTorpedingTakingSector;
    const int32_t kOpen = CAirWeaponSocket::kBayOpen, kClose = CAirWeaponSocket::kBayClose;
    // The second and fifth rows have the same bay counts and differ in distance: far out the run
    // waits for the bay, but below the least distance there is no time left and the attack starts
    // over. The third and fourth rows each spoil one launch condition, which just keeps the run
    // going, while leaving the sector ends it.
    const RunCase cases[] = {
        {"ready, open, in range, aligned", 1, 1, fMax - 100.0f, 0.0f, true, STorpeding::kApproach, kClose},
        {"one of two bays open", 2, 1, fMax - 100.0f, 0.0f, false, STorpeding::kRun, kOpen},
        {"beyond range", 1, 1, fMax + 100.0f, 0.0f, false, STorpeding::kRun, kOpen},
        {"inside the sector, not aligned", 1, 1, fMax - 100.0f, fSector * 0.5f, false, STorpeding::kRun, kOpen},
        {"too close with a bay still shut", 2, 1, fMin - 50.0f, 0.0f, false, STorpeding::kApproach, kClose},
        {"outside the sector", 1, 1, fMax - 100.0f, fSector + 0.2f, false, STorpeding::kApproach, kClose},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_pAirPlane->TorpedoAttackAt(Bearing(c.fDistance, c.fBearing));
        STorpeding& run = *Torpeding();
        // The order has just put the attack back to its approach, so the phase is forced after it;
        // set before, it would be lost.
        run.m_nPhase = STorpeding::kRun;
        // The bay starts out as asked to open, so a close in the result was written by this step.
        // The launch request is zeroed for the same reason, since an earlier row has raised it.
        m_pSocket->SetBayRequest(kOpen);
        m_pAirPlane->GetControls()->m_nTorpedoRequest = 0;
        SetTorpedoes(c.nReady, c.nOpen);
        run.Step();
        EXPECT_EQ(m_pAirPlane->GetControls()->m_nTorpedoRequest, c.bLaunch ? 1u : 0u);
        EXPECT_EQ(run.m_nPhase, c.nPhaseAfter);
        EXPECT_EQ(m_pSocket->GetBayRequest(), c.nBayAfter);
    }
    // Low on the run, the attack climbs back to its height.
    m_pAirPlane->TorpedoAttackAt(Bearing(fMax + 100.0f, 0.0f));
    Torpeding()->m_nPhase = STorpeding::kRun;
    // The point is out of range, so no launch or new approach competes, and being one unit under
    // the critical height is what brings the climb.
    m_pAI->Flight().m_fAltitude = Tuning().m_fTorpedingCriticalHight - 1.0f;
    Torpeding()->Step();
    EXPECT_EQ(Top(), SManeuver::LIFT);
}

TEST_F(AirplaneAITorpedoTest, AnApproachEndingOutsideTheTakingSectorIsFlownAgain)
{
    const float fSector = Tuning().m_fTorpedingTakingSector;
    // The first bearing is 0.3 radians outside the sector and the second is halfway to its edge,
    // so the one loop walks both branches below.
    for (const float fBearing : {fSector + 0.3f, fSector * 0.5f}) {
        SCOPED_TRACE(fBearing);
        const float3 p = Bearing(3000.0f, fBearing);
        m_pShip->PlaceAt({p.x, 0.0f, p.z}, 1.5707964f);
        m_pAirPlane->TorpedoAttack(m_pShip);
        STorpeding& attack = *Torpeding();
        attack.Step();
        EXPECT_EQ(Top(), SManeuver::GO_TO) << "the approach leg";
        EXPECT_EQ(m_pAI->m_bAltitudeGuard, 1);
        // The approach point lies off the ship's beam on our side.
        auto* pGoTo = dynamic_cast<AirplaneAI::SGoTo*>(m_pAI->GetCurrentManeuver());
        ASSERT_NE(pGoTo, nullptr);
        // The ship is turned a quarter turn from +z, so its beam lies along z. We stand at the
        // origin, which makes our side the one with the smaller z.
        EXPECT_LT(pGoTo->m_vcDestination.z, m_pShip->GetPosition().z);
        // Popping by hand plays the end of the leg. The aircraft has not moved, so the bearing the
        // attack finds afterwards is still the one chosen by the loop.
        m_pAI->PopManeuver();
        attack.Step();
        // The guard is on for the approach leg alone; left on, it could answer the descent to
        // torpedo height with a climb.
        EXPECT_EQ(m_pAI->m_bAltitudeGuard, 0);
        if (fBearing > fSector) {
            EXPECT_EQ(attack.m_nPhase, STorpeding::kApproach);
            EXPECT_EQ(Top(), SManeuver::TORPEDING);
        } else {
            EXPECT_EQ(attack.m_nPhase, STorpeding::kOpenBays);
            EXPECT_EQ(Top(), SManeuver::LIFT) << "down to torpedo height";
            m_pAI->PopManeuver();
            attack.Step();
            EXPECT_EQ(m_pSocket->GetBayRequest(), CAirWeaponSocket::kBayOpen);
            EXPECT_EQ(attack.m_nPhase, STorpeding::kRun);
        }
    }
}

TEST_F(AirplaneAITorpedoTest, AnApproachAtRestTakesTheManualsSpeedInsteadOfDividingByNothing)
{
    m_pAI->Flight().m_fForwardSpeed = 0.0f;
    m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f});
    // The ship has to move for this to matter: leading it takes a flight time of distance over
    // speed, and at a speed of 0 that time is infinite, which would carry into the approach point.
    m_pShip->vcVelocity = {10.0f, 0.0f, 0.0f};
    m_pAirPlane->TorpedoAttack(m_pShip);
    Torpeding()->Step();
    auto* pGoTo = dynamic_cast<AirplaneAI::SGoTo*>(m_pAI->GetCurrentManeuver());
    ASSERT_NE(pGoTo, nullptr);
    EXPECT_TRUE(IsValidFloat3(pGoTo->m_vcDestination));
}

// The variant no order starts: the ship's course, an approach leg and a
// straight leg, then the same check of the taking sector.
TEST_F(AirplaneAITorpedoTest, TheCourseJoiningAttackFliesItsLegsBeforeItGoesDown)
{
    auto* pAttack = dynamic_cast<AirplaneAI::STorpeding2*>(m_pAI->FindManeuver(SManeuver::TORPEDING_2));
    ASSERT_NE(pAttack, nullptr);
    m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f}, 1.5707964f);
    m_pAI->ClearManeuvers();
    pAttack->SetTarget(m_pShip);
    // No order leads here, so the maneuver is taken from the pool, given its target and pushed by
    // hand onto a cleared stack.
    m_pAI->PushManeuver(pAttack);
    const int32_t legs[] = {SManeuver::SET_COURSE, SManeuver::GO_TO, SManeuver::FORWARD};
    for (const int32_t nLeg : legs) {
        SCOPED_TRACE(nLeg);
        // Each step pushes one leg and the pop stands for its end, so the order of the array is
        // the order of the phases.
        pAttack->Step();
        EXPECT_EQ(Top(), nLeg);
        m_pAI->PopManeuver();
    }
    pAttack->Step();
    EXPECT_EQ(Top(), SManeuver::LIFT) << "the ship lies ahead: down to torpedo height";
    m_pAI->PopManeuver();
    pAttack->Step();
    EXPECT_EQ(m_pSocket->GetBayRequest(), CAirWeaponSocket::kBayOpen);
    // Launched, it joins the course again.
    m_pShip->PlaceAt({0.0f, 0.0f, 1000.0f}, 1.5707964f);
    pAttack->Step();
    EXPECT_EQ(m_pAirPlane->GetControls()->m_nTorpedoRequest, 1u);
    EXPECT_EQ(pAttack->m_nPhase, AirplaneAI::STorpeding2::kJoinCourse);
}

TEST_F(AirplaneAITorpedoTest, AFastAttackStartedBetweenItsRadiiDescendsAtOnce)
{
    struct Case {
        float fDistance;
        int32_t nPhase;
    };
    // The first radius is 1500 and the second 600. At 1000 the aircraft is between them and still
    // outside the fire radius of 800, so it can go down at once. At 2000 it is too far out and at
    // 400 too close in, and both climb out first.
    for (const Case& c : {Case{1000.0f, SFastTorpeding::kDescend}, Case{2000.0f, SFastTorpeding::kClimbOut},
                          Case{400.0f, SFastTorpeding::kClimbOut}}) {
        SCOPED_TRACE(c.fDistance);
        m_pAI->FastTorpedoAttackAt(Bearing(c.fDistance, 0.3f), 1500.0f, 800.0f, 600.0f, 0.0f);
        EXPECT_EQ(Fast()->m_nPhase, c.nPhase);
    }
}

TEST_F(AirplaneAITorpedoTest, TheFastRunLaunchesInsideTheFireRadiusAndOnlyTheShipFormWritesTheLaunchRecord)
{
    SPlaneControls& controls = *m_pAirPlane->GetControls();
    // The point form: a launch, nothing in the record, the break-away to the right.
    m_pAI->FastTorpedoAttackAt(Bearing(700.0f, 0.0f), 1500.0f, 800.0f, 600.0f, 0.0f);
    Fast()->m_nPhase = SFastTorpeding::kRun;
    Fast()->Step();
    EXPECT_EQ(controls.m_nTorpedoRequest, 1u);
    EXPECT_EQ(controls.m_LaunchParams.GetTarget(), nullptr);
    EXPECT_EQ(controls.m_LaunchParams.dwGuidance, 0u);
    EXPECT_EQ(Fast()->m_nPhase, SFastTorpeding::kAfterRun);
    EXPECT_EQ(m_pSocket->GetBayRequest(), CAirWeaponSocket::kBayClose);
    // The torpedo is gone after the launch. The check for a missing torpedo that ends an attack
    // must not cut in here, or the aircraft would patrol instead of turning away.
    SetTorpedoes(0, 0);
    Fast()->Step();
    EXPECT_EQ(Fast()->m_nPhase, SFastTorpeding::kBreakAway) << "the break-away completes without a torpedo";
    EXPECT_NEAR(Fast()->m_vcBreakAway.x, 1.0f, 1e-5f);

    // The ship form: the mode flag and the ship go into the record.
    SetTorpedoes(1, 1);
    // The request from the point form is still up and would pass for a launch by the ship form.
    controls.m_nTorpedoRequest = 0;
    m_pShip->PlaceAt({0.0f, 0.0f, 700.0f});
    // The 3 is the mode flag, and it has to arrive unchanged as the guidance value in the launch
    // record, next to the ship.
    m_pAI->FastTorpedoAttack(m_pShip, 3, 1500.0f, 800.0f, 600.0f, 0.0f);
    Fast()->m_nPhase = SFastTorpeding::kRun;
    Fast()->Step();
    EXPECT_EQ(controls.m_nTorpedoRequest, 1u);
    EXPECT_EQ(controls.m_LaunchParams.GetTarget(), m_pShip);
    EXPECT_EQ(controls.m_LaunchParams.dwGuidance, 3u);

    // Closing below the second radius without a launch starts over.
    controls.m_nTorpedoRequest = 0;
    // The fire radius of 400 is set below the second radius of 600 on purpose: at 500 the run is
    // already too close to go on but has not reached the point where it could launch.
    m_pAI->FastTorpedoAttackAt(Bearing(500.0f, 0.0f), 1500.0f, 400.0f, 600.0f, 0.0f);
    Fast()->m_nPhase = SFastTorpeding::kRun;
    Fast()->Step();
    EXPECT_EQ(controls.m_nTorpedoRequest, 0u);
    EXPECT_EQ(Fast()->m_nPhase, SFastTorpeding::kAfterRun);
    EXPECT_EQ(m_pSocket->GetBayRequest(), CAirWeaponSocket::kBayClose);
}

TEST_F(AirplaneAITorpedoTest, WithoutATorpedoEitherAttackPatrolsAndSaysItIsDone)
{
    int nDone = 0;
    m_pAirPlane->m_signalTorpedoCompleted.connect([&nDone] { ++nDone; });
    SetTorpedoes(0, 0);
    m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f});
    m_pAirPlane->TorpedoAttack(m_pShip);
    Torpeding()->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    // The step just notes that the attack is done; the signal goes out with this call, so the
    // count is read after it.
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 1);
    m_pAirPlane->FastTorpedoAttack(m_pShip);
    Fast()->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 2);
    // A ship that is gone ends the attack too.
    SetTorpedoes(1, 1);
    // The torpedo is back, so the missing ship is the one reason left to stop. The order must come
    // before the release, for the attack has to hold a target that then goes away.
    m_pAirPlane->TorpedoAttack(m_pShip);
    m_pShip->Release();
    Torpeding()->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
}

} // namespace
} // namespace airtest
