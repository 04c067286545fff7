// Weapons as scripts see them: the kind tests, aiming and fire orders, the
// ammunition, heat, reload and timing members of "WeaponObject", bad numbers,
// and the three signals with the launched projectile.
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "naval/NavalServices.h"
#include "scene/SceneObjectRegistry.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/ProjectileLaunch.h"
#include "world/AmmoSourceMap.h"

#include "../support/GameDataFolder.h"
#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// A weapon whose inner state the tests read and set.
class ProbeWeapon : public CWeaponObject {
public:
    using CWeaponObject::CWeaponObject;
    using CWeaponObject::m_bCanZoom;
    using CWeaponObject::m_bFireAdvance;
    using CWeaponObject::m_bRangingRecord;
    using CWeaponObject::m_fHeat;
    using CWeaponObject::m_fNextScanTime;
    using CWeaponObject::m_zoomFOV;
};

// Every launch makes a plain world object, kept until the test ends.
struct ObjectLaunchers : ProjectileLaunchers {
    // Creating the object is enough to catch the launches of all weapons, since it registers
    // itself in the global slot. Two of them alive at once would replace each other there.
    ObjectLaunchers() { ProjectileLaunchers::Set(this); }
    ~ObjectLaunchers() override
    {
        // The slot is cleared before the objects are released, so no launch can reach this object
        // while it is going away.
        ProjectileLaunchers::Set(nullptr);
        for (CAbstractInteractiveObject* p : made)
            p->Release();
    }
    // The kind and the launch data are ignored. The caller gets a pointer that stays owned by
    // "made", so it must not release it as well.
    CAbstractInteractiveObject* Launch(uint32_t, const ProjectileLaunch&) override
    {
        made.push_back(new CAbstractInteractiveObject());
        return made.back();
    }
    // Kept in launch order, so a test can tell by index which weapon a projectile came from.
    std::vector<CAbstractInteractiveObject*> made;
};

// Stands in for the services of a network client, for the one test that needs a weapon to leave a
// decision to the server.
struct NetworkClientServices : INavalServices {
    bool IsNetworkClient() const override { return true; }
};

// The names here are the ones Make puts into its clips, so a test that passes another ammunition
// name needs an entry of its own here.
const char kAmmo[] = R"(<root>
<ammo_ttx><name>torp</name><class val="1"/><mass val="1000"/></ammo_ttx>
<ammo_ttx><name>shell</name><class val="0"/><mass val="2"/></ammo_ttx>
</root>)";

