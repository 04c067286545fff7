// Fire control, devices and clips on a fake clock: shot commands per kind,
// the staggered twin barrels, one torpedo per request, the unready team,
// the target connection, the hit chance and the clip's refill, tracer
// countdown and shells.
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"

#include "TestTeam.h"

#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "world/AmmoSourceMap.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using weaponstest::TestTeam;

// A barrel that notes the times it was asked to fire and fires at once.
class ScriptedBarrel : public CWeaponBarrel {
public:
    using CWeaponBarrel::CWeaponBarrel;
    // Only records the time. The override takes no shot from the clip and leaves the barrel's
    // state alone, so a test that needs a fired or an idle barrel sets the state itself.
    void TryFire(float fTime) override { fired.push_back(fTime); }
    std::vector<float> fired;
};

// Devices are driven by the time passed to them and by the global frame values, so a test sets the
// clock instead of waiting. Weapons built by Make belong to the fixture and are released in
// TearDown; a test releases only what it creates itself, such as a target.
class FireControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame values are global and outlast a test, so each one starts again from time 0, a
        // step of 0.05 s and the origin.
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().fStep = 0.05f;
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override
    {
        // The order matters: the weapons go before the ammunition types their clips were bound to,
        // and the types go before the purge, which removes only scene objects that are no longer
        // in use.
        for (CWeaponObject* pWeapon : m_weapons)
            pWeapon->Release();
        // Binding a clip loads the shipped ammunition types with their meshes.
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        CurrentFrame().Unbind();
    }
    // A weapon of the kind with n devices of b scripted barrels each, all fed
    // by one clip of the given count.
    CWeaponObject* Make(CAbstract3DObject::TypeId pKind, uint32_t nDevices, uint32_t nBarrels, int32_t nAmmo,
                        float fDelay = 0.0f, float fRate = 600.0f)
    {
        auto* pWeapon = new CWeaponObject(pKind);
        m_weapons.push_back(pWeapon);
        auto* pClip = pWeapon->AddClip();
        pClip->name = "main";
        // The capacity is fixed at 10 whatever the count, so a test asking for 3 shots gets a
        // partly filled clip.
        pClip->capacity = 10;
        pClip->ammo_count = nAmmo;
        for (uint32_t d = 0; d < nDevices; ++d) {
            CWeaponDevice* pDevice = pWeapon->AddDevice();
            pDevice->barrel_sync_delay = fDelay;
            for (uint32_t b = 0; b < nBarrels; ++b) {
                auto* pBarrel = new ScriptedBarrel(pDevice);
                // Written in capitals while the clip is called "main": the barrel finds its clip
                // only if names are matched without regard to case.
                pBarrel->ammo_clip = "MAIN";
                pBarrel->firing_rate = fRate;
                pDevice->AddBarrel(pBarrel);
            }
            // Bound last, when the clip and all of the device's barrels are in place to be joined.
            pDevice->Bind();
        }
        return pWeapon;
    }
    static ScriptedBarrel* Barrel(CWeaponObject* pWeapon, uint32_t d, uint32_t b)
    {
        // The unchecked cast holds because Make puts nothing but scripted barrels into its
        // weapons. Both indices must be in range.
        return static_cast<ScriptedBarrel*>(pWeapon->GetDevice(d)->GetBarrel(b));
    }
    // Updates the device at each time from fFrom to fTo inclusive; equal limits give exactly one
    // update. The small allowance keeps the last update when adding up the step has drifted
    // slightly past fTo. The global clock is set before each update so that it agrees with the
    // time passed in.
    static void Run(CWeaponDevice* pDevice, float fFrom, float fTo, float fStep)
    {
        for (float t = fFrom; t <= fTo + 1e-6f; t += fStep) {
            CurrentFrame().fGameTime = t;
            pDevice->Update(t);
        }
    }

    testsupport::LogCapture m_log;
    std::vector<CWeaponObject*> m_weapons;
};

