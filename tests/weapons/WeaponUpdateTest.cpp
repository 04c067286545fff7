// The weapon's frame on a fake clock: the boat's tube read from its shipped
// description fires on command and begins its reload; the lead of guns,
// torpedoes and rocket ranging tables; random scan; automatic fire; reload
// decisions; heating; hidden shell locators; the least rate of fire.
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponServices.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One recorded call, with the launch parameters copied so that they can be examined after the
// frame is over.
struct Launched {
    uint32_t dwClass;
    ProjectileLaunch launch;
};

// Registers itself as the launchers in its constructor and withdraws in its destructor. As a
// fixture member it is still registered while TearDown releases the weapons.
struct RecordingLaunchers : ProjectileLaunchers {
    RecordingLaunchers() { ProjectileLaunchers::Set(this); }
    ~RecordingLaunchers() override { ProjectileLaunchers::Set(nullptr); }
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        launched.push_back({dwClass, launch});
        // No projectile is made, so the firing code has to carry on with a null result.
        return nullptr;
    }
    std::vector<Launched> launched;
};

// A carrier or a target: its type, relation and a velocity of its own.
class Body : public CAbstractInteractiveObject {
public:
    // The type is set from outside, so one class can stand for a vessel or a base, which the
    // aiming treats differently.
    explicit Body(TypeId pKind) { m_pTypeId = pKind; }
    // Both velocity queries give the same value, so a result does not depend on which of them the
    // weapon asks for.
    float3 GetVelocity() const override { return vcVelocity; }
    float3 GetAvgVelocity() const override { return vcVelocity; }
    float3 vcVelocity{};
};

class WeaponUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KORVANE_BIN must name the folder that holds gamedata/WEAPONS. The tests work on a copy
        // in their own folder.
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                              m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
        FrameValues& v = CurrentFrame();
        v.fGameTime = 10.0f;
        v.fStep = 0.05f;
        v.vcOrigin = float3{};
        v.bInLogic = true;
        // A fixed seed makes the random scan draw the same values on every run.
        os::Random::Seed(7);
    }
    void TearDown() override
    {
        // Bodies go first, and the weapons hang below them; only then are the ammunition table and
        // the unused scene objects cleared.
        for (CAbstractInteractiveObject* pObject : m_bodies)
            pObject->Release();
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }
    Body* MakeBody(CAbstract3DObject::TypeId pKind, const float3& vcAt = {})
    {
        auto* pBody = new Body(pKind);
        pBody->GetLocalMatrix().SetTranslation(vcAt);
        // Run updates only the carrier, so this is the one update a target gets after it is
        // placed.
        pBody->Update(float4x3::Identity());
        m_bodies.push_back(pBody);
        return pBody;
    }
    // A weapon of the kind three levels under a carrier, read from a text.
    CWeaponObject* Make(CAbstract3DObject::TypeId pKind, const std::string& sText,
                        CAbstract3DObject::TypeId pCarrier = WorldTypeIds::kNaval)
    {
        // Each call replaces the carrier that Run updates. Weapons from earlier calls stay alive
        // until TearDown but stand still, so the cases of a loop do not disturb each other.
        m_pCarrier = MakeBody(pCarrier);
        m_pCarrier->SetObjectType(9);
        auto* pPart = new CAbstract3DObject();
        auto* pSocket = new CAbstract3DObject();
        m_pCarrier->AttachChild(pPart);
        pPart->AttachChild(pSocket);
        auto* pWeapon = new CWeaponObject(pKind);
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        // The description is read before the weapon is attached, so loading cannot rely on the
        // carrier.
        pWeapon->LoadXml(doc);
        pSocket->AttachChild(pWeapon);
        return pWeapon;
    }
    std::string Shipped(const char* pszName) const
    {
        std::ifstream in(m_data.GameData() / "WEAPONS" / pszName / "def.xml");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The frames of a span at the fixture's step.
    void Run(float fSeconds)
    {
        FrameValues& v = CurrentFrame();
        // The small margin absorbs rounding in the summed steps: 0.2 s at a step of 0.05 gives
        // four frames, not a fifth when the sum falls just short of 0.2.
        for (float t = 0.0f; t < fSeconds - 1e-4f; t += v.fStep) {
            // The clock moves before the update, so the weapon sees the new time, and the previous
            // time is always one step behind.
            v.fPrevGameTime = v.fGameTime;
            v.fGameTime += v.fStep;
            m_pCarrier->Update(float4x3::Identity());
        }
    }
    // A gun with one barrel of the speed fed by a clip of shells.
    static std::string Gun(float fSpeed, const std::string& sExtra = "")
    {
        // The barrel finds its clip by the name "c", so both places must agree. The extra text
        // lands directly under the root element, beside the clip and the device.
        return "<root><ammo_clip><clsid>ammo_clip</clsid><name>c</name><ammo_type>Gun_Shell_37</ammo_type>"
               "<capacity val=\"10\"/><ammo_count val=\"10\"/></ammo_clip><device><clsid>device</clsid>"
               "<barrel><clsid>barrel</clsid><ammo_clip>c</ammo_clip><firing_rate val=\"120\"/>"
               "<ammo_speed val=\"" +
               std::to_string(fSpeed) + "\"/></barrel></device>" + sExtra + "</root>";
    }

    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
    RecordingLaunchers m_launchers;
    std::vector<CAbstractInteractiveObject*> m_bodies;
    Body* m_pCarrier = nullptr;
};

