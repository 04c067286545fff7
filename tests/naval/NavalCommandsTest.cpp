#include "NavalFixture.h"

#include "core/State.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "physics/PhysActor.h"
#include "platform/os/Random.h"

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using navaltest::NavalFixture;

namespace {

// Reports no members until a test raises the count, which is how a vessel gets a crew manager that
// has nobody working.
class EmptyCrew : public CAbstract3DObject, public INavalCrewCounts {
public:
    uint32_t GetMemberCount() const override { return dwMembers; }
    uint32_t dwMembers = 0;
};

// A vessel assembled in code: sections, tanks and steering gear with
// chosen values, a settable velocity and crew.
class TestVessel : public CNavalObject {
public:
    // With control_without_team set, the vessel obeys orders without a crew manager, so most tests
    // need no crew. The crew tests clear the flag first.
    TestVessel()
    {
        SetName("Test");
        m_fInitialHP = 1000.0f;
        m_fHP = 1000.0f;
        control_without_team = true;
    }
    void SetVelocity(const float3& v) { m_velocity = v; }
    void SetCrew(EmptyCrew* pCrew) { m_pCrewManager = pCrew; }
    // The name matters because a machine section finds its fuel by it. The level is set directly,
    // so 0 gives an empty tank.
    CNavalFuelTank* AddTank(const char* pszName, float fFuel)
    {
        auto* p = new CNavalFuelTank(this);
        p->SetComponentName(pszName);
        p->SetFuelLevel(fFuel);
        m_vecComponent.AddTail(p);
        return p;
    }
    // The reverse gear is half the drive gear. With a speed of 40 and a gear of 10, full ahead is
    // a setting of 400 and full astern is -200. Call AttachComponents once the tanks and sections
    // are in the list and before giving orders.
    CNavalMachineSection* AddSection(const char* pszTank, float fMaxSpeed, float fGear, float fAcceleration,
                                     float fReverse = 0.0f)
    {
        auto* p = new CNavalMachineSection(this);
        // Numbers pass through the text of the description, so they keep the six significant
        // digits of %g, and 1e6 is written as 1e+06. The list size before the section is added
        // makes its name differ from those of earlier sections.
        StringA sXml = FormatString("<root><name>m%u</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"%g\"/>"
                                    "<drive_gear val=\"%g\"/><reverse_gear val=\"%g\"/>"
                                    "<acceleration val=\"%g\"/><revers_acceleration val=\"%g\"/>"
                                    "<fuel_tank>%s</fuel_tank></root>",
                                    m_vecComponent.GetSize(), static_cast<double>(fMaxSpeed),
                                    static_cast<double>(fGear), static_cast<double>(fGear / 2.0f),
                                    static_cast<double>(fAcceleration), static_cast<double>(fReverse), pszTank);
        p->LoadFromString(sXml.c_str());
        m_vecComponent.AddTail(p);
        return p;
    }
    // Works for the rudder gear and the diving planes alike, since both are built from the owner
    // and read the same three settings. No target angle is written, so the gear starts with a
    // target of 0.
    template <class T>
    T* AddSteering(float fMin, float fMax, float fSpeed)
    {
        auto* p = new T(this);
        StringA sXml = FormatString("<root><min_angle val=\"%g\"/><max_angle val=\"%g\"/>"
                                    "<rotation_speed val=\"%g\"/></root>",
                                    static_cast<double>(fMin), static_cast<double>(fMax), static_cast<double>(fSpeed));
        p->LoadFromString(sXml.c_str());
        m_vecComponent.AddTail(p);
        return p;
    }
};

// Keeps the values in the order they were sent, so a test can check both what went out and how
// many times. Focus messages are dropped.
struct RecordingSync : INavalSyncObject {
    void SendSpeed(float f) override { speeds.push_back(f); }
    void SendRudder(float f) override { rudders.push_back(f); }
    void SendRepairChoice(int n) override { choices.push_back(n); }
    void SendFocus(bool) override {}
    std::vector<float> speeds;
    std::vector<float> rudders;
    std::vector<int> choices;
};

struct SyncServices : INavalServices {
    // Hands the prepared object over once and then returns null, so two vessels cannot end up
    // sharing one recorder. A test sets pNext again for each vessel it wants to listen to.
    INavalSyncObject* CreateSyncObject(CNavalObject&) override { return pNext ? std::exchange(pNext, nullptr) : nullptr; }
    INavalSyncObject* pNext = nullptr;
};

class NavalCommandsTest : public NavalFixture {
protected:
    // Steps the section directly, without the physics signal. At the default dt, ten steps make
    // one second.
    static void Steps(CNavalMachineSection& section, int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            section.OnPhysicsStep(dt);
    }
};

} // namespace

