#include "AllocationCounter.h"
#include "FixedExplosion.h"
#include "NavalFixture.h"

#include "config/ProfileManager.h"
#include "naval/CNavalMachineSection.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Types.h"
#include "platform/os/Random.h"
#include "world/HitSources.h"
#include "world/RootExplosions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using navaltest::FixedExplosion;
using navaltest::NavalFixture;

namespace {

// A crew that is always complete and free to repair, and counts its shocks.
class ReadyCrew : public CAbstract3DObject, public INavalCrewDuties {
public:
    uint32_t GetPositionCount() const override { return 4; }
    float GetPresentRatio() const override { return 1.0f; }
    bool IsReadyToRepair() const override { return true; }
    void Shock(const float3&, float fStrength) override { shocks.push_back(fStrength); }
    void OnVesselSinking() override { ++nSinking; }
    // Division has to hand the crew to the two halves exactly once, and this count lets the test
    // check it.
    void ShareWithHalves(CNavalObject&, CNavalObject&) override { ++nShared; }
    std::vector<float> shocks;
    int nSinking = 0;
    int nShared = 0;
};

// A vessel built in code with hit points, plain hull parts and a settable
// collision strength.
class DamageVessel : public CNavalObject {
public:
    DamageVessel()
    {
        SetName("Test");
        m_fInitialHP = 1000.0f;
        m_fHP = 1000.0f;
        control_without_team = true;
    }
    // Replaces the computed strength with a number the test sets, whatever the other vessel and
    // the point are, so ram damage can be worked out by hand.
    float GetCollisionStrength(const CNavalObject&, const float3&) const override { return fStrength; }
    void SetPhysicsBounds(const AABB& bounds) { m_vcPhysBounds = bounds; }
    void SetCrew(CAbstract3DObject* pCrew) { m_pCrewManager = pCrew; }
    // Makes dwCount parts and one weld fewer, so weld i lies between part i and part i + 1.
    void AddHullParts(uint32_t dwCount)
    {
        for (uint32_t i = 0; i < dwCount; ++i) {
            HullPart part;
            part.m_pObject = new CAbstract3DObject();
            AttachChild(part.m_pObject);
            hull_part.AddTail(part);
        }
        // Written as i + 1 < dwCount because dwCount - 1 would wrap to a huge number for a count
        // of zero.
        for (uint32_t i = 0; i + 1 < dwCount; ++i)
            weld.AddTail(Weld{});
    }
    // Takes the part indices just as given, so a test can add unions that overlap or match no
    // weld.
    void AddUnion(const std::vector<uint32_t>& parts)
    {
        HullUnion u;
        for (uint32_t p : parts)
            u.part.AddTail(p);
        hull_union.AddTail(u);
    }
    // Loads the name and the 100 hit points from a small XML text. The hull part is set after the
    // load, and the section goes into the component list without being attached.
    CNavalMachineSection* AddSection(const char* pszName, uint32_t dwHullPart)
    {
        auto* p = new CNavalMachineSection(this);
        p->LoadFromString(FormatString("<root><name>%s</name><initial_hp val=\"100\"/><hp val=\"100\"/></root>", pszName)
                              .c_str());
        p->SetHullPartIndex(dwHullPart);
        m_vecComponent.AddTail(p);
        return p;
    }
    void AddExhaust(uint32_t dwHullPart)
    {
        ExhaustEmitter e;
        // The index refers to the undivided hull and has to be renumbered when the vessel breaks.
        e.hull_part = dwHullPart;
        exhaust_emitter.AddTail(e);
    }
    float fStrength = 0.0f;
};

struct KamikazeAI : INavalAI {
    bool IsUnarmed() const override { return true; }
    // Counts through a pointer into the services object, so the number can still be read once the
    // AI is gone. That object has to outlive any AI that may still report a death.
    void OnOwnerDead() override { ++*pDeaths; }
    int* pDeaths = nullptr;
};

struct KamikazeServices : INavalServices {
    // Gives an AI only while bKamikaze is set. Tests clear the flag between making two vessels, so
    // the first is a kamikaze and the second has no AI.
    INavalAI* CreateAI(CNavalObject&) override
    {
        auto* pAI = new KamikazeAI();
        pAI->pDeaths = &nDeaths;
        return bKamikaze ? pAI : (delete pAI, nullptr);
    }
    bool bKamikaze = true;
    int nDeaths = 0;
};

class NavalDamageTest : public NavalFixture {
protected:
    // Counts lines that contain the text, each line once however often the text occurs in it. The
    // log keeps growing during a test, so callers that loop compare against an earlier count.
    size_t LogCount(const char* pszText) const
    {
        size_t n = 0;
        for (const std::string& line : m_log.Lines())
            n += line.find(pszText) != std::string::npos ? 1 : 0;
        return n;
    }
    void SetUp() override
    {
        NavalFixture::SetUp();
        // A fixed seed makes the random spread of damage and the chance losses come out the same
        // on each run.
        os::Random::Seed(1);
    }
    void TearDown() override
    {
        // Drops the profile so that options set by one test do not reach the next.
        CProfileManager::DestroyInstance();
        // A test's explosion maker is a local that is already destroyed when this runs, so the
        // pointer to it must be cleared before the scene is torn down.
        RootExplosions::Set(nullptr);
        NavalFixture::TearDown();
    }
    // Replaces the whole option word, so bits set by an earlier call in the same test are gone.
    // Call it before the damage whose outcome depends on the options.
    static void SetOptions(uint32_t dwComplexity)
    {
        CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.dwComplexity = dwComplexity;
    }
    // A vessel in the scene (released with the root).
    DamageVessel* AddVessel()
    {
        auto* p = new DamageVessel();
        m_pRoot->AttachChild(p);
        return p;
    }
};

TEST_F(NavalDamageTest, ExplosionToZeroRecordsThePointAndTheAttackOnceAndGodModeAndCopiesIgnoreIt)
{
    struct Case {
        int32_t nKind;
        int32_t nKilledBy;
    };
    // Kind 3 is recorded as attack 5 and kind 2 as attack 6, while kinds 0 and 5 both end up as 3.
    for (const Case& c : {Case{3, 5}, Case{2, 6}, Case{0, 3}, Case{5, 3}}) {
        DamageVessel vessel;
        vessel.SetObjectType(7);
        FixedExplosion blast;
        blast.nKind = c.nKind;
        blast.fDamage = 400.0f;
        vessel.OnExplosion(&blast, float3{0.0f, 0.0f, 10.0f});
        EXPECT_FALSE(vessel.IsDead()) << c.nKind;
        // With a spread of 0.8 to 1.0 a blast of 400 takes at least 320, which leaves at most 680.
        EXPECT_LE(vessel.GetHP(), 680.0f) << c.nKind;
        blast.fDamage = 5000.0f;
        vessel.OnExplosion(&blast, float3{1.0f, 0.0f, 20.0f});
        EXPECT_EQ(vessel.GetHP(), 0.0f);
        EXPECT_TRUE(vessel.IsDead());
        EXPECT_TRUE(vessel.IsDividePending());
        EXPECT_EQ(vessel.GetKilledByAttack(), c.nKilledBy) << c.nKind;
        EXPECT_EQ(vessel.GetDividePoint(), (float3{1.0f, 0.0f, 20.0f}));
        // The vessel has no hull parts or welds, and no weld index is recorded with the division
        // point.
        EXPECT_EQ(vessel.GetShouldDivide(), 0xFFFFFFFFu);
        // A second blast on the dead vessel changes how and where it died in nothing.
        blast.nKind = c.nKind == 3 ? 2 : 3;
        // The kind was switched to one with a different attack number, 3 to 2 and the others to 3,
        // so an overwritten record could not go unnoticed.
        vessel.OnExplosion(&blast, float3{-5.0f, 0.0f, -30.0f});
        EXPECT_EQ(vessel.GetKilledByAttack(), c.nKilledBy) << c.nKind;
        EXPECT_EQ(vessel.GetDividePoint(), (float3{1.0f, 0.0f, 20.0f}));
    }
    FixedExplosion blast;
    blast.fDamage = 5000.0f;
    DamageVessel god;
    god.SetGodMode(1);
    god.OnExplosion(&blast, float3{});
    DamageVessel copy;
    copy.SetNetworkCopy(true);
    copy.OnExplosion(&blast, float3{});
    // God mode and being a network copy each block the blast completely: no hit points are lost
    // and no death is set.
    for (const DamageVessel* p : {&god, &copy}) {
        EXPECT_EQ(p->GetHP(), 1000.0f);
        EXPECT_FALSE(p->IsDead());
    }
}

// An explosion's sphere as the hull's contacts see it.
struct ContactExplosion : FixedExplosion, IPhysOwner {
    // The two bases belong together: the actor knows its owner as an IPhysOwner, and the vessel
    // has to get from there to the explosion.
    float GetBoundingRadius() const override { return 16.0f; }
};

TEST_F(NavalDamageTest, ExplosionContactsReachAVesselOnceAndUnderwaterOnlySubmarines)
{
    CPhysActor sphere(7, false, true);
    rigid::ContactPoint points[2] = {};
    // Two contact points at z 10 and 12 show that the vessel takes their middle, z 11, as the
    // point of the hit.
    points[0].position = rigid::Vec3{0.0f, -2.0f, 10.0f};
    points[1].position = rigid::Vec3{0.0f, -2.0f, 12.0f};
    rigid::ContactPair pair;
    pair.points = points;
    pair.pointCount = 2;
    PhysContactInfo info;
    info.pOther = &sphere;
    info.pStream = &pair;
    info.dwEvents = rigid::ContactOnStartTouch;
    struct Case {
        bool bUnderwater;
        int32_t nObjectType;
        bool bDamaged;
    };
    // A blast above water hurts type 7, an underwater one does not, and an underwater one does
    // hurt type 14. The contact data is shared by the cases; only the sphere's owner changes.
    for (const Case& c : {Case{false, 7, true}, Case{true, 7, false}, Case{true, 14, true}}) {
        ContactExplosion blast;
        blast.fDamage = 100.0f;
        blast.bUnderwater = c.bUnderwater;
        sphere.SetOwner(&blast);
        DamageVessel vessel;
        vessel.SetObjectType(c.nObjectType);
        vessel.OnHullContact(info);
        const float fAfterFirst = vessel.GetHP();
        // The same contact again must cost nothing, because the explosion already lists this
        // vessel.
        vessel.OnHullContact(info);
        EXPECT_EQ(vessel.GetHP(), fAfterFirst) << "one explosion reaches a vessel once";
        EXPECT_EQ(fAfterFirst < 1000.0f, c.bDamaged) << c.bUnderwater << c.nObjectType;
        // The vessel is listed even when the blast did it no harm, so an underwater blast is also
        // dealt with once for a surface vessel.
        ASSERT_EQ(blast.hit.size(), 1u);
        EXPECT_EQ(blast.hit[0], &vessel);
        EXPECT_EQ(vessel.HasPendingCrewShock(), c.bDamaged);
        if (c.bDamaged) {
            // The waiting shock is three times the blast's 100.
            EXPECT_FLOAT_EQ(vessel.GetPendingCrewShock(), 300.0f);
            EXPECT_EQ(vessel.GetLastHitPoint(), (float3{0.0f, -2.0f, 11.0f}));
        }
    }
    // The last blast went out of scope with its loop pass, so the actor must not keep it as its
    // owner.
    sphere.SetOwner(nullptr);
}

TEST_F(NavalDamageTest, RadioAndRadarFallOncePerCrossingWithTheirOptionsAndComeBackWithRepair)
{
    SetOptions(0x60);
    int nRadioLost = 0;
    int nRadarLost = 0;
    int nRadioBack = 0;
    // Losing the radio or the radar is a matter of chance, so the test counts over many vessels
    // and checks wide bounds: between 12 and 36 radios and between 6 and 30 radars out of 60.
    const int kVessels = 60;
    for (int i = 0; i < kVessels; ++i) {
        DamageVessel vessel;
        ReadyCrew crew;
        vessel.SetCrew(&crew);
        int nRadio = 0;
        int nRadar = 0;
        vessel.signalRadioDestroyed.connect([&] { ++nRadio; });
        vessel.signalRadarDestroyed.connect([&] { ++nRadar; });
        vessel.SetHP(400.0f);
        // The large hit carries the hull across the thresholds. The two small ones find it already
        // below them, so they must not give a second chance of a loss.
        vessel.TakeDamage(200.0f, float3{});
        vessel.TakeDamage(10.0f, float3{});
        vessel.TakeDamage(10.0f, float3{});
        EXPECT_LE(nRadio, 1);
        EXPECT_LE(nRadar, 1);
        // The flag and the signal have to agree: the equipment is off exactly when its loss was
        // announced.
        EXPECT_EQ(vessel.IsRadioEnabled(), nRadio == 0);
        EXPECT_EQ(vessel.IsRadarEnabled(), nRadar == 0);
        nRadioLost += nRadio;
        nRadarLost += nRadar;
        // The crew repairs the hull back above both thresholds.
        for (int f = 0; f < 400 && vessel.GetDamage() < 0.4f; ++f)
            vessel.RepairStep();
        // GetDamage is the share of hit points left, not lost, so it rises with repair. The limit
        // of 400 steps keeps a repair that makes no progress from looping for ever.
        EXPECT_GT(vessel.GetDamage(), 0.35f);
        EXPECT_TRUE(vessel.IsRadarEnabled());
        nRadioBack += nRadio == 1 && vessel.IsRadioEnabled() ? 1 : 0;
        // The crew was declared after the vessel and is destroyed before it, so the vessel has to
        // let go of the pointer first.
        vessel.SetCrew(nullptr);
    }
    EXPECT_GT(nRadioLost, kVessels / 5);
    EXPECT_LT(nRadioLost, kVessels * 3 / 5);
    EXPECT_GT(nRadarLost, kVessels / 10);
    EXPECT_LT(nRadarLost, kVessels / 2);
    // Every radio that was lost must work again after the repair, not just some of them.
    EXPECT_EQ(nRadioBack, nRadioLost);

    // Without the options the damage never costs the radio or the radar.
    SetOptions(0x11);
    // The options 0x11 share no bit with the 0x60 used above, so the same kind of crossing must
    // leave both devices working in all 20 vessels.
    for (int i = 0; i < 20; ++i) {
        DamageVessel vessel;
        vessel.SetHP(400.0f);
        vessel.TakeDamage(300.0f, float3{});
        EXPECT_TRUE(vessel.IsRadioEnabled());
        EXPECT_TRUE(vessel.IsRadarEnabled());
    }
}

// The crew's repair step reports the hull's condition every step to what
// follows it (a player's unit button), without allocating.
TEST_F(NavalDamageTest, TheRepairStepReportsTheConditionWithoutAllocating)
{
    DamageVessel vessel;
    ReadyCrew crew;
    vessel.SetCrew(&crew);
    vessel.SetHP(400.0f);
    std::vector<int> reported;
    // Room is reserved in advance because a push_back that had to grow the vector would count as
    // an allocation inside the window.
    reported.reserve(64);
    vessel.signalReceiveDamage.connect([&reported](int n) { reported.push_back(n); });
    // A second listener makes each report go to more than one receiver, which must not allocate
    // either.
    vessel.signalReceiveDamage.connect([](int) {});
    // One step runs before the window opens, so anything set up on first use is not counted.
    vessel.RepairStep();
    testsupport::AllocationWindow window;
    for (int f = 0; f < 8; ++f)
        vessel.RepairStep();
    EXPECT_EQ(window.Stop(), 0);
    // One step before the window and eight inside it make nine reports.
    ASSERT_GE(reported.size(), 9u) << "every step reports";
    EXPECT_EQ(reported.back(), int(std::lround(vessel.GetDamage() * 100.0f))) << "the remaining percent";
    vessel.SetCrew(nullptr);
}

TEST_F(NavalDamageTest, GodModeBlocksDamageButTheHullStillFloodsWithinItsLimits)
{
    DamageVessel vessel;
    vessel.SetGodMode(1);
    vessel.initial_mass = 1000.0f;
    vessel.SetMaxMassOffset(300.0f);
    vessel.max_focus_offset = float3{0.0f, -0.5f, 2.0f};
    vessel.SetMassOffsetSpeed(100.0f);
    vessel.SetFocusOffsetSpeed(float3{0.0f, -1.0f, 1.0f});
    FixedExplosion blast;
    blast.fDamage = 5000.0f;
    vessel.OnExplosion(&blast, float3{});
    EXPECT_EQ(vessel.GetHP(), 1000.0f);
    // Ten calls of 0.1 s make one second: the mass offset reaches 100 and z reaches 1. The y
    // offset would reach -1 but stops at its limit of -0.5.
    for (int i = 0; i < 10; ++i)
        vessel.UpdateFloodOffsets();
    EXPECT_FLOAT_EQ(vessel.GetMassOffset(), 100.0f);
    EXPECT_FLOAT_EQ(vessel.GetFocusOffset().z, 1.0f);
    // A negative limit bounds both ways by its size.
    EXPECT_FLOAT_EQ(vessel.GetFocusOffset().y, -0.5f);
    // A hundred further calls would take the mass offset to 1100 and z to 11 without the limits of
    // 300 and 2.
    for (int i = 0; i < 100; ++i)
        vessel.UpdateFloodOffsets();
    EXPECT_FLOAT_EQ(vessel.GetMassOffset(), 300.0f);
    EXPECT_FLOAT_EQ(vessel.GetFocusOffset().z, 2.0f);
}

TEST_F(NavalDamageTest, HullDamageFloodsTowardsItsMassAtItsRateAndDrainsAtOnce)
{
    // 0.75 of 1000 at full damage, by the square of the loss; 100 a second
    // (10 a frame of 0.1 s).
    struct Case {
        float fHealth;
        float fTarget;
    };
    // At 0.8 health the loss is 0.2, its square 0.04, and 0.04 x 750 gives 30; at 0.5 it is 0.25 x
    // 750 = 187.5. Health above 1 must not count as a loss, although its square would be positive.
    const Case cases[] = {{1.0f, 0.0f}, {1.2f, 0.0f}, {0.8f, 30.0f}, {0.5f, 187.5f}, {0.0f, 750.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fHealth);
        DamageVessel vessel;
        vessel.initial_mass = 1000.0f;
        vessel.hull_damage_flood_mass_factor = 0.75f;
        vessel.hull_damage_flood_mass_speed_factor = 0.1f;
        vessel.SetMaxMassOffset(5000.0f);
        vessel.SetHP(1000.0f * c.fHealth);
        vessel.UpdateFlooding();
        EXPECT_FLOAT_EQ(vessel.GetTargetFloodMass(), c.fTarget);
        // The first frame adds at most 10 and must not go past a smaller target, such as the 0 of
        // an undamaged hull.
        EXPECT_FLOAT_EQ(vessel.GetMassOffset(), std::min(10.0f, c.fTarget));
        // A hundred frames of 10 could bring in 1000, more than the largest target of 750, so the
        // offset has to stop exactly at its target.
        for (int i = 0; i < 100; ++i) {
            vessel.UpdateFlooding();
            vessel.UpdateFloodOffsets();
        }
        EXPECT_FLOAT_EQ(vessel.GetMassOffset(), c.fTarget);
        // Repaired whole, the water is gone at once.
        vessel.SetHP(1000.0f);
        vessel.UpdateFlooding();
        EXPECT_EQ(vessel.GetMassOffset(), 0.0f);
        // Setting the hit points to zero and flooding the hull do not by themselves mark the
        // vessel dead.
        EXPECT_FALSE(vessel.IsDead());
    }

    // A surface vessel that settles deeper than its height dies; the dead
    // flood no more from damage.
    DamageVessel vessel;
    vessel.initial_mass = 1000.0f;
    vessel.hull_damage_flood_mass_speed_factor = 0.1f;
    // The box reaches from -3 to 3 in y, a height of 6, so a vessel at -5.9 still lives and one at
    // -6.1 is lost.
    vessel.SetPhysicsBounds(AABB{float3{-2.0f, -3.0f, -10.0f}, float3{2.0f, 3.0f, 10.0f}});
    vessel.SetHP(500.0f);
    const auto at = [](float y) {
        float4x3 m = float4x3::Identity();
        m.SetTranslation(float3{0.0f, y, 0.0f});
        return m;
    };
    vessel.SetWorldMatrixRelative(at(-5.9f));
    vessel.UpdateFlooding();
    EXPECT_FALSE(vessel.IsDead());
    vessel.SetWorldMatrixRelative(at(-6.1f));
    vessel.UpdateFlooding();
    EXPECT_TRUE(vessel.IsDead());
    const float fFlooded = vessel.GetMassOffset();
    // No hit points would mean the largest flood target for a living vessel, so an unchanged
    // offset shows that damage no longer feeds the flooding after death.
    vessel.SetHP(0.0f);
    vessel.UpdateFlooding();
    EXPECT_EQ(vessel.GetMassOffset(), fFlooded);
}

TEST_F(NavalDamageTest, RamDamageFollowsArmourAngleAndStrength)
{
    SetOptions(0);
    struct Case {
        int32_t nRelation;
        float3 vcOtherDirection;
        bool bOtherDead;
        float fExpected;
    };
    // 1 / (2 * 0.5 + 1) * 1000 / (1000 + 1000) * angle * 100000 * 0.005 = 125 * angle.
    for (const Case& c : {Case{1, {1, 0, 0}, false, 125.0f}, Case{1, {0, 0, 1}, false, 6.25f},
                          Case{1, {1, 0, 0}, true, 25.0f}, Case{0, {1, 0, 0}, false, 0.0f}}) {
        // The vessel heads along z. Another heading along x is struck squarely and gives the full
        // 125, while one on a parallel course gives a twentieth, 6.25. A dead one gives a fifth,
        // 25, and a vessel of relation 0 takes nothing.
        DamageVessel* pVessel = AddVessel();
        DamageVessel* pOther = AddVessel();
        // With 10000 hit points the loss is never cut short by the hull reaching zero.
        pVessel->SetHP(10000.0f, 10000.0f);
        pVessel->SetRelation(c.nRelation);
        pVessel->Armor().bullet_ac.min_k = 2.0f;
        pVessel->Armor().bullet_ac.max_k = 1000.0f;
        pVessel->fStrength = 100000.0f;
        pVessel->SetDirection(float3{0.0f, 0.0f, 1.0f});
        pOther->SetDirection(c.vcOtherDirection);
        if (c.bOtherDead)
            pOther->SetDead(true);
        pVessel->OnRam(pOther, float3{});
        const float fLoss = 10000.0f - pVessel->GetHP();
        // The lower bound allows for the random spread of 0.8 to 1.0, and the 0.01 for rounding.
        EXPECT_GE(fLoss, 0.8f * c.fExpected - 0.01f) << c.fExpected;
        EXPECT_LE(fLoss, c.fExpected + 0.01f) << c.fExpected;
        // The attacker is recorded only when the ram did damage.
        EXPECT_EQ(pVessel->GetLastAttacker(), c.fExpected > 0.0f ? pOther : nullptr);
    }
}

TEST_F(NavalDamageTest, KamikazeBlowsItselfUpWeakerAtTheSternCripplingTheEnginesAndStrongerAhead)
{
    SetOptions(0);
    struct Case {
        float z;
        float fPower;
        float fEngineHP;
    };
    // The explosion power starts at 200. A hit at the stern halves it to 100 and cuts the engine
    // from 100 hit points to 10, a hit ahead leaves 120, and one amidships keeps it all.
    for (const Case& c : {Case{-50.0f, 100.0f, 10.0f}, Case{50.0f, 120.0f, 100.0f}, Case{0.0f, 200.0f, 100.0f}}) {
        KamikazeServices services;
        NavalServices::Register(&services);
        DamageVessel* pBoat = AddVessel();
        // Switched off before the target is made, so only the boat gets an AI. The services are
        // unregistered straight after, since they are local to this loop pass.
        services.bKamikaze = false;
        DamageVessel* pTarget = AddVessel();
        NavalServices::Register(nullptr);
        CNavalMachineSection* pEngine = pTarget->AddSection("engine", 0);
        pBoat->SetRelation(1);
        pBoat->SetDestroyExplosionPower(200.0f);
        // A radius of 60 puts the hits at -50 and 50 close to the two ends of the target.
        pTarget->SetBoundingRadius(60.0f);
        pBoat->OnRam(pTarget, float3{0.0f, 0.0f, c.z});
        EXPECT_FLOAT_EQ(pBoat->GetDestroyExplosionPower(), c.fPower) << c.z;
        EXPECT_FLOAT_EQ(pEngine->GetHP(), c.fEngineHP) << c.z;
        EXPECT_TRUE(pBoat->IsDead());
        EXPECT_TRUE(pBoat->IsExplodePending());
        EXPECT_TRUE(pBoat->IsDividePending());
        EXPECT_EQ(services.nDeaths, 1);
        // A vessel that blows itself up must not name the one it struck as its attacker.
        EXPECT_EQ(pBoat->GetLastAttacker(), nullptr);
        pBoat->Release();
    }
}

// An unarmed vessel its AI sails blows itself up on the first vessel it
// touches, whatever its side; one a player steers (a network game's
// transport) keeps its hit points.
TEST_F(NavalDamageTest, OnlyAnUnarmedVesselNoPlayerSteersDiesTouchingAnother)
{
    SetOptions(0);
    CPhysActor otherHull(3, false, true);
    rigid::ContactPoint points[1] = {};
    points[0].position = rigid::Vec3{0.0f, 0.0f, 10.0f};
    rigid::ContactPair pair;
    pair.points = points;
    pair.pointCount = 1;
    PhysContactInfo info;
    info.pOther = &otherHull;
    info.pStream = &pair;
    info.dwEvents = rigid::ContactOnStartTouch;
    struct Case {
        bool bPlayer;
        int32_t nOtherSide;
        bool bDies;
    };
    // The outcome follows the first column alone: without a player the boat dies on either side's
    // hull, with one it survives both.
    for (const Case& c : {Case{false, 0, true}, Case{false, 1, true}, Case{true, 0, false}, Case{true, 1, false}}) {
        KamikazeServices services;
        NavalServices::Register(&services);
        DamageVessel* pBoat = AddVessel();
        services.bKamikaze = false;
        DamageVessel* pOther = AddVessel();
        NavalServices::Register(nullptr);
        pBoat->SetRelation(0);
        pOther->SetRelation(c.nOtherSide);
        // The boat already has its unarmed AI, so it is the player's control that must stop it
        // from counting as a kamikaze.
        pBoat->SetPlayerControllable(c.bPlayer);
        EXPECT_EQ(pBoat->IsKamikaze(), !c.bPlayer);
        otherHull.SetOwner(pOther);
        pBoat->OnHullContact(info);
        EXPECT_EQ(pBoat->GetHP() <= 0.0f, c.bDies) << "player " << c.bPlayer << ", other's side " << c.nOtherSide;
        pBoat->Release();
    }
    otherHull.SetOwner(nullptr);
}

TEST_F(NavalDamageTest, DeathReportsOnceWithItsSignalsAndStartsTheBubbles)
{
    DamageVessel* pVessel = AddVessel();
    int nDestroyed = 0;
    int nDeath = 0;
    int nProcess = 0;
    pVessel->signalDestroyed.connect([&] { ++nDestroyed; });
    pVessel->signalDeath.connect([&] { ++nDeath; });
    // This signal belongs to the class and not to one vessel. The handler refers to locals of the
    // test, so it has to be disconnected before they go away.
    sigc::connection conn = CNavalObject::NavalDestroyedSignal().connect([&](CNavalObject* p) { nProcess += p == pVessel; });
    CurrentFrame().fGameTime = 42.0f;
    pVessel->SetDead(true);
    pVessel->SetDead(true);
    conn.disconnect();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(nProcess, 1);
    // signalDeath is sent on every SetDead(true), while signalDestroyed and the class-wide signal
    // are sent on the first only.
    EXPECT_EQ(nDeath, 2);
    EXPECT_TRUE(pVessel->HasDeathBubbles());
    EXPECT_FLOAT_EQ(pVessel->GetDeathTime(), 42.0f);
    // The frame after death does not announce it again.
    m_pRoot->UpdateScene();
    EXPECT_EQ(nDestroyed, 1);

    DamageVessel copy;
    copy.SetNetworkCopy(true);
    copy.SetDead(true);
    // A network copy does not accept death from a local call.
    EXPECT_FALSE(copy.IsDead());
}

TEST_F(NavalDamageTest, DivisionMakesTwoHalvesWithReindexedPartsComponentsAndExhausts)
{
    DamageVessel* pVessel = AddVessel();
    pVessel->SetObjectType(7);
    pVessel->SetRelation(1);
    pVessel->AddHullParts(4);
    // The first two unions are the halves on either side of weld 1, between parts 1 and 2. The
    // other two are extra and show what happens to unions that did not decide the break.
    pVessel->AddUnion({0, 1});
    pVessel->AddUnion({2, 3});
    pVessel->AddUnion({3});
    pVessel->AddUnion({1, 2});
    CNavalMachineSection* pFore = pVessel->AddSection("fore", 0);
    CNavalMachineSection* pAft = pVessel->AddSection("aft", 3);
    pVessel->AddExhaust(1);
    pVessel->AddExhaust(3);
    pVessel->AttachComponents();
    ReadyCrew crew;
    pVessel->SetCrew(&crew);
    std::vector<CAbstract3DObject*> parts;
    for (uint32_t i = 0; i < 4; ++i)
        parts.push_back(pVessel->GetHullPartObject(i));
    // The table is keyed by address and outlives this test, so an entry left by an earlier vessel
    // at the same address is removed first.
    CNavalObject::DividedVessels().erase(pVessel);
    pVessel->SetShouldDivide(1);
    // Only marks the vessel; the Update below does the splitting and returns false because the
    // whole vessel is to leave the scene.
    pVessel->Divide(false, true);
    ASSERT_TRUE(pVessel->IsDividePending());
    EXPECT_FALSE(pVessel->Update(float4x3::Identity()));
    // The crew is a local of this test, so the old vessel must let go of it before it is released.
    pVessel->SetCrew(nullptr);
    const auto divided = CNavalObject::DividedVessels().find(pVessel);
    ASSERT_NE(divided, CNavalObject::DividedVessels().end());
    CNavalObject* halves[2] = {dynamic_cast<CNavalObject*>(divided->second.first.Get()),
                               dynamic_cast<CNavalObject*>(divided->second.second.Get())};
    ASSERT_TRUE(halves[0] && halves[1]);
    EXPECT_EQ(crew.nShared, 1);
    // The old vessel is released before the checks, so parts and components that had not really
    // moved to the halves would be lost with it.
    pVessel->Release();

    CNavalObject& fore = *halves[0];
    CNavalObject& aft = *halves[1];
    EXPECT_EQ(fore.GetName(), StringA("Test-L"));
    EXPECT_EQ(aft.GetName(), StringA("Test-R"));
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fore.GetHullPartObject(i), parts[i]);
        // The second half starts at old part 2, so its indices drop by two: part 2 becomes 0 and
        // part 3 becomes 1.
        EXPECT_EQ(aft.GetHullPartObject(i), parts[i + 2]);
        EXPECT_EQ(parts[i]->GetParent(), &fore);
        EXPECT_EQ(parts[i + 2]->GetParent(), &aft);
    }
    // The sections are the same objects as before, now with a new owner, and must also be found
    // through that owner's list.
    EXPECT_EQ(pFore->GetOwner(), &fore);
    EXPECT_EQ(pFore->GetHullPart(), 0u);
    EXPECT_EQ(pAft->GetOwner(), &aft);
    EXPECT_EQ(pAft->GetHullPart(), 1u);
    EXPECT_EQ(fore.FindMachineSection(StringA("fore")), pFore);
    EXPECT_EQ(aft.FindMachineSection(StringA("aft")), pAft);
    ASSERT_EQ(fore.exhaust_emitter.GetSize(), 1u);
    ASSERT_EQ(aft.exhaust_emitter.GetSize(), 1u);
    EXPECT_EQ(fore.exhaust_emitter.GetHead()->value.hull_part, 1u);
    // Both exhausts end up at index 1 for different reasons: the fore one kept its number, the aft
    // one came from part 3.
    EXPECT_EQ(aft.exhaust_emitter.GetHead()->value.hull_part, 1u);
    // Of the other unions {3} fits the second half as {1}; {1, 2} fits neither.
    EXPECT_EQ(fore.hull_union.GetSize(), 0u);
    ASSERT_EQ(aft.hull_union.GetSize(), 1u);
    EXPECT_EQ(aft.hull_union.GetHead()->value.part.GetHead()->value, 1u);
    for (CNavalObject* pHalf : halves) {
        EXPECT_TRUE(pHalf->IsDead());
        EXPECT_TRUE(pHalf->IsWreckHalf());
        EXPECT_FALSE(pHalf->IsDividingEnabled());
        EXPECT_EQ(pHalf->GetRelation(), 1);
        // A half may be attached at once or wait for the scene's next frame, and both are
        // accepted.
        EXPECT_TRUE(m_pRoot->IsPendingAttach(pHalf) || pHalf->GetParent() == m_pRoot);
    }
    // The halves shift their weight in opposite directions along z.
    EXPECT_FLOAT_EQ(fore.GetFocusOffsetSpeed().z, -0.2f);
    EXPECT_FLOAT_EQ(aft.GetFocusOffsetSpeed().z, 0.2f);
    // Runs one scene frame with the halves in it, now that the original is gone.
    m_pRoot->UpdateScene();
}

