// Barrels: the shot cycle on the game clock, the projectile each ammunition
// class asks for with its launch values, the torpedo's speed cap and course,
// the overheated weapon, and the shared helpers.
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/IWeaponSyncObject.h"
#include "weapons/ProjectileLaunch.h"
#include "weapons/WeaponServices.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The launch is kept by value, because Launch receives only a reference and the tests read the
// values after the call has returned.
struct Launched {
    uint32_t dwClass;
    ProjectileLaunch launch;
};

// Projectiles noted instead of made.
struct RecordingLaunchers : ProjectileLaunchers {
    // Registers itself as the one global launcher, and the destructor clears that place rather
    // than restoring an earlier entry, so two of these must not overlap.
    RecordingLaunchers() { ProjectileLaunchers::Set(this); }
    ~RecordingLaunchers() override { ProjectileLaunchers::Set(nullptr); }
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        launched.push_back({dwClass, launch});
        // No projectile exists, so the barrel has to finish its shot with a null result.
        return nullptr;
    }
    std::vector<Launched> launched;
};

// A replica that notes what the barrel asks of the network.
struct RecordingReplica : IWeaponSyncObject {
    // Only the number of calls is kept. Which of the three counters moves tells whether the barrel
    // announced, asked for or merely reported its shot.
    void AnnounceShot(int32_t, int32_t, float) override { ++nAnnounced; }
    void RequestShot(int32_t, int32_t, float) override { ++nRequested; }
    void SendShot(int32_t, int32_t, uint16_t, float, const float3&, const float3&) override { ++nSent; }
    int nAnnounced = 0;
    int nRequested = 0;
    int nSent = 0;
};

// The network game as the weapons read it.
struct NetworkGame : WeaponServices {
    // Inside the parentheses the names mean the parameters, outside them the members, so each
    // member is set from the parameter of the same name.
    NetworkGame(int32_t nMode, bool bStarted) : nMode(nMode), bStarted(bStarted) { WeaponServices::Set(this); }
    ~NetworkGame() override { WeaponServices::Set(nullptr); }
    int32_t GetNetworkMode() const override { return nMode; }
    bool IsServerStarted() const override { return bStarted; }
    int32_t nMode;
    bool bStarted;
};

// A carrier that moves: its own type, relation and velocity.
class Carrier : public CAbstractInteractiveObject {
public:
    // The type is written straight into the base class field, which lets this plain object pass as
    // a vessel.
    explicit Carrier(TypeId pKind) { m_pTypeId = pKind; }
    float3 GetVelocity() const override { return vcVelocity; }
    // The tests leave this at zero, so a measured launch speed is the barrel's own, with nothing
    // added by the carrier.
    float3 vcVelocity{};
};

// The tests rely on these classes: 0 leaves as a shell, 1 as a torpedo, and 9 is one for which
// nothing can be launched.
const char kAmmo[] = R"(<root>
<ammo_ttx><name>torp</name><class val="1"/><mass val="1000"/></ammo_ttx>
<ammo_ttx><name>shell</name><class val="0"/><mass val="2"/><explosion val="0.5"/></ammo_ttx>
<ammo_ttx><name>odd</name><class val="9"/></ammo_ttx>
</root>)";

class BarrelFireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file must be written before Load, and Load must run before a test calls Make, whose
        // clips refer to these types by name.
        m_data.Write("WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml", kAmmo);
        CAmmoTypeManager::GetInstance()->Load();
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().fStep = 0.05f;
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override
    {
        // The weapons go with their carriers before the ammunition types they refer to are
        // unloaded.
        for (CAbstractInteractiveObject* pObject : m_owners)
            pObject->Release();
        CAmmoTypeManager::Unload();
        CurrentFrame().Unbind();
    }
    // A weapon of the kind three levels under a carrier of the type, with one
    // device of one barrel fed by a clip of the ammunition.
    CWeaponObject* Make(CAbstract3DObject::TypeId pKind, CAbstract3DObject::TypeId pCarrier, const char* pszAmmo,
                        float fSpeed, int32_t nObjectType = 0)
    {
        auto* pOwner = new Carrier(pCarrier);
        // The object type matters for torpedoes: 9 has its launch speed held to 60, 11 does not.
        pOwner->SetObjectType(nObjectType);
        m_owners.push_back(pOwner);
        auto* pPart = new CAbstract3DObject();
        auto* pSocket = new CAbstract3DObject();
        pOwner->AttachChild(pPart);
        pPart->AttachChild(pSocket);
        auto* pWeapon = new CWeaponObject(pKind);
        pSocket->AttachChild(pWeapon);
        CWeaponAmmoClip* pClip = pWeapon->AddClip();
        pClip->name = "c";
        pClip->ammo_type = pszAmmo;
        // Four rounds to begin with, so a count of 3 in the tests means that exactly one was
        // spent.
        pClip->capacity = 4;
        pClip->ammo_count = 4;
        CWeaponDevice* pDevice = pWeapon->AddDevice();
        auto* pBarrel = new CWeaponBarrel(pDevice);
        XmlDocument doc;
        // 120 shots a minute make an interval of 0.5 s, the figure behind the times 1.5 and 2.5 in
        // the tests.
        doc.ParseText("<root><ammo_clip>c</ammo_clip><firing_rate val=\"120\"/></root>");
        pBarrel->LoadXml(doc);
        // Set after LoadXml, so that loading cannot replace the speed the test asked for.
        pBarrel->ammo_speed = fSpeed;
        pDevice->AddBarrel(pBarrel);
        // Binding comes after the clip and the barrel have both been added, since the barrel knows
        // its clip only by the name "c".
        pDevice->Bind();
        pOwner->Update(float4x3::Identity());
        return pWeapon;
    }
    static CWeaponBarrel* Barrel(CWeaponObject* pWeapon) { return pWeapon->GetDevice(0)->GetBarrel(0); }

    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
    // As a member it is registered before SetUp runs and removed only after TearDown, so it covers
    // the whole life of the weapons.
    RecordingLaunchers m_launchers;
    std::vector<CAbstractInteractiveObject*> m_owners;
};

// TryFire only moves the barrel out of idle; the round is taken and the shell launched by the
// Update that follows. The barrel is ready again one interval after the shot: 1.0 + 0.5 = 1.5.
TEST_F(BarrelFireTest, AShotRunsThroughItsStatesAndComesBackAfterOneInterval)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "shell", 300.0f);
    CWeaponBarrel* pBarrel = Barrel(pGun);
    EXPECT_EQ(pBarrel->GetAmmoClass(), 0u);
    EXPECT_EQ(pBarrel->GetAmmoMass(), 2.0f);
    pBarrel->TryFire(1.0f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kShotAnimation);
    pBarrel->Update(1.0f);
    // No animation, no acceleration: the shell leaves at once, then 0.5 s pass.
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kFired);
    EXPECT_EQ(pGun->GetClip(0)->ammo_count, 3);
    ASSERT_EQ(m_launchers.launched.size(), 1u);
    EXPECT_EQ(m_launchers.launched[0].dwClass, 0u);
    EXPECT_EQ(m_launchers.launched[0].launch.fMass, 2.0f);
    // The shooter is the carrier at the top of the chain, not the weapon or its socket.
    EXPECT_EQ(m_launchers.launched[0].launch.params.GetShooter(), m_owners[0]);
    // Just short of the interval the barrel must still be waiting. Together with the next check
    // this pins the limit to 1.5 itself, not to a moment after it.
    pBarrel->Update(1.4999f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kFired);
    pBarrel->Update(1.5f);
    EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kIdle);
}

// Both tubes are given a speed of 80. Type 9 is cut down to 60, while type 11 keeps the full 80.
TEST_F(BarrelFireTest, ATorpedoLeavesAVesselAtSixtyAndAnAircraftAtItsOwnSpeed)
{
    const struct {
        int32_t nObjectType;
        float fSpeed;
    } cases[] = {{9, 60.0f}, {11, 80.0f}};
    for (const auto& c : cases) {
        // The recorder is shared by all cases of the test, so it has to be emptied before launches
        // are counted.
        m_launchers.launched.clear();
        CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, WorldTypeIds::kNaval, "torp", 80.0f,
                                    c.nObjectType);
        Barrel(pTube)->TryFire(0.0f);
        Barrel(pTube)->Update(0.0f);
        ASSERT_EQ(m_launchers.launched.size(), 1u);
        const ProjectileLaunch& launch = m_launchers.launched[0].launch;
        EXPECT_EQ(m_launchers.launched[0].dwClass, 1u);
        // Only the length is compared, so the check does not depend on which way the tube points.
        EXPECT_NEAR(std::sqrt(LengthSq(launch.vcVelocity)), c.fSpeed, 1e-3f) << c.nObjectType;
        // Straight down the tube without a course.
        EXPECT_EQ(launch.vcCourse, float3(0.0f, 0.0f, 1.0f));
        // This run time comes with every launch that has no accepted course; a course brings its
        // own.
        EXPECT_EQ(launch.fRunTime, 1000000.0f);
    }
}

