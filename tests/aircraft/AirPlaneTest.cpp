// The aircraft object: its registration, what it reads from the shipped
// descriptions, the dive-bomber folders, the frame's removal rules, hit
// points, the bomb count, its sockets' accuracy, flight states and riding a
// carrier.
#include "AirPlaneFixture.h"
#include "aircraft/CAirplaneAI.h"

#include "ai/CFilter.h"

#include "AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace airtest {

using AirPlaneTest = AirPlaneFixture;

// There are two ways out. Release emits signalReleaseAir and CalmDestroy stays silent, yet both
// must take the aircraft off the registry. A listener that has to hear of an aircraft's end
// therefore gets no word of a calm removal.
TEST_F(AirPlaneTest, AnAircraftIsListedAmongTheAircraftWhileItLives)
{
    CAirPlane* pAirPlane = FromText(kFlyable);
    EXPECT_EQ(pAirPlane->GetTypeId(), WorldTypeIds::kAirPlane);
    EXPECT_TRUE(IsRegistered(pAirPlane));
    ASSERT_NE(pAirPlane->GetFilter(), nullptr);
    EXPECT_EQ(pAirPlane->GetFilter()->GetOwner(), pAirPlane);
    int nReleased = 0;
    // The counter is captured by reference, so the signal has to come during the Release call
    // below, while this scope is alive. Exactly one emission is expected: a second one would make
    // listeners count the same loss twice.
    pAirPlane->signalReleaseAir.connect([&] { ++nReleased; });
    pAirPlane->Release();
    EXPECT_EQ(nReleased, 1);
    EXPECT_FALSE(IsRegistered(pAirPlane));

    CAirPlane* pQuiet = FromText(kFlyable);
    int nQuiet = 0;
    pQuiet->signalReleaseAir.connect([&] { ++nQuiet; });
    pQuiet->CalmDestroy();
    EXPECT_EQ(nQuiet, 0) << "a calm removal tells no one";
    EXPECT_FALSE(IsRegistered(pQuiet));
}

// Most checks here compare values with each other or with zero, so a retuned description still
// passes while its cruise speed stays above 30, its landing speed below the cruise speed and its
// folder and subclass unchanged.
TEST_F(AirPlaneTest, TheShippedSeaplaneFliesByItsCruiseManualAndKeepsTheOtherThree)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    ASSERT_NE(pAirPlane->GetCruiseManual(), nullptr);
    EXPECT_EQ(pAirPlane->GetManual(), pAirPlane->GetCruiseManual());
    // The null check comes first, because a missing manual would also differ from the current one
    // and pass the second check. The second check proves that these three are objects of their own
    // and not the cruise manual handed out again.
    for (const SPlaneManual* pManual : {pAirPlane->GetLandingManual(), pAirPlane->GetAttackManual(),
                                        pAirPlane->GetRetreatManual()}) {
        ASSERT_NE(pManual, nullptr);
        EXPECT_NE(pManual, pAirPlane->GetManual());
    }
    // The speed limit is taken from the cruise manual unchanged, which is why the comparison is
    // exact and has no tolerance.
    EXPECT_EQ(pAirPlane->GetMaxPhysicalSpeed(), pAirPlane->GetCruiseManual()->m_fSpeed);
    EXPECT_GT(pAirPlane->GetMaxPhysicalSpeed(), 30.0f);
    EXPECT_LT(pAirPlane->GetLandingManual()->m_fSpeed, pAirPlane->GetMaxPhysicalSpeed());
    EXPECT_EQ(pAirPlane->GetSubclass(), 2u) << "HydroPlane";
    EXPECT_GT(pAirPlane->GetPhysParams().m_fCriticalHight, 0.0f);
    EXPECT_GT(pAirPlane->GetCharacteristics().m_fTorpedingContactDistance, 0.0f);
    EXPECT_GT(pAirPlane->GetCharacteristics().m_fWaterTakeOffElevationAngle, 0.0f);
    ASSERT_NE(pAirPlane->GetMainPart(), nullptr);
    EXPECT_EQ(pAirPlane->GetMainPart()->GetParent(), pAirPlane);
    EXPECT_EQ(pAirPlane->GetMainPart()->GetAirPlane(), pAirPlane);
    ASSERT_NE(pAirPlane->GetControls(), nullptr);
    EXPECT_EQ(pAirPlane->GetControls()->m_eFlightState, FS_CONTROLLED);
    EXPECT_FALSE(pAirPlane->IsDiveBomber());
    // "Seaplane/" is nine characters long, so this also checks that the folder keeps its closing
    // separator. The dive-bomber test below depends on that: "ju-87d" without a separator is
    // refused.
    EXPECT_TRUE(pAirPlane->GetFolder().Right(9) == StringA("Seaplane/")) << pAirPlane->GetFolder().c_str();
    EXPECT_EQ(pAirPlane->GetExplosionSounds().GetSize(), 1u);
    pAirPlane->Release();

    CAirPlane* pStuka = Shipped("Ju-87D");
    EXPECT_TRUE(pStuka->IsDiveBomber());
    EXPECT_EQ(pStuka->GetSubclass(), 1u) << "Bomber";
    pStuka->Release();
}