TEST_F(NavalCommandsTest, EngineRunsUpAtTheDerivedRateAndLosesPowerWithDamage)
{
    TestVessel vessel;
    vessel.full_speed_time = 20.0f;
    vessel.maximum_speed = 40.0f;
    vessel.ResetMaxSpeed();
    vessel.AddTank("tank", 1000.0f);
    CNavalMachineSection* pEngine = vessel.AddSection("tank", 40.0f, 10.0f, 1000.0f);
    vessel.AttachComponents();
    // Replaces the 1000 from the description with a rate that reaches the full setting in
    // full_speed_time: 40 * 10 / 20 s = 20 a second.
    pEngine->DeriveAccelerations();
    EXPECT_FLOAT_EQ(pEngine->GetForceAcceleration(), 20.0f);
    vessel.SetSpeed(1.0f);
    EXPECT_FLOAT_EQ(pEngine->GetTargetSpeed(), 400.0f);
    // One second at 20 a second brings the delivered speed to 20 of the 400 ordered, while the
    // vessel's own GetSpeed already reads the full fraction of 1.
    Steps(*pEngine, 10);
    EXPECT_NEAR(pEngine->GetSpeed(), 20.0f, 1e-3f);
    EXPECT_NEAR(vessel.GetSpeed(), 1.0f, 1e-6f);

    struct Case {
        float fHP;
        float fEffective;
    };
    // Light damage costs nothing: 80 of 100 HP still gives the full 40. At 50 HP half is left, and
    // at 0 the section gives no speed.
    for (const Case& c : {Case{100.0f, 40.0f}, Case{80.0f, 40.0f}, Case{50.0f, 20.0f}, Case{0.0f, 0.0f}}) {
        pEngine->SetHP(c.fHP, 100.0f);
        EXPECT_FLOAT_EQ(pEngine->GetEffectiveMaxSpeed(), c.fEffective) << c.fHP;
    }
    vessel.AttachChild(pEngine);
}

TEST_F(NavalCommandsTest, BrakingScalesWithTheVesselsSpeedAndSnapsToRest)
{
    struct Case {
        float fVelocity;
        float fFactor;
    };
    // The braking factor depends on how fast the hull moves: 1.62 at the maximum speed of 40, and
    // 0.5 at both 12 and 4, so it does not fall further when the vessel is slow.
    for (const Case& c : {Case{40.0f, 1.62f}, Case{12.0f, 0.5f}, Case{4.0f, 0.5f}}) {
        SCOPED_TRACE(c.fVelocity);
        TestVessel vessel;
        vessel.maximum_speed = 40.0f;
        vessel.ResetMaxSpeed();
        vessel.AddTank("tank", 1000.0f);
        CNavalMachineSection* pEngine = vessel.AddSection("tank", 40.0f, 10.0f, 1e6f, 100.0f);
        vessel.AttachComponents();
        // Puts the section at full ahead at once, without a run-up, so that the single step below
        // measures braking alone.
        pEngine->SetOrderImmediate(1, 400.0f);
        vessel.SetVelocity(float3{0.0f, 0.0f, c.fVelocity});
        pEngine->SetOrder(2, -100.0f);
        pEngine->OnPhysicsStep(0.1f);
        const float fBase = pEngine->GetReversForceAcceleration();
        // The drop over one step is base * factor * dt. With a base of 100 and the hull at 40,
        // that is 100 * 1.62 * 0.1 = 16.2. The base is read from the section, so the check holds
        // whatever the rate is.
        EXPECT_NEAR(400.0f - pEngine->GetSpeed(), fBase * c.fFactor * 0.1f, 1e-2f);
    }
    // Nearly at rest with a stop order: both settings snap to the target.
    TestVessel vessel;
    vessel.maximum_speed = 40.0f;
    vessel.ResetMaxSpeed();
    vessel.AddTank("tank", 1000.0f);
    CNavalMachineSection* pEngine = vessel.AddSection("tank", 40.0f, 10.0f, 0.1f);
    vessel.AttachComponents();
    pEngine->SetOrderImmediate(1, 0.005f);
    pEngine->SetOrder(0, 0.0f);
    vessel.SetVelocity(float3{0.0f, 0.0f, 0.5f});
    pEngine->OnPhysicsStep(0.1f);
    // Compared exactly: the step has to land on zero and not leave a small remainder.
    EXPECT_EQ(pEngine->GetEngineSetting(), 0.0f);
    EXPECT_EQ(pEngine->GetSpeed(), 0.0f);
}

TEST_F(NavalCommandsTest, WithoutFuelTheSectionRunsDown)
{
    // An empty tank and a tank name that matches nothing must have the same effect.
    for (const char* pszTank : {"tank", "nowhere"}) {
        SCOPED_TRACE(pszTank);
        TestVessel vessel;
        vessel.maximum_speed = 40.0f;
        vessel.ResetMaxSpeed();
        vessel.AddTank("tank", 0.0f);
        CNavalMachineSection* pEngine = vessel.AddSection(pszTank, 40.0f, 10.0f, 100.0f);
        vessel.AttachComponents();
        pEngine->SetOrderImmediate(1, 200.0f);
        Steps(*pEngine, 30);
        // After three seconds the engine setting is gone and the delivered speed is falling, but
        // the order itself stays at 200. Lack of fuel does not rewrite the target.
        EXPECT_EQ(pEngine->GetEngineSetting(), 0.0f);
        EXPECT_LT(pEngine->GetSpeed(), 200.0f);
        EXPECT_EQ(pEngine->GetTargetSpeed(), 200.0f);
    }
}

