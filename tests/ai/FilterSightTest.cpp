// Detection and sight of a target filter on shipped vessels in a sea scene:
// the sure and impossible distances, radar, torpedoes, excluded vessels,
// night with searchlights, and land and smoke across the line of sight.
#include "../naval/SeaSceneFixture.h"

#include "ai/CFilter.h"
#include "physics/PhysActor.h"
#include "platform/os/Random.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Shape.h"
#include "physics/PhysModel.h"
#include "view/CParticleEmitter.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalSmokeTender.h"
#include "weapons/CSmokeTrigger.h"
#include "weapons/CTorpedo.h"

namespace {

using NAI::CFilter;

class FilterSightTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        os::Random::Seed(11);
    }

    CNavalObject* Vessel(const char* pszName, const float3& vcAt, int32_t nRelation)
    {
        CNavalObject* p = Spawn(pszName, vcAt);
        p->SetRelation(nRelation);
        return p;
    }
    // A torpedo lying still at a place, launched some seconds ago.
    CTorpedo* Torpedo(const float3& vcAt, float fAge)
    {
        static const CAmmoTypeManager::AMMO_TTX s_ammo{};
        const float3 z{0.0f, 0.0f, 1.0f};
        auto* p = new CTorpedo(CAmmoTypeManager::AMMO_PARAMS(), s_ammo, vcAt, z, float3{}, z,
                               CurrentFrame().fGameTime - fAge, 1000.0f, 1000.0f);
        p->SetRelation(RELATION_ENEMY);
        p->SetPosition(vcAt);
        return p;
    }
    static int Detections(const CFilter& filter, const CAbstractInteractiveObject* p, int nRolls)
    {
        int n = 0;
        for (int i = 0; i < nRolls; ++i)
            n += filter.IsDetected(p);
        return n;
    }
    static NAI::VisibilityStatus StatusOf(const CFilter& filter, const CAbstractInteractiveObject* p)
    {
        for (uint32_t i = 0; i < filter.GetCount(CFilter::kNavals); ++i)
            if (filter.GetRecord(CFilter::kNavals, i).Get() == p)
                return filter.GetRecord(CFilter::kNavals, i).Status();
        return NAI::Unseen;
    }
    // A static box of one collision group owned by an object of its own.
    struct Blocker {
        Blocker(int nGroup, const float3& vcAt, const float3& vcHalf) : actor(nGroup, false, false)
        {
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {vcHalf.x, vcHalf.y, vcHalf.z};
            box.group = nGroup;
            actor.GetSDKActor()->createShape(box);
            actor.DisablePlaceholderShape();
            actor.SetGlobalPosition(vcAt);
            actor.SetOwner(&owner);
        }
        CAbstractInteractiveObject owner;
        CPhysActor actor;
    };
};

TEST_F(FilterSightTest, AShipWithinTheSureDistanceIsDetectedAtOnceAndOneBeyondItNever)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    const float r = pOwner->GetBaseRadius();
    CNavalObject* pNear = Vessel("Transport", {4999.0f + r, 0.0f, 0.0f}, RELATION_ENEMY);
    CNavalObject* pFar = Vessel("Transport", {0.0f, 0.0f, 5001.0f + r}, RELATION_ENEMY);
    CNavalObject* pClose = Vessel("Transport", {-1100.0f - r, 0.0f, 0.0f}, RELATION_ENEMY);
    Frames(1);
    CFilter filter(pOwner);
    filter.Update(0.1f);
    EXPECT_EQ(StatusOf(filter, pNear), NAI::Visible) << "on the first pass";
    EXPECT_EQ(Detections(filter, pNear, 50), 50);
    EXPECT_EQ(Detections(filter, pFar, 50), 0);

    pOwner->EnableRadar(false);
    EXPECT_EQ(Detections(filter, pNear, 50), 0) << "without radar nothing beyond 1200";
    EXPECT_EQ(Detections(filter, pClose, 50), 50);
    for (int i = 0; i < 6; ++i)
        filter.Update(0.2f);
    EXPECT_EQ(StatusOf(filter, pNear), NAI::Unseen) << "out of the radarless range";
    EXPECT_EQ(StatusOf(filter, pClose), NAI::Visible);
}

