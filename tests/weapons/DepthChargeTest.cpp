// Depth charges in the sea scene with real physics and water: they sink,
// arm against a submarine they pass close to and go off once it falls
// behind or out of reach, or at their depth or lifetime; under water they
// make an underwater and a surface explosion.
#include "TorpedoSeaFixture.h"

#include "config/MissionNavalStats.h"
#include "weapons/CDepthCharge.h"
#include "weapons/ProjectileLaunch.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using weaponstest::TorpedoSeaFixture;

// A submarine as the charge's search finds it: a place, a heading along z,
// a length and a side.
class FakeSubmarine : public CAbstractInteractiveObject {
public:
    // Type, side, radius and place are set before the boat enters the sea list, so a search that
    // walks the list finds it complete.
    FakeSubmarine(const float3& vcPosition, int32_t nRelation)
    {
        m_pTypeId = WorldTypeIds::kSubmarine;
        m_relation = nRelation;
        m_fBoundingRadius = 20.0f;
        MoveTo(vcPosition);
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    }
    // Leaves the same list it joined, or the list would keep a pointer to a destroyed boat.
    ~FakeSubmarine() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
    // Rebuilds the matrix from identity, so a move changes the place and leaves the heading along
    // z.
    void MoveTo(const float3& vcPosition)
    {
        m_mxLocal = float4x3::Identity();
        m_mxLocal.SetTranslation(vcPosition);
    }
};

class DepthChargeTest : public TorpedoSeaFixture {
protected:
    const CAmmoTypeManager::AMMO_TTX& Charge() { return CAmmoTypeManager::GetInstance()->GetAmmoType("Elco_DepthCharge"); }

    // A set depth of -1, like 0, leaves the ammo type's own depth in force. The current game time
    // goes in as the start from which the lifetime runs.
    CDepthCharge* Drop(const float3& vcPosition, float fSetDepth = -1.0f, const CAmmoTypeManager::AMMO_TTX* pAmmo = nullptr)
    {
        return new CDepthCharge(pAmmo ? *pAmmo : Charge(), vcPosition, float3{0.0f, 0.0f, 1.0f}, float3{}, float3{},
                                fSetDepth, CurrentFrame().fGameTime, CAmmoTypeManager::AMMO_PARAMS());
    }
    FakeSubmarine* AddSubmarine(const float3& vcPosition, int32_t nRelation = RELATION_ENEMY)
    {
        auto* pSubmarine = new FakeSubmarine(vcPosition, nRelation);
        m_pRoot->AttachChild(pSubmarine);
        return pSubmarine;
    }
    // Keeps the order of the search, on which the first test relies: the underwater explosion
    // comes before the surface one. The cast holds because the search asks for this type alone.
    static std::vector<CExplosion*> Explosions()
    {
        WorldObjectRegistry::ObjectArray found;
        CollectObjectsOfType(CExplosion::TYPEID, found, 16);
        std::vector<CExplosion*> explosions;
        for (CAbstractInteractiveObject* pObject : found)
            explosions.push_back(static_cast<CExplosion*>(pObject));
        return explosions;
    }
    // Frames until the charge is gone; its last height. False when it
    // outlived the frames.
    bool FramesUntilGone(CDepthCharge* pCharge, int nMaxFrames, float& fLastHeight)
    {
        // Becomes null when the charge is destroyed, and the loop asks it before touching the raw
        // pointer again.
        ObjectPtr alive(pCharge);
        for (int i = 0; i < nMaxFrames && alive.Get(); ++i) {
            // Read before the frame runs, as the charge may not survive it. The result therefore
            // lags by up to one frame of sinking, which the tests' tolerance of 1 takes in.
            fLastHeight = pCharge->GetPosition().y;
            Frames(1);
        }
        return !alive.Get();
    }
};