TEST_F(WeaponUpdateTest, TheBoatsTubeFiresOnCommandAlongItsTurnedAxisAndBeginsItsReload)
{
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, Shipped("TorpedoTube"));
    ASSERT_EQ(pTube->GetDeviceCount(), 1u);
    ASSERT_EQ(pTube->GetClipCount(), 1u);
    // The barrel must share the weapon's own clip, since the count and state checked at the end
    // are read through the weapon.
    CWeaponBarrel* pBarrel = pTube->GetDevice(0)->GetBarrel(0);
    ASSERT_EQ(pBarrel->GetClip(), pTube->GetClip(0));
    EXPECT_EQ(pBarrel->GetAmmoClass(), 1u);
    EXPECT_EQ(pTube->getEffectiveDistance(), 4800.0f);
    // The torpedo slides 8 m out of the tube along its shell animation.
    EXPECT_NEAR(pBarrel->GetTravelLength(), 8.0f, 1e-3f);
    // The boat heads along +x.
    m_pCarrier->SetLocalMatrix(MakeYRotation(float3{}, 1.5707963f));
    // Lets the weapon take up the turned carrier before the command; otherwise the shot could
    // still follow the old heading.
    Run(0.2f);
    EXPECT_GT(pTube->GetProjectileSpeed(), 0.0f);
    pTube->MakeShot(-1);
    // The shot is delayed: 0.3 s after the command the torpedo is still in the tube while velocity
    // samples are gathered, and by 0.8 s it has been launched.
    Run(0.3f);
    EXPECT_TRUE(m_launchers.launched.empty()) << "still sliding out";
    EXPECT_GT(pBarrel->GetVelocitySampleCount(), 0u);
    Run(0.5f);
    ASSERT_EQ(m_launchers.launched.size(), 1u);
    const ProjectileLaunch& launch = m_launchers.launched[0].launch;
    EXPECT_EQ(m_launchers.launched[0].dwClass, 1u);
    // Only the direction is compared, which must follow the quarter turn from +z to +x. The speed
    // just has an upper bound, as it comes from the sampled slide.
    const float3 vcDir = Normalize(launch.vcVelocity);
    EXPECT_NEAR(vcDir.x, 1.0f, 1e-3f);
    EXPECT_NEAR(vcDir.z, 0.0f, 1e-3f);
    EXPECT_LE(Length(launch.vcVelocity), 60.0f);
    // The tube's single round is gone as soon as the launch happens, and that alone starts the
    // reload, with no request from the test.
    EXPECT_EQ(pTube->GetClip(0)->ammo_count, 0);
    EXPECT_EQ(pTube->GetClip(0)->state, CWeaponAmmoClip::kReloading);
    // One torpedo per command.
    Run(2.0f);
    EXPECT_EQ(m_launchers.launched.size(), 1u);
}