// Game time stands still unless a test sets it, so progress and scan times can be checked against
// exact figures. Weapons are built in C++ by Make, ordered about by script text through Run, and
// then checked from both sides.
class WeaponScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        // The file has to be in place before Load reads it, and the types must be loaded before
        // Make builds clips that name them.
        m_data.Write("WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml", kAmmo);
        CAmmoTypeManager::GetInstance()->Load();
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().fStep = 0.05f;
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _interactive, _weapon\n"
            "from _common import float3\n");
    }
    void TearDown() override
    {
        // Script references go first, then the objects, then the ammunition types those objects
        // name. The purge comes after the releases so that it finds the scene objects no longer in
        // use.
        m_ns.attr("clear")();
        // Weapons are not listed here: Make hangs them below an owner, and only owners and targets
        // are released by the fixture.
        for (CAbstractInteractiveObject* p : m_owners)
            p->Release();
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        CurrentFrame().Unbind();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // A weapon of the kind under an enemy owner (reloads take their time),
    // with n devices of one barrel each, every barrel fed by its own clip of
    // the ammunition; the script sees it as "name".
    ProbeWeapon* Make(const char* pszName, CAbstract3DObject::TypeId pKind, uint32_t nDevices = 1,
                      const char* pszAmmo = "shell", int32_t nCount = 4)
    {
        // The weapon sits three levels below its owner, as owner, part, socket, weapon. The owner
        // alone goes into m_owners.
        auto* pOwner = new CAbstractInteractiveObject();
        pOwner->SetRelation(RELATION_ENEMY);
        m_owners.push_back(pOwner);
        auto* pPart = new CAbstract3DObject();
        auto* pSocket = new CAbstract3DObject();
        pOwner->AttachChild(pPart);
        pPart->AttachChild(pSocket);
        auto* pWeapon = new ProbeWeapon(pKind);
        pSocket->AttachChild(pWeapon);
        // Clips and devices are added in step, so device d is fed by clip d and a test can address
        // both by the same index. With nDevices 0 the weapon ends up with neither.
        for (uint32_t d = 0; d < nDevices; ++d) {
            CWeaponAmmoClip* pClip = pWeapon->AddClip();
            // The barrel's XML below repeats this name, which is what ties the barrel to its own
            // clip; for d = 1 both say "c1".
            pClip->name.Format("c%u", d);
            pClip->ammo_type = pszAmmo;
            // The capacity stays 4 whatever nCount is, so a torpedo tube made with one round has a
            // clip that is not full.
            pClip->capacity = 4;
            pClip->ammo_count = nCount;
            CWeaponDevice* pDevice = pWeapon->AddDevice();
            auto* pBarrel = new CWeaponBarrel(pDevice);
            XmlDocument doc;
            doc.ParseText(("<root><ammo_clip>" + std::string(pClip->name.c_str()) +
                           "</ammo_clip><firing_rate val=\"120\"/></root>").c_str());
            pBarrel->LoadXml(doc);
            pBarrel->ammo_speed = 20.0f;
            pDevice->AddBarrel(pBarrel);
            // Bind comes after the barrel has been loaded and added, so the device already has the
            // barrel and the barrel its clip name.
            pDevice->Bind();
        }
        // One update from the top carries the transforms down the new tree before the weapon is
        // used.
        pOwner->Update(float4x3::Identity());
        // The cast hands over the weapon as its base class, the type the script side knows;
        // scripts see a WeaponObject, not the probe. Reusing a name replaces the script's
        // reference but leaves the earlier weapon alive until TearDown.
        m_ns[pszName] = GetPythonWrapper(static_cast<CWeaponObject*>(pWeapon));
        return pWeapon;
    }
    // The target is released by TearDown. A test that releases it earlier must also take it out of
    // m_owners, which pop_back does only while it is the latest entry.
    CAbstractInteractiveObject* Target(const char* pszName)
    {
        auto* pTarget = new CAbstractInteractiveObject();
        m_owners.push_back(pTarget);
        m_ns[pszName] = GetPythonWrapper(pTarget);
        return pTarget;
    }
    // The request reads 0 when idle, 1 for a single shot and kContinuous while fire is held. n
    // must be the index of an existing device, as it is not checked here.
    static int32_t Request(const CWeaponObject* pWeapon, uint32_t n = 0) { return pWeapon->GetDevice(n)->GetRequest(); }

    testsupport::GameDataFolder m_data;
    bp::object m_ns;
    std::vector<CAbstractInteractiveObject*> m_owners;
};

} // namespace

TEST_F(WeaponScriptTest, KindTestsFollowTheTypeIdARocketLauncherBeingFlakAndHeavyToo)
{
    // The digits follow the order of the calls in the script: light, flak, heavy, torpedo, rocket,
    // depth charge, air bomb. "0110100" therefore means flak, heavy and rocket launcher at once.
    const struct {
        CAbstract3DObject::TypeId pKind;
        const char* pszExpected;
    } cases[] = {
        {CWeaponObject::TYPEID_LIGHT_GUN, "1000000"},
        {CWeaponObject::TYPEID_FLAK_GUN, "0100000"},
        {CWeaponObject::TYPEID_HEAVY_GUN, "0010000"},
        {CWeaponObject::TYPEID_TORPEDO_LAUNCHER, "0001000"},
        {CWeaponObject::TYPEID_ROCKET_LAUNCHER, "0110100"},
        {CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER, "0000010"},
        {CWeaponObject::TYPEID_AIRBOMB_LAUNCHER, "0000001"},
    };
    for (const auto& c : cases) {
        Make("w", c.pKind);
        Run("kinds = ''.join('1' if t() else '0' for t in (w.isLightGun, w.isFlakGun, w.isHeavyGun,\n"
            "    w.isTorpedoLauncher, w.isRocketLauncher, w.isDepthChargeLauncher, w.isAirBombLauncher))\n"
            "assert type(w).__name__ == 'WeaponObject' and isinstance(w, _interactive.InteractiveObject)\n");
        EXPECT_EQ(std::string(bp::extract<std::string>(m_ns["kinds"])), c.pszExpected) << c.pKind;
    }
    // Scripts cannot create a weapon themselves; they can only receive one made by the program.
    Run("assert raises(RuntimeError, lambda: _weapon.WeaponObject())\n");
}