TEST_F(NavalDamageTest, VesselsThatCannotBreakSinkWholeAndStay)
{
    struct Case {
        const char* pszWhat;
        std::vector<std::vector<uint32_t>> unions;
        uint32_t dwWeld;
        int nLogLines;
    };
    // Parts 1 and 2 occur in both unions of the first case, so no clean split exists and the log
    // says so once. Having no unions is not logged, nor is weld 7 on a hull with three welds.
    const Case cases[] = {
        {"overlapping unions", {{0, 1, 2}, {1, 2, 3}}, 1, 1},
        {"no unions", {}, 1, 0},
        {"a saved weld beyond the welds", {{0, 1}, {2, 3}}, 7, 0},
    };
    for (const Case& c : cases) {
        const size_t nLinesBefore = LogCount("overlap");
        DamageVessel* pVessel = AddVessel();
        pVessel->SetObjectType(7);
        pVessel->initial_mass = 1000.0f;
        // A mass of 1000 times this factor gives the sinking speed of 10 checked below.
        pVessel->hull_damage_flood_mass_speed_factor = 0.01f;
        pVessel->AddHullParts(4);
        for (const auto& parts : c.unions)
            pVessel->AddUnion(parts);
        CNavalObject::DividedVessels().erase(pVessel);
        pVessel->SetShouldDivide(c.dwWeld);
        pVessel->Divide(false, true);
        // Update returns true because a vessel that sinks whole stays in the scene, and the
        // pending mark must be cleared so that the split is not tried again each frame.
        EXPECT_TRUE(pVessel->Update(float4x3::Identity())) << c.pszWhat;
        EXPECT_FALSE(CNavalObject::DividedVessels().contains(pVessel)) << c.pszWhat;
        EXPECT_FALSE(pVessel->IsDividePending()) << c.pszWhat;
        EXPECT_TRUE(pVessel->IsDead()) << c.pszWhat;
        EXPECT_FLOAT_EQ(pVessel->GetMassOffsetSpeed(), 10.0f) << c.pszWhat;
        EXPECT_EQ(pVessel->GetHullPartObject(0)->GetParent(), pVessel) << c.pszWhat;
        EXPECT_EQ(LogCount("overlap") - nLinesBefore, static_cast<size_t>(c.nLogLines)) << c.pszWhat;
    }
}