// One folder as raw text and the expected answer; the text is also printed when the case fails.
struct FolderCase {
    const char* pszFolder;
    bool bDiveBomber;
};

// The last folder name must be the whole of "ju-87d" in either letter case, closed by a slash of
// either kind. So "ju-87d2\" and "87d\" fail on the name, "ju-87d" fails for want of the
// separator, and "Ju-87D\x\" fails because a further folder follows.
TEST_F(AirPlaneTest, OnlyAFolderEndingInTheDiveBombersNameMakesADiveBomber)
{
    const FolderCase cases[] = {
        {"gamedata\\AIRPLANES\\Ju-87D\\", true}, {"/data/AIRPLANES/ju-87d/", true}, {"JU-87D\\", true},
        {"AIRPLANES\\ju-87d2\\", false},         {"AIRPLANES\\87d\\", false},        {"ju-87d", false},
        {"", false},                             {"AIRPLANES\\Ju-87D\\x\\", false},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(CAirPlane::IsDiveBomberFolder(StringA(c.pszFolder)), c.bDiveBomber) << c.pszFolder;
    // FolderOf cuts behind the last separator, whichever kind it is, and keeps it: "a\b/def.xml"
    // gives "a\b/". A bare file name gives an empty folder, which the table above shows is not a
    // dive bomber's.
    EXPECT_TRUE(CAirPlane::FolderOf(StringA("a\\b/def.xml")) == StringA("a\\b/"));
    EXPECT_TRUE(CAirPlane::FolderOf(StringA("def.xml")).IsEmpty());
}

// Zero, a negative value and NaN must all end as 0.3, while 0.5 passes through untouched. NaN is
// the awkward one: a plain "not above zero" test written as value <= 0 is false for it and would
// let it through.
TEST_F(AirPlaneTest, ATurnCoefficientThatGivesNoTurnTakesTheDefault)
{
    const char* const cases[] = {"0", "-2", "nan"};
    for (const char* pszValue : cases) {
        std::string sText = kFlyable;
        // The block goes in just before the closing root tag, so it becomes a child of the root.
        // If kFlyable lacked that tag, rfind would return npos and insert would throw.
        sText.insert(sText.rfind("</root>"),
                     std::string("<plane_phys_params><turn_coefficient val=\"") + pszValue +
                         "\"/></plane_phys_params>");
        CAirPlane* pAirPlane = Loaded(sText);
        EXPECT_FLOAT_EQ(pAirPlane->GetPhysParams().m_fTurnCoefficient, 0.3f) << pszValue;
        pAirPlane->Release();
    }
    // Two equal temporaries are built, one to search and one to insert into, so the position found
    // in the one is valid in the other. The string that insert returns by reference lives until
    // the end of the full expression, long enough for the load.
    CAirPlane* pAirPlane = Loaded(std::string(kFlyable).insert(
        std::string(kFlyable).rfind("</root>"), "<plane_phys_params><turn_coefficient val=\"0.5\"/></plane_phys_params>"));
    EXPECT_FLOAT_EQ(pAirPlane->GetPhysParams().m_fTurnCoefficient, 0.5f);
    pAirPlane->Release();
}

// The caller owns what CreateItem returns, hence the unique_ptr. A dynamic_cast of null gives
// null, so the two positive checks fail both for a refused name and for an object of the wrong
// type.
TEST_F(AirPlaneTest, ItsFactoryKnowsThePartAndTheManualByTheirExactNames)
{
    // The factory is asked on a bare aircraft with no description loaded, so it may not depend on
    // anything read from one.
    CAirPlane airPlane;
    std::unique_ptr<EdaxStruct> pPart(airPlane.CreateItem(StringA("CPart")));
    EXPECT_NE(dynamic_cast<CAirPlane::CPart*>(pPart.get()), nullptr);
    std::unique_ptr<EdaxStruct> pManual(airPlane.CreateItem(StringA("SPlaneManual")));
    EXPECT_NE(dynamic_cast<SPlaneManual*>(pManual.get()), nullptr);
    // A change of case, a trailing space, a longer name, a class that exists elsewhere and the
    // empty name must each give null, which shows that names are matched whole and exactly.
    for (const char* psz : {"cpart", "CPart ", "SPlaneManuals", "CWeaponObject", ""})
        EXPECT_EQ(airPlane.CreateItem(StringA(psz)), nullptr) << psz;
}

// Refusing the description does not stop the object from being made. It exists with no manual and
// a speed limit of 0, and its first Update returns false. The attack manual given here with speed
// 90 must not step in for the missing cruise manual.
TEST_F(AirPlaneTest, WithoutACruiseManualTheAircraftIsRefusedAndLeavesAtItsFirstUpdate)
{
    CAirPlane* pAirPlane = FromText("<root><part_main><clsid>CPart</clsid></part_main>"
                                    "<attack_manual><clsid>SPlaneManual</clsid><speed val=\"90\"/></attack_manual></root>");
    EXPECT_TRUE(m_log.Contains("no cruise manual"));
    EXPECT_EQ(pAirPlane->GetManual(), nullptr);
    EXPECT_EQ(pAirPlane->GetMaxPhysicalSpeed(), 0.0f);
    EXPECT_FALSE(pAirPlane->Update(float4x3::Identity()));
}

// A false result from Update is the aircraft's request to be removed. The calls made by hand here
// only collect that answer; the scene acts on it in its own pass at the end of the test.
TEST_F(AirPlaneTest, TheFrameRemovesAnAircraftUnderTheFloorWithoutCarrierOrWithoutMainPart)
{
    CAirPlane* pHigh = FromText(kFlyable, 30.0f);
    EXPECT_TRUE(pHigh->Update(float4x3::Identity())) << "without an environment no floor is tested";
    // The limit lies 15 above the floor. With the floor at 10 the limit is 25 and an aircraft at
    // 30 stays; with the floor at 16 the limit is 31 and the same aircraft has to go.
    UseFloor(10.0f);
    EXPECT_TRUE(pHigh->Update(float4x3::Identity())) << "30 is above 10 + 15";
    UseFloor(16.0f);
    EXPECT_FALSE(pHigh->Update(float4x3::Identity())) << "30 is below 16 + 15";
    // This lowers the limit to -45, so that the aircraft made below are judged by their missing
    // main part or lost carrier and not by their height.
    UseFloor(-60.0f);

    // A cruise manual alone is not enough to fly: without a main part the first Update already
    // refuses.
    CAirPlane* pNoPart = FromText("<root><cruise_manual><clsid>SPlaneManual</clsid></cruise_manual></root>");
    EXPECT_FALSE(pNoPart->Update(float4x3::Identity()));

    auto* pCarrier = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pCarrier);
    CAirPlane* pCarried = FromText(kFlyable);
    pCarried->SetCarrier(pCarrier, true);
    EXPECT_TRUE(pCarried->Update(float4x3::Identity()));
    // Releasing the carrier must clear the aircraft's pointer to it, otherwise the aircraft would
    // hold on to a released object. The aircraft is not set free to fly by this: its next Update
    // returns false.
    pCarrier->Release();
    EXPECT_EQ(pCarried->GetCarrier(), nullptr);
    EXPECT_FALSE(pCarried->Update(float4x3::Identity()));

    Frames(1);
    EXPECT_FALSE(IsRegistered(pNoPart)) << "the scene released it";
    EXPECT_FALSE(IsRegistered(pCarried));
}