TEST_F(WeaponScriptTest, TargetsObjectsAndPointsNoneKeepingTheMode)
{
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_HEAVY_GUN);
    CAbstractInteractiveObject* pShip = Target("ship");
    Run("gun.setTarget(ship)\n");
    EXPECT_EQ(pGun->GetTarget(), pShip);
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimTarget);

    // Aiming at a point drops the target object, so the weapon never holds both.
    Run("gun.setTarget(float3(1, 2, 3))\n");
    EXPECT_EQ(pGun->GetTarget(), nullptr);
    EXPECT_EQ(pGun->GetAimPoint(), float3(1, 2, 3));

    // None removes the target but leaves the aiming mode at kAimTarget. The aim point is still the
    // earlier (1, 2, 3), so neither the ship nor None overwrote it.
    Run("gun.setTarget(ship)\n"
        "gun.setTarget(None)\n");
    EXPECT_EQ(pGun->GetTarget(), nullptr);
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimTarget);
    EXPECT_EQ(pGun->GetAimPoint(), float3(1, 2, 3));

    // Wrong kinds and bad points change nothing.
    Run("nan = float('nan')\n"
        "assert raises(TypeError, lambda: gun.setTarget('ship'))\n"
        "assert raises(TypeError, lambda: gun.setTarget(1.0))\n"
        "assert raises(ValueError, lambda: gun.setTarget(float3(nan, 0, 0)))\n"
        "assert raises(ValueError, lambda: gun.setTarget(float3(0, float('inf'), 0)))\n");
    // The ValueError must come before anything is stored; a point with one bad component may not
    // be taken over in part.
    EXPECT_EQ(pGun->GetAimPoint(), float3(1, 2, 3));

    // A released target is an argument of no kind; the weapon forgets it.
    Run("gun.setTarget(ship)\n");
    // The test releases the ship itself and then removes it from m_owners, or TearDown would
    // release it a second time.
    pShip->Release();
    m_owners.pop_back();
    EXPECT_EQ(pGun->GetTarget(), nullptr);
    // The script's object outlives the ship but tests false, and passing it raises TypeError just
    // as a string does, rather than acting like None.
    Run("assert not ship\n"
        "assert raises(TypeError, lambda: gun.setTarget(ship))\n");

    // Unlike setTarget(None), this also resets the aiming mode.
    Run("gun.unsetTarget()\n");
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimNone);
}

TEST_F(WeaponScriptTest, FireOrdersAddressEveryDeviceAndWaitForEnableFire)
{
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_LIGHT_GUN, 2);
    // With fire disabled, both kinds of order leave the requests at 0 on both devices.
    Run("gun.disableFire()\n"
        "gun.makeShot()\n"
        "gun.startFire()\n");
    EXPECT_EQ(Request(pGun, 0), 0);
    EXPECT_EQ(Request(pGun, 1), 0);
    Run("gun.enableFire()\n"
        "assert gun.makeShot() is None\n");
    EXPECT_EQ(Request(pGun, 0), 1);
    EXPECT_EQ(Request(pGun, 1), 1);
    // startFire replaces the pending single shot of 1 with kContinuous, so the two orders do not
    // add up.
    Run("gun.startFire()\n");
    EXPECT_EQ(Request(pGun, 0), CWeaponDevice::kContinuous);
    EXPECT_EQ(Request(pGun, 1), CWeaponDevice::kContinuous);
    Run("gun.stopFire()\n");
    EXPECT_EQ(Request(pGun, 0), 0);
    EXPECT_EQ(Request(pGun, 1), 0);

    // Unsetting the target stops the fire, unless the player holds the gun.
    Run("gun.startFire()\n"
        "gun.unsetTarget()\n");
    EXPECT_EQ(Request(pGun, 1), 0);
    // With the focus set, unsetTarget still resets the aiming mode but leaves the fire request
    // alone, so clearing the target cannot take the trigger from the player.
    pGun->SetFocus(true);
    Run("gun.startFire()\n"
        "gun.unsetTarget()\n");
    EXPECT_EQ(Request(pGun, 1), CWeaponDevice::kContinuous);
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimNone);
    // The focus is given back because the automatic attack check below expects the fire to stop.
    pGun->SetFocus(false);

    // A launcher fires its last loaded tube only.
    ProbeWeapon* pTubes = Make("tubes", CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 3, "torp", 1);
    // Of three tubes with one torpedo each, the order reaches index 2 and leaves 1 and 0
    // untouched, where the gun above passed the same order to both its devices.
    Run("tubes.makeShot()\n");
    EXPECT_EQ(Request(pTubes, 2), 1);
    EXPECT_EQ(Request(pTubes, 1), 0);
    EXPECT_EQ(Request(pTubes, 0), 0);

    // Automatic attack: switching it off stops the fire.
    Run("gun.enableAutoAttack()\n"
        "gun.startFire()\n");
    EXPECT_TRUE(pGun->IsAutoAttack());
    // The fire was started by a separate order, yet switching off the automatic attack takes the
    // request back to 0.
    Run("gun.disableAutoAttack()\n");
    EXPECT_FALSE(pGun->IsAutoAttack());
    EXPECT_EQ(Request(pGun, 0), 0);
}