TEST_F(FireControlTest, AShotCommandOnALauncherRequestsTheLastLoadedTubeOnly)
{
    CWeaponObject* pLauncher = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 3, 1, 3);
    // The index -1 leaves the choice to the weapon. With three loaded tubes a launcher picks
    // device 2 and leaves the other two without a request.
    EXPECT_TRUE(pLauncher->MakeShot(-1));
    EXPECT_EQ(pLauncher->GetDevice(2)->GetRequest(), 1);
    EXPECT_EQ(pLauncher->GetDevice(1)->GetRequest(), 0);
    EXPECT_EQ(pLauncher->GetDevice(0)->GetRequest(), 0);
    // A false result does not mean that nothing was requested: device 0 holds its request
    // afterwards. Index 3 is one past the last device.
    EXPECT_FALSE(pLauncher->MakeShot(0));
    EXPECT_EQ(pLauncher->GetDevice(0)->GetRequest(), 1);
    EXPECT_FALSE(pLauncher->MakeShot(3));

    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 2, 1, 5);
    // On a gun the same -1 reaches every device, so both get a request.
    EXPECT_TRUE(pGun->MakeShot(-1));
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 1);
    EXPECT_EQ(pGun->GetDevice(1)->GetRequest(), 1);
    pGun->SetDead(true);
    EXPECT_FALSE(pGun->MakeShot(-1));
}

TEST_F(FireControlTest, StoppingARocketLauncherKeepsItsBarrelStates)
{
    // The heavy gun is the counterpart: the same stop clears the request of both kinds, but only
    // the gun's fired barrel goes back to idle.
    for (auto pKind : {CWeaponObject::TYPEID_ROCKET_LAUNCHER, CWeaponObject::TYPEID_HEAVY_GUN}) {
        CWeaponObject* pWeapon = Make(pKind, 1, 1, 5);
        pWeapon->StartFire(-1);
        EXPECT_EQ(pWeapon->GetDevice(0)->GetRequest(), CWeaponDevice::kContinuous);
        Barrel(pWeapon, 0, 0)->SetState(CWeaponBarrel::kFired);
        pWeapon->StopFire(-1);
        EXPECT_EQ(pWeapon->GetDevice(0)->GetRequest(), 0);
        EXPECT_EQ(Barrel(pWeapon, 0, 0)->GetState(),
                  pKind == CWeaponObject::TYPEID_ROCKET_LAUNCHER ? CWeaponBarrel::kFired : CWeaponBarrel::kIdle);
    }
}

TEST_F(FireControlTest, TwinBarrelsFireFromTheFirstReadyOneApartByTheDelay)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_FLAK_GUN, 1, 2, 10, 0.1f);
    // Barrel 0 is not ready, so barrel 1 opens fire at 1.0 and barrel 0 falls due one delay later,
    // at 1.0 + 0.1 = 1.1.
    Barrel(pGun, 0, 0)->SetState(CWeaponBarrel::kFired);
    CWeaponDevice* pDevice = pGun->GetDevice(0);
    pDevice->BeginFiring(1.0f);
    EXPECT_EQ(Barrel(pGun, 0, 1)->fired, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(pDevice->GetNextFireTime(0), 1.1f);
    // Made ready by hand in time for its turn; the due time alone would not make a fired barrel
    // ready.
    Barrel(pGun, 0, 0)->SetState(CWeaponBarrel::kIdle);
    pDevice->FireDueBarrels(1.1f);
    EXPECT_EQ(Barrel(pGun, 0, 0)->fired, std::vector<float>{1.1f});
}

TEST_F(FireControlTest, AGunRequestCountsOneShotPerStepAndATorpedoRequestOneTube)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 2, 10);
    CWeaponDevice* pDevice = pGun->GetDevice(0);
    // With no delay between the barrels both fire in the same step, and the request drops by one
    // for the pair, from 3 to 2.
    pDevice->SetRequest(3);
    pDevice->BeginFiring(0.0f);
    EXPECT_EQ(Barrel(pGun, 0, 0)->fired.size(), 1u);
    EXPECT_EQ(Barrel(pGun, 0, 1)->fired.size(), 1u);
    EXPECT_EQ(pDevice->GetRequest(), 2);

    CWeaponObject* pTubes = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1, 3, 3);
    CWeaponDevice* pTube = pTubes->GetDevice(0);
    // A request of 1 empties a single tube, again the last one, and is then used up. Counting per
    // step as the gun does would let all three go at once.
    pTube->SetRequest(1);
    pTube->BeginFiring(0.0f);
    EXPECT_EQ(Barrel(pTubes, 0, 2)->fired.size(), 1u);
    EXPECT_TRUE(Barrel(pTubes, 0, 1)->fired.empty());
    EXPECT_TRUE(Barrel(pTubes, 0, 0)->fired.empty());
    EXPECT_EQ(pTube->GetRequest(), 0);
}