TEST_F(WeaponUpdateTest, LeadOfGunsAndTorpedoes)
{
    // In the "gun" row the flight takes 200 / 100 = 2 s, so the lead in x is 5 * 2 = 10 and the
    // lift is 4.9 * 2² = 19.6. The target's own climb of 3 m a second would add 6 but must not
    // count. The first row is only 8 m away and gets neither lead nor lift.
    const struct {
        const char* pszCase;
        CAbstract3DObject::TypeId pKind;
        float fSpeed;
        float3 vcTarget, vcTargetVelocity;
        bool bAdvance;
        float3 vcExpected;
    } cases[] = {
        {"close: no lead", CWeaponObject::TYPEID_HEAVY_GUN, 100.0f, {0, 0, 8}, {5, 0, 0}, true, {0, 0, 8}},
        {"lead off", CWeaponObject::TYPEID_HEAVY_GUN, 100.0f, {0, 0, 200}, {5, 0, 0}, false, {0, 0, 200}},
        // t = 2: the vessel is aimed at its waterline, gravity lifts the aim.
        {"gun", CWeaponObject::TYPEID_HEAVY_GUN, 100.0f, {0, 0, 200}, {5, 3, 0}, true, {10, 19.6f, 200}},
        {"no muzzle speed", CWeaponObject::TYPEID_HEAVY_GUN, 0.0f, {0, 0, 200}, {5, 0, 0}, true, {0, 0, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CWeaponObject* pGun = Make(c.pKind, Gun(c.fSpeed));
        Body* pTarget = MakeBody(WorldTypeIds::kNaval, c.vcTarget);
        pTarget->vcVelocity = c.vcTargetVelocity;
        if (!c.bAdvance)
            pGun->disableFireAdvance();
        pGun->SetTarget(pTarget, float3{});
        Run(0.05f);
        const float3 vc = pGun->GetFinalAimPoint();
        // Guards the row without muzzle speed, where dividing the distance by the speed would give
        // infinity; the expected aim there is the target itself.
        EXPECT_TRUE(std::isfinite(vc.x) && std::isfinite(vc.y) && std::isfinite(vc.z));
        EXPECT_NEAR(vc.x, c.vcExpected.x, 1e-2f);
        EXPECT_NEAR(vc.y, c.vcExpected.y, 1e-2f);
        EXPECT_NEAR(vc.z, c.vcExpected.z, 1e-2f);
    }
}

TEST_F(WeaponUpdateTest, ATorpedoLeadsItsTargetThreeTimesOverAndAllowsForItsOwnDrift)
{
    // The gun text serves for the tube because only the speed of 20 matters here, and it makes the
    // flight long enough for the repeated lead to show.
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, Gun(20.0f));
    Body* pTarget = MakeBody(WorldTypeIds::kBase, {0.0f, 0.0f, 400.0f});
    pTarget->vcVelocity = float3{10.0f, 0.0f, 0.0f};
    Run(0.05f);
    // The boat moves 1 m a second along z.
    m_pCarrier->GetLocalMatrix().SetTranslation(float3{0.0f, 0.0f, 0.05f});
    pTube->SetTarget(pTarget, float3{});
    // The weapon's motion reads the mesh placed in the frame before.
    Run(0.1f);
    // The expected value is worked out from the carrier's final place, since the weapon aims from
    // there and not from the origin.
    const float3 p{0.0f, 0.0f, 0.05f};
    // The first guess takes the target as standing still: 399.95 / 20, about 20 s.
    float t = Length(float3{0.0f, 0.0f, 400.0f} - p) / 20.0f;
    float3 P{};
    // Each pass moves the target by the last flight time and measures again. The x of the aim goes
    // from about 200 to 223.6 to 229.1, so one pass more or less would miss by far more than the
    // tolerance of 0.05.
    for (int i = 0; i < 3; ++i) {
        P = float3{0.0f, 0.0f, 400.0f} + float3{10.0f, 0.0f, 0.0f} * t;
        t = Length(P - p) / 20.0f;
    }
    const float3 vc = pTube->GetFinalAimPoint();
    EXPECT_NEAR(vc.x, P.x, 0.05f);
    // The boat's 1 m a second takes 3 m off the aim along z, much less than the 23 m it would
    // drift in the whole flight.
    EXPECT_NEAR(vc.z, P.z - 3.0f, 0.05f);
}

TEST_F(WeaponUpdateTest, RocketsRiseByTheirRangingTable)
{
    // Rows of (sine of the elevation, distance), written out of order.
    const std::string sTable = "<ranging_table><x val=\"0.5\"/><y val=\"1000\"/></ranging_table>"
                               "<ranging_table><x val=\"0.1\"/><y val=\"200\"/></ranging_table>";
    // The rows run from 0.1 at 200 to 0.5 at 1000. A distance of 600 is halfway, so the sine is
    // 0.3. At 100 the first row's 0.1 holds instead of falling to 0.05. Carrying the line on to
    // 5000 would give 2.5, which is no sine, so the expected lift stops at 0.999.
    const struct {
        const char* pszCase;
        bool bTable;
        float fDistance;
        // NaN works as a marker here, so it has to be tested with isnan; a comparison with NAN
        // would never be true.
        float fSine;  // the lift's sine, or NaN for the gravity lead
        const char* pszAmmo = "Gun_Shell_37";
        // The flight time of the gravity lead.
        float fFlightTime = 6.0f;
    } cases[] = {
        {"below the first row", true, 100.0f, 0.1f},
        {"between the rows", true, 600.0f, 0.3f},
        {"far past the last row", true, 5000.0f, 0.999f},
        {"no table, no motor", false, 600.0f, NAN},
        // The shipped rocket's motor (300 a second², 3 s of fuel) takes it
        // from 100 to 340 in 0.8 s over 176; it flies the other 424 at 340.
        {"no table, the shipped rocket", false, 600.0f, NAN, "Kate_Rocket", 0.8f + 424.0f / 340.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        std::string sText = Gun(100.0f, c.bTable ? sTable : "");
        // The 12 is the length of "Gun_Shell_37". Rows that keep the default ammunition replace
        // the name with itself.
        sText.replace(sText.find("Gun_Shell_37"), 12, c.pszAmmo);
        CWeaponObject* pRockets = Make(CWeaponObject::TYPEID_ROCKET_LAUNCHER, sText);
        if (c.bTable) {
            ASSERT_EQ(pRockets->GetRangingTable().GetSize(), 2u);
            // The text gives the 0.5 row first, so finding 0.1 at the front shows that loading
            // sorts the table, which looking up between neighbouring rows depends on.
            EXPECT_EQ(pRockets->GetRangingTable()[0].x, 0.1f);
        }
        Body* pTarget = MakeBody(WorldTypeIds::kBase, {0.0f, 0.0f, c.fDistance});
        pRockets->SetTarget(pTarget, float3{});
        Run(0.05f);
        const float3 vc = pRockets->GetFinalAimPoint();
        ASSERT_TRUE(std::isfinite(vc.y));
        EXPECT_NEAR(vc.z, c.fDistance, 1e-3f);
        if (std::isnan(c.fSine)) {
            const float t = c.fFlightTime;
            // Without a table the lift is the fall during the flight: with no motor, 600 / 100 = 6
            // s gives 4.9 * 36 = 176.4. The shipped rocket needs about 2.05 s and so only about
            // 20.5.
            EXPECT_NEAR(vc.y, 4.9f * t * t, 1e-3f);
        } else {
            const float x = c.fSine;
            // Turns the sine into a height through the tangent: at 600 with 0.3 it is 600 * 0.3 /
            // sqrt(0.91), about 188.7. The tolerance grows with the distance because near 0.999
            // the height is over twenty times the distance.
            EXPECT_NEAR(vc.y, c.fDistance * x / std::sqrt(1.0f - x * x), c.fDistance * 1e-4f);
        }
    }
}

TEST_F(WeaponUpdateTest, RandomScanLooksAgainFiveToTwentySecondsLater)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_FLAK_GUN, Gun(300.0f));
    // With a setting of 10 the wait must fall between half and twice that value.
    pGun->SetRandomScanFrequency(10.0f);
    // One draw could land inside the bounds by chance, so the scan is started twenty times.
    for (int i = 0; i < 20; ++i) {
        pGun->EnableRandomScan();
        Run(0.05f);
        const float fAhead = pGun->GetNextScanTime() - CurrentFrame().fGameTime;
        EXPECT_GE(fAhead, 5.0f);
        EXPECT_LE(fAhead, 20.0f);
        const float3 vc = pGun->GetFinalAimPoint();
        // The scan point lies on a circle of fixed radius 500 round the weapon; the other checks
        // leave only the bearing and a height from 0 to 200 open.
        EXPECT_NEAR(std::sqrt(vc.x * vc.x + vc.z * vc.z), 500.0f, 0.01f);
        EXPECT_GE(vc.y, 0.0f);
        EXPECT_LE(vc.y, 200.0f);
        // The next scan comes from the clock, not every frame.
        const float3 vcBefore = vc;
        // Ten frames pass, but half a second is well short of the least wait of 5 s, so the point
        // must be exactly the same.
        Run(0.5f);
        EXPECT_EQ(pGun->GetFinalAimPoint(), vcBefore);
        // Drops the current aim so that the next round starts its scan afresh.
        pGun->UnsetTarget();
    }
}

