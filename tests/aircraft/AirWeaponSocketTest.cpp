// Weapon sockets of aircraft parts: the weapon each reference class makes,
// the bay that opens with the part's mesh, the counts reported into the
// part's state, one release per request, the rack a request names, guns
// under the fire timer, course fire at the attack target, and the shipped
// seaplane's sockets.
#include "AirWeaponFixture.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "config/FrameValues.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CGameObject.h"

#include <cmath>

namespace airtest {
namespace {

using AirWeaponSocketTest = AirWeaponFixture;

// A null kind marks a class that aircraft sockets must refuse.
struct WeaponClassCase {
    const char* pszClass;
    const char* pszKind;
};

// Weapon classes are matched without regard to case, as "AirBomb_Launcher" shows, while the names
// of the socket classes checked at the end are exact. An unknown weapon class costs the socket its
// weapon but not its place in the part.
TEST_F(AirWeaponSocketTest, TheSixReferenceClassesMakeTheirWeaponsAndAnyOtherLeavesTheSocketInert)
{
    const WeaponClassCase cases[] = {
        {"light_gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"heavy_gun", CWeaponObject::TYPEID_HEAVY_GUN},
        {"torpedo_launcher", CWeaponObject::TYPEID_TORPEDO_LAUNCHER},
        {"depth_charge_launcher", CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER},
        {"rocket_launcher", CWeaponObject::TYPEID_ROCKET_LAUNCHER},
        {"airbomb_launcher", CWeaponObject::TYPEID_AIRBOMB_LAUNCHER},
        {"AirBomb_Launcher", CWeaponObject::TYPEID_AIRBOMB_LAUNCHER},
        // Words the ships' sockets know, but no aircraft carries.
        {"flak_gun", nullptr},
        {"machine_gun", nullptr},
        {"cannon", nullptr},
    };
    for (const WeaponClassCase& c : cases) {
        SCOPED_TRACE(c.pszClass);
        CAirPlane* pAirPlane = Loaded<CAirPlane>(Plane(Socket("CAirGunSocket", "gun", c.pszClass, "<name>w</name>")));
        const std::vector<CAirWeaponSocket*> sockets = Sockets(*pAirPlane);
        // The count is asserted because sockets[0] is used right after it, for the refused classes
        // too.
        ASSERT_EQ(sockets.size(), 1u) << "the socket stays in the part";
        CWeaponObject* pWeapon = sockets[0]->GetWeapon();
        if (c.pszKind) {
            ASSERT_NE(pWeapon, nullptr);
            EXPECT_EQ(pWeapon->GetTypeId(), c.pszKind);
            EXPECT_NE(pWeapon->GetParent(), nullptr) << "mounted on the part";
        } else {
            EXPECT_EQ(pWeapon, nullptr);
            // The log runs on through the loop, so the message is searched together with the class
            // name; otherwise an earlier case could satisfy this one.
            EXPECT_TRUE(m_log.Contains("no aircraft weapon of class '" + std::string(c.pszClass) + "'"));
            EXPECT_TRUE(m_log.Contains("carries no weapon: it stays inert"));
            // An inert socket reports nothing and does nothing.
            pAirPlane->GetControls()->m_nTorpedoRequest = 1;
            sockets[0]->Update(float4x3::Identity());
            EXPECT_EQ(pAirPlane->GetMainPart()->OwnState().m_bGunsLoaded, 0);
        }
        pAirPlane->Release();
    }
    // KindOfClass answers -1 for a name it does not know, so a caller has to check the result
    // before using it as a kind.
    EXPECT_EQ(CAirWeaponSocket::KindOfClass(StringA("CAirGunSocket")), CAirWeaponSocket::kGun);
    EXPECT_EQ(CAirWeaponSocket::KindOfClass(StringA("CAirBombSocket")), CAirWeaponSocket::kBomb);
    EXPECT_EQ(CAirWeaponSocket::KindOfClass(StringA("CAirTorpedoSocket")), CAirWeaponSocket::kTorpedo);
    EXPECT_EQ(CAirWeaponSocket::KindOfClass(StringA("cairgunsocket")), -1) << "names are exact";
}

// The bay of period 2 on the shipped fuselage, stepped a quarter second at
// a time by hand.
TEST_F(AirWeaponSocketTest, ABayOfPeriodTwoPosesHalfOpenAfterOneSecondAndIsReadyOnTheUpdatePassingTwo)
{
    const std::string sBay = "<joint_locator>torpedo</joint_locator><prepare_animation>bay_open</prepare_animation>"
                             "<prepare_animation_period val=\"2\"/>";
    CAirPlane* pAirPlane = Loaded<CAirPlane>(
        Plane(Socket("CAirTorpedoSocket", "torpedo", "torpedo_launcher", Launcher("t", "Elco_Torpedo", 1), sBay),
              "AIRPLANES\\Seaplane\\fuselage.vq"));
    CAirWeaponSocket* pSocket = Sockets(*pAirPlane).at(0);
    CGameObject* pMesh = pAirPlane->GetMainPart()->GetMesh();
    ASSERT_NE(pMesh, nullptr);
    const int nDoor = pMesh->FindNode("bay_door");
    // The door is asserted to exist because its index is cast to unsigned further down, where -1
    // would become a huge index.
    ASSERT_GE(nDoor, 0);
    // The frame step is shared state. It is saved here and put back at the end, so that later code
    // does not run with quarter seconds.
    const float fStep = CurrentFrame().fStep;
    // A quarter is exact in binary, so eight steps give exactly 2.0. The row that tests standing
    // precisely at the end relies on this; steps of 0.1 would miss it by rounding.
    CurrentFrame().fStep = 0.25f;
    EXPECT_FALSE(pSocket->IsReady()) << "closed when made";
    pSocket->Update(float4x3::Identity());
    EXPECT_FALSE(pSocket->IsReady()) << "no request: it stays closed";
    EXPECT_FLOAT_EQ(pSocket->GetBayPosition(), 0.0f);

    struct Row {
        int nUpdates;
        float fPosition;
        bool bReady;
        int32_t nRequest;
    };
    pSocket->SetBayRequest(CAirWeaponSocket::kBayOpen);
    // The rows run on from one another. Four steps reach 1.0, and four more reach 2.0, where the
    // bay is fully open but not yet ready. The ninth finds the end passed, sets ready and clears
    // the request. Three idle updates must then change nothing.
    const Row opening[] = {
        {4, 1.0f, false, CAirWeaponSocket::kBayOpen},
        {4, 2.0f, false, CAirWeaponSocket::kBayOpen},  // exactly at the end: one more update
        {1, 2.0f, true, CAirWeaponSocket::kBayNone},
        {3, 2.0f, true, CAirWeaponSocket::kBayNone},
    };
    for (const Row& row : opening) {
        for (int i = 0; i < row.nUpdates; ++i)
            pSocket->Update(float4x3::Identity());
        SCOPED_TRACE(row.fPosition);
        EXPECT_FLOAT_EQ(pSocket->GetBayPosition(), row.fPosition);
        EXPECT_EQ(pSocket->IsReady(), row.bReady);
        EXPECT_EQ(pSocket->GetBayRequest(), row.nRequest);
        if (row.fPosition == 1.0f) {
            EXPECT_FLOAT_EQ(pSocket->GetBayFraction(), 0.5f);
            // Half of the 90 degree swing.
            const float3 f = pMesh->GetNodeLocals()[uint32_t(nDoor)].Row(2);
            // Row 2 is the door's forward axis. The arctangent of its drop over its forward part
            // is the swing, turned into degrees by 57.29578. A fraction of 0.5 of a 90 degree
            // swing gives 45.
            EXPECT_NEAR(std::atan2(-f.y, f.z) * 57.29578f, 45.0f, 1.0f);
        }
    }
    // Closing clears the ready flag at once and ends below 0.
    pSocket->SetBayRequest(CAirWeaponSocket::kBayClose);
    // One update is enough to lose readiness, although the bay still stands nearly open. A weapon
    // must not release through a bay that has begun to close.
    pSocket->Update(float4x3::Identity());
    EXPECT_FALSE(pSocket->IsReady());
    // With the update above this makes ten steps, or 2.5 seconds: eight bring the bay from 2 to 0,
    // and the rest take it past the end, where the position is held at 0 and the request is
    // cleared.
    for (int i = 0; i < 9; ++i)
        pSocket->Update(float4x3::Identity());
    EXPECT_FLOAT_EQ(pSocket->GetBayPosition(), 0.0f);
    EXPECT_EQ(pSocket->GetBayRequest(), CAirWeaponSocket::kBayNone);
    EXPECT_FALSE(pSocket->IsReady());
    CurrentFrame().fStep = fStep;
    pAirPlane->Release();
}

// Zero, a negative value and NaN are all stored as period 0, which stands for a bay that needs no
// time. It still has to be asked to open, and is ready after a single update.
TEST_F(AirWeaponSocketTest, ABayPeriodThatIsNoTimeMakesAnOpenBayInsteadOfDividingByIt)
{
    for (const char* pszPeriod : {"0", "-3", "nan"}) {
        SCOPED_TRACE(pszPeriod);
        const std::string sBay = "<prepare_animation>bay_open</prepare_animation><prepare_animation_period val=\"" +
                                 std::string(pszPeriod) + "\"/>";
        CAirPlane* pAirPlane = Loaded<CAirPlane>(
            Plane(Socket("CAirTorpedoSocket", "torpedo", "torpedo_launcher", Launcher("t", "Elco_Torpedo", 1), sBay)));
        CAirWeaponSocket* pSocket = Sockets(*pAirPlane).at(0);
        EXPECT_FLOAT_EQ(pSocket->m_fPrepareAnimationPeriod, 0.0f);
        pSocket->SetBayRequest(CAirWeaponSocket::kBayOpen);
        pSocket->Update(float4x3::Identity());
        EXPECT_TRUE(pSocket->IsReady());
        // The fraction is position over period, so 0 over 0 would be NaN and would spread into the
        // pose of the mesh. This check holds the special case for period 0 in place.
        EXPECT_TRUE(std::isfinite(pSocket->GetBayFraction()));
        pAirPlane->Release();
    }
    EXPECT_TRUE(m_log.Contains("bay period -3 is no time"));
}

// "Ready" counts rounds and "open" counts bays, independently of each other. The empty rack adds
// to the open bays but not to the bombs, and the torpedo behind the closed bay adds to the
// torpedoes but not to the open bays. A release needs both, so neither number is enough alone.
TEST_F(AirWeaponSocketTest, LoadedSocketsAndOpenBaysAddUpInTheMainPartsOwnState)
{
    const std::string sBay = "<prepare_animation>bay_open</prepare_animation><prepare_animation_period val=\"1\"/>";
    CAirPlane* pAirPlane = FromText<CAirPlane>(
        Plane(Socket("CAirGunSocket", "gun", "light_gun", Launcher("g", "Flak_Shell_20", 50)) +
              Socket("CAirBombSocket", "bomb1", "airbomb_launcher", Launcher("b", "Air_Bomb_250", 1)) +
              Socket("CAirBombSocket", "bomb2", "airbomb_launcher", Launcher("b", "Air_Bomb_250", 0)) +
              Socket("CAirTorpedoSocket", "torpedo1", "torpedo_launcher", Launcher("t", "Elco_Torpedo", 1), sBay) +
              Socket("CAirTorpedoSocket", "torpedo2", "torpedo_launcher", Launcher("t", "Elco_Torpedo", 1))));
    CountedFrames(2);
    const CAirPlane::CPart::SPartState& own = pAirPlane->GetMainPart()->OwnState();
    EXPECT_EQ(own.m_bGunsLoaded, 1);
    EXPECT_EQ(own.m_nBombsReady, 1) << "the empty rack counts for nothing";
    EXPECT_EQ(own.m_nBombBaysOpen, 2) << "racks without a bay are always open";
    EXPECT_EQ(own.m_nTorpedoesReady, 2);
    EXPECT_EQ(own.m_nTorpedoBaysOpen, 1) << "the closed bay is not open";
    // The aircraft has one part, so the accumulated state has to agree with that part's own: 2
    // torpedoes in both.
    EXPECT_EQ(pAirPlane->GetMainPart()->GetAccumulatedState().m_nTorpedoesReady, 2);
}

// The request is a counter shared by the racks through the control record. A rack may take from it
// when the name is empty or is its own weapon's name, and it lowers the counter by one for a bomb
// released.
TEST_F(AirWeaponSocketTest, TwoBombRequestsReleaseTwiceOnSeparateUpdatesAndANamedRackWaitsForItsName)
{
    CAirPlane* pAirPlane =
        FromText<CAirPlane>(Plane(Socket("CAirBombSocket", "left", "airbomb_launcher", Launcher("LeftRack", "Air_Bomb_250", 2)) +
                       Socket("CAirBombSocket", "right", "airbomb_launcher", Launcher("RightRack", "Air_Bomb_250", 2))));
    SPlaneControls& controls = *pAirPlane->GetControls();
    // The component's name and the weapon's name differ: "left" finds the socket here, while the
    // request below has to say "LeftRack".
    CWeaponObject* pLeft = Component<CAirWeaponSocket>(*pAirPlane, "left")->GetWeapon();
    CWeaponObject* pRight = Component<CAirWeaponSocket>(*pAirPlane, "right")->GetWeapon();
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    CountedFrames(2);

    // A request naming another weapon leaves both racks idle.
    controls.m_sBombWeapon = "NoSuchRack";
    // A name that fits no rack leaves the request standing instead of using it up, so it still
    // waits after 20 frames.
    controls.m_nBombRequest = 1;
    CountedFrames(20);
    EXPECT_TRUE(m_launchers.classes.empty());
    EXPECT_EQ(controls.m_nBombRequest, 1u);

    // Two requests for the left rack: two bombs, on two updates, the second
    // once the first release has stopped the firing.
    controls.m_sBombWeapon = "LeftRack";
    controls.m_nBombRequest = 2;
    CountedFrames(20);
    // The number of launches is asserted, as the checks below index both entries.
    ASSERT_EQ(m_launchers.classes.size(), 2u);
    EXPECT_EQ(m_launchers.classes[0], uint32_t(CAmmoTypeManager::kAirBomb));
    // The two releases must fall in different frames. A rack that answered the whole counter in
    // one update would drop both bombs at once.
    EXPECT_LT(m_launchers.frames[0], m_launchers.frames[1]);
    EXPECT_EQ(pLeft->GetAmmoCount(), 0);
    EXPECT_EQ(pRight->GetAmmoCount(), 2) << "the right rack was not named";
    // Two requests have used up both rounds of the left rack. When the counter reaches 0 the name
    // is cleared too; if it stayed, the next unnamed request would still be tied to the left rack.
    EXPECT_EQ(controls.m_nBombRequest, 0u);
    EXPECT_TRUE(controls.m_sBombWeapon.IsEmpty()) << "the last release forgets the name";
    EXPECT_FALSE(CAirWeaponSocket::IsFiring(*pLeft));

    // Unnamed, any rack may release; one request releases one bomb.
    controls.m_nBombRequest = 1;
    // The left rack is empty by now, so the bomb has to come from the right one, which goes from 2
    // to 1.
    CountedFrames(20);
    EXPECT_EQ(m_launchers.classes.size(), 3u);
    EXPECT_EQ(pRight->GetAmmoCount(), 1);
}

// What the pilot writes into the launch record has to arrive at the launch, together with the
// aircraft as the shooter.
TEST_F(AirWeaponSocketTest, ATorpedoRequestLaunchesOneTorpedoWithTheControlRecordsLaunchRecord)
{
    CAirPlane* pAirPlane =
        FromText<CAirPlane>(Plane(Socket("CAirTorpedoSocket", "torpedo", "torpedo_launcher", Launcher("t", "Elco_Torpedo", 2))));
    SPlaneControls& controls = *pAirPlane->GetControls();
    CountedFrames(2);
    // The 7 is a marker that is recognised again in the recorded launch. It is set before the
    // request, because the socket may act on the request in the next update.
    controls.m_LaunchParams.dwGuidance = 7;
    controls.m_nTorpedoRequest = 1;
    CountedFrames(20);
    // The clip holds two torpedoes, so a single launch shows that the request ended the firing and
    // not an empty clip.
    ASSERT_EQ(m_launchers.classes.size(), 1u) << "one request, one torpedo";
    EXPECT_EQ(m_launchers.classes[0], uint32_t(CAmmoTypeManager::kTorpedo));
    EXPECT_EQ(m_launchers.params[0].dwGuidance, 7u);
    EXPECT_EQ(m_launchers.params[0].GetShooter(), pAirPlane);
    EXPECT_EQ(controls.m_nTorpedoRequest, 0u);
    // One of the two rounds is gone, and the part's state must have been brought up to date after
    // the launch.
    EXPECT_EQ(pAirPlane->GetMainPart()->OwnState().m_nTorpedoesReady, 1);
}

// Three different causes must stop a gun: its timer running out, its part losing the last hit
// points, and the part coming off the aircraft.
TEST_F(AirWeaponSocketTest, AGunFiresWhileItsTimerRunsAndStopsWhenThePartIsDestroyedOrLeaves)
{
    CAirPlane* pAirPlane =
        FromText<CAirPlane>(Plane(Socket("CAirGunSocket", "gun", "light_gun", Launcher("g", "Flak_Shell_20", 500))));
    CAirWeaponSocket* pGun = Component<CAirWeaponSocket>(*pAirPlane, "gun");
    CWeaponObject* pWeapon = pGun->GetWeapon();
    CountedFrames(2);
    // The test counts on two frames being shorter than 0.2 seconds and on twelve being long enough
    // to use the timer up.
    pGun->SetFireTimer(0.2f);
    CountedFrames(2);
    EXPECT_TRUE(CAirWeaponSocket::IsFiring(*pWeapon));
    CountedFrames(10);
    EXPECT_FALSE(CAirWeaponSocket::IsFiring(*pWeapon)) << "the timer ran out";
    EXPECT_FALSE(m_launchers.classes.empty());

    // Ten seconds are far more than the two frames that follow, so the timer cannot be what stops
    // the gun in the next check.
    pGun->SetFireTimer(10.0f);
    CountedFrames(2);
    ASSERT_TRUE(CAirWeaponSocket::IsFiring(*pWeapon));
    // The hit points are set to 0 first, because OnPartDamaged looks at what the part has left. It
    // is called directly here, with no frame in between, so the gun has to stop within the call.
    pAirPlane->GetMainPart()->SetHP(0.0f, 100.0f);
    pGun->OnPartDamaged(1.0f);
    EXPECT_FALSE(CAirWeaponSocket::IsFiring(*pWeapon)) << "no hit points left";

    // Firing and auto attack are started on the weapon itself, past the socket. Separation has to
    // end both, or the gun would go on looking for targets from a part that has left.
    pWeapon->EnableAutoAttack();
    pWeapon->StartFire(-1);
    pGun->OnSeparated();
    EXPECT_FALSE(CAirWeaponSocket::IsFiring(*pWeapon));
    EXPECT_FALSE(pWeapon->IsAutoAttack());
}

// Course fire hands the guns the attack target only while it lies ahead of
// the aircraft within the course-fire distance.
TEST_F(AirWeaponSocketTest, CourseFireAimsTheGunsAtTheAttackTargetOnlyAheadWithinItsDistance)
{
    // The shipped seaplane: its pilot steps with its bodies' physics.
    CAirPlane* pAirPlane = ShippedInScene("Seaplane", 300.0f);
    CWeaponObject* pWeapon = nullptr;
    // The last gun found is kept. The shipped seaplane has one, so the choice is clear.
    for (CAirWeaponSocket* pSocket : Sockets(*pAirPlane))
        if (pSocket->GetKind() == CAirWeaponSocket::kGun)
            pWeapon = pSocket->GetWeapon();
    ASSERT_NE(pWeapon, nullptr);
    CountedFrames(2);
    auto* pShip = new ShipAt();
    m_pRoot->AttachChild(pShip);
    // The target is set once and stays the same through the cases; they change only the
    // course-fire distance and the ship's place.
    pAirPlane->GetAI()->SetAttackTarget(pShip);

    // fAhead is measured along the aircraft's level heading, and a negative value puts the ship
    // behind it.
    struct Case {
        const char* pszWhat;
        float fDistance; // -1: course fire stopped
        float fAhead;
        bool bAimed;
    };
    // The aimed case comes last, so no refused case starts with the ship still held as target from
    // an earlier one.
    const Case cases[] = {
        {"course fire stopped", -1.0f, 400.0f, false},
        {"the target behind", 1000.0f, -400.0f, false},
        {"the target ahead beyond the distance", 1000.0f, 1200.0f, false},
        {"the target ahead within the distance", 1000.0f, 400.0f, true},
    };
    for (const Case& c : cases) {
        if (c.fDistance < 0.0f)
            pAirPlane->StopCourseFire();
        else
            pAirPlane->StartCourseFire(c.fDistance);
        // The ship is placed anew for each case because the aircraft has flown on in the meantime.
        const SFlightController& flight = pAirPlane->GetAI()->Flight();
        // The heading is flattened and brought back to length 1, so that fAhead is a true level
        // distance even when the nose points up or down. With the aircraft about 300 above the
        // ship, 400 ahead is some 500 in a straight line, well inside 1000, and 1200 is outside by
        // either measure.
        const float3 vcAhead = Normalize(float3(flight.m_vcForward.x, 0.0f, flight.m_vcForward.z));
        pShip->PlaceAt(float3(flight.m_vcPosition.x, 0.0f, flight.m_vcPosition.z) + vcAhead * c.fAhead);
        CountedFrames(1);
        // The guns' target is compared with the ship itself, so holding some other target counts
        // as not aimed.
        EXPECT_EQ(pWeapon->GetTarget() == pShip, c.bAimed) << c.pszWhat;
    }
    // The distance from the last StartCourseFire remains in the control record, which is where the
    // sockets and the pilot can share it.
    EXPECT_FLOAT_EQ(pAirPlane->GetControls()->m_fCourseFireDistance, 1000.0f);
}

TEST_F(AirWeaponSocketTest, TheShippedSeaplaneCarriesAGunTwoBombRacksAndATorpedoBehindItsBay)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    const std::vector<CAirWeaponSocket*> sockets = Sockets(*pAirPlane);
    ASSERT_EQ(sockets.size(), 4u);
    // The kinds serve as indexes into this array, so the three constants have to stay within 0 to
    // 2.
    int anKinds[3] = {};
    for (CAirWeaponSocket* pSocket : sockets) {
        // This is asserted because the weapons are used without a further check below, and one
        // inert socket would spoil the counts.
        ASSERT_NE(pSocket->GetWeapon(), nullptr) << pSocket->GetName().c_str();
        ++anKinds[pSocket->GetKind()];
    }
    EXPECT_EQ(anKinds[CAirWeaponSocket::kGun], 1);
    EXPECT_EQ(anKinds[CAirWeaponSocket::kBomb], 2);
    EXPECT_EQ(anKinds[CAirWeaponSocket::kTorpedo], 1);
    // Every weapon draws on its part's stocks, which hold the default 666.
    AmmoSourceMap& stocks = pAirPlane->GetMainPart()->GetAmmoSources();
    for (CAirWeaponSocket* pSocket : sockets)
        EXPECT_EQ(pSocket->GetWeapon()->GetAmmoStockMap(), &stocks) << pSocket->GetName().c_str();
    EXPECT_EQ(stocks.GetCount(StringA(AmmoSourceMap::kDefaultType)), AmmoSourceMap::kDefaultCount);
    auto* pTorpedo = Component<CAirWeaponSocket>(*pAirPlane, "torpedo");
    ASSERT_NE(pTorpedo, nullptr);
    EXPECT_TRUE(pTorpedo->GetWeapon()->isTorpedoLauncher());
    // An animation together with a period above 0 is what makes this a bay that takes time to
    // open. A period of 0 would leave the torpedo ready after one update.
    EXPECT_FALSE(pTorpedo->m_sPrepareAnimation.IsEmpty());
    EXPECT_GT(pTorpedo->m_fPrepareAnimationPeriod, 0.0f);
    auto* pGun = Component<CAirWeaponSocket>(*pAirPlane, "rear_gun");
    ASSERT_NE(pGun, nullptr);
    EXPECT_TRUE(pGun->GetWeapon()->isLightGun());
    EXPECT_NE(Component<CCrewUnit>(*pAirPlane, "pilot"), nullptr);
    auto* pGunner = Component<CCrewUnit>(*pAirPlane, "gunner");
    ASSERT_NE(pGunner, nullptr);
    ASSERT_NE(pGunner->GetBodyMesh(), nullptr);
    // The gunner hangs under the gun's current mesh and not under the fuselage, so he turns with
    // the gun.
    EXPECT_EQ(pGunner->GetBodyMesh()->GetParent(), pGun->GetWeapon()->GetCurrentMesh()) << "seated on the gun";
    // A last look at the whole log: no socket of the shipped description may have been left
    // without its weapon.
    EXPECT_FALSE(m_log.Contains("stays inert"));
    pAirPlane->Release();
}

} // namespace
} // namespace airtest