TEST_F(NavalCommandsTest, FuelTanksExplodeOnlyOnDamagedCuttersAndOnce)
{
    struct Case {
        int32_t nObjectType;
        float fHP;
        bool bCanExplode;
    };
    // An explosion needs both conditions. Type 4 at 100 of 1000 HP and type 9 at full HP do not
    // explode; type 9 at 100 HP can.
    for (const Case& c : {Case{4, 100.0f, false}, Case{9, 1000.0f, false}, Case{9, 100.0f, true}}) {
        SCOPED_TRACE(c.nObjectType);
        // A fixed seed makes the count the same on each run, so the bounds below cannot fail by
        // chance.
        os::Random::Seed(11);
        int nExplosions = 0;
        const int nTrials = 5000;
        for (int i = 0; i < nTrials; ++i) {
            // A new vessel for each trial keeps an exploded tank or lost HP from affecting the
            // next roll.
            TestVessel vessel;
            vessel.SetObjectType(c.nObjectType);
            vessel.SetHP(c.fHP);
            CNavalFuelTank* pTank = vessel.AddTank("tank", 10.0f);
            pTank->LoadFromString("<root><detonation_impk val=\"1\"/></root>");
            vessel.SetDamageLocked(true);
            pTank->TakeDamage(1.0f, float3{});
            nExplosions += pTank->IsExploded() ? 1 : 0;
        }
        if (c.bCanExplode) {
            // The bounds are 1% and 3% of 5000 trials, so between 50 and 150 explosions, both ends
            // excluded.
            EXPECT_GT(nExplosions, nTrials * 1 / 100);
            EXPECT_LT(nExplosions, nTrials * 3 / 100);
        } else {
            EXPECT_EQ(nExplosions, 0);
        }
    }
    TestVessel vessel;
    vessel.SetObjectType(9);
    CNavalFuelTank* pTank = vessel.AddTank("tank", 10.0f);
    pTank->Explode(1.0f, float3{});
    // The same state object is written by one tank, turned round and read by another, which shows
    // that the exploded flag is part of the saved data.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pTank->TransferState(&state);
    TestVessel other;
    CNavalFuelTank* pCopy = other.AddTank("tank", 10.0f);
    state.SetDirection(SaveLoadSystem::State::Load);
    pCopy->TransferState(&state);
    EXPECT_TRUE(pCopy->IsExploded());
}