TEST_F(WeaponUpdateTest, AManualReloadStartsWithFullClipsAndInstantReloads)
{
    // An Enemy owner never reloads instantly; a Friend with default options
    // reloads for real as well, so both paths are the manual request's.
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Gun(300.0f));
    int nSignals = 0;
    pGun->signalRecoveringBegin.connect([&nSignals] { ++nSignals; });
    // Sets the baseline: with 10 rounds of 10 the weapon does not begin a reload on its own.
    Run(0.1f);
    EXPECT_EQ(nSignals, 0);
    EXPECT_EQ(pGun->GetClip(0)->state, CWeaponAmmoClip::kIdle);
    pGun->ReloadAmmo();
    // The request is carried out by the next frame, so one update is enough for both the signal
    // and the change of state.
    Run(0.05f);
    EXPECT_EQ(nSignals, 1);
    EXPECT_NE(pGun->GetClip(0)->state, CWeaponAmmoClip::kIdle);
    // The request is used up when the reload begins; if it stayed set, later frames could start
    // another reload.
    EXPECT_FALSE(pGun->IsManualReloading());
}

TEST_F(WeaponUpdateTest, HeatRisesPerShotOnlyForRealisticWeaponsOrEnemiesAndCoolsPerSecond)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Gun(300.0f, "<one_shot_heating val=\"0.5\"/>"));
    // Heat is added directly, without firing, so neither the clip nor the rate of fire plays a
    // part.
    pGun->AccumulateHeat();
    // The default options are realistic.
    EXPECT_FLOAT_EQ(pGun->GetHeat(), 0.5f);
    // The second shot brings the heat to 1.0, above the seal of 0.99 that applies when the
    // description gives none.
    pGun->AccumulateHeat();
    EXPECT_TRUE(pGun->IsOverheated());
    Run(1.0f);
    // One second takes off 0.1, from 1.0 to 0.9, and falling below the seal also ends the
    // overheating.
    EXPECT_NEAR(pGun->GetHeat(), 0.9f, 1e-4f);
    EXPECT_FALSE(pGun->IsOverheated()) << "below the seal of 0.99";
}