TEST_F(WeaponScriptTest, SwitchesScanRangingDistanceAndPriorityTarget)
{
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_FLAK_GUN);
    // The first call schedules the scan for the current time, 5. The second, at 9, finds the
    // weapon scanning already and must not move that time, so a script may repeat the order
    // freely.
    CurrentFrame().fGameTime = 5.0f;
    Run("gun.enableRandomScan()\n");
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimScan);
    EXPECT_EQ(pGun->m_fNextScanTime, 5.0f);
    CurrentFrame().fGameTime = 9.0f;
    Run("gun.enableRandomScan()\n");
    EXPECT_EQ(pGun->m_fNextScanTime, 5.0f);

    // The flag is true even after False was passed, so the argument is not an on and off switch
    // for m_bRangingRecord.
    Run("gun.enableRanging(False)\n");
    EXPECT_TRUE(pGun->m_bRangingRecord);
    Run("gun.disableFireAdvance()\n");
    EXPECT_FALSE(pGun->m_bFireAdvance);
    Run("gun.enableFireAdvance()\n");
    EXPECT_TRUE(pGun->m_bFireAdvance);

    pGun->SetBaseEffectiveDistance(1000.0f);
    // The argument is a factor on the base distance: 0.5 * 1000 gives 500. A value that is not
    // finite raises ValueError and leaves the 500 in place.
    Run("gun.setEffectiveDistance(0.5)\n"
        "assert gun.getEffectiveDistance() == 500\n"
        "for bad in (float('nan'), float('inf'), -float('inf')):\n"
        "    assert raises(ValueError, lambda: gun.setEffectiveDistance(bad))\n"
        "assert gun.getEffectiveDistance() == 500\n");

    CAbstractInteractiveObject* pShip = Target("ship");
    Run("assert gun.getPriorityTarget() is None\n"
        "gun.setPriorityTarget(ship)\n"
        "assert gun.getPriorityTarget() is ship\n");
    EXPECT_EQ(pGun->GetPriorityTarget(), pShip);
    // The weapon does not keep the priority target alive: once the ship is released, the getter
    // returns None instead of a dead object.
    pShip->Release();
    m_owners.pop_back();
    Run("assert gun.getPriorityTarget() is None\n");
    // A second target is needed because the first is gone; this one shows that None clears a
    // target that is still alive.
    Target("boat");
    Run("gun.setPriorityTarget(boat)\n"
        "gun.setPriorityTarget(None)\n"
        "assert gun.getPriorityTarget() is None\n");

    pGun->m_zoomFOV = 30.0f;
    pGun->m_bCanZoom = true;
    Run("assert gun.getZoomFOV() == 30 and gun.canZoom() and gun.getTeam() is None\n");
}