// The part's health is a fraction, and the aircraft reports it as a percentage without its
// decimals: 0.756 becomes 75 and 0.899 becomes 89. The signal carries the new percentage.
TEST_F(AirPlaneTest, HitPointsAreAWholePercentageAndOnlyAFallIsSignalled)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    std::vector<int> signalled;
    pAirPlane->signalReceiveDamage.connect([&](int n) { signalled.push_back(n); });
    // The steps build on one another. The first stays at 100 and is silent, 75 is a fall, the rise
    // to 90 is silent, 89 is a fall from 90, the repeated 89 is silent, and 0 is a fall. The 90
    // depends on rounding: 0.9f lies slightly below 0.9, and its single-precision product with 100
    // rounds to 90, whereas truncating a double product would give 89.
    const struct {
        float fHealth;
        float fHP;
        bool bSignal;
    } steps[] = {{1.0f, 100.0f, false}, {0.756f, 75.0f, true}, {0.9f, 90.0f, false}, {0.899f, 89.0f, true},
                 {0.899f, 89.0f, false}, {0.0f, 0.0f, true}};
    for (const auto& step : steps) {
        pAirPlane->Part()->SetHealth(step.fHealth);
        // Remembering the count before the update ties a signal to its own step. The ASSERT below
        // also shows that health 0 alone does not make Update ask for removal.
        const size_t nBefore = signalled.size();
        ASSERT_TRUE(pAirPlane->Update(float4x3::Identity()));
        EXPECT_EQ(pAirPlane->GetHP(), step.fHP) << step.fHealth;
        EXPECT_EQ(signalled.size() > nBefore, step.bSignal) << step.fHealth;
        if (step.bSignal) {
            EXPECT_EQ(signalled.back(), int(step.fHP));
        }
    }
}