TEST_F(FireControlTest, AContinuousRequestRunsThroughTheStatesOnTheGameClockFromZero)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10, 0.0f, 600.0f);
    CWeaponDevice* pDevice = pGun->GetDevice(0);
    pGun->StartFire(-1);
    // A single update at time 0, which must count as a real time: the device already leaves idle
    // here.
    Run(pDevice, 0.0f, 0.0f, 0.05f);
    EXPECT_EQ(pDevice->GetState(), CWeaponDevice::kPulling);
    // Ten updates. Four shots are the least expected rather than five, which leaves room for the
    // time spent pulling and for rounding on the 0.1 s raster.
    Run(pDevice, 0.05f, 0.5f, 0.05f);
    EXPECT_EQ(pDevice->GetState(), CWeaponDevice::kFiring);
    // 600 a minute: one shot every 0.1 s.
    EXPECT_GE(Barrel(pGun, 0, 0)->fired.size(), 4u);
    pGun->StopFire(-1);
    // Goes on where the last run ended, so the clock never steps back. Clearing the request does
    // not idle the device at once; it gets there through its updates.
    Run(pDevice, 0.55f, 0.7f, 0.05f);
    EXPECT_EQ(pDevice->GetState(), CWeaponDevice::kIdle);
}

TEST_F(FireControlTest, AnUnreadyTeamClearsAContinuousRequestEveryFrame)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10);
    auto* pTeam = new TestTeam();
    pGun->SetTeam(pTeam);
    pGun->StartFire(-1);
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), CWeaponDevice::kContinuous);
    // The team becomes unready only after the order was given, so it is the update that has to
    // take the request back.
    pTeam->bDeviceSlotsReady = false;
    pGun->GetDevice(0)->Update(0.0f);
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 0);
    EXPECT_FALSE(pGun->IsManned());
    // Ordering again does not get round the team: the next update clears the new request as well.
    pGun->GetDevice(0)->SetRequest(CWeaponDevice::kContinuous);
    pGun->GetDevice(0)->Update(0.05f);
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 0);
}

TEST_F(FireControlTest, ATargetKeepsOneConnectionAndItsReleaseStopsFire)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10);
    auto* pTarget = new CAbstractInteractiveObject();
    pGun->SetTarget(pTarget, {0.0f, 1.0f, 0.0f});
    // Setting the same target again replaces the aim offset, now 2 above the target, without a
    // second connection to its release. Two connections would report a single loss twice.
    pGun->SetTarget(pTarget, {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(pTarget->signalRelease.size(), 1u);
    EXPECT_EQ(pGun->GetAimPoint(), pTarget->GetPosition() + float3(0.0f, 2.0f, 0.0f));
    int nLost = 0;
    // Counts only calls that carry this very gun, so a signal with the wrong sender leaves the
    // count at 0.
    pGun->signalTargetLost.connect([&](CWeaponObject* pWeapon) { nLost += pWeapon == pGun ? 1 : 0; });
    pGun->StartFire(-1);
    pTarget->Release();
    EXPECT_EQ(pGun->GetTarget(), nullptr);
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 0);
    EXPECT_EQ(nLost, 1);
}

TEST_F(FireControlTest, HitChanceNeedsADistanceAndStaysInItsRange)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10);
    auto* pTarget = new CAbstractInteractiveObject();
    // The local position takes effect through the update, here below an identity parent, which
    // puts the target at z = 100.
    pTarget->GetLocalPosition() = float3{0.0f, 0.0f, 100.0f};
    pTarget->Update(float4x3::Identity());
    pGun->SetTarget(pTarget, {});
    struct Case {
        float fDistance, fScript;
        // Whether the chance has to be above 0. A base distance of 0.5 gives none, 1000 gives
        // some, and 1000 with a script value of 0 gives none again, so both figures have to be
        // usable.
        bool bPositive;
    } cases[] = {{0.5f, 1.0f, false}, {1000.0f, 1.0f, true}, {1000.0f, 0.0f, false}};

    for (const Case& c : cases) {
        pGun->SetBaseEffectiveDistance(c.fDistance);
        pGun->setEffectiveDistance(c.fScript);
        const float p = pGun->GetHitChance(nullptr);
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        EXPECT_EQ(p > 0.0f, c.bPositive) << c.fDistance << " " << c.fScript;
    }
    // A fast target out of range is no sure hit: only its size counts.
    pTarget->GetLocalPosition() = float3{0.0f, 0.0f, 5000.0f};
    pTarget->Update(float4x3::Identity());
    // The jump from z = 100 to z = 5000 just before this call is what makes the target a fast one.
    // It also lies a hundred times farther off than the base distance set next.
    pTarget->UpdateMotion();
    pGun->SetBaseEffectiveDistance(50.0f);
    pGun->setEffectiveDistance(1.0f);
    EXPECT_LT(pGun->GetHitChance(nullptr), 0.1f);
    pTarget->Release();
}