TEST_F(FilterSightTest, TorpedoesAreSeenNearAndFreshlyLaunched)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    Frames(1);
    const float r = pOwner->GetBaseRadius();
    CFilter filter(pOwner);
    CTorpedo* pInside = Torpedo({0.0f, -3.0f, 399.0f + r}, 30.0f);
    CTorpedo* pBeyond = Torpedo({0.0f, -3.0f, -451.0f - r}, 30.0f);
    EXPECT_EQ(Detections(filter, pInside, 50), 50);
    EXPECT_EQ(Detections(filter, pBeyond, 50), 0);
    const int nRolled = Detections(filter, Torpedo({430.0f + r, -3.0f, 0.0f}, 30.0f), 400);
    EXPECT_GT(nRolled, 10) << "between 400 and 450 the row's chances are rolled";
    EXPECT_LT(nRolled, 100);

    NAI::SDetectParams row;
    row.m_fMinDetectDistance = 100.0f;
    row.m_fMaxDetectDistance = 2000.0f;
    row.m_fPDetectRminVmin = row.m_fPDetectRminVmax = row.m_fPDetectRmaxVmin = row.m_fPDetectRmaxVmax = 0.0f;
    filter.SetLookingParams(NAI::kKindTorpedo, row);
    struct Case {
        float fDistance, fAge;
        int nExpected;
    };
    const Case cases[] = {{200.0f, 3.0f, 20}, {300.0f, 3.0f, 0}, {200.0f, 5.0f, 0}};
    for (const Case& c : cases) {
        CTorpedo* p = Torpedo({-c.fDistance - r, -3.0f, 0.0f}, c.fAge);
        EXPECT_EQ(Detections(filter, p, 20), c.nExpected) << c.fDistance << " away, " << c.fAge << " s old";
    }
}

TEST_F(FilterSightTest, AnExcludedVesselIsDetectedButNeverVisible)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    CNavalObject* pTarget = Vessel("Transport", {0.0f, 0.0f, 800.0f}, RELATION_ENEMY);
    Frames(1);
    CFilter filter(pOwner);
    filter.SetNonVisibleNaval(pTarget);
    for (int i = 0; i < 30; ++i) {
        filter.Update(0.2f);
        ASSERT_NE(StatusOf(filter, pTarget), NAI::Visible) << "pass " << i;
    }
    EXPECT_EQ(StatusOf(filter, pTarget), NAI::Detected);
    filter.UnsetNonVisibleNaval(pTarget);
    filter.Update(1.0f);
    filter.Update(1.0f);
    filter.Update(1.0f);
    filter.Update(1.0f);
    filter.Update(1.0f);
    EXPECT_EQ(StatusOf(filter, pTarget), NAI::Visible);
}

TEST_F(FilterSightTest, BeyondTheNightDistanceOnlyASearchlightShowsAVessel)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    CNavalObject* pTarget = Vessel("Transport", {0.0f, 0.0f, 2000.0f}, RELATION_ENEMY);
    Frames(1);
    CFilter filter(pOwner);
    filter.Update(0.1f);
    ASSERT_EQ(StatusOf(filter, pTarget), NAI::Visible);
    filter.SetNightLookDistance(1500.0f);
    for (int i = 0; i < 6; ++i)
        filter.Update(0.2f);
    EXPECT_EQ(StatusOf(filter, pTarget), NAI::Detected);

    CurrentFrame().fRealStep = kFrameTime;
    bool bSeenEarly = false;
    for (int i = 0; i < FramesFor(4.5f); ++i) {
        pTarget->SetSearchLighted();
        Frames(1);
        filter.Update(kFrameTime);
        if (i < FramesFor(2.5f))
            bSeenEarly |= StatusOf(filter, pTarget) == NAI::Visible;
    }
    EXPECT_FALSE(bSeenEarly) << "a moment in the light is not enough";
    EXPECT_EQ(StatusOf(filter, pTarget), NAI::Visible) << "lit for 3 s and seen at the next pass";
}

TEST_F(FilterSightTest, LandAndSmokeAcrossTheLineOfSightHideAVessel)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    CNavalObject* pTarget = Vessel("Transport", {0.0f, 0.0f, 1500.0f}, RELATION_ENEMY);
    Frames(1);
    CFilter filter(pOwner);
    EXPECT_TRUE(filter.CanSee(pTarget));
    for (int nGroup : {int(PhysicsAPI::GROUP_LAND), 17, 26}) {
        SCOPED_TRACE(nGroup);
        {
            Blocker blocker(nGroup, {0.0f, 0.0f, 700.0f}, {200.0f, 200.0f, 50.0f});
            EXPECT_FALSE(filter.CanSee(pTarget));
        }
        EXPECT_TRUE(filter.CanSee(pTarget)) << "clear again once it is gone";
    }
    Blocker other(PhysicsAPI::GROUP_NAVAL, {0.0f, 0.0f, 700.0f}, {200.0f, 200.0f, 50.0f});
    EXPECT_TRUE(filter.CanSee(pTarget)) << "other groups do not block a look";
}