TEST_F(NavalDamageTest, NetworkCopiesNeitherDivideNorSinkAndCuttersOnlySink)
{
    DamageVessel copy;
    copy.initial_mass = 1000.0f;
    copy.SetNetworkCopy(true);
    copy.Divide(true, true);
    copy.Sink(1.0f);
    EXPECT_EQ(copy.GetHP(), 1000.0f);
    EXPECT_FALSE(copy.IsDividePending());
    EXPECT_FALSE(copy.IsExplodePending());
    EXPECT_EQ(copy.GetMassOffsetSpeed(), 0.0f);

    DamageVessel* pCutter = AddVessel();
    // Type 9 has one union on each side of its only weld and could be split, so it is the type
    // alone that keeps it whole.
    pCutter->SetObjectType(9);
    pCutter->AddHullParts(2);
    pCutter->AddUnion({0});
    pCutter->AddUnion({1});
    FixedExplosion blast;
    blast.fDamage = 5000.0f;
    pCutter->OnExplosion(&blast, float3{});
    EXPECT_TRUE(pCutter->IsDead());
    EXPECT_FALSE(pCutter->IsDividePending());
    EXPECT_TRUE(pCutter->Update(float4x3::Identity()));
}

// The scene's explosions as the weapons would make them, counted.
struct MadeExplosions final : RootExplosions {
    using RootExplosions::CreateExplosion;
    CAbstractInteractiveObject* CreateExplosion(CRootObject& root, const float3& vcAt, float fPower,
                                                int32_t nKind) override
    {
        // The new object is attached to the scene root, and the record keeps a pointer to it for
        // the test to look at.
        auto* p = new CAbstractInteractiveObject();
        root.AttachChild(p);
        made.push_back({vcAt, fPower, nKind, p});
        return p;
    }
    struct Made {
        float3 vcAt;
        float fPower;
        int32_t nKind;
        CAbstractInteractiveObject* pObject;
    };
    // One list serves all instances of the maker, so it has to be cleared before each case.
    static inline std::vector<Made> made;
};