TEST_F(DepthChargeTest, SinksFromTheSurfaceAndGoesOffAtItsTypesDepthWithTwoExplosions)
{
    CDepthCharge* pCharge = Drop(float3{0.0f, 2.0f, 0.0f});
    ASSERT_NE(pCharge->GetActor(), nullptr);
    EXPECT_FLOAT_EQ(pCharge->GetActor()->GetMass(), Charge().mass);
    // The mass centre may be shifted by up to a twentieth of these: 0.03 along x and 0.04 along y,
    // with 1e-5 for rounding.
    const float3 e{0.6f, 0.8f, 0.6f};
    const float3 o = pCharge->GetMassOffset();
    EXPECT_LE(std::fabs(o.x), 0.05f * e.x + 1e-5f);
    EXPECT_LE(std::fabs(o.y), 0.05f * e.y + 1e-5f);
    const ARRAY<CAbstractInteractiveObject*>& sea = WorldObjectRegistry::GetList(WorldObjectRegistry::kSea);
    EXPECT_NE(std::find(sea.begin(), sea.end(), pCharge), sea.end()) << "a sea object";
    float fLast = 0.0f;
    ASSERT_TRUE(FramesUntilGone(pCharge, FramesFor(40.0f), fLast)) << "it sank to its depth";
    EXPECT_NEAR(fLast, -Charge().deepness, 1.0f);
    const std::vector<CExplosion*> explosions = Explosions();
    ASSERT_EQ(explosions.size(), 2u);
    const CExplosion& under = *explosions[0];
    const CExplosion& surface = *explosions[1];
    EXPECT_EQ(under.GetKind(), CExplosion::kDepthCharge);
    EXPECT_TRUE(under.IsUnderwater());
    EXPECT_TRUE(under.IsFixedDamageForm());
    EXPECT_FLOAT_EQ(under.GetMaxRadius(), Charge().explosion_max_radius);
    EXPECT_NEAR(under.GetCentre().y, fLast, 0.5f);
    EXPECT_FALSE(surface.IsUnderwater());
    EXPECT_FLOAT_EQ(surface.GetCentre().y, 0.0f);
    EXPECT_FLOAT_EQ(surface.GetMaxRadius(), Charge().explosion_min_radius);
    // Samples 0.1 inside half that radius: for a radius of 10 it would be 4.9 from the centre,
    // where damage hasn't begun to fall.
    EXPECT_FLOAT_EQ(surface.GetDamageAt(surface.GetCentre() + float3{0.5f * Charge().explosion_min_radius - 0.1f, 0, 0}),
                    Charge().surface_explosion_max_impact)
        << "full damage within half the inner radius";
    EXPECT_EQ(m_sounds.Count("Explosion_Underwater"), 1);
}

TEST_F(DepthChargeTest, ASubmarineAheadMakesItWaitAndItGoesOffOnceTheBoatLiesBehind)
{
    // 11 straight below the charge, on its way down and above its own depth of about 30, so the
    // boat is passed before the depth fuse can act.
    FakeSubmarine* pSubmarine = AddSubmarine(float3{0.0f, -22.0f, 0.0f});
    CDepthCharge* pCharge = Drop(float3{0.0f, -11.0f, 0.0f});
    Frames(2);
    ASSERT_TRUE(pCharge->IsProximityArmed()) << "the boat's axis lies within the charge's reach";
    float fLast = 0.0f;
    ASSERT_TRUE(FramesUntilGone(pCharge, FramesFor(30.0f), fLast));
    EXPECT_NEAR(fLast, -22.0f, 1.0f) << "not while the boat still lay ahead, and in the frame it passed it";
    EXPECT_GT(fLast, -Charge().deepness + 1.0f) << "the proximity fuse, not the depth";
    EXPECT_EQ(Explosions().size(), 2u) << "one detonation";
    pSubmarine->Release();
}

