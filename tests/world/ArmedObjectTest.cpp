// Armed objects: sockets made from the description by class (any case),
// the weapon list without launchers, stocks, hit routing to the weapon a
// projectile passes through, damage statistics and released weapons.
#include "ArmedKinds.h"
#include "WorldFixture.h"

#include "core/State.h"
#include "world/BurningEffect.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace worldtest;
using namespace armedtest;

// A battery whose sockets stand on one mesh-less host of its own.
class TestBattery : public CArmedInteractiveObject {
public:
    // Index 0 is the one host that exists; other indexes give null.
    CAbstract3DObject* GetComponentHost(int32_t nHostIndex) override { return nHostIndex == 0 ? pHost : nullptr; }
    // Load must set this before AttachComponents, because the sockets find their host through it.
    CGameObject* pHost = nullptr;
};

// Seven components in the file, of which six are made. The three spellings of weapon_socket test
// the case rule, and the yaw values 400 and 370 test the wrap at 360. The heavy gun stands before
// the flak gun here but after it in the weapon list, so a test must not take weapon indexes from
// the order of this text.
const char kBattery[] =
    "<root><bounding_radius val=\"50\"/>"
    "<component><clsid>Weapon_Socket</clsid><name>bow</name><locator>deck</locator>"
    "<object><clsid>light_gun</clsid></object>"
    "<min_yaw val=\"400\"/><max_yaw val=\"100\"/><need_yaw_parking val=\"1\"/><park_yaw val=\"30\"/></component>"
    "<component><clsid>weapon_socket</clsid><name>rockets</name><object><clsid>rocket_launcher</clsid></object>"
    "</component>"
    "<component><clsid>WEAPON_SOCKET</clsid><name>stern</name><object><clsid>heavy_gun</clsid></object></component>"
    "<component><clsid>searchlight_socket</clsid><name>light</name><object><clsid>searchlight</clsid></object>"
    "<min_yaw val=\"10\"/><max_yaw val=\"370\"/></component>"
    "<component><clsid>weapon_socket</clsid><name>empty</name></component>"
    "<component><clsid>weapon_socket</clsid><name>aa</name><object><clsid>flak_gun</clsid></object></component>"
    "<component><clsid>turret_socket</clsid></component>"
    "<crew><clsid>basic_crew</clsid></crew>"
    "<ammo_source><type>shell</type><count val=\"20\"/></ammo_source>"
    "</root>";

class ArmedObjectTest : public WorldFixture {
protected:
    // The root is resumed before a battery joins it. The time of 7 seconds is set before loading,
    // since the crew test expects it as the start time of the crew's first state.
    void SetUp() override
    {
        WorldFixture::SetUp();
        m_root->Resume();
        CurrentFrame().fGameTime = 7.0f;
    }
    // Builds a battery under the root and returns a plain pointer to it. The order matters: the
    // host exists before the sockets are attached, and the sockets are attached before their
    // positions are written. By weapon index the light gun lands at x = 0, the flak gun at 10 and
    // the heavy gun at 20; the launcher and the searchlight are not moved.
    TestBattery* Load(const char* pszXml)
    {
        auto* pBattery = new TestBattery();
        pBattery->pHost = new CGameObject();
        pBattery->AttachChild(pBattery->pHost);
        m_root->AttachChild(pBattery);
        LoadDescription(*pBattery, pszXml);
        pBattery->AttachComponents();
        // The guns stand 10 units apart along x in list order.
        for (uint32_t i = 0; i < pBattery->GetWeaponCount(); ++i)
            pBattery->GetWeaponSocket(i)->GetLocalPosition() = float3{10.0f * float(i), 0.0f, 0.0f};
        // The positions were written straight into the sockets, so the scene is updated before a
        // test aims at them.
        m_root->UpdateScene();
        return pBattery;
    }
    // Gives null for a null pointer or an object of another class. Callers use the result at once,
    // so ask only for places known to hold a test object.
    static TestHeld* Held(CAbstractInteractiveObject* pObject) { return dynamic_cast<TestHeld*>(pObject); }

    // Members are destroyed in reverse order, so the root holder goes first, while the particle
    // service and the registered kinds still exist. Keep the root last.
    RegisteredKinds m_kinds;
    TestParticles m_particles;
    RootHolder m_root;
};