// The count is a cached number. Between recounts it may lag behind the clips, so code that reads
// it must accept a value up to a second old.
TEST_F(AirPlaneTest, BombsAreRecountedOnceASecondNotAsTheyGo)
{
    StandInAirPlane* pAirPlane = Loaded(kFlyable);
    CWeaponObject* pLauncher = BombLauncher(4);
    BombSocket socket(pLauncher);
    pAirPlane->Part()->components.push_back(&socket);
    // The step is set before the aircraft is attached, because attaching already brings the first
    // update and with it the first count.
    CurrentFrame().fStep = 0.1f;
    m_pRoot->AttachChild(pAirPlane);
    EXPECT_EQ(pAirPlane->GetBombCount(), 4) << "counted at the first update";
    // The clip is emptied directly, without a release, so nothing but the recount can tell the
    // aircraft about it.
    pLauncher->GetClip(0)->ammo_count = 1;
    // Nine steps of 0.1 make 0.9 seconds and must leave the old 4 in place. The tenth step, after
    // the loop, completes the second and brings the 1.
    for (int i = 0; i < 9; ++i) {
        pAirPlane->Update(float4x3::Identity());
        EXPECT_EQ(pAirPlane->GetBombCount(), 4) << "after " << (i + 1) << " tenths";
    }
    pAirPlane->Update(float4x3::Identity());
    EXPECT_EQ(pAirPlane->GetBombCount(), 1) << "a second later";
}

// The type's own factor of 2 multiplies whatever is set, so the launcher's table holds products:
// 0.25 is stored as 0.5 and 2.0 as 4.0.
TEST_F(AirPlaneTest, TheAccuracyFactorReachesTheBombSocketsScaledByTheType)
{
    StandInAirPlane* pAirPlane =
        FromText("<root><part_main><clsid>CPart</clsid></part_main><cruise_manual><clsid>SPlaneManual</clsid>"
                 "</cruise_manual><plane_characteristics><bombing_accuracy_factor val=\"2\"/>"
                 "</plane_characteristics></root>");
    // False means that no bomb socket took the factor. That lets a caller tell "nothing to apply
    // it to yet" from a completed call.
    EXPECT_FALSE(pAirPlane->ApplyAccuracyFactor(0.5f, 0)) << "no bomb socket yet";
    CWeaponObject* pLauncher = BombLauncher(2);
    BombSocket socket(pLauncher);
    pAirPlane->Part()->components.push_back(&socket);
    // This call names no entry of the table. After the update below, entry 3 reads 0.25 x 2 = 0.5.
    pAirPlane->SetAccuracyFactor(0.25f);
    pAirPlane->Update(float4x3::Identity());
    EXPECT_FLOAT_EQ(pLauncher->GetAccuracyFactor(3), 0.5f) << "applied once a socket is there";

    EXPECT_TRUE(pAirPlane->ApplyAccuracyFactor(2.0f, 5));
    EXPECT_FLOAT_EQ(pLauncher->GetAccuracyFactor(5), 4.0f);
    EXPECT_FLOAT_EQ(pLauncher->GetAccuracyFactor(3), 0.5f) << "one entry only";
    // The launcher has rounds, but the first count ran before its socket was added and the one
    // update since then has not brought a recount.
    EXPECT_EQ(pAirPlane->GetBombCount(), 0);

    // True says that a bomb socket was found, not that the entry exists. An index of 99 is logged,
    // and neither it nor -1 may change the table, as entry 5 still holding 4.0 shows.
    EXPECT_TRUE(pAirPlane->ApplyAccuracyFactor(3.0f, 99));
    EXPECT_TRUE(m_log.Contains("does not exist"));
    EXPECT_TRUE(pAirPlane->ApplyAccuracyFactor(3.0f, -1));
    EXPECT_FLOAT_EQ(pLauncher->GetAccuracyFactor(5), 4.0f) << "no entry outside the table is written";
}