TEST_F(WeaponScriptTest, AmmunitionGoesToTheOwnersStocksOrTheClips)
{
    // Without the owner's stocks the orders do nothing.
    ProbeWeapon* pLone = Make("lone", CWeaponObject::TYPEID_HEAVY_GUN, 2);
    // With no stock map set, the amounts are ignored and even emptyAmmo leaves the four rounds in
    // the clip, so hasAmmo stays true. The loading progress reads 0.0 although the clips are full.
    Run("lone.setAmmoCount(7)\n"
        "lone.setUnlimitedAmmo()\n"
        "lone.emptyAmmo()\n"
        "assert lone.hasAmmo()\n"
        "assert lone.getLoadingProgress() == 0.0\n");
    EXPECT_EQ(pLone->GetClip(0)->ammo_count, 4);

    // Clip 0 draws on the stock of its type, clip 1 has none.
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_HEAVY_GUN, 2);
    // No stock carries this name, so the orders have to write to clip 1 itself, while clip 0 is
    // served through the "shell" stock.
    pGun->GetClip(1)->ammo_type = "other";
    AmmoSourceMap stocks;
    stocks.Set(StringA("shell"), AmmoStock{20, false});
    // The weapon is given the address of a local map, so it must be detached again before the test
    // returns.
    pGun->SetAmmoStockMap(&stocks);
    // The rows run in order on the same weapon, and a refused call must leave the figures of the
    // row before it. 2 ** 32 - 1 fits the unsigned argument but is cut to the largest int32_t,
    // 2147483647; 2 ** 32 and -1 do not fit and raise OverflowError. Clip 0 keeps its 4 rounds
    // throughout, as only its stock changes, until emptyAmmo clears stock and clip together.
    const struct {
        const char* pszCall;
        int32_t nStock;
        int32_t nClip0;
        int32_t nClip1;
    } cases[] = {
        {"gun.setAmmoCount(7)", 7, 4, 7},
        {"gun.setUnlimitedAmmo()", 10000, 4, 10000},
        {"gun.setAmmoCount(2 ** 32 - 1)", std::numeric_limits<int32_t>::max(), 4,
         std::numeric_limits<int32_t>::max()},
        {"assert raises(OverflowError, lambda: gun.setAmmoCount(2 ** 32))", std::numeric_limits<int32_t>::max(), 4,
         std::numeric_limits<int32_t>::max()},
        {"assert raises(OverflowError, lambda: gun.setAmmoCount(-1))", std::numeric_limits<int32_t>::max(), 4,
         std::numeric_limits<int32_t>::max()},
        {"gun.setAmmoCount(3)", 3, 4, 3},
        {"gun.emptyAmmo()", 0, 0, 0},
    };
    for (const auto& c : cases) {
        Run(c.pszCall);
        // The result of Find is used without a null check, so the stock entry has to survive even
        // when its count falls to 0.
        EXPECT_EQ(stocks.Find(StringA("shell"))->nCount, c.nStock) << c.pszCall;
        EXPECT_EQ(pGun->GetClip(0)->ammo_count, c.nClip0) << c.pszCall;
        EXPECT_EQ(pGun->GetClip(1)->ammo_count, c.nClip1) << c.pszCall;
    }
    Run("assert not gun.hasAmmo()\n");
    pGun->SetAmmoStockMap(nullptr);
}