TEST_F(WeaponUpdateTest, ANodePoseOverridePastTheMeshsNodesChangesNothing)
{
    // Only a mesh is described, with no clip or device, so no firing code touches the nodes.
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER,
                                "<root><lopoly_mesh>WEAPONS\\TorpedoTube\\tube.vq</lopoly_mesh></root>");
    CGameObject* pMesh = pTube->GetCurrentMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_NE(pMesh->GetMesh(), nullptr);
    Run(0.05f);
    const uint32_t nNodes = pMesh->GetNodeObjects().GetSize();
    ASSERT_GT(nNodes, 1u);
    // Clears the three axis rows and leaves the translation row, a pose that shrinks a node to a
    // point.
    float4x3 zero = float4x3::Identity();
    zero.SetRow(0, float3{});
    zero.SetRow(1, float3{});
    zero.SetRow(2, float3{});
    // Tries one index below the range, the first one past its end and one far beyond.
    for (int nNode : {-1, int(nNodes), 4000000})
        EXPECT_FALSE(pMesh->SetNodeObjectMatrix(nNode, zero)) << nNode;
    // The size must not change: a setter that grew the list to fit the index would fail here.
    EXPECT_EQ(pMesh->GetNodeObjects().GetSize(), nNodes);
    // Index 1 is valid because more than one node was asserted, which shows that the refusals
    // above come from the index and not from the matrix.
    EXPECT_TRUE(pMesh->SetNodeObjectMatrix(1, zero));
    EXPECT_EQ(pMesh->GetNodeObjects()[1].Row(2), float3{});
}