// Setting a state does not swap the body on the spot. It leaves a request with the main part, and
// a state whose body is already in place leaves none. The control record must follow the
// aircraft's state, since both are read.
TEST_F(AirPlaneTest, EnteringAFlightStateAsksTheMainPartForTheBodyItNeeds)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    StandInPart* pPart = pAirPlane->Part();
    pAirPlane->SetFlightStateControlled();
    EXPECT_FALSE(pPart->IsSwitchRequested()) << "kinematic already";
    pAirPlane->SetFlightStatePhysical();
    EXPECT_TRUE(pPart->IsSwitchRequested());
    EXPECT_FALSE(pPart->IsKinematicRequested());
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_PHYSICAL);
    EXPECT_EQ(pAirPlane->GetControls()->m_eFlightState, FS_PHYSICAL);

    // A lost main part is noticed in Update, not when it comes off. That update moves the aircraft
    // from physical flight to falling and sinks the part.
    pPart->SetAttached(false);
    pAirPlane->Update(float4x3::Identity());
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_FALLING) << "its main part came off";
    EXPECT_TRUE(pPart->IsSunk());
}

// Here the main part leads and the aircraft follows: its position is read back from the part's
// tree during Update.
TEST_F(AirPlaneTest, TheAircraftFollowsItsMainPartAndTheTreeWakesAtTheSceneRoot)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    StandInPart* pPart = pAirPlane->Part();
    EXPECT_TRUE(pPart->IsTreeActive()) << "attached to the scene root";
    // The tree is put to rest by hand, so that its being active after the update can only come
    // from that update.
    pPart->DeactivateTree();
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(float3{120.0f, 400.0f, -50.0f});
    pPart->SetTreePose(mx);
    pAirPlane->Update(m_pRoot->GetWorldMatrixRelative());
    EXPECT_EQ(pAirPlane->GetPosition().x, 120.0f);
    EXPECT_EQ(pAirPlane->GetPosition().y, 400.0f);
    EXPECT_TRUE(pPart->IsTreeActive());

    // Landing mode takes effect at the next Update. It outweighs being attached to the scene root,
    // which would otherwise wake the tree.
    pAirPlane->SetAirPortLandingMode(true);
    pAirPlane->Update(m_pRoot->GetWorldMatrixRelative());
    EXPECT_FALSE(pPart->IsTreeActive()) << "parked";
}