// ---- clips ------------------------------------------------------------------------

TEST_F(FireControlTest, ARefillReturnsTheClipsShotsToTheStockAndTakesAFullClip)
{
    // Capacity 10 with 3 shots left; an unlimited stock stores what it
    // counts as plus the returned shots and stays unlimited.
    const struct {
        // The 3 shots left go back first. A stock of 5 becomes 8, too few for a full clip, so the
        // clip gets 8 and the stock 0. A stock of 20 becomes 23 and keeps 13. The unlimited stock
        // is not reduced by the 10 taken.
        int32_t nStock;
        bool bUnlimited;
        int32_t nAmmo, nStockAfter;
    } cases[] = {{5, false, 8, 0}, {20, false, 10, 13}, {7, true, 10, 99999 + 3}};
    for (const auto& c : cases) {
        CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, 1, 1, 3);
        AmmoSourceMap stocks;
        stocks.Set("shell", AmmoStock{c.nStock, c.bUnlimited});
        pGun->SetAmmoStockMap(&stocks);
        CWeaponAmmoClip* pClip = pGun->GetClip(0);
        pClip->ammo_type = "shell";
        EXPECT_EQ(pClip->Refill(), c.nAmmo);
        EXPECT_EQ(pClip->ammo_count, c.nAmmo);
        EXPECT_EQ(stocks.Find("shell")->nCount, c.nStockAfter);
        EXPECT_EQ(stocks.Find("shell")->bUnlimited, c.bUnlimited);
        // The stocks are local to this pass while the gun lives until TearDown, so the gun must
        // let go of the map before it is destroyed.
        pGun->SetAmmoStockMap(nullptr);
    }
}

TEST_F(FireControlTest, TheTracerCountdownRunsRoundItsFrequency)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10);
    CWeaponAmmoClip* pClip = pGun->GetClip(0);
    pClip->tracer_frequency = 3;
    // At 0 the next shot starts the countdown again at frequency minus one, so with 3 every third
    // shot finds it at 0.
    pClip->bullets_before_tracer = 0;
    std::vector<int32_t> countdown;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(pClip->ConsumeShot());
        countdown.push_back(pClip->bullets_before_tracer);
    }
    EXPECT_EQ(countdown, (std::vector<int32_t>{2, 1, 0, 2, 1, 0}));
    EXPECT_EQ(pClip->ammo_count, 4);
    EXPECT_EQ(pClip->m_nShotCounter, 6);
    // An empty clip refuses the shot instead of counting below 0.
    pClip->ammo_count = 0;
    EXPECT_FALSE(pClip->ConsumeShot());
}

TEST_F(FireControlTest, BadLocatorPatternsAreRefusedOnceAndNameNoLocators)
{
    // A locator name is made from one number. Neither pattern fits that: %s would take the number
    // for a pointer, and the second %d would have no value.
    for (const char* pszPattern : {"shell%s", "shell%d%d"}) {
        CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 1, 1, 10);
        CWeaponAmmoClip* pClip = pGun->GetClip(0);
        // Taken anew for each pattern, because the captured log keeps growing over the whole test.
        const size_t nBefore = m_log.Lines().size();
        XmlDocument doc;
        doc.ParseText((std::string("<root><locator_sequence>") + pszPattern +
                       "</locator_sequence><locator_count val=\"4\"/><capacity val=\"4\"/><ammo_count val=\"2\"/></root>")
                          .c_str());
        pClip->LoadXml(doc);
        EXPECT_EQ(m_log.Lines().size(), nBefore + 1) << pszPattern;
        StringA sName;
        EXPECT_FALSE(pClip->LocatorName(1, sName));
        // Rebuilding the shells and firing both need locator names; with the pattern refused at
        // loading they must do without and not log the refusal again.
        pClip->RebuildShells();
        pClip->ConsumeShot();
        EXPECT_EQ(m_log.Lines().size(), nBefore + 1) << pszPattern;
    }
}

} // namespace