TEST_F(WeaponUpdateTest, WithoutARateOfFireABarrelIsIdleATenthOfASecondAfterItsShot)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN,
                               "<root><ammo_clip><clsid>ammo_clip</clsid><name>c</name><ammo_type>Gun_Shell_37</ammo_type>"
                               "<capacity val=\"10\"/><ammo_count val=\"10\"/></ammo_clip><device><clsid>device</clsid>"
                               "<barrel><clsid>barrel</clsid><ammo_clip>c</ammo_clip><ammo_speed val=\"300\"/>"
                               "</barrel></device></root>");
    CWeaponBarrel* pBarrel = pGun->GetDevice(0)->GetBarrel(0);
    // The barrel is driven with explicit times instead of through Run, so the instants around the
    // tenth of a second are exact. TryFire comes first and the update at the same time then shows
    // the barrel as fired.
    pBarrel->TryFire(10.0f);
    pBarrel->Update(10.0f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kFired);
    pBarrel->Update(10.05f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kFired);
    pBarrel->Update(10.1f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kIdle);
    // Once idle, the barrel must accept a shot at that same instant; the two launches prove that
    // neither shot was lost.
    pBarrel->TryFire(10.1f);
    pBarrel->Update(10.1f);
    EXPECT_EQ(m_launchers.launched.size(), 2u);
}

TEST_F(WeaponUpdateTest, AMachineGunOnAutoAttackFiresAtATargetInRangeAndNotBeyond)
{
    // The target also stands 100 to the side and 20 up, so the true distances are about 413 and
    // 1503.
    const struct {
        float fDistance;
        bool bFires;
    } cases[] = {{400.0f, true}, {1500.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fDistance);
        // The recorder is shared by both cases; without this the shots of the first would count
        // against the second, which expects none.
        m_launchers.launched.clear();
        CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Shipped("MachineGun"));
        Body* pTarget = MakeBody(WorldTypeIds::kBase, {100.0f, 20.0f, c.fDistance});
        pGun->SetTarget(pTarget, float3{});
        pGun->EnableAutoAttack();
        // Leaves the gun 80 frames, since automatic fire need not begin in the first one.
        Run(4.0f);
        EXPECT_EQ(!m_launchers.launched.empty(), c.bFires);
        for (const Launched& shot : m_launchers.launched)
            EXPECT_EQ(shot.dwClass, 2u);
    }
}