TEST_F(WeaponScriptTest, LoadingProgressHeatAndShotTimes)
{
    // A launcher: the furthest tube among those releasing; an instant one is done.
    ProbeWeapon* pTubes = Make("tubes", CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 3, "torp", 1);
    // With no tube releasing, the launcher counts as fully loaded.
    Run("assert tubes.getLoadingProgress() == 1.0\n");
    // Released at 0 with a duration of 10, the tube stands at 4 / 10 = 0.4 when the clock reads 4.
    pTubes->GetDevice(0)->rest_trigger_ani.duration = 10.0f;
    pTubes->GetDevice(0)->ReleaseTrigger(0.0f);
    CurrentFrame().fGameTime = 4.0f;
    Run("assert abs(tubes.getLoadingProgress() - 0.4) < 1e-6\n");
    // The clock is set back to 1 to start the second tube. At 4.5 the first stands at 0.45 and the
    // second at 3.5 / 5 = 0.7, and the larger value is reported, not the mean.
    CurrentFrame().fGameTime = 1.0f;
    pTubes->GetDevice(1)->rest_trigger_ani.duration = 5.0f;
    pTubes->GetDevice(1)->ReleaseTrigger(1.0f);
    CurrentFrame().fGameTime = 4.5f;
    Run("assert abs(tubes.getLoadingProgress() - 0.7) < 1e-6\n");
    // This tube was given no duration, so it is done at the moment of its release and lifts the
    // result to 1.0.
    pTubes->GetDevice(2)->ReleaseTrigger(4.5f);
    Run("assert tubes.getLoadingProgress() == 1.0\n");

    // Other weapons: the mean over the clips reloading, clamped; none
    // without rounds in stock; a clip without reload time is done.
    CurrentFrame().fGameTime = 0.0f;
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_HEAVY_GUN, 3);
    AmmoSourceMap stocks;
    stocks.Set(StringA("shell"), AmmoStock{0, false});
    pGun->SetAmmoStockMap(&stocks);
    // The clips hold four rounds each, but an empty stock alone brings the progress down to 0.0.
    Run("assert gun.getLoadingProgress() == 0.0\n");
    // The flag is changed inside the map the weapon already points to, so it counts at once; the
    // stock's number is still 0.
    stocks.Find(StringA("shell"))->bUnlimited = true;
    Run("assert gun.getLoadingProgress() == 1.0\n");
    // This clip stands at 2 / 10 = 0.2 when the clock reads 2. The next began 12 seconds before
    // that with a duration of 4, which would be 3.0 without the clamp. The third clip is not
    // reloading yet and stays out of the mean.
    pGun->GetClip(0)->reload_ani.duration = 10.0f;
    pGun->GetClip(0)->BeginReload(0.0f);
    pGun->GetClip(1)->reload_ani.duration = 4.0f;
    pGun->GetClip(1)->BeginReload(-10.0f);
    CurrentFrame().fGameTime = 2.0f;
    // (0.2 + 1.0) / 2, the second clip clamped at done.
    Run("assert abs(gun.getLoadingProgress() - 0.6) < 1e-6\n");
    // Here the elapsed time and the duration are both 0, and a plain division would give NaN. The
    // script's "p == p" would catch that; counted as done, the clip gives (0.2 + 1 + 1) / 3, about
    // 0.733.
    pGun->GetClip(2)->reload_ani.duration = 0.0f;
    pGun->GetClip(2)->BeginReload(2.0f);
    Run("p = gun.getLoadingProgress()\n"
        "assert p == p and abs(p - 2.2 / 3) < 1e-6\n");
    pGun->SetAmmoStockMap(nullptr);

    // The heat is written straight into the member, past any limit the weapon keeps, so the
    // getter's own clamp is what gets tested: 1.5 reads as 1, -0.5 as 0.
    for (const float fHeat : {1.5f, -0.5f, 0.25f}) {
        pGun->m_fHeat = fHeat;
        Run("heat = gun.getHeating()\n");
        EXPECT_EQ(bp::extract<float>(m_ns["heat"])(), std::clamp(fHeat, 0.0f, 1.0f));
    }

    // -1.0 stands for no shot so far. A shot at time 0.0 is a real one, so wasAShoot cannot be a
    // test for a time above zero.
    Run("assert not gun.wasAShoot() and gun.getLastShootTime() == -1.0\n"
        "gun.setLastShootTime(0.0)\n"
        "assert gun.wasAShoot() and gun.getLastShootTime() == 0.0\n"
        "assert raises(ValueError, lambda: gun.setLastShootTime(float('nan')))\n"
        "gun.resetShootTime()\n"
        "assert not gun.wasAShoot()\n");
}

TEST_F(WeaponScriptTest, MisfireReadinessAndReload)
{
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_LIGHT_GUN, 2);
    // The value comes back as written, and a number that is not finite is refused without touching
    // the 0.25 already set.
    Run("gun.setMissfire(0.25)\n"
        "assert gun.getMissfire() == 0.25\n"
        "for bad in (float('nan'), float('inf')):\n"
        "    assert raises(ValueError, lambda: gun.setMissfire(bad))\n"
        "assert gun.getMissfire() == 0.25\n");
    // Reading the barrel of the second device shows that the setter goes through the devices and
    // does not stop at the first.
    EXPECT_EQ(pGun->GetDevice(1)->GetBarrel(0)->GetMissfire(), 0.25f);
    // With no devices there is no barrel to hold the value, so the setter has no effect and the
    // getter falls back to 0.0.
    Make("bare", CWeaponObject::TYPEID_LIGHT_GUN, 0);
    Run("bare.setMissfire(0.5)\n"
        "assert bare.getMissfire() == 0.0\n"
        "assert not bare.readyForFire() and not bare.hasAmmo()\n");

    // Ready while some device is idle with a loaded barrel.
    Run("assert gun.readyForFire()\n"
        "gun.makeShot()\n"
        "assert not gun.readyForFire()\n");

    // On a machine that is not a network client the order sets the manual reload flag directly.
    Run("gun.reloadAmmo()\n");
    EXPECT_TRUE(pGun->IsManualReloading());
    // A network client leaves its flag to the server.
    ProbeWeapon* pClient = Make("client", CWeaponObject::TYPEID_LIGHT_GUN);
    NetworkClientServices client;
    // The services are registered only around this one call, since the global slot holds a pointer
    // to a local object that must not stay there after the test.
    NavalServices::Register(&client);
    Run("client.reloadAmmo()\n");
    NavalServices::Register(nullptr);
    EXPECT_FALSE(pClient->IsManualReloading());
}