// Setters on the aircraft have to reach the main part as well. If they changed the aircraft alone,
// its next Update would copy the part's old pose back over the new one.
TEST_F(AirPlaneTest, PlacingSidesAndDamageGoThroughTheMainPart)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    StandInPart* pPart = pAirPlane->Part();
    pAirPlane->SetPosition({10.0f, 250.0f, 20.0f});
    EXPECT_EQ(pPart->GetLocalMatrix().Translation().y, 250.0f) << "the tree is placed";
    EXPECT_EQ(pAirPlane->GetLocalMatrix().Translation().x, 10.0f);
    // Row 2 of the matrix is the axis that points along the direction. Turning must leave the
    // position alone, which the z of 20 checks. The direction gets a tolerance because the
    // rotation is computed.
    pAirPlane->SetDirection({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(pPart->GetLocalMatrix().Row(2).x, 1.0f, 1e-5f) << "and turned";
    EXPECT_EQ(pPart->GetLocalMatrix().Translation().z, 20.0f);

    pAirPlane->SetRelation(RELATION_ENEMY);
    EXPECT_EQ(pPart->GetRelation(), RELATION_ENEMY);
    pPart->SetHP(30.0f, 120.0f);
    EXPECT_EQ(pAirPlane->GetDamage(), pPart->GetDamage());

    // Without a main part the position goes into the aircraft's own matrix and the damage value is
    // 0, so both calls must cope with a missing part.
    CAirPlane bare;
    EXPECT_EQ(bare.GetDamage(), 0.0f) << "no main part, nothing left";
    bare.SetPosition({5.0f, 6.0f, 7.0f});
    EXPECT_EQ(bare.GetLocalMatrix().Translation().y, 6.0f);

    // Leaving the scene puts the tree to rest and returning wakes it. With damage locked the
    // detach rests it as before, but the attach that follows must not wake it.
    m_pRoot->DetachChild(pAirPlane);
    EXPECT_FALSE(pPart->IsTreeActive()) << "out of the scene the tree rests";
    m_pRoot->AttachChild(pAirPlane);
    EXPECT_TRUE(pPart->IsTreeActive());
    pAirPlane->SetDamageLocked(true);
    m_pRoot->DetachChild(pAirPlane);
    m_pRoot->AttachChild(pAirPlane);
    EXPECT_FALSE(pPart->IsTreeActive()) << "a network copy's tree stays out of the physics";
}

// A script that turns a flying aircraft turns its flight path with it: the
// speed along the nose is kept and the next step flies the new heading,
// under the controller and on the bodies alike.
TEST_F(AirPlaneTest, TurningAFlyingAircraftSendsItAlongItsNewHeading)
{
    // A height of 600 leaves room for the downward turn below, away from the floor rule.
    CAirPlane* pAirPlane = ShippedInScene("Seaplane", 600.0f);
    SFlightController& flight = pAirPlane->GetAI()->Flight();
    flight.StartFreeFlight();
    flight.SetSpeed(60.0f);
    Frames(2);
    const struct {
        float fYaw, fPitch;
    } turns[] = {{1.5707964f, 0.0f}, {3.1415927f, 0.0f}, {-0.7853982f, -0.2f}};
    for (const auto& t : turns) {
        const float3 vcFrom = flight.m_vcPosition;
        // The speed is compared by size, so the sign kept in m_fForwardSpeed does not matter.
        const float fSpeed = std::fabs(flight.m_fForwardSpeed);
        // The new matrix keeps the present position, so the path measured after the frame comes
        // from flying and not from being moved.
        const float4x3 mx = MatrixFromAngles(t.fYaw, t.fPitch, 0.0f, vcFrom);
        pAirPlane->SetFlightTransform(mx);
        const float3 n = mx.Row(2);
        // The two checks belong together. If the part of the velocity along the nose and its whole
        // length both equal the old speed, no sideways or vertical remainder of the old heading is
        // left.
        EXPECT_NEAR(Dot(flight.m_vcVelocity, n), fSpeed, 0.01f * fSpeed) << t.fYaw;
        EXPECT_NEAR(Length(flight.m_vcVelocity), fSpeed, 0.01f * fSpeed) << t.fYaw;
        Frames(1);
        const float3 d = flight.m_vcPosition - vcFrom;
        // The path flown in one frame has to lie within about 11.5 degrees of the nose, as the
        // cosine of that angle is 0.98. This catches a controller that turns its velocity but
        // steps along the old one.
        EXPECT_GT(Dot(d, n), 0.98f * Length(d)) << "flies its new heading " << t.fYaw;
    }

    // On its bodies the controller reads the new pose back from the main one.
    pAirPlane->SetFlightStatePhysical();
    // The physical state is first only a request, so a frame has to pass before the bodies take
    // over. The ASSERT below makes sure the rest really tests that mode.
    Frames(1);
    ASSERT_FALSE(pAirPlane->GetMainPart()->IsKinematic());
    const float fSpeed = std::fabs(flight.m_fForwardSpeed);
    // The target lies 50 higher and has another heading, so a controller that still held its old
    // pose would fail the checks that follow.
    const float4x3 mx = MatrixFromAngles(0.5f, 0.0f, 0.0f, flight.m_vcPosition + float3{0.0f, 50.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    EXPECT_NEAR(flight.m_vcPosition.y, mx.Translation().y, 1e-3f);
    EXPECT_NEAR(Dot(flight.m_mxTransform.Row(2), mx.Row(2)), 1.0f, 1e-4f);
    // The added 0.001 keeps the tolerance above zero even if the speed is close to nothing.
    EXPECT_NEAR(Dot(flight.m_vcVelocity, mx.Row(2)), fSpeed, 0.01f * fSpeed + 1e-3f);
}

// The carrier has to move first, or the aircraft would be placed by last frame's pose. So its own
// Update stores the parent's matrix, and the real work runs when the carrier emits signalUpdate.
TEST_F(AirPlaneTest, ACarriedAircraftUpdatesOnlyWhenItsCarrierHasUpdated)
{
    auto* pCarrier = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pCarrier);
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    pAirPlane->SetCarrier(pCarrier, true);
    EXPECT_TRUE(pAirPlane->IsCarried());
    pAirPlane->Part()->SetHealth(0.5f);
    ASSERT_TRUE(pAirPlane->Update(float4x3::Identity()));
    EXPECT_EQ(pAirPlane->GetHP(), 100.0f) << "its own pass only keeps the parent's matrix";
    pCarrier->signalUpdate.Emit();
    EXPECT_EQ(pAirPlane->GetHP(), 50.0f);
    EXPECT_FALSE(pAirPlane->Part()->IsTreeActive()) << "a carried tree rests";

    // Letting go must clear the pointer and also end the link to signalUpdate. The emission below
    // leaves the hit points at 50, and the aircraft's own Update then takes them to 25 and wakes
    // the tree again.
    pAirPlane->SetCarrier(pCarrier, false);
    EXPECT_EQ(pAirPlane->GetCarrier(), nullptr);
    pAirPlane->Part()->SetHealth(0.25f);
    pCarrier->signalUpdate.Emit();
    EXPECT_EQ(pAirPlane->GetHP(), 50.0f) << "let go, the carrier no longer drives it";
    pAirPlane->Update(m_pRoot->GetWorldMatrixRelative());
    EXPECT_EQ(pAirPlane->GetHP(), 25.0f);
    EXPECT_TRUE(pAirPlane->Part()->IsTreeActive());
}

TEST_F(AirPlaneTest, ItsFilterSeesAsFarAsToldAndNoFartherThan1200WithoutRadar)
{
    CAirPlane* pAirPlane = FromText(kFlyable);
    pAirPlane->SetLookDistance(3000.0f);
    EXPECT_EQ(pAirPlane->GetMaxLookDistance(), 3000.0f);
    // A row of the filter's table is read to show that the distance reached the filter itself and
    // not just the getter.
    const NAI::SDetectParams& row = pAirPlane->GetFilter()->GetDetectParams(3);
    EXPECT_EQ(row.m_fMinDetectDistance, 3000.0f);
    EXPECT_EQ(row.m_fPDetectRminVmin, 1.0f);
    EXPECT_EQ(row.m_fPDetectRmaxVmax, 0.0f);

    // Overriding this one query is enough to switch the limit on: the same request for 3000 then
    // ends at 1200.
    struct Radarless : StandInAirPlane {
        bool IsRadarEnabled() const override { return false; }
    };
    CAirPlane* pBlind = FromText<Radarless>(kFlyable);
    pBlind->SetLookDistance(3000.0f);
    EXPECT_EQ(pBlind->GetMaxLookDistance(), 1200.0f);

    int nDetected = 0;
    pAirPlane->signalEnemyDetect.connect([&] { ++nDetected; });
    // The alarm is raised directly, with no filter pass, and must come out as one
    // signalEnemyDetect.
    pAirPlane->OnEnemyAlarm(*pBlind);
    EXPECT_EQ(nDetected, 1);
}

// An enemy vessel as the target filter lists it.
class EnemyVessel : public CAbstractInteractiveObject {
public:
    // Type, relation and the entry in the sea list are set here by hand, since a plain interactive
    // object gets none of this from a description.
    explicit EnemyVessel(const float3& vcAt)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        m_relation = RELATION_ENEMY;
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetPosition(vcAt);
    }
    // This pairs with the Register in the constructor. Without it the sea list would keep a
    // pointer to a destroyed vessel.
    ~EnemyVessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

// The first 50 frames let buffers grow to their working size and the next 60 are measured. At a
// step of 0.1 the measured part lasts six seconds, enough for several bomb recounts.
TEST_F(AirPlaneTest, AnAircraftsFrameAllocatesNothingOnceUnderWay)
{
    StandInAirPlane* pAirPlane = Loaded(kFlyable);
    CWeaponObject* pLauncher = BombLauncher(4);
    BombSocket socket(pLauncher);
    pAirPlane->Part()->components.push_back(&socket);
    m_pRoot->AttachChild(pAirPlane);
    auto* pEnemy = new EnemyVessel({400.0f, 0.0f, 300.0f});
    m_pRoot->AttachChild(pEnemy);
    UseFloor(-60.0f);
    CurrentFrame().fStep = 0.1f;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // Health runs from 1.00 down to 0.94 and then jumps back, so the measured frames
            // contain falls that are signalled as well as rises that are not.
            pAirPlane->Part()->SetHealth(1.0f - 0.01f * float(i % 7));
            ASSERT_TRUE(pAirPlane->Update(m_pRoot->GetWorldMatrixRelative()));
        }
    };
    int nDetected = 0;
    // The listener is connected before the window opens, because connecting may itself allocate.
    // The check after the warm-up makes sure the filter's detection path has run at all.
    pAirPlane->signalEnemyDetect.connect([&] { ++nDetected; });
    frames(50);
    EXPECT_GT(nDetected, 0) << "its filter saw the vessel and told it";
    testsupport::AllocationWindow window;
    frames(60);
    // The window is closed before the result is checked, so that nothing the test framework
    // allocates is counted.
    const int nAllocations = window.Stop();
    EXPECT_EQ(nAllocations, 0) << "over six seconds of bomb counts, filter passes and hit points";
    if (nAllocations)
        testsupport::PrintFirstAllocation();
}

} // namespace airtest