TEST_F(DepthChargeTest, AnArmedChargeThatLosesTheSubmarineGoesOffAtOnce)
{
    // Deeper than the charge's own depth of about 30, so it can't pass the boat; losing it is what
    // must set it off near -12.
    FakeSubmarine* pSubmarine = AddSubmarine(float3{0.0f, -40.0f, 0.0f});
    CDepthCharge* pCharge = Drop(float3{0.0f, -12.0f, 0.0f});
    Frames(2);
    ASSERT_TRUE(pCharge->IsProximityArmed());
    ObjectPtr alive(pCharge);
    // 500 to the side at the same height: out of reach, though still not behind the sinking
    // charge.
    pSubmarine->MoveTo(float3{500.0f, -40.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(alive.Get(), nullptr);
    EXPECT_EQ(Explosions().size(), 2u);
    pSubmarine->Release();
}

TEST_F(DepthChargeTest, ASubmarinesChargeSparesItsOwnSideButKeepsItsOtherFuses)
{
    FakeSubmarine launcher(float3{300.0f, -5.0f, 0.0f}, RELATION_FRIEND);
    // The same places as in the test where an enemy boat sets the charge off near -22; here the
    // side differs and the charge has a launcher.
    FakeSubmarine* pFriend = AddSubmarine(float3{0.0f, -22.0f, 0.0f}, RELATION_FRIEND);
    CDepthCharge* pCharge = Drop(float3{0.0f, -11.0f, 0.0f});
    pCharge->SetLauncher(&launcher);
    EXPECT_EQ(pCharge->GetLauncherStats(), nullptr) << "a launcher without a statistics record";
    float fLast = 0.0f;
    ASSERT_TRUE(FramesUntilGone(pCharge, FramesFor(40.0f), fLast));
    EXPECT_NEAR(fLast, -Charge().deepness, 1.0f) << "it passed its own boat and went off at its depth";
    pFriend->Release();
}

TEST_F(DepthChargeTest, FusesOfDepthAndTimeAndTheNetworkCopy)
{
    const struct {
        const char* pszCase;
        float fSetDepth;
        float fLifetime;
        bool bNetworkCopy;
        // A negative value is the height to expect within 1; a positive one asks just for an end
        // between -2 and the type's depth.
        float fExpectedHeight; // 0: never goes off within the frames
    } cases[] = {
        {"a set depth goes first", 15.0f, 60.0f, false, -15.0f},
        {"a set depth of 0 leaves the type's depth", 0.0f, 60.0f, false, -30.0f},
        {"the lifetime ends under water", -1.0f, 2.0f, false, 1.0f},
        {"a network copy never goes off", 15.0f, 60.0f, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CAmmoTypeManager::AMMO_TTX ammo = Charge();
        // 60 seconds outlast the 20 run below, so in those cases the lifetime can't be what ends
        // the charge; 2 seconds end it before it has sunk to its depth.
        ammo.lifetime = c.fLifetime;
        CDepthCharge* pCharge = Drop(float3{0.0f, -2.0f, 0.0f}, c.fSetDepth, &ammo);
        pCharge->SetNetworkCopy(c.bNetworkCopy);
        float fLast = 0.0f;
        const bool bGone = FramesUntilGone(pCharge, FramesFor(20.0f), fLast);
        if (c.fExpectedHeight == 0.0f) {
            EXPECT_FALSE(bGone);
            pCharge->Detonate(20.0f);
            EXPECT_FALSE(pCharge->IsDetonated()) << "nor when its replica would ask";
            pCharge->Release();
        } else if (c.fExpectedHeight > 0.0f) {
            ASSERT_TRUE(bGone);
            EXPECT_LT(fLast, -2.0f);
            EXPECT_GT(fLast, -Charge().deepness);
        } else {
            ASSERT_TRUE(bGone);
            EXPECT_NEAR(fLast, c.fExpectedHeight, 1.0f);
        }
        EXPECT_EQ(Explosions().size(), c.bNetworkCopy ? 0u : 2u);
        // Lets this case's explosions run out, or the next count would include them.
        Frames(FramesFor(1.0f));
    }
}

TEST_F(DepthChargeTest, AboveTheSurfaceItEndsWithoutAnExplosionAndWithoutPowerItOnlyMakesEffects)
{
    CDepthCharge* pCharge = Drop(float3{0.0f, 3.0f, 0.0f});
    // 3 above the water the depth is negative, and Detonate turns it down without setting the flag
    // or playing the sound counted below.
    pCharge->Detonate(pCharge->GetDepth());
    EXPECT_FALSE(pCharge->IsDetonated());
    pCharge->Release();

    CAmmoTypeManager::AMMO_TTX dud = Charge();
    // Both values must be 0 for no explosion: with the impact alone at 0, as in the last part, the
    // charge falls back on its power.
    dud.explosion_max_impact = 0.0f;
    dud.explosion = 0.0f;
    CDepthCharge* pDud = Drop(float3{0.0f, -5.0f, 0.0f}, -1.0f, &dud);
    pDud->Detonate(5.0f);
    EXPECT_TRUE(pDud->IsDetonated());
    EXPECT_TRUE(Explosions().empty());
    EXPECT_EQ(m_sounds.Count("Explosion_Underwater"), 1) << "the sounds still play";
    pDud->Release();

    CAmmoTypeManager::AMMO_TTX power = Charge();
    power.explosion_max_impact = 0.0f;
    CDepthCharge* pPower = Drop(float3{0.0f, -5.0f, 0.0f}, -1.0f, &power);
    pPower->Detonate(5.0f);
    const std::vector<CExplosion*> explosions = Explosions();
    // One explosion of the power form, where the fixed damage form makes an underwater and a
    // surface one.
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_FALSE(explosions[0]->IsFixedDamageForm());
    EXPECT_FLOAT_EQ(explosions[0]->GetPower(), power.explosion);
    pPower->Release();
}

TEST_F(DepthChargeTest, AVesselsChargeCountsAMineShotAndTheExplosionsCarryItsRecord)
{
    CNavalObject* pBoat = Spawn("Elco", float3{100.0f, 0.0f, 0.0f});
    // Lives on the stack while the boat outlives the test body, so the boat's pointer to it is
    // cleared at the end.
    CMissionNavalStats stats;
    pBoat->SetStatsRecord(&stats);
    CAmmoTypeManager::AMMO_PARAMS params;
    ProjectileLaunch launch;
    launch.pAmmo = &Charge();
    launch.vcPosition = float3{100.0f, -3.0f, -10.0f};
    launch.pShooter = pBoat;
    CDepthCharge* pCharge = CDepthCharge::Launch(launch);
    ASSERT_NE(pCharge, nullptr);
    EXPECT_EQ(pCharge->GetLauncher(), pBoat);
    EXPECT_EQ(stats.bulletsTotal[WEAPON_CATEGORY_MINES], 1u);
    EXPECT_EQ(pCharge->GetLauncherStats(), &stats);
    pCharge->Detonate(3.0f);
    for (CExplosion* pExplosion : Explosions()) {
        EXPECT_EQ(pExplosion->GetAttacker(), pBoat);
        EXPECT_EQ(pExplosion->GetStatsRecord(), &stats);
    }
    pCharge->Release();
    pBoat->SetStatsRecord(nullptr);
}

} // namespace