// The marker's places and labels, noted.
struct RecordingServices : WeaponServices {
    // The object is local to its test, so it withdraws when the test body ends, before TearDown
    // releases the weapons.
    RecordingServices() { WeaponServices::Set(this); }
    ~RecordingServices() override { WeaponServices::Set(nullptr); }
    void ShowRocketRange(float fX, float fY, const StringA& sLabel) override
    {
        // Only the latest call is kept, which is enough as the test looks at the marker after its
        // last frame.
        vcMarker = float2{fX, fY};
        sMarkerLabel = sLabel.c_str();
    }
    float2 vcMarker{};
    std::string sMarkerLabel;
};

TEST_F(WeaponUpdateTest, TheRocketRangeMarkerSmoothsWithoutSwingingPastItsScale)
{
    RecordingServices services;
    // The smoothed range is shared by all weapons, so it is cleared before the test and again
    // after it, or one test's value would leak into the next.
    CWeaponObject::ResetSmoothedRocketRange();
    CWeaponObject* pRockets = Make(CWeaponObject::TYPEID_ROCKET_LAUNCHER, Gun(100.0f));
    // From this height a rocket flies more than half the marker's 8 km: a
    // long frame must not overshoot the scale.
    m_pCarrier->GetLocalMatrix().SetTranslation(float3{0.0f, 9000.0f, 0.0f});
    Run(0.05f);
    pRockets->SetFocus(true);
    // The barrel gives its range in metres, while the marker works in kilometres.
    const float fRange = pRockets->GetDevice(0)->GetBarrel(0)->GetRocketRange() / 1000.0f;
    ASSERT_GT(fRange, 4.0f);
    // A frame of half a second takes the range at once, no further.
    CurrentFrame().fStep = 0.5f;
    Run(0.5f);
    // The marker's scale ends at 8 km, so a longer range counts as 8.
    const float S = std::min(fRange, 8.0f);
    EXPECT_NEAR(CWeaponObject::GetSmoothedRocketRange(), S, 1e-3f);
    EXPECT_FLOAT_EQ(services.vcMarker.x, 92.0f);
    // The marker climbs as the range grows: 76 at zero, 50 at 4 km and 24 at the full 8 km.
    EXPECT_NEAR(services.vcMarker.y, 76.0f - 52.0f * S / 8.0f, 1e-3f);
    char szLabel[32];
    // The label carries the capped value with one decimal, so it agrees with the marker's place.
    std::snprintf(szLabel, sizeof szLabel, "%.1fkm", S);
    EXPECT_EQ(services.sMarkerLabel, szLabel);
    pRockets->SetFocus(false);
    CWeaponObject::ResetSmoothedRocketRange();
}

TEST_F(WeaponUpdateTest, TheBeltsEmptiedShellLocatorsCollapse)
{
    std::string sText = Shipped("MachineGun");
    const std::string sFull = "<ammo_count val=\"50\"/>";
    // Without this check a changed description would make the replace below throw for a position
    // of npos instead of failing with a clear message.
    ASSERT_NE(sText.find(sFull), std::string::npos);
    sText.replace(sText.find(sFull), sFull.size(), "<ammo_count val=\"3\"/>");
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, sText);
    CGameObject* pMesh = pGun->GetCurrentMesh();
    ASSERT_NE(pMesh->GetMesh(), nullptr);
    Run(0.05f);
    // Three rounds left of five shown: the fourth and fifth places are empty.
    const ARRAY<float4x3>& nodes = pMesh->GetNodeObjects();
    for (int n = 1; n <= 5; ++n) {
        // The locators are found by name, shell1 to shell5, so the test does not depend on their
        // order in the mesh.
        const int nNode = pMesh->GetMesh()->FindNode(StringA(("shell" + std::to_string(n)).c_str()));
        ASSERT_GE(nNode, 0) << n;
        // A collapsed locator has a zero first row. The comparison works both ways: places 4 and 5
        // must be collapsed, and 1 to 3 must not.
        EXPECT_EQ(nodes[uint32_t(nNode)].Row(0) == float3{}, n > 3) << n;
    }
}