// Follows the description into the finished object: which sockets come into being, which of them
// count as weapons, and what a held object receives from its socket and its owner.
TEST_F(ArmedObjectTest, SocketsOfAnyCaseAreBuiltAndOnlyGunsAreListedAsWeapons)
{
    TestBattery* pBattery = Load(kBattery);
    // Light, flak, heavy in that order; the launcher and the empty socket are not weapons.
    ASSERT_EQ(pBattery->GetWeaponCount(), 3u);
    EXPECT_EQ(pBattery->GetWeapon(0)->GetTypeId(), WorldTypeIds::kLightGun);
    EXPECT_EQ(pBattery->GetWeapon(1)->GetTypeId(), WorldTypeIds::kFlakGun);
    EXPECT_EQ(pBattery->GetWeapon(2)->GetTypeId(), WorldTypeIds::kHeavyGun);
    // One past the last weapon gives null, so a caller can probe an index without checking the
    // count first.
    EXPECT_EQ(pBattery->GetWeapon(3), nullptr);
    // The unknown "turret_socket" made nothing and left no empty place.
    EXPECT_EQ(pBattery->GetComponents().GetSize(), 6u);
    EXPECT_EQ(pBattery->CountComponentsOfType(WorldTypeIds::kRocketLauncher), 1u);
    // A socket reports the kind of what it holds, so the null kind finds the one named "empty".
    EXPECT_EQ(pBattery->CountComponentsOfType(nullptr), 1u);

    // Held objects take their socket's name and join the owner's crew and stocks.
    TestHeld* pBow = Held(pBattery->GetWeapon(0));
    EXPECT_EQ(pBow->GetName(), "bow");
    EXPECT_EQ(pBow->GetParent(), pBattery->GetWeaponSocket(0));
    EXPECT_EQ(pBow->pCrew, pBattery->GetCrew());
    EXPECT_EQ(pBow->pTeamOwner, pBattery);
    EXPECT_EQ(pBow->nTeamWordResets, 1);
    EXPECT_EQ(pBow->pAmmo, &pBattery->GetAmmoSources());
    // The socket's limits reach the turret, modulo 360, parked at 30.
    EXPECT_FLOAT_EQ(pBow->m_turret.GetMinYaw(), 40.0f);
    EXPECT_FLOAT_EQ(pBow->m_turret.GetMaxYaw(), 100.0f);
    EXPECT_FLOAT_EQ(pBow->m_turret.GetParkYaw(), 30.0f);
    // The turret starts at its lower limit, 400 - 360 = 40. The park yaw of 30 lies outside 40 to
    // 100 and is kept as given, not moved to the nearest limit.
    EXPECT_FLOAT_EQ(pBow->m_turret.GetYaw(), 40.0f);
    EXPECT_FLOAT_EQ(pBow->fParkingYaw, 30.0f);

    // The search goes by the held object's kind, and the cast to the socket class relies on
    // searchlights sitting in searchlight sockets.
    auto* pLight = static_cast<CArmedObjectSearchlightSocket*>(
        pBattery->GetComponentOfType(WorldTypeIds::kSearchlight, 0));
    ASSERT_NE(pLight, nullptr);
    TestHeld* pLamp = Held(pLight->GetObject());
    EXPECT_FLOAT_EQ(pLamp->m_turret.GetMinYaw(), 10.0f);
    // 370 - 360 = 10, so the upper limit ends up equal to the lower one.
    EXPECT_FLOAT_EQ(pLamp->m_turret.GetMaxYaw(), 10.0f);
}