TEST_F(WeaponScriptTest, ALaunchHandsScriptsTheProjectileAfterTheWorldListsTookItIn)
{
    // Being local, this releases its projectiles when the test body ends, before TearDown clears
    // the script names that still refer to them.
    ObjectLaunchers launchers;
    ProbeWeapon* pTube = Make("tube", CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1, "torp", 1);
    ProbeWeapon* pGun = Make("gun", CWeaponObject::TYPEID_HEAVY_GUN);
    // The tube's handler stores the refresh count with the projectile, while the gun's handler
    // stores -1, so an entry in "got" tells which signal brought it and, for the tube, whether the
    // world lists were refreshed first.
    Run("import interactive\n"
        "refreshed = [0]\n"
        "def refresh():\n"
        "    refreshed[0] += 1\n"
        "interactive.addWorldObjectsRefresher(refresh)\n"
        "got = []\n"
        "events = []\n"
        "tube.signalShotOffToPython.connect(lambda p: got.append((p, refreshed[0])))\n"
        "tube.signalShotOff.connect(lambda: events.append('shot'))\n"
        "tube.signalRecoveringBegin.connect(lambda: events.append('recovering'))\n"
        "gun.signalShotOffToPython.connect(lambda p: got.append((p, -1)))\n");

    // Continuous fire is requested so that the check after the launch can show the launcher taking
    // it back to 0 itself.
    pTube->GetDevice(0)->SetRequest(CWeaponDevice::kContinuous);
    CWeaponBarrel* pBarrel = pTube->GetDevice(0)->GetBarrel(0);
    // TryFire and Update are called on the barrel directly, which makes the shot happen at time 0
    // without running the whole weapon.
    pBarrel->TryFire(0.0f);
    pBarrel->Update(0.0f);
    // Shells reach no script.
    pGun->GetDevice(0)->GetBarrel(0)->TryFire(0.0f);
    pGun->GetDevice(0)->GetBarrel(0)->Update(0.0f);
    // Both weapons did launch, so the single entry in "got" shows that the gun sent no signal to
    // Python, not that it failed to fire. The check also guards the index used next.
    ASSERT_EQ(launchers.made.size(), 2u);
    // The launcher's own handler stopped its fire.
    EXPECT_EQ(Request(pTube), 0);
    // The tube fired first, so index 0 is its projectile.
    m_ns["projectile"] = GetPythonWrapper(launchers.made[0]);
    // The pair (projectile, 1) shows the refresh came before the signal. The refresher is removed
    // here because this fixture's TearDown does not do it, and so the count is still 1 when the
    // script emits its own vector. The gun's handler does work, as None reaches it with -1 when
    // the script emits.
    Run("assert len(got) == 1 and got[0] == (projectile, 1), got\n"
        "assert isinstance(got[0][0], _interactive.InteractiveObject)\n"
        "assert events == ['shot'] and refreshed[0] == 1\n"
        "interactive.removeWorldObjectsRefresher(refresh)\n"
        // A script hands the same signal its own objects.
        "aim = float3(1, 2, 3)\n"
        "tube.signalShotOffToPython.emit(aim)\n"
        "gun.signalShotOffToPython.emit(None)\n"
        "assert got[1:] == [(aim, 1), (None, -1)], got\n");

    // The launch alone did not bring this event, so it is emitted from C++ to show that the signal
    // reaches a script's handler.
    pTube->signalRecoveringBegin.emit();
    Run("assert events == ['shot', 'recovering']\n");
}