TEST_F(NavalDamageTest, FinalExplosionNeedsItsEffectAndPowerAndRemovesSmallVessels)
{
    MadeExplosions maker;
    RootExplosions::Set(&maker);
    MadeExplosions::made.clear();
    struct Case {
        const char* pszEffect;
        float fPower;
        float fRadius;
        size_t nMade;
        bool bStays;
    };
    // No effect name means no explosion even at a power of 150, and with a radius of 10 the vessel
    // is removed. With a radius of 40 it stays, and a power of 90 is too little for an explosion
    // although the effect is named.
    for (const Case& c : {Case{"", 150.0f, 10.0f, 0, false}, Case{"explosion", 150.0f, 40.0f, 1, true},
                          Case{"explosion", 90.0f, 40.0f, 0, true}}) {
        MadeExplosions::made.clear();
        DamageVessel* pVessel = AddVessel();
        pVessel->autoexplosion = c.pszEffect;
        pVessel->SetBoundingRadius(c.fRadius);
        pVessel->SetDestroyExplosionPower(c.fPower);
        pVessel->SetPosition(float3{10.0f, 0.0f, 20.0f});
        // Only sets the mark; the explosion is made by the Update that follows.
        pVessel->Explode();
        ASSERT_TRUE(pVessel->IsExplodePending());
        const bool bStays = pVessel->Update(float4x3::Identity());
        EXPECT_EQ(bStays, c.bStays) << c.pszEffect << c.fPower;
        ASSERT_EQ(MadeExplosions::made.size(), c.nMade) << c.pszEffect << c.fPower;
        if (c.nMade == 1) {
            EXPECT_FLOAT_EQ(MadeExplosions::made[0].fPower, c.fPower);
            EXPECT_EQ(MadeExplosions::made[0].nKind, 0);
            // The explosion gets a relation of its own, 2.
            EXPECT_EQ(MadeExplosions::made[0].pObject->GetRelation(), 2);
        }
        // When Update returns false the caller has to dispose of the vessel, so the test releases
        // it here. One that stays is left to the scene and must not explode a second time.
        if (bStays)
            EXPECT_FALSE(pVessel->IsExplodePending());
        else
            pVessel->Release();
    }
}

} // namespace