// The crew is a child of the battery, and the battery's own update result depends on it.
TEST_F(ArmedObjectTest, TheCrewStartsInItsFirstStateAndIsUpdatedUnderTheParent)
{
    TestBattery* pBattery = Load(kBattery);
    auto* pCrew = dynamic_cast<TestCrew*>(pBattery->GetCrew());
    ASSERT_NE(pCrew, nullptr);
    EXPECT_EQ(pCrew->GetParent(), pBattery);
    EXPECT_EQ(pCrew->nState, 1);
    // This is the frame time set in SetUp, so the first state was entered during loading.
    EXPECT_FLOAT_EQ(pCrew->fStateTime, 7.0f);
    float4x3 mParent = float4x3::Identity();
    mParent.SetTranslation({1.0f, 2.0f, 3.0f});
    pBattery->GetLocalPosition() = float3{100.0f, 0.0f, 0.0f};
    EXPECT_TRUE(pBattery->Update(mParent));
    // The crew receives the matrix handed to the battery, without the battery's own offset of 100.
    EXPECT_EQ(pCrew->mLastParent, mParent);
    // Parent translation plus local position: 1 + 100 = 101 along x, with 2 and 3 unchanged.
    EXPECT_EQ(pBattery->GetWorldMatrixRelative().Translation(), float3(101.0f, 2.0f, 3.0f));
    pCrew->bAlive = false;
    // Once the crew reports itself dead, the battery's update returns false as well.
    EXPECT_FALSE(pBattery->Update(mParent));
}

// The total sums the entries as GetAmmoCount reports them: 20 shells and 666 of the default entry
// make 686.
TEST_F(ArmedObjectTest, StocksCountTheDefaultEntryAndUnlistedTypesHaveNone)
{
    TestBattery* pBattery = Load(kBattery);
    EXPECT_EQ(pBattery->GetAmmoCount("shell"), 20);
    EXPECT_EQ(pBattery->GetAmmoCount("default"), 666);
    EXPECT_EQ(pBattery->GetAmmoCount("torpedo"), 0);
    EXPECT_EQ(pBattery->GetTotalAmmoCount(), 686);
    // The stored 3 does not matter for an unlimited entry; it counts as 99999, also in the total.
    pBattery->GetAmmoSources().Set("flare", AmmoStock{3, true});
    EXPECT_EQ(pBattery->GetAmmoCount("flare"), 99999);
    EXPECT_EQ(pBattery->GetTotalAmmoCount(), 686 + 99999);

    // The default entry comes with the object and not from the description, so an empty
    // description still leaves 666.
    TestBattery* pBare = Load("<root/>");
    EXPECT_EQ(pBare->GetTotalAmmoCount(), 666);
    EXPECT_EQ(pBare->GetWeaponCount(), 0u);
    EXPECT_EQ(pBare->GetCrew(), nullptr);
}

TEST(AmmoStockTest, AnEntryCountsGivesAndIsSetByItsUnlimitedMark)
{
    // One stock and one request. nLeft is the stored number after the request, which for an
    // unlimited stock differs from what GetCount reports.
    struct Case {
        AmmoStock stock;
        int32_t nAsked;
        int32_t nCount, nGiven, nLeft;
    };
    // A request is cut to what is there: 8 from 5 gives 5 and leaves 0. An unlimited 7 gives the
    // full 8 and stays 7. A request of -2 gives 0, so it cannot add to the stock, and a stock of
    // -4 reports -4 but gives 0.
    const Case cases[] = {
        {{20, false}, 8, 20, 8, 12},   {{5, false}, 8, 5, 5, 0},      {{0, false}, 3, 0, 0, 0},
        {{7, true}, 8, 99999, 8, 7},   {{5, false}, -2, 5, 0, 5},     {{-4, false}, 2, -4, 0, -4},
    };
    for (const Case& c : cases) {
        // Take changes the stock, so the test works on a copy and keeps the case for the later
        // comparison.
        AmmoStock stock = c.stock;
        SCOPED_TRACE(testing::Message() << stock.nCount << (stock.bUnlimited ? " unlimited" : "") << " take " << c.nAsked);
        EXPECT_EQ(stock.GetCount(), c.nCount);
        EXPECT_EQ(stock.Take(c.nAsked), c.nGiven);
        // Reads the field itself, since GetCount would answer 99999 for an unlimited stock.
        EXPECT_EQ(stock.nCount, c.nLeft);
        EXPECT_EQ(stock.bUnlimited, c.stock.bUnlimited);
        // Setting a number also ends the unlimited state: the stock of 7 now reports 30 and not
        // 99999.
        stock.Set(30);
        EXPECT_EQ(stock.GetCount(), 30);
        EXPECT_FALSE(stock.bUnlimited);
    }
}