namespace airtest {

// The seaplane under its own pilot over the sea: the fallback holds it in
// its manual's height band for a minute of game time, and a completed
// climb raised on the physics worker is announced on the main thread.
using AirPlanePilotThreadTest = AirPlaneTest;

// The flight is stepped through FramesOnWorker, so the pilot runs beside the physics while the
// signals are expected on the main thread. The test covers both the long hold of the height band
// and the hand-over of one signal.
TEST_F(AirPlanePilotThreadTest, TheSeaplanesPilotFliesItsFallbackInsideItsBandAndAnnouncesItsClimb)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    CAirplaneAI* pAI = pAirPlane->GetAI();
    ASSERT_NE(pAI, nullptr);
    // The aircraft and its pilot must share one controller object. With two, the pilot would steer
    // a copy that the aircraft does not follow.
    EXPECT_EQ(pAirPlane->GetFlightController(), &pAI->Flight());
    ASSERT_NE(pAI->GetCurrentManeuver(), nullptr);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, AirplaneAI::SManeuver::IDLE);
    const SPlaneManual& manual = *pAirPlane->GetManual();
    // The start is the middle of the band, for example 310 for a band from 20 to 600, so a drift
    // either way has the same room before it fails.
    const float fMiddle = manual.m_fMinHeight + (manual.m_fMaxHeight - manual.m_fMinHeight) * 0.5f;
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, fMiddle, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    pAI->Flight().SetSpeed(manual.m_fSpeed);
    m_pRoot->AttachChild(pAirPlane);
    // With the stack emptied the pilot has to choose by itself. The check after the flight finds
    // FORWARD at the bottom of the stack, in place of the IDLE it held when made.
    pAI->ClearManeuvers();
    int nLifts = 0;
    pAirPlane->signalLiftCompleted.connect([&nLifts] { ++nLifts; });
    // The limits start the wrong way round, so the first sample replaces both.
    float fLow = 1e9f, fHigh = -1e9f;
    // Rounding matters here: a quotient that lands just under a whole number would lose a frame if
    // it were cut off.
    const int nFrames = static_cast<int>(std::lround(60.0f / kFrameTime));
    // The height is sampled after each ten frames, so a brief excursion between two samples would
    // go unseen. If the frame count is no multiple of ten, the last batch runs a few frames over
    // the minute.
    for (int i = 0; i < nFrames; i += 10) {
        FramesOnWorker(10);
        const float y = pAI->Flight().m_vcPosition.y;
        fLow = std::min(fLow, y);
        fHigh = std::max(fHigh, y);
    }
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_CONTROLLED);
    ASSERT_NE(pAI->GetCurrentManeuver(), nullptr);
    EXPECT_EQ(pAI->GetStacked(0)->m_nId, AirplaneAI::SManeuver::FORWARD);
    EXPECT_GE(fLow, manual.m_fMinHeight);
    EXPECT_LE(fHigh, manual.m_fMaxHeight);
    // A climb of a metre ends at its next step; the signal waits for the frame.
    pAI->Lift(pAI->Flight().m_vcPosition.y + 1.0f, 0.0f, 0.0f, false);
    // Two frames leave room for the step that completes the climb and for the main thread to pass
    // the signal on. The count must be exactly 1, so the completion may not be announced again.
    FramesOnWorker(2);
    EXPECT_EQ(nLifts, 1);
    EXPECT_FALSE(pAirPlane->IsCurrentManeuverDiving());
}

} // namespace airtest