// A course packs two things into one vector: x and z give the direction, y the run time. (1, 7, 1)
// lies 45 degrees off the tube, so it is accepted, scaled to length 1 as (0.7071, 0, 0.7071), and
// runs for 7. (0, 5, -1) points backwards, so both its direction and its time are dropped.
TEST_F(BarrelFireTest, ATorpedoTakesACourseOnlyWithinSixtyDegreesOfTheTube)
{
    const struct {
        float3 vcCourse;
        float3 vcExpected;
        float fRunTime;
    } cases[] = {
        {{0.0f, 12.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 12.0f},
        {{1.0f, 7.0f, 1.0f}, {0.70710678f, 0.0f, 0.70710678f}, 7.0f},
        {{0.0f, 5.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 1000000.0f},
    };
    for (const auto& c : cases) {
        m_launchers.launched.clear();
        // A speed of 20 stays under the cap of 60, so the cap plays no part here.
        CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, WorldTypeIds::kNaval, "torp", 20.0f, 9);
        // The course must be in the weapon's record before the shot, since the launch takes it
        // from there.
        pTube->GetLaunchRecord().vcCourse = c.vcCourse;
        Barrel(pTube)->TryFire(0.0f);
        Barrel(pTube)->Update(0.0f);
        ASSERT_EQ(m_launchers.launched.size(), 1u);
        const ProjectileLaunch& launch = m_launchers.launched[0].launch;
        EXPECT_NEAR(launch.vcCourse.x, c.vcExpected.x, 1e-5f);
        EXPECT_NEAR(launch.vcCourse.z, c.vcExpected.z, 1e-5f);
        EXPECT_EQ(launch.fRunTime, c.fRunTime);
    }
}

// The two refusals happen at different points. An unknown class goes through the whole cycle and
// loses its round, with nothing launched at the end; a dead carrier stops TryFire at once, and the
// barrel stays idle.
TEST_F(BarrelFireTest, ADeadCarrierOrAnUnknownClassFiresNothingButTheRoundIsSpent)
{
    CWeaponObject* pOdd = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "odd", 100.0f);
    Barrel(pOdd)->TryFire(0.0f);
    Barrel(pOdd)->Update(0.0f);
    EXPECT_TRUE(m_launchers.launched.empty());
    EXPECT_EQ(pOdd->GetClip(0)->ammo_count, 3);

    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "shell", 100.0f);
    // The last entry is the carrier made by the latest call of Make, here the one under pGun.
    m_owners.back()->SetDead(true);
    Barrel(pGun)->TryFire(0.0f);
    EXPECT_EQ(Barrel(pGun)->GetState(), CWeaponBarrel::kIdle);
}

TEST_F(BarrelFireTest, OnlyRocketLaunchersHaveARange)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "shell", 100.0f);
    EXPECT_EQ(Barrel(pGun)->GetRocketRange(), 0.0f);
    CWeaponObject* pRockets = Make(CWeaponObject::TYPEID_ROCKET_LAUNCHER, WorldTypeIds::kNaval, "shell", 100.0f);
    // Level and at height 0: the first step already comes down.
    EXPECT_NEAR(Barrel(pRockets)->GetRocketRange(), 10.0f, 0.01f);
}