TEST_F(WeaponUpdateTest, TheShotAnimationOfAClipStaysInsideTheListWhateverItsCount)
{
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, Shipped("TorpedoTube"));
    CWeaponBarrel* pBarrel = pTube->GetDevice(0)->GetBarrel(0);
    CWeaponAmmoClip* pClip = pTube->GetClip(0);
    // Overrides the shipped capacity so that the counts in the table have four rounds to be
    // measured against.
    pClip->capacity = 4;
    // The expected index is the number of rounds already gone, held between 0 and the last
    // animation: 4 - 3 = 1, while an empty clip gives 4 and is held at 3, or at 1 with two
    // animations. A count of 9 would give -5 and is held at 0, as is an empty list.
    const struct {
        int32_t nCount;
        int32_t nAnimations;
        int32_t nExpected;
    } cases[] = {
        {4, 4, 0}, {3, 4, 1}, {0, 4, 3}, {0, 2, 1},
        // A script set more rounds than the clip holds.
        {9, 4, 0},
        {2, 0, 0},
    };
    for (const auto& c : cases) {
        pClip->ammo_count = c.nCount;
        EXPECT_EQ(pBarrel->GetShotAnimIndex(c.nAnimations), c.nExpected) << c.nCount << " " << c.nAnimations;
    }
}

TEST_F(WeaponUpdateTest, TheFreeLookBlendHandsBackTheLastDirectionAndHoldsWhilePaused)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Gun(300.0f));
    float3 vcOut{};
    // The first direction is taken as the stored one.
    EXPECT_TRUE(pGun->BlendCameraAim(false, float3{0.0f, 0.0f, 1.0f}, vcOut));
    EXPECT_EQ(vcOut, float3(0.0f, 0.0f, 1.0f));
    // The camera gets the direction of the call before, while the turret is already given the new
    // one, so the two are one call apart.
    EXPECT_TRUE(pGun->BlendCameraAim(false, float3{1.0f, 0.0f, 0.0f}, vcOut));
    EXPECT_EQ(vcOut, float3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pGun->GetTurret()->GetTargetDirection(), float3(1.0f, 0.0f, 0.0f));
    // A paused scene keeps the stored direction and says so.
    auto* pRoot = new CRootObject();
    pRoot->Pause();
    // The pause is found through the frame's root, and the weapon itself is not under it.
    CurrentFrame().pRoot = pRoot;
    EXPECT_FALSE(pGun->BlendCameraAim(false, float3{0.0f, 1.0f, 0.0f}, vcOut));
    // The direction passed during the pause is not handed out; the result is the one stored by the
    // last unpaused call.
    EXPECT_EQ(vcOut, float3(1.0f, 0.0f, 0.0f));
    // The frame lets go of the root before it is released, so it never points at a freed object.
    CurrentFrame().pRoot = nullptr;
    pRoot->Release();
    // Free look eases from the desired direction onto the turret's over a second.
    CurrentFrame().fStep = 0.25f;
    float3 vcQuarter{};
    // The first call moves the blend by 0.25 of its one second, so the turret's direction has a
    // quarter of the weight.
    EXPECT_TRUE(pGun->BlendCameraAim(true, float3{1.0f, 0.0f, 0.0f}, vcQuarter));
    float3 vcFull{};
    // Four more calls bring the total to 1.25 s, past the end of the blend, so the result is the
    // turret's own direction. No frame is run in between, so the turret does not turn meanwhile.
    for (int i = 0; i < 4; ++i)
        pGun->BlendCameraAim(true, float3{1.0f, 0.0f, 0.0f}, vcFull);
    // The mixture is plainly linear and not normalised, so the expected vector may be shorter than
    // one.
    const float3 vcExpected = float3{1.0f, 0.0f, 0.0f} * 0.75f + vcFull * 0.25f;
    EXPECT_NEAR(vcQuarter.x, vcExpected.x, 1e-4f);
    EXPECT_NEAR(vcQuarter.y, vcExpected.y, 1e-4f);
    EXPECT_NEAR(vcQuarter.z, vcExpected.z, 1e-4f);
}

} // namespace