// The cases share one battery and build on each other: the flak gun killed by the first hit is
// what the second miss is aimed at.
TEST_F(ArmedObjectTest, AHitReachesTheWeaponWhoseBoxItsLineEntersNearest)
{
    TestBattery* pBattery = Load(kBattery);
    auto* pShot = new TestProjectile();
    m_root->AttachChild(pShot);
    const float3 vcDown{0.0f, -1.0f, 0.0f};
    // From above onto the flak gun at x = 10: the box (half size 2) is entered 2 above it.
    pBattery->OnComponentDamaged(pShot, {10.0f, 0.0f, 0.0f}, vcDown, 1.0f);
    TestHeld* pFlak = Held(pBattery->GetWeapon(1));
    ASSERT_EQ(pFlak->hits.size(), 1u);
    // The weapon is told the point where the line enters its box, not the point passed in: y is 2
    // here and not 0.
    EXPECT_EQ(pFlak->hits[0], float3(10.0f, 2.0f, 0.0f));
    // Dead now: its socket burns.
    EXPECT_TRUE(pFlak->IsDead());
    EXPECT_FLOAT_EQ(pBattery->GetWeaponSocket(1)->GetBurning()->GetIntensity(), 100.0f);

    // In the first miss the line enters the light gun's box at y = 2, which is 6.5 - 2 = 4.5 from
    // the point. The second repeats the shot that killed the flak gun.
    struct Case {
        float3 vcPoint;
        const char* pszWhy;
    } misses[] = {
        {{0.0f, 6.5f, 0.0f}, "entry 4.0 or more from the hit"},
        {{10.0f, 0.0f, 0.0f}, "the only weapon there is dead"},
    };
    for (const Case& c : misses) {
        pBattery->OnComponentDamaged(pShot, c.vcPoint, vcDown, 1.0f);
        EXPECT_TRUE(Held(pBattery->GetWeapon(0))->hits.empty()) << c.pszWhy;
        // Still the single hit from before, so a dead weapon takes no further ones.
        EXPECT_EQ(pFlak->hits.size(), 1u) << c.pszWhy;
    }
    // A damage-locked projectile and one without energy hit nothing.
    pShot->SetDamageLocked(true);
    // The light gun stands alive at this point with its box entered 2 away, within reach, so the
    // lock alone keeps the hit from it.
    pBattery->OnComponentDamaged(pShot, {0.0f, 0.0f, 0.0f}, vcDown, 1.0f);
    pShot->SetDamageLocked(false);
    // The lock is off again by now, so the missing speed is the only reason left for a miss.
    pShot->vcVelocity = {};
    pBattery->OnComponentDamaged(pShot, {0.0f, 0.0f, 0.0f}, vcDown, 1.0f);
    EXPECT_TRUE(Held(pBattery->GetWeapon(0))->hits.empty());
}