TEST_F(NavalCommandsTest, SteeringFollowsItsTargetAtItsRateWithinItsRange)
{
    TestVessel vessel;
    auto* pGear = vessel.AddSteering<CNavalRoolSection>(-30.0f, 30.0f, 20.0f);
    pGear->SetTargetAngle(30.0f);
    for (int i = 0; i < 5; ++i)
        pGear->OnPhysicsStep(0.1f);
    // Five steps of 0.1 s at 20 a second turn the gear by 10.
    EXPECT_NEAR(pGear->GetAngle(), 10.0f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        pGear->OnPhysicsStep(0.1f);
    // Another second adds the remaining 20 and the gear stops exactly on its target.
    EXPECT_EQ(pGear->GetAngle(), 30.0f);
    pGear->SetTargetAngle(80.0f);
    // An order beyond the range is cut to the limit, so 80 becomes 30. The NaN order that follows
    // is ignored and the earlier target stays.
    EXPECT_EQ(pGear->GetTargetAngle(), 30.0f);
    pGear->SetTargetAngle(NAN);
    EXPECT_EQ(pGear->GetTargetAngle(), 30.0f);

    // A target given directly outside the range is reached all the same.
    auto* pDirect = vessel.AddSteering<CNavalRoolSection>(-30.0f, 30.0f, 20.0f);
    pDirect->LoadFromString("<root><min_angle val=\"-30\"/><max_angle val=\"30\"/>"
                            "<rotation_speed val=\"20\"/><target_angle val=\"45\"/></root>");
    // Three seconds would allow a turn of 60, so stopping at 45 also shows that the gear does not
    // overshoot.
    for (int i = 0; i < 30; ++i)
        pDirect->OnPhysicsStep(0.1f);
    EXPECT_EQ(pDirect->GetAngle(), 45.0f);

    // A vessel without working crew ignores the order.
    EmptyCrew crew;
    vessel.control_without_team = false;
    vessel.SetCrew(&crew);
    pGear->SetTargetAngle(-10.0f);
    EXPECT_EQ(pGear->GetTargetAngle(), 30.0f);
    // The crew is declared after the vessel and is destroyed first, so the vessel must let go of
    // the pointer before the test ends.
    vessel.SetCrew(nullptr);
}

TEST_F(NavalCommandsTest, LookupsAndAggregates)
{
    TestVessel vessel;
    vessel.AddTank("tank", 10.0f)->SetHP(30.0f, 60.0f);
    vessel.AddTank("reserve", 10.0f)->SetHP(50.0f, 100.0f);
    const auto tankKind = NavalKind::FromCode(NavalKind::kFuelTank);
    const auto screwKind = NavalKind::FromCode(NavalKind::kScrew);
    EXPECT_EQ(vessel.CountComponents(tankKind), 2u);
    EXPECT_NE(vessel.GetComponent(tankKind, 1), nullptr);
    // Indexes start at 0 within one kind, and an index past the last component gives null.
    EXPECT_EQ(vessel.GetComponent(tankKind, 2), nullptr);
    EXPECT_EQ(vessel.GetComponentsMinHP(tankKind), 30.0f);
    // The average is taken over the maximum HP, not the current HP: (60 + 100) / 2 = 80.
    EXPECT_EQ(vessel.GetComponentsAverageMaxHP(tankKind), 80.0f);
    // With no component of the kind, the minimum is a marker value, so it cannot be mistaken for a
    // component at 0 HP. The average is plain 0.
    EXPECT_EQ(vessel.GetComponentsMinHP(screwKind), CNavalObject::kNoComponentHP);
    EXPECT_EQ(vessel.GetComponentsAverageMaxHP(screwKind), 0.0f);
    // Names are matched without regard to case. FindMachineSection does not return the tank of
    // that name, since it is of another kind.
    EXPECT_EQ(vessel.FindComponentByName("RESERVE"), vessel.GetComponent(tankKind, 1));
    EXPECT_EQ(vessel.FindMachineSection("reserve"), nullptr);
}

TEST_F(NavalCommandsTest, BinocularTypeFollowsTheKindUnlessTheCabinGivesOne)
{
    struct Case {
        int32_t nObjectType;
        uint32_t dwExplicit;
        int nExpected;
    };
    // This value means that the cabin gives no sight of its own. Zero cannot serve for that,
    // because 0 is a valid choice: type 2 gives 3 by its kind but 0 when 0 is set.
    const uint32_t kByKind = 0xFFFFFFFFu;
    const Case cases[] = {
        {0, kByKind, 0},  {2, kByKind, 3}, {5, kByKind, 3},  {8, kByKind, 3}, {9, kByKind, 0},
        {7, kByKind, 3},  {14, kByKind, 2}, {9, 1u, 1},      {2, 0u, 0},
    };
    for (const Case& c : cases) {
        TestVessel vessel;
        vessel.SetObjectType(c.nObjectType);
        vessel.navalcabin_binoculartype = c.dwExplicit;
        EXPECT_EQ(vessel.GetNavalBinocularType(), c.nExpected) << c.nObjectType << " " << c.dwExplicit;
    }
}

// A description read without the cabin's sight leaves it to the vessel's
// kind (a transport's rangefinder); one that names a sight keeps it.
TEST_F(NavalCommandsTest, ALoadedVesselWithoutACabinSightTakesItsKindsSight)
{
    const struct {
        const char* pszSight;
        // A missing element and an element with the value 0 must stay distinct: the first gives
        // the transport's 3, the second gives 0.
        int nExpected;
    } cases[] = {{"", 3}, {"\t<navalcabin_binoculartype val=\"1\"/>\n", 1},
                 {"\t<navalcabin_binoculartype val=\"0\"/>\n", 0}};
    for (const auto& c : cases) {
        // The same file is rewritten for each case, so each Load has to read the new contents and
        // not reuse the previous description.
        m_data.Write("NAVALS/Sighted/def.xml", std::string("<?xml version=\"1.0\"?>\n<root>\n\t<name>Sighted</name>\n"
                                                           "\t<object_type>Transport</object_type>\n") +
                                                   c.pszSight + "</root>\n");
        CNavalObject* pVessel = Load("NAVALS/Sighted/def.xml");
        EXPECT_EQ(pVessel->GetNavalBinocularType(), c.nExpected) << c.pszSight;
        pVessel->Release();
    }
}

TEST(PerpendicularAtAngleTest, TurnsASquareUnitVectorAboutTheDirection)
{
    const float kPi = 3.14159265f;
    struct Case {
        float3 vcDirection;
        float fAngle;
        float3 vcExpected;
    };
    // These cases fix the starting vector and the sense of the turn. About +z the vector starts at
    // +y and a quarter turn takes it to +x, which follows the left-hand rule. Directions of length
    // 5 and 2 show that the input need not be a unit vector.
    const Case cases[] = {
        {{0.0f, 0.0f, 5.0f}, 0.0f, {0.0f, 1.0f, 0.0f}},        {{0.0f, 0.0f, 5.0f}, kPi / 2, {1.0f, 0.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, -1.0f}},       {{1.0f, 0.0f, 0.0f}, kPi, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 2.0f, 0.0f}, 0.0f, {-1.0f, 0.0f, 0.0f}},       {{0.0f, 2.0f, 0.0f}, kPi / 2, {0.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        const float3 v = PerpendicularAtAngle(c.vcDirection, c.fAngle);
        EXPECT_NEAR(v.x, c.vcExpected.x, 1e-5f) << c.fAngle;
        EXPECT_NEAR(v.y, c.vcExpected.y, 1e-5f) << c.fAngle;
        EXPECT_NEAR(v.z, c.vcExpected.z, 1e-5f) << c.fAngle;
    }
    // Any direction: unit length, square to it, and turned by the angle.
    const float3 vcAxis{0.3f, -2.0f, 1.1f};
    const float3 vcStart = PerpendicularAtAngle(vcAxis, 0.0f);
    for (int nDegrees : {0, 37, 90, 181, 359}) {
        const float fAngle = static_cast<float>(nDegrees) * kPi / 180.0f;
        const float3 v = PerpendicularAtAngle(vcAxis, fAngle);
        EXPECT_NEAR(Length(v), 1.0f, 1e-5f) << nDegrees;
        EXPECT_NEAR(Dot(v, vcAxis), 0.0f, 1e-5f) << nDegrees;
        // Both vectors have unit length, so their dot product is the cosine of the angle between
        // them. That cannot tell a turn one way from the other, which is why the fixed cases above
        // are needed too.
        EXPECT_NEAR(Dot(v, vcStart), std::cos(fAngle), 1e-5f) << nDegrees;
    }
}

TEST_F(NavalCommandsTest, RudderSpansEachSteeringRangeAndSpareTheDivingPlanes)
{
    struct Case {
        float x;
        float fTarget;
    };
    // The request from -1 to 1 is spread over the whole range, so 0 means its middle and not angle
    // 0: (-20 + 30) / 2 = 5. A request of 7 is treated as 1.
    for (const Case& c : {Case{0.0f, 5.0f}, Case{1.0f, 30.0f}, Case{-1.0f, -20.0f}, Case{7.0f, 30.0f}}) {
        TestVessel vessel;
        auto* pGear = vessel.AddSteering<CNavalRoolSection>(-20.0f, 30.0f, 10.0f);
        auto* pPlanes = vessel.AddSteering<CNavalDepthRoolSection>(-20.0f, 30.0f, 10.0f);
        vessel.SetRudder(c.x);
        EXPECT_FLOAT_EQ(pGear->GetTargetAngle(), c.fTarget) << c.x;
        EXPECT_EQ(pPlanes->GetTargetAngle(), 0.0f);
    }
    TestVessel vessel;
    auto* pGear = vessel.AddSteering<CNavalRoolSection>(-20.0f, 30.0f, 10.0f);
    vessel.SetRudder(NAN);
    // A NaN request leaves both the gear's target and the stored request at 0. An accepted request
    // of 0 would have moved the target to 5.
    EXPECT_EQ(pGear->GetTargetAngle(), 0.0f);
    EXPECT_EQ(vessel.GetRudderRequest(), 0.0f);
}

TEST_F(NavalCommandsTest, SpeedOrdersPairsAndReversal)
{
    struct OrderCase {
        int32_t nOrder;
        float fFraction;
    };
    // Order 0 is full ahead, 4 is stop and 7 is full astern. Numbers outside the table, such as 99
    // and -1, count as stop.
    for (const OrderCase& c : {OrderCase{0, 1.0f}, OrderCase{2, 0.5f}, OrderCase{4, 0.0f}, OrderCase{7, -1.0f},
                               OrderCase{99, 0.0f}, OrderCase{-1, 0.0f}}) {
        TestVessel vessel;
        vessel.SetSpeedOrder(c.nOrder);
        EXPECT_FLOAT_EQ(vessel.GetRequestedSpeed(), c.fFraction) << c.nOrder;
    }

    TestVessel pair;
    pair.SetSpeedPair(1.0f, 0.2f);
    // The pair becomes a common speed and a turn: the mean (1 + 0.2) / 2 = 0.6 is the speed, and
    // the difference 1 - 0.2 = 0.8 is the rudder.
    EXPECT_FLOAT_EQ(pair.GetRequestedSpeed(), 0.6f);
    EXPECT_FLOAT_EQ(pair.GetRudderRequest(), 0.8f);

    // Two sections delivering against each other: below 3 the request
    // stops both at once, at 3 or more it is an ordinary order.
    for (float fVelocity : {2.9f, 3.0f}) {
        SCOPED_TRACE(fVelocity);
        TestVessel vessel;
        vessel.AddTank("tank", 1000.0f);
        CNavalMachineSection* pLeft = vessel.AddSection("tank", 40.0f, 10.0f, 10.0f);
        CNavalMachineSection* pRight = vessel.AddSection("tank", 40.0f, 10.0f, 10.0f);
        vessel.AttachComponents();
        pLeft->SetOrderImmediate(1, 100.0f);
        pRight->SetOrderImmediate(2, -50.0f);
        vessel.SetVelocity(float3{fVelocity, 0.0f, 0.0f});
        vessel.SetSpeed(0.5f);
        const bool bReversal = fVelocity < 3.0f;
        EXPECT_EQ(pLeft->GetMode(), 1);
        // In the ordinary case the section keeps its present 100 and gets the new target 0.5 * 400
        // = 200. In the reversal case both values drop to 0 without a run-down.
        EXPECT_EQ(pLeft->GetSpeed(), bReversal ? 0.0f : 100.0f);
        EXPECT_EQ(pLeft->GetTargetSpeed(), bReversal ? 0.0f : 200.0f);
        // The slider takes the requested 0.5 in both cases, so the request is remembered even when
        // the engines were stopped.
        EXPECT_EQ(pRight->GetSpeedSlider(), 0.5f);
    }
}

TEST_F(NavalCommandsTest, AsternRequestsRunTheEnginesBackwards)
{
    // Section: max speed 40, drive gear 10, reverse gear 5. Every way of
    // asking for astern gives a negative engine setting at the reverse gear;
    // ahead stays positive at the drive gear.
    struct Case {
        const char* pszHow;
        float fRequest;
        int nMode;
        float fTarget;
    };
    // "speed" takes a fraction and "naval speed" a speed out of maximum_speed: -20 of 40 is -0.5,
    // and half of the astern setting of 200 gives -100.
    for (const Case& c : {Case{"speed", -1.0f, 2, -200.0f}, Case{"speed", -0.5f, 2, -100.0f}, Case{"speed", 0.5f, 1, 200.0f},
                          Case{"naval speed", -20.0f, 2, -100.0f}, Case{"naval speed", 20.0f, 1, 200.0f}}) {
        SCOPED_TRACE(std::string(c.pszHow) + " " + std::to_string(c.fRequest));
        TestVessel vessel;
        vessel.maximum_speed = 40.0f;
        vessel.ResetMaxSpeed();
        vessel.AddTank("tank", 1000.0f);
        CNavalMachineSection* pEngine = vessel.AddSection("tank", 40.0f, 10.0f, 1e6f, 1e6f);
        vessel.AttachComponents();
        if (std::string(c.pszHow) == "speed")
            vessel.SetSpeed(c.fRequest);
        else
            vessel.SetNavalSpeed(c.fRequest);
        EXPECT_EQ(pEngine->GetMode(), c.nMode);
        EXPECT_FLOAT_EQ(pEngine->GetTargetSpeed(), c.fTarget);
        Steps(*pEngine, 20);
        EXPECT_FLOAT_EQ(pEngine->GetSpeed(), c.fTarget) << "the screws are driven the way asked";
        // The vessel reports the size of the fraction without its sign, so a request of -0.5 reads
        // back as 0.5. Naval speeds are divided by 40 first.
        EXPECT_NEAR(vessel.GetSpeed(), std::fabs(c.fRequest) / (c.pszHow[0] == 'n' ? 40.0f : 1.0f), 1e-5f);
    }
}

TEST_F(NavalCommandsTest, DeadVesselsAndNetworkCopies)
{
    TestVessel dead;
    dead.AddTank("tank", 1000.0f);
    CNavalMachineSection* pEngine = dead.AddSection("tank", 40.0f, 10.0f, 10.0f);
    dead.AttachComponents();
    dead.SetSpeed(0.3f);
    EXPECT_FLOAT_EQ(pEngine->GetTargetSpeed(), 120.0f);
    // Death stops the engines, and a dead vessel's orders move nothing.
    dead.SetDead(true);
    EXPECT_EQ(pEngine->GetTargetSpeed(), 0.0f);
    dead.SetSpeed(0.5f);
    // The request is still stored on a dead vessel; it just does not reach the engines.
    EXPECT_EQ(dead.GetRequestedSpeed(), 0.5f);
    EXPECT_EQ(pEngine->GetTargetSpeed(), 0.0f);
    dead.SetSpeed(0.0f);
    EXPECT_EQ(pEngine->GetTargetSpeed(), 0.0f);

    SyncServices services;
    auto* pSync = new RecordingSync();
    // Set before the vessel is built, so that the recorder is ready when the vessel asks for its
    // sync object.
    services.pNext = pSync;
    NavalServices::Register(&services);
    {
        TestVessel copy;
        copy.SetNetworkCopy(true);
        copy.SetSpeed(0.25f);
        copy.SetSpeed(0.25f);
        // This differs from 0.25f by a few float steps, so it shows that requests are compared
        // with a tolerance and that tiny changes are not sent.
        copy.SetSpeed(0.25f + 1e-7f);
        copy.SetRudder(-1.0f);
        copy.SetRepairPriority(2);
        EXPECT_EQ(pSync->speeds.size(), 1u);
        EXPECT_EQ(pSync->rudders.size(), 1u);
        EXPECT_EQ(pSync->choices, std::vector<int>{2});
        // A network copy sends the repair choice and also applies it to itself: choice 2 gives the
        // hull a share of 0.6.
        EXPECT_FLOAT_EQ(copy.GetRepairShare(0), 0.6f);
    }
    // The server's own vessel applies its orders and tells its clients of
    // each new one.
    auto* pServerSync = new RecordingSync();
    services.pNext = pServerSync;
    {
        TestVessel own;
        own.SetSpeed(0.5f);
        own.SetSpeed(0.5f);
        own.SetRudder(0.2f);
        EXPECT_EQ(pServerSync->speeds, std::vector<float>{0.5f});
        EXPECT_EQ(pServerSync->rudders, std::vector<float>{0.2f});
        EXPECT_FLOAT_EQ(own.GetRudderRequest(), 0.2f);
    }
}

TEST_F(NavalCommandsTest, SinkingDividingAndRepairChoices)
{
    TestVessel cutter;
    cutter.SetObjectType(9);
    cutter.initial_mass = 50000.0f;
    cutter.hull_damage_flood_mass_speed_factor = 0.02f;
    cutter.Divide(false, true);
    // Type 9 does not break in two. It dies at once and starts to flood at 50000 * 0.02 = 1000.
    EXPECT_FALSE(cutter.IsDividePending());
    EXPECT_TRUE(cutter.IsDead());
    EXPECT_FLOAT_EQ(cutter.GetMassOffsetSpeed(), 1000.0f);

    TestVessel transport;
    transport.SetObjectType(7);
    transport.SetDestroyExplosionPower(150.0f);
    transport.Divide(false, true);
    // Type 7 with an explosion power set dies another way: the break and the explosion are left
    // pending.
    EXPECT_TRUE(transport.IsDividePending());
    EXPECT_TRUE(transport.IsExplodePending());

    TestVessel sinking;
    sinking.initial_mass = 1000.0f;
    sinking.Sink(9.9f);
    // With the flood factor left at its default, a mass of 1000 floods at 100.
    EXPECT_FLOAT_EQ(sinking.GetMassOffsetSpeed(), 100.0f);
    sinking.SetLastHitPoint(float3{0.0f, 0.0f, -2.0f});
    sinking.Sink(9.9f);
    // The second call takes account of the last hit: a hit at negative z moves the centre of mass
    // towards negative z.
    EXPECT_FLOAT_EQ(sinking.GetFocusOffsetSpeed().z, -1.2f);

    struct Case {
        int nChoice;
        float fHull, fFire, fMachine;
    };
    // The chosen area gets 0.6 and the other two 0.2 each. Choice 3 favours the hull with 0.5
    // against 0.25 twice. An unknown choice such as 7 favours none and leaves 0.2 for each.
    for (const Case& c : {Case{0, 0.2f, 0.2f, 0.6f}, Case{1, 0.2f, 0.6f, 0.2f}, Case{2, 0.6f, 0.2f, 0.2f},
                          Case{3, 0.5f, 0.25f, 0.25f}, Case{7, 0.2f, 0.2f, 0.2f}}) {
        TestVessel vessel;
        vessel.SetRepairPriority(c.nChoice);
        EXPECT_FLOAT_EQ(vessel.GetRepairShare(0), c.fHull) << c.nChoice;
        EXPECT_FLOAT_EQ(vessel.GetRepairShare(1), c.fFire) << c.nChoice;
        EXPECT_FLOAT_EQ(vessel.GetRepairShare(2), c.fMachine) << c.nChoice;
    }
}

TEST_F(NavalCommandsTest, SpeedLimitScalesTheSectionsAndBadRequestsLeaveNoNaN)
{
    TestVessel vessel;
    vessel.maximum_speed = 40.0f;
    vessel.AddTank("tank", 1000.0f);
    CNavalMachineSection* pEngine = vessel.AddSection("tank", 40.0f, 10.0f, 10.0f);
    vessel.AttachComponents();
    vessel.SetMaxPhysicalSpeed(20.0f);
    EXPECT_FLOAT_EQ(pEngine->GetSpeedFactor(), 0.5f);
    // The factor is the limit divided by maximum_speed, 20 / 40 = 0.5 above. With a maximum of 0
    // it falls back to 1 instead of dividing by zero.
    vessel.maximum_speed = 0.0f;
    vessel.SetMaxPhysicalSpeed(20.0f);
    EXPECT_FLOAT_EQ(pEngine->GetSpeedFactor(), 1.0f);
    // The vessel is the same in each round and its maximum speed is still 0, so a NaN that got
    // into its state would also show up in later rounds.
    for (float f : {NAN, INFINITY, 1e30f, -1e30f}) {
        vessel.SetSpeed(f);
        vessel.SetRudder(f);
        vessel.SetNavalSpeed(f);
        vessel.SetMaxPhysicalSpeed(f);
        vessel.SetSpeedPair(f, f);
        pEngine->OnPhysicsStep(0.1f);
        EXPECT_TRUE(std::isfinite(pEngine->GetTargetSpeed())) << f;
        EXPECT_TRUE(std::isfinite(pEngine->GetSpeed())) << f;
        EXPECT_TRUE(std::isfinite(vessel.GetMaxPhysicalSpeed())) << f;
    }
}

TEST_F(NavalCommandsTest, ThreadPhysicsStepDrivesThirtyVesselsOffTheMainThread)
{
    // Components keep a pointer to the vessel they were built with, so the vessels are held by
    // pointer and stay in place when the vector grows.
    std::vector<std::unique_ptr<TestVessel>> vessels;
    for (int i = 0; i < 30; ++i) {
        auto pVessel = std::make_unique<TestVessel>();
        pVessel->maximum_speed = 20.0f;
        pVessel->ResetMaxSpeed();
        pVessel->AddTank("tank", 1000.0f);
        pVessel->AddSection("tank", 20.0f, 60.0f, 600.0f);
        pVessel->AddSteering<CNavalRoolSection>(-30.0f, 30.0f, 20.0f);
        pVessel->AttachComponents();
        // Other tests call OnPhysicsStep themselves; here the steps arrive through the pre-step
        // signal, so the components are told of their owner before it is emitted.
        for (CNavalComponent* p : pVessel->GetComponentList())
            p->OnOwnerAttached();
        pVessel->SetSpeed(0.5f);
        pVessel->SetRudder(1.0f);
        vessels.push_back(std::move(pVessel));
    }
    // The multicore scheduler runs the physics step as a task on a worker
    // while the main thread waits to join it.
    std::thread physicsTask([] {
        for (int i = 0; i < 20; ++i)
            PhysicsAPI::Instance().m_sigPreStep.emit(0.05f);
    });
    // After the join the worker's changes are visible here, so the checks below need no lock.
    physicsTask.join();
    for (const auto& pVessel : vessels) {
        auto* pEngine = static_cast<CNavalMachineSection*>(
            pVessel->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
        auto* pGear = static_cast<CNavalRoolSection*>(
            pVessel->GetComponent(NavalKind::FromCode(NavalKind::kRoolSection), 0));
        // Twenty steps of 0.05 s make one second. Half of the full 20 * 60 = 1200 is 600, and the
        // gear has turned 20 of the 30 it was ordered to.
        EXPECT_FLOAT_EQ(pEngine->GetEngineSetting(), 600.0f);
        EXPECT_GT(pEngine->GetSpeed(), 0.0f);
        EXPECT_FLOAT_EQ(pGear->GetAngle(), 20.0f);
    }
}

namespace {

// An armed AI that raises one signal each think.
struct ThinkingAI : INavalAI {
    void Update(float) override
    {
        ++nThinks;
        // Odd thinks raise EnemyDetect and even ones Fire, so the order of the signals shows
        // whether the queue keeps its order.
        pVessel->RaiseAISignal(nThinks % 2 ? NavalStepEvent::EnemyDetect : NavalStepEvent::Fire);
    }
    void LeaveAggressorList() override { ++nLeft; }
    CNavalObject* pVessel = nullptr;
    int nThinks = 0;
    int nLeft = 0;
};

struct ThinkingServices : INavalServices {
    // Keeps a pointer to the newest AI so that the test can read its counters; a second vessel
    // would replace it.
    INavalAI* CreateAI(CNavalObject& vessel) override
    {
        pAI = new ThinkingAI();
        pAI->pVessel = &vessel;
        return pAI;
    }
    ThinkingAI* pAI = nullptr;
};

} // namespace

// The hull's physics step thinks every 0.3 s while a crew works; what it
// raises reaches the handlers from the next Update, in order. Without a crew
// the radio goes with it once and the AI stops.
TEST_F(NavalCommandsTest, AIThinksInThePhysicsStepAndItsSignalsWaitForTheUpdate)
{
    ThinkingServices services;
    NavalServices::Register(&services);
    PhysicsAPI::Instance().Init();
    CPhysActor hull(1, false, true);
    TestVessel vessel;
    // The AI is asked for while the vessel is being constructed, so the services have to be
    // registered before that.
    ASSERT_NE(services.pAI, nullptr);
    vessel.control_without_team = false;
    EmptyCrew crew;
    crew.dwMembers = 3;
    vessel.SetCrew(&crew);
    std::vector<std::string> heard;
    vessel.signalEnemyDetect.connect([&] { heard.emplace_back("detect"); });
    vessel.signalFire.connect([&] { heard.emplace_back("fire"); });
    vessel.signalRadioLost.connect([&] { heard.emplace_back("radio lost"); });

    // Eight steps make 0.8 s, which holds two full periods of 0.3 s; the third would be due at 0.9
    // s.
    for (int i = 0; i < 8; ++i)
        vessel.OnHullStep(&hull, 0.1f);
    EXPECT_EQ(services.pAI->nThinks, 2) << "once per 0.3 s of physics time";
    EXPECT_TRUE(heard.empty()) << "nothing is emitted inside the physics step";
    EXPECT_EQ(vessel.GetWaitingStepEvents(), 2u);
    vessel.Update(float4x3::Identity());
    EXPECT_EQ(heard, (std::vector<std::string>{"detect", "fire"}));
    EXPECT_EQ(vessel.GetWaitingStepEvents(), 0u);

    crew.dwMembers = 0;
    heard.clear();
    // The steps notice that the crew is gone but only queue the loss. The radio stays on until
    // Update handles the event.
    for (int i = 0; i < 4; ++i)
        vessel.OnHullStep(&hull, 0.1f);
    EXPECT_TRUE(vessel.IsRadioEnabled()) << "the loss waits for the main thread";
    vessel.Update(float4x3::Identity());
    EXPECT_EQ(heard, (std::vector<std::string>{"radio lost"}));
    EXPECT_FALSE(vessel.IsRadioEnabled());
    EXPECT_TRUE(vessel.IsRadioLostWithCrew());
    EXPECT_EQ(services.pAI->nLeft, 1) << "the vessel leaves its filter's aggressor list";
    // Two more seconds would hold six thinks if the AI were still running, and would give a
    // repeated radio loss time to appear.
    for (int i = 0; i < 20; ++i)
        vessel.OnHullStep(&hull, 0.1f);
    vessel.Update(float4x3::Identity());
    EXPECT_EQ(services.pAI->nThinks, 2) << "the AI stops with the crew";
    EXPECT_EQ(heard.size(), 1u) << "the radio is lost once";
    vessel.SetCrew(nullptr);
}