// Needs no weapon or game data, so it runs without the fixture.
TEST(ProjectileHelpersTest, TrimmedMeanRandomPickAndTurnUp)
{
    ARRAY<float3> samples;
    // With no samples there is nothing to divide by, and the result is the zero vector.
    EXPECT_EQ(projectiles::TrimmedMean(samples), float3{});
    for (float x : {1.0f, 2.0f, 3.0f, 10.0f})
        samples.Add(float3{x, 0.0f, 0.0f});
    // The smallest and the largest sample are left out: (2 + 3) / 2 = 2.5. A plain mean of all
    // four would be 4.
    EXPECT_EQ(projectiles::TrimmedMean(samples), float3(2.5f, 0.0f, 0.0f));
    EXPECT_EQ(projectiles::PickRandomString(ARRAY<StringA>{}), "");
    const float3 v = projectiles::RotateAboutHorizontal({0.0f, 0.0f, 1.0f}, 0.5f);
    EXPECT_NEAR(LengthSq(v), 1.0f, 1e-5f);
    // Only the size of the rise is checked, sin(0.5) or about 0.479, so the turn may go either
    // way; the check above makes sure the length is kept.
    EXPECT_NEAR(std::fabs(v.y), std::sin(0.5f), 1e-5f);
}

// A gun fires at once on any peer and sends its shot. A launcher fires by itself only in single
// play or on a started server, which announces the shot; otherwise it sends a request and stays
// idle until FireGranted is called. A server that has not started asks like a client, and a client
// without a replica has nobody to ask.
TEST_F(BarrelFireTest, LaunchersFireOnTheServersWordWhileGunsFireOnEveryPeer)
{
    constexpr int32_t kClient = WeaponServices::kClient;
    constexpr int32_t kServer = WeaponServices::kServer;
    const auto kGun = CWeaponObject::TYPEID_HEAVY_GUN;
    const auto kTube = CWeaponObject::TYPEID_TORPEDO_LAUNCHER;
    const struct {
        const char* pszCase;
        CAbstract3DObject::TypeId pKind;
        int32_t nMode;
        bool bStarted;
        bool bGranted;
        bool bReplica;
        uint32_t dwState;
        int nAnnounced, nRequested, nSent;
    } cases[] = {
        {"single play", kTube, WeaponServices::kSinglePlay, false, false, true, CWeaponBarrel::kShotAnimation, 0, 0, 0},
        {"client gun", kGun, kClient, false, false, true, CWeaponBarrel::kShotAnimation, 0, 0, 1},
        {"server gun", kGun, kServer, true, false, true, CWeaponBarrel::kShotAnimation, 0, 0, 1},
        {"client tube asks", kTube, kClient, false, false, true, CWeaponBarrel::kIdle, 0, 1, 0},
        {"client tube granted", kTube, kClient, false, true, true, CWeaponBarrel::kShotAnimation, 0, 0, 0},
        {"client tube alone", kTube, kClient, false, false, false, CWeaponBarrel::kIdle, 0, 0, 0},
        {"server tube announces", kTube, kServer, true, false, true, CWeaponBarrel::kShotAnimation, 1, 0, 0},
        {"server not started asks", kTube, kServer, false, false, true, CWeaponBarrel::kIdle, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        m_launchers.launched.clear();
        // Lives for one case only, so its destructor takes the network mode away before the next
        // case sets its own.
        NetworkGame game(c.nMode, c.bStarted);
        CWeaponObject* pWeapon = Make(c.pKind, WorldTypeIds::kNaval, c.pKind == kGun ? "shell" : "torp", 50.0f, 9);
        auto pOwned = std::make_unique<RecordingReplica>();
        RecordingReplica* pReplica = pOwned.get();
        if (c.bReplica)
            pWeapon->SetSyncObject(pOwned.get());
        CWeaponBarrel* pBarrel = Barrel(pWeapon);
        if (c.bGranted)
            pBarrel->FireGranted(1.0f);
        else
            pBarrel->TryFire(1.0f);
        EXPECT_EQ(pBarrel->GetState(), c.dwState);
        // Run at the same moment as the shot: a barrel that left idle launches here, and one that
        // is still idle must launch nothing.
        pBarrel->Update(1.0f);
        EXPECT_EQ(m_launchers.launched.size(), c.dwState == CWeaponBarrel::kIdle ? 0u : 1u);
        if (c.bReplica) {
            EXPECT_EQ(pReplica->nAnnounced, c.nAnnounced);
            EXPECT_EQ(pReplica->nRequested, c.nRequested);
            EXPECT_EQ(pReplica->nSent, c.nSent);
        }
        // A granted launch is the network's copy and uses the grant up; so is a client's shell.
        if (!m_launchers.launched.empty()) {
            // A client's gun therefore launches a copy, while the server's gun and its torpedo
            // tube launch the real projectile.
            const bool bCopy = c.bGranted || (c.pKind == kGun && c.nMode == kClient);
            EXPECT_EQ(m_launchers.launched[0].launch.bNetworkCopy, bCopy);
        }
        // Checked in every case: a grant must not survive its shot, or the next one would go off
        // without asking, and a mere request must not count as a grant.
        EXPECT_FALSE(pBarrel->IsNetGranted());
    }
}

// The offset is the length of the velocity times the factor: (0, 3, 4) has length 5, and 5 * 2 =
// 10. The large values are there because their squares overflow a float. 1e30 still has a usable
// length and gives 5e29, but the length of the 3e38 vector is itself beyond a float, and an offset
// of 0 is expected.
TEST_F(BarrelFireTest, ARemoteShellLeavesWithFiniteValuesWhateverVelocityArrives)
{
    const struct {
        float3 v;
        float fFactor;
        float fOffset;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 2.0f, 0.0f},
        {{0.0f, 3.0f, 4.0f}, 2.0f, 10.0f},
        {{3e38f, 3e38f, 3e38f}, 1.0f, 0.0f},
        {{1e30f, 0.0f, 0.0f}, 0.5f, 5e29f},
    };
    for (const auto& c : cases) {
        m_launchers.launched.clear();
        CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "shell", 300.0f);
        pGun->GetClip(0)->ammo_count = 0;
        CWeaponBarrel* pBarrel = Barrel(pGun);
        // Unlike TryFire, this launches within the call, with no Update needed in between.
        pBarrel->FireRemote(2.0f, float3{1.0f, 2.0f, 3.0f}, c.v, true, c.fFactor);
        // The shot happened elsewhere: an empty clip here does not stop it.
        EXPECT_EQ(pBarrel->GetState(), CWeaponBarrel::kFired);
        // A remote shot starts the usual interval as well: 2.0 + 0.5.
        EXPECT_NEAR(pBarrel->GetNextShotTime(), 2.5f, 1e-5f);
        ASSERT_EQ(m_launchers.launched.size(), 1u);
        const ProjectileLaunch& launch = m_launchers.launched[0].launch;
        EXPECT_TRUE(launch.bNetworkCopy);
        EXPECT_EQ(launch.vcPosition, float3(1.0f, 2.0f, 3.0f));
        for (float f : {launch.vcFacing.x, launch.vcFacing.y, launch.vcFacing.z, launch.fFlownOffset})
            EXPECT_TRUE(std::isfinite(f)) << c.v.x;
        // The tolerance grows with the value, since at 5e29 neighbouring floats lie far more than
        // 1e-5 apart.
        EXPECT_NEAR(launch.fFlownOffset, c.fOffset, c.fOffset * 1e-5f + 1e-5f);
        // A zero velocity has no direction, so its facing need only be finite. Every other case
        // must give a unit vector, the overflowing one included.
        if (c.v != float3{}) {
            EXPECT_NEAR(LengthSq(launch.vcFacing), 1.0f, 1e-5f);
        }
    }
    // Another class fires nothing remotely; a dead carrier neither.
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, WorldTypeIds::kNaval, "torp", 50.0f, 9);
    CWeaponObject* pDeadGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, WorldTypeIds::kNaval, "shell", 300.0f);
    // Reaches only the carrier of pDeadGun, which was made last; the tube's carrier stays alive,
    // so its ammunition class alone is what stops it.
    m_owners.back()->SetDead(true);
    m_launchers.launched.clear();
    Barrel(pTube)->FireRemote(0.0f, float3{}, float3{0.0f, 0.0f, 50.0f}, true, 1.0f);
    Barrel(pDeadGun)->FireRemote(0.0f, float3{}, float3{0.0f, 0.0f, 50.0f}, true, 1.0f);
    EXPECT_TRUE(m_launchers.launched.empty());
    // The dead carrier's gun launches nothing, yet the round is still taken from its clip, 4 to 3.
    EXPECT_EQ(pDeadGun->GetClip(0)->ammo_count, 3);
}

} // namespace