// Sends a line straight through the launcher's place and expects the launcher to note nothing.
TEST_F(ArmedObjectTest, TheRocketLauncherIsNeverHit)
{
    TestBattery* pBattery = Load(kBattery);
    auto* pRockets = static_cast<CArmedObjectWeaponSocket*>(
        pBattery->GetComponentOfType(WorldTypeIds::kRocketLauncher, 0));
    // Moves the launcher 50 along z, away from the guns at z = 0, so that no gun can take the hit
    // in its stead.
    pRockets->GetLocalPosition() = float3{0.0f, 0.0f, 50.0f};
    m_root->UpdateScene();
    auto* pShot = new TestProjectile();
    m_root->AttachChild(pShot);
    pBattery->RouteHitToWeapons(pShot, {0.0f, 0.0f, 50.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_TRUE(Held(pRockets->GetObject())->hits.empty());
}

// The share is turned into a whole number of weapons, taken from the front of the list: 0.5 of 3
// is 1.5 and destroys 2, after which the damaged share reads 2/3.
TEST_F(ArmedObjectTest, DamagedWeaponShareDestroysTheFirstWeaponsOfTheList)
{
    const struct {
        float x;
        int nDead;
    } cases[] = {{0.0f, 0}, {0.5f, 2}, {1.0f, 3}};
    // A fresh battery for each share, because weapons destroyed by one case would count in the
    // next.
    for (const auto& c : cases) {
        TestBattery* pBattery = Load(kBattery);
        pBattery->SetDamagedWeaponProc(c.x);
        int nDead = 0;
        // Destroyed weapons stay in the list, so the count remains 3 and the dead can be counted
        // by index.
        for (uint32_t i = 0; i < pBattery->GetWeaponCount(); ++i)
            nDead += pBattery->GetWeapon(i)->IsDead() ? 1 : 0;
        EXPECT_EQ(nDead, c.nDead) << c.x;
        EXPECT_FLOAT_EQ(pBattery->GetDamageWeaponsProc(false), float(c.nDead) / 3.0f) << c.x;
        // The heavy gun is last: only x = 1 reaches it.
        EXPECT_FLOAT_EQ(pBattery->GetDamageWeaponsProc(true), c.nDead == 3 ? 1.0f : 0.0f) << c.x;
        if (c.nDead > 0)
            EXPECT_FLOAT_EQ(pBattery->GetWeaponSocket(0)->GetBurning()->GetIntensity(), 100.0f);
        pBattery->Release();
    }
}

// Three ways for a gun to go, each with its own effect on the two lists. The steps run on one
// battery, so the expected counts build on the steps before.
TEST_F(ArmedObjectTest, WeaponsReleasedThroughTheObjectOrTheirHostLeaveNothingBehind)
{
    TestBattery* pBattery = Load(kBattery);
    CAbstractInteractiveObject* pFlak = pBattery->GetWeapon(1);
    // Takes the socket away along with the gun: six components become five, and the heavy gun
    // moves up from index 2 to 1. pFlak must not be used after this.
    pBattery->ReleaseWeapon(pFlak);
    EXPECT_EQ(pBattery->GetWeaponCount(), 2u);
    EXPECT_EQ(pBattery->GetComponents().GetSize(), 5u);
    EXPECT_EQ(pBattery->GetWeapon(1)->GetTypeId(), WorldTypeIds::kHeavyGun);

    // The host's tree lets a socket go: it leaves both lists.
    CArmedObjectWeaponSocket* pHeavySocket = pBattery->GetWeaponSocket(1);
    pHeavySocket->Release();
    EXPECT_EQ(pBattery->GetWeaponCount(), 1u);
    EXPECT_EQ(pBattery->GetComponents().GetSize(), 4u);

    // A gun released in its socket leaves an empty socket behind.
    pBattery->GetWeapon(0)->Release();
    // The index is still valid but holds no weapon. Code that walks the list by GetWeaponCount
    // must therefore expect null.
    EXPECT_EQ(pBattery->GetWeapon(0), nullptr);
    EXPECT_EQ(pBattery->GetWeaponSocket(0)->GetTypeId(), nullptr);
    EXPECT_FLOAT_EQ(pBattery->GetDamageWeaponsProc(false), 0.0f);
    // From here on nothing is compared: destroying, hit routing and a scene update just have to
    // get past the empty socket.
    pBattery->SetDamagedWeaponProc(1.0f);
    auto* pShot = new TestProjectile();
    m_root->AttachChild(pShot);
    pBattery->RouteHitToWeapons(pShot, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    m_root->UpdateScene();
}

// Passing null ends the subfocus, and the object that had it is switched back to its low mesh.
TEST_F(ArmedObjectTest, SubfocusSwitchesTheHeldMeshes)
{
    TestBattery* pBattery = Load(kBattery);
    TestHeld* pBow = Held(pBattery->GetWeapon(0));
    pBattery->SetSubfocusedObject(pBow);
    EXPECT_EQ(pBow->nHiPoly, 1);
    pBattery->SetSubfocusedObject(nullptr);
    EXPECT_EQ(pBow->nLoPoly, 1);
}

// The held object is stored in a child state of the socket's own, under the name of the socket's
// pointer.
TEST_F(ArmedObjectTest, ASocketSavesItsHeldObjectAsAChildState)
{
    TestBattery* pBattery = Load(kBattery);
    CArmedObjectWeaponSocket* pSocket = pBattery->GetWeaponSocket(0);
    pSocket->GetWeaponObject()->SetHP(40.0f, 80.0f);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pSocket->TransferState(&state));
    SaveLoadSystem::State* pHeld = state.GetChild("m_pObject");
    ASSERT_NE(pHeld, nullptr);
    // Starts at a value other than 40, so the comparison cannot pass unless the state supplied the
    // number.
    float fHP = 0.0f;
    EXPECT_TRUE(pHeld->GetFloat("m_fHP", fHP));
    EXPECT_EQ(fHP, 40.0f);
}

} // namespace