TEST_F(FilterSightTest, ASmokeScreenAcrossTheLineOfSightHidesAVessel)
{
    CNavalObject* pOwner = Vessel("Elco", {0.0f, 0.0f, 0.0f}, RELATION_FRIEND);
    CNavalObject* pTarget = Vessel("Transport", {0.0f, 0.0f, 1500.0f}, RELATION_ENEMY);
    Frames(1);
    CFilter filter(pOwner);
    ASSERT_TRUE(filter.CanSee(pTarget));
    // A smoke of two emitters: the second one's cloud, 600 across, keeps a
    // trigger sphere of about 100 between the two vessels.
    auto* pEffect = new CAbstract3DObject();
    for (float fHalf : {10.0f, 300.0f}) {
        auto* pEmitter = new CParticleEmitter(nullptr);
        pEmitter->SetOwnBox(AABB(float3{-fHalf, -50.0f, -50.0f}, float3{fHalf, 50.0f, 50.0f}));
        pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        pEffect->AttachChild(pEmitter);
    }
    auto* pSmoke = new CSmokeTrigger(pEffect);
    pSmoke->GetPhysModel()->GetActor(0)->SetGlobalPosition({0.0f, 0.0f, 700.0f});
    pSmoke->UpdateShapes(pEffect);
    EXPECT_FALSE(filter.CanSee(pTarget)) << "the smoke hides the transport";
    pSmoke->Release();
    EXPECT_TRUE(filter.CanSee(pTarget)) << "seen again once the smoke is gone";
}

// A transport laying smoke across the line between the two: once the cloud
// has grown the target is hidden, and seen again after the smoke has faded.
// The layer is a friend, or an enemy the player's side has not sighted (not
// shown): its smoke hides all the same.
TEST_F(FilterSightTest, ATendersSmokeAcrossTheLineOfSightHidesAVesselUntilItFades)
{
    UseParticles();
    CNavalSmokeTender::RegisterKind();
    const struct {
        const char* pszLayer;
        int32_t nRelation;
        bool bShown;
    } cases[] = {
        {"a friend", RELATION_FRIEND, true},
        {"an enemy nobody has sighted", RELATION_ENEMY, false},
    };
    float fX = -3000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLayer);
        // Each scene beside the last, so no cloud of before lies between.
        fX += 3000.0f;
        CNavalObject* pOwner = Vessel("Elco", {fX, 0.0f, 0.0f}, RELATION_FRIEND);
        CNavalObject* pTarget = Vessel("Transport", {fX, 0.0f, 1500.0f}, RELATION_ENEMY);
        // Between the two and lying along the line of sight, so the smoke
        // from her stern rises across it.
        CNavalObject* pLayer = Vessel("Transport", {fX, 0.0f, 700.0f}, c.nRelation);
        // Long enough for the vessels to take in who has sighted them.
        Frames(FramesFor(1.0f));
        ASSERT_EQ(pLayer->IsShown(), c.bShown);
        CFilter filter(pOwner);
        ASSERT_TRUE(filter.CanSee(pTarget));
        ASSERT_TRUE(pLayer->SwitchSmokeTender());
        // Waited for: the smoke to hide the target, within its minute of stock.
        bool bHidden = false;
        for (int i = 0; i < FramesFor(60.0f) && !bHidden; ++i) {
            Frames(1);
            bHidden = !filter.CanSee(pTarget);
        }
        EXPECT_TRUE(bHidden) << "the smoke hides the transport";
        EXPECT_EQ(pLayer->IsShown(), c.bShown) << "while she lays it";
        pLayer->SwitchSmokeTender();
        // Waited for: the cloud to fade and the target to show again.
        bool bSeen = false;
        for (int i = 0; i < FramesFor(120.0f) && !bSeen; ++i) {
            Frames(1);
            bSeen = filter.CanSee(pTarget);
        }
        EXPECT_TRUE(bSeen) << "seen again once the smoke is gone";
    }
    CNavalObject::RegisterItem("smoke_tender", nullptr);
}

} // namespace
