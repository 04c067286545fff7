// The part tree of an aircraft: its mass, its merged state, its joints on
// real bodies, breaking off, sinking and the hits it takes.
#include "AirPlanePartFixture.h"

#include "physics/PhysJoint.h"
#include "physics/PhysOwner.h"
#include "world/HitSources.h"

#include <cmath>

namespace airtest {

namespace {

using Part = CAirPlane::CPart;
using State = Part::SPartState;

// Searches the direct children only and compares addresses without reading through p, so it can be
// asked about a part that may already have been released.
bool InScene(const CAbstract3DObject& root, const void* p)
{
    for (uint32_t i = 0; i < root.GetChildCount(); ++i)
        if (static_cast<const void*>(root.GetChild(i)) == p)
            return true;
    return false;
}

// An explosion body that deals a fixed damage where it reaches.
class FakeExplosion : public CAbstractInteractiveObject, public IExplosionHit {
public:
    float GetBoundingRadius() const override { return 1.0f; }
    int32_t GetKind() const override { return 0; }
    CAbstractInteractiveObject* GetAttacker() override { return pAttacker; }
    CAbstractInteractiveObject* GetTarget() override { return nullptr; }
    int32_t GetRelation() const override { return 0; }
    bool IsUnderwater() const override { return false; }
    bool IsPlayerShot() const override { return bPlayer; }
    float3 GetCentre() const override { return {}; }
    float GetPower() const override { return 1.0f; }
    float GetMaxRadius() const override { return 10.0f; }
    // Remembers a single object, which is enough because each case makes a new explosion and
    // offers it one part. Setting pHit beforehand makes that part count as already hit.
    bool WasObjectHit(const CAbstractInteractiveObject* p) const override { return p == pHit; }
    void AddHitObject(CAbstractInteractiveObject* p) override { pHit = p; }
    bool IsCounted() const override { return true; }
    void SetCounted() override {}
    void CountHit() override {}
    void SetArmorFactor(float) override {}
    float GetDirectHitDamage(const float3&) const override { return 10.0f; }
    float GetDamageAt(const float3&) const override { return 10.0f; }

    CAbstractInteractiveObject* pAttacker = nullptr;
    const CAbstractInteractiveObject* pHit = nullptr;
    bool bPlayer = false;
};

} // namespace

using AirPlanePartTest = AirPlanePartFixture;

// Merge treats each kind of field by its own rule, and the values are picked to tell the rules
// apart. Bombs add up, 2 + 3 = 5; health takes the lower of 0.5 and 0.75; the aileron and gun
// flags, each set on one side only, both end up set.
TEST(AirPlanePartState, MergeOrsFlagsAddsCountersCopiesEngineAndTakesTheLowerHealth)
{
    State d;
    d.m_bAileronsOk = 1;
    d.m_bEngineIdle = 1;
    d.m_nBombsReady = 2;
    d.m_fHealth = 0.5f;
    State s;
    s.m_bAttached = 0;
    s.m_bGunsLoaded = 1;
    // The target holds 1 here, which an OR would keep; ending at 0 shows that the engine fields
    // are copied.
    s.m_bEngineIdle = 0;
    s.m_bEngineAtMax = 1;
    s.m_nBombsReady = 3;
    s.m_nTorpedoBaysOpen = 1;
    s.m_fHealth = 0.75f;
    d.Merge(s);
    EXPECT_EQ(d.m_bAttached, 0);
    EXPECT_EQ(d.m_bAileronsOk, 1);
    EXPECT_EQ(d.m_bGunsLoaded, 1);
    EXPECT_EQ(d.m_bEngineIdle, 0);
    EXPECT_EQ(d.m_bEngineAtMax, 1);
    EXPECT_EQ(d.m_nBombsReady, 5);
    EXPECT_EQ(d.m_nTorpedoBaysOpen, 1);
    EXPECT_FLOAT_EQ(d.m_fHealth, 0.5f);
    // Empties the counts but leaves the flags, so a new round of merging doesn't add to an old
    // total.
    d.ClearCounters();
    EXPECT_EQ(d.m_nBombsReady, 0);
    EXPECT_EQ(d.m_nTorpedoBaysOpen, 0);
    EXPECT_EQ(d.m_bGunsLoaded, 1);
}

// The root itself isn't listed. Its children come first in the order of attachment, b and c; then
// the walk goes back from the last child, giving f under c before e and d under b. Below the first
// level siblings come out reversed, so the list doesn't follow the order of attachment.
TEST(AirPlanePartTree, PartsAreCollectedChildrenFirstThenEachSubtreeFromTheLast)
{
    auto* pA = new Part();
    Part* b = new Part();
    Part* c = new Part();
    Part* d = new Part();
    Part* e = new Part();
    Part* f = new Part();
    pA->AttachPart(b, StringA());
    pA->AttachPart(c, StringA());
    b->AttachPart(d, StringA());
    b->AttachPart(e, StringA());
    c->AttachPart(f, StringA());
    ARRAY<Part*> parts;
    pA->CollectParts(parts);
    const Part* expected[] = {b, c, f, e, d};
    ASSERT_EQ(parts.GetSize(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(parts[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(f->GetDamage(), 0.0f) << "no child parts";
    pA->Release();
}

// With 100 at x = 0 and 50 at x = 2 the common centre is at 100 / 150 = 2/3. The two centres lie
// 2/3 and 4/3 from it, which adds 44.4 + 88.9 = 133.3 to the inertia about z. About x the offsets
// add nothing, so the bodies' own values are simply summed.
TEST_F(AirPlanePartTest, MassCentreAndInertiaFollowTheParallelAxisRuleAndFakeInertiaReplacesOnlyItsAxes)
{
    BoxPart* pMain = MainAt(100.0f, 100.0f);
    BoxPart* pWing = Mount(pMain, 50.0f, 2.0f);
    // A zero keeps the computed value of its axis and a non-zero one replaces it, so only y is
    // overridden.
    pMain->PhysParams().m_vcFakeInertiaMoment = {0.0f, 7.0f, 0.0f};
    pMain->ComputeMassProperties();
    const float3 i1 = pMain->GetActor()->GetMassSpaceInertiaTensor();
    const float3 i2 = pWing->GetActor()->GetMassSpaceInertiaTensor();
    const auto& p = pMain->PhysParams();
    EXPECT_NEAR(p.m_fTreeMass, 150.0f, 1e-3f);
    EXPECT_NEAR(p.m_vcTreeCenter.x, 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(p.m_vcTreeCenter.y, 0.0f, 1e-5f);
    // Offsets of the two centres from the common one along x.
    const float fOffsets = 100.0f * (2.0f / 3.0f) * (2.0f / 3.0f) + 50.0f * (4.0f / 3.0f) * (4.0f / 3.0f);
    EXPECT_NEAR(p.m_vcTreeInertia.x, i1.x + i2.x, 1e-2f);
    EXPECT_FLOAT_EQ(p.m_vcTreeInertia.y, 7.0f);
    EXPECT_NEAR(p.m_vcTreeInertia.z, i1.z + i2.z + fOffsets, 1e-2f);
}

// The wing reports one bomb in all four frames but loaded guns only in the first. The count must
// stay at 1 and not climb to 4, so no frame may add to the total of the one before. The guns flag
// still shows after the second frame and is gone after the fourth.
TEST_F(AirPlanePartTest, AStateFlagClearsAndACounterHoldsOnceItsReportStops)
{
    BoxPart* pMain = MainAt(100.0f);
    BoxPart* pWing = Mount(pMain, 10.0f, 2.0f);
    Pose(pMain);
    for (int i = 0; i < 4; ++i) {
        pWing->OwnState().m_nBombsReady = 1;
        pWing->OwnState().m_bGunsLoaded = i == 0;
        Frames(1);
        if (i == 1)
            EXPECT_EQ(pMain->GetAccumulatedState().m_bGunsLoaded, 1);
    }
    EXPECT_EQ(pMain->GetAccumulatedState().m_nBombsReady, 1);
    EXPECT_EQ(pMain->GetAccumulatedState().m_bGunsLoaded, 0);
}

// The heights 11 and 9 lie on either side of the limit that decides what a break does. Above it
// the part moves to the scene root and its parent stays whole; below it the part stays mounted and
// the parent breaks too.
TEST_F(AirPlanePartTest, ABrokenPartComesLooseWithAKickHighUpAndDragsItsParentDownLow)
{
    struct Case {
        float fHeight;
        bool bLoose;
    };
    for (const Case c : {Case{11.0f, true}, Case{9.0f, false}}) {
        SCOPED_TRACE(c.fHeight);
        BoxPart* pMain = MainAt(c.fHeight);
        BoxPart* pWing = Mount(pMain, 10.0f, 2.0f);
        pWing->PhysParams().m_fBreakForce = 1e9f;
        pWing->PhysParams().m_fBreakTorque = 1e9f;
        pWing->PhysParams().m_fBrkConstant = 20.0f;
        pWing->PhysParams().m_fBrkAngConstant = 5.0f;
        pWing->PhysParams().m_fBrkCoefficient = 1.0f;
        Fall(pMain);
        ASSERT_NE(pWing->GetJoint(), nullptr);
        EXPECT_FALSE(pWing->IsKinematic());
        Frames(1);
        // HP stops at 0 and doesn't go to -900. The damage only requests the break, and the next
        // frame carries it out; the checks on both sides of Frames hold that order in place.
        pWing->TakeDamage(1000.0f, {});
        EXPECT_FLOAT_EQ(pWing->GetHP(), 0.0f);
        EXPECT_TRUE(pWing->IsBreakOffRequested());
        Frames(1);
        EXPECT_FALSE(pWing->IsBreakOffRequested());
        EXPECT_TRUE(pWing->IsBroken());
        EXPECT_EQ(pWing->GetParent() == static_cast<CAbstract3DObject*>(m_pRoot), c.bLoose);
        EXPECT_EQ(pMain->GetChildParts().GetSize(), c.bLoose ? 0u : 1u);
        EXPECT_EQ(pMain->ChildBrokeOff(), c.bLoose);
        EXPECT_EQ(pMain->IsBroken(), !c.bLoose);
        EXPECT_EQ(pMain->GetAccumulatedState().m_bAttached, 0) << "the parent separated too";
        if (c.bLoose) {
            EXPECT_EQ(pWing->GetJoint(), nullptr);
            // Both bodies fall, so taking the difference removes the shared motion and leaves the
            // push.
            const float3 dv = pWing->GetActor()->GetLinearVelocity() - pMain->GetActor()->GetLinearVelocity();
            EXPECT_GT(LengthSq(dv), 1e-4f) << "the kick";
            // A loose part hangs at the scene root and no longer goes with pMain, so it needs its
            // own release before the next case; in the low case it is still mounted.
            pWing->Release();
        }
        pMain->Release();
    }
}

// No damage is dealt here: the joint itself gives way. The tip's sideways speed of 80 has to be
// held by a joint that bears 50, while the one above it bears 1e12.
TEST_F(AirPlanePartTest, AnOverloadedJointLetsOnlyItsLowerPartGo)
{
    BoxPart* pMain = MainAt(200.0f);
    BoxPart* pMid = Mount(pMain, 10.0f, 2.0f);
    BoxPart* pTip = Mount(pMid, 10.0f, 2.0f);
    pMid->PhysParams().m_fBreakForce = 1e12f;
    pMid->PhysParams().m_fBreakTorque = 1e12f;
    pTip->PhysParams().m_fBreakForce = 50.0f;
    pTip->PhysParams().m_fBreakTorque = 50.0f;
    Fall(pMain);
    pTip->GetActor()->SetLinearVelocity({0.0f, 0.0f, 80.0f});
    Frames(5);
    EXPECT_EQ(pTip->GetParent(), static_cast<CAbstract3DObject*>(m_pRoot));
    EXPECT_EQ(pTip->GetJoint(), nullptr);
    EXPECT_EQ(pMid->GetParent(), pMain);
    ASSERT_NE(pMid->GetJoint(), nullptr);
    EXPECT_NE(pMid->GetJoint()->GetSDKJoint(), nullptr) << "the upper joint holds";
    EXPECT_FALSE(pMid->IsBroken());
    EXPECT_TRUE(pMid->ChildBrokeOff());
    EXPECT_EQ(pMid->GetChildParts().GetSize(), 0u);
    Frames(5);
    EXPECT_EQ(pMid->GetParent(), pMain) << "it separates once";
}

// The depth limit lies between -40 and -60. A main part at the scene root counts as loose even
// with another mounted under it, so pMain goes as well as pLoose.
TEST_F(AirPlanePartTest, ALoosePartFarUnderWaterIsReleasedWhileOneInATreeStays)
{
    BoxPart* pMain = MainAt(-60.0f);
    Mount(pMain, 10.0f, 2.0f);
    BoxPart* pLoose = MainAt(-60.0f);
    Pose(pMain);
    // Set by hand because Pose uses the latest m_vcPlace, which each MainAt call overwrites. The
    // shift of 20 keeps this box clear of the tree already posed at the same depth.
    m_vcPlace = {20.0f, -60.0f, 0.0f};
    Pose(pLoose);
    BoxPart* pHigh = MainAt(-40.0f);
    Pose(pHigh);
    Frames(1);
    EXPECT_FALSE(InScene(*m_pRoot, pLoose));
    EXPECT_FALSE(InScene(*m_pRoot, pMain));
    EXPECT_TRUE(InScene(*m_pRoot, pHigh));
}

TEST_F(AirPlanePartTest, AKinematicTreeIgnoresVelocitiesButTakesItsPose)
{
    BoxPart* pMain = MainAt(100.0f);
    BoxPart* pWing = Mount(pMain, 10.0f, 3.0f);
    Pose(pMain);
    pMain->SetTreeLinearVelocity({5.0f, 0.0f, 0.0f});
    pMain->SetTreeForwardVelocity(50.0f);
    EXPECT_LT(LengthSq(pWing->GetActor()->GetLinearVelocity()), 1e-6f);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({10.0f, 50.0f, 0.0f});
    pMain->SetTreePose(mx);
    // The main part is placed at x = 10 and the wing is mounted 3 further on, hence 13. No frame
    // has run, so the pose reaches the body at once.
    EXPECT_NEAR(pWing->GetActor()->GetGlobalPoseSDK().Translation().x, 13.0f, 1e-4f);
    // A mounted part's local matrix holds its place in the scene and not its offset from the
    // parent, which would give a y of 0 here.
    EXPECT_NEAR(pWing->GetLocalMatrix().Translation().y, 50.0f, 1e-4f);
}

// A hit takes two steps: OnContact filters it and records the part with the explosion, then Update
// turns it into damage. Checking after each step shows that a refused hit is neither recorded nor
// dealt.
TEST_F(AirPlanePartTest, AnExplosionHitsAPartOnceUnlessItsModeOrOwnerFiltersIt)
{
    CAirPlane* pAirPlane = FromText(kFlyable);
    auto* pOwn = static_cast<CAbstractInteractiveObject*>(pAirPlane);
    auto* pStranger = static_cast<CAbstractInteractiveObject*>(new BoxPart(1.0f, 1.0f));
    m_pRoot->AttachChild(pStranger);
    struct Case {
        int32_t nMode;
        bool bOwn;
        bool bPlayer;
        bool bHitBefore;
        bool bDamaged;
    };
    // The columns are mode, own aircraft, player's shot, already hit and the expected damage. Mode
    // 0 refuses the aircraft's own explosion, mode 1 refuses the player's, and mode 2 takes the
    // player's but not another's. The last row repeats the first with the part already recorded,
    // and no damage follows.
    const Case cases[] = {
        {0, false, false, false, true}, {0, true, false, false, false}, {1, false, true, false, false},
        {2, false, false, false, false}, {2, false, true, false, true}, {0, false, false, true, false},
    };
    // One body serves all the cases, so its owner is set anew in each: an explosion lives for a
    // single pass of the loop.
    CPhysActor blast(PhysicsAPI::GROUP_EXPLOSION, false, false);
    // Taken by reference, as the trace works out the row's index from the element's address; a
    // copy would not lie in the array.
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        BoxPart* pPart = MainAt(100.0f);
        pPart->BindToAircraft(*pAirPlane);
        pAirPlane->GetControls()->m_eHitMode = c.nMode;
        FakeExplosion explosion;
        explosion.pAttacker = c.bOwn ? pOwn : pStranger;
        explosion.bPlayer = c.bPlayer;
        if (c.bHitBefore)
            explosion.pHit = pPart;
        blast.SetOwner(&explosion);
        PhysContactInfo info;
        info.pActor = pPart->GetActor();
        info.pOther = &blast;
        pPart->OnContact(info);
        EXPECT_EQ(explosion.pHit == pPart, c.bDamaged || c.bHitBefore);
        EXPECT_EQ(pPart->GetHP(), 100.0f) << "the physics step only keeps the hit";
        pPart->Update(float4x3::Identity());
        EXPECT_EQ(pPart->GetHP() < 100.0f, c.bDamaged);
        pPart->Release();
    }
    // The last explosion is already gone, so the pointer to it is cleared before blast itself is
    // destroyed.
    blast.SetOwner(nullptr);
}

namespace {

// A shell that strikes a part, fired by an owner, maybe from the player's gun.
class FakeShell : public IPhysOwner, public IShellHit {
public:
    float GetBoundingRadius() const override { return 0.1f; }
    CAbstract3DObject* GetOwner() const override { return pOwner; }
    float GetMass() const override { return 10.0f; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 600.0f}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
    float GetCalibre() const override { return 0.02f; }
    float GetMarkScale() const override { return 1.0f; }
    StringA GetMarkKind() const override { return StringA(); }
    // Notes the material instead of playing anything. The string stays empty until the part calls
    // this, so finding Metal in it proves that the shell passed the filter.
    void PlayImpactEffects(const float3&, const StringA& sMaterial, const float3&) override
    {
        sPlayedOn = sMaterial;
    }
    bool IsPlayerShot() const override { return bPlayer; }

    CAbstract3DObject* pOwner = nullptr;
    bool bPlayer = false;
    StringA sPlayedOn;
};

} // namespace

// The last row shows that the owner is checked on top of the mode: mode 2 accepts a player's shot,
// yet not one from the part's own aircraft. A shell with a null owner counts as a stranger's and
// still hits.
TEST_F(AirPlanePartTest, ABulletHitsAPartUnlessItsModeOrOwnerFiltersIt)
{
    CAirPlane* pAirPlane = FromText(kFlyable);
    struct Case {
        int32_t nMode;
        bool bOwn;
        bool bPlayer;
        bool bHit;
    };
    const Case cases[] = {
        {0, false, false, true}, {0, true, false, false}, {0, false, true, true}, {1, false, true, false},
        {2, false, false, false}, {2, false, true, true}, {2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        BoxPart* pPart = MainAt(100.0f);
        pPart->BindToAircraft(*pAirPlane);
        pAirPlane->GetControls()->m_eHitMode = c.nMode;
        FakeShell shell;
        shell.pOwner = c.bOwn ? static_cast<CAbstract3DObject*>(pAirPlane) : nullptr;
        shell.bPlayer = c.bPlayer;
        ProjectileHitReport report;
        report.pProjectile = &shell;
        pPart->OnObjectEvent(report);
        EXPECT_EQ(shell.sPlayedOn == StringA("Metal"), c.bHit) << "the effects of the part's material";
        pPart->Update(float4x3::Identity());
        EXPECT_EQ(pPart->GetHP() < 100.0f, c.bHit);
        pPart->Release();
    }
}

// Both sides are missing here: the part is bound to no aircraft and the explosion has no attacker.
// The contact has to get through with neither.
TEST_F(AirPlanePartTest, AnExplosionWithoutOwnerLeavesAPartWithoutAircraftAlone)
{
    BoxPart* pPart = MainAt(100.0f);
    FakeExplosion explosion;
    CPhysActor blast(PhysicsAPI::GROUP_EXPLOSION, false, false);
    blast.SetOwner(&explosion);
    PhysContactInfo info;
    info.pOther = &blast;
    pPart->OnContact(info);
    // Without this update the check would prove nothing, as a kept hit shows in the HP only
    // afterwards.
    pPart->Update(float4x3::Identity());
    EXPECT_FLOAT_EQ(pPart->GetHP(), 100.0f);
    blast.SetOwner(nullptr);
}

} // namespace airtest

namespace airtest {

namespace {

// A component that notes what its part tells it.
class NotingComponent : public CAirPlaneComponent {
public:
    NotingComponent(const char* pszName, int* pDestroyed) : m_pDestroyed(pDestroyed) { m_sName = pszName; }
    ~NotingComponent() override { ++*m_pDestroyed; }
    bool Update(const float4x3&) override
    {
        ++nUpdates;
        return true;
    }
    void ApplyForces(const float4x3&) override { ++nForces; }
    void OnMassChanged(float fMass, const float3&) override { fLastMass = fMass; }
    void OnPartDamaged(float fAmount) override { fDamage += fAmount; }
    // Stores whether the component was alive at the moment of the call, since it is dead by the
    // time the test looks; this shows that the notice comes before the end.
    void OnSeparated() override { bSeparatedAlive = !IsDead(); }

    int nUpdates = 0;
    int nForces = 0;
    float fLastMass = 0.0f;
    float fDamage = 0.0f;
    bool bSeparatedAlive = false;

private:
    int* m_pDestroyed;
};

} // namespace

// Follows two components from binding to destruction. They share the name gun on purpose: a lookup
// gives the one added last, while collecting finds both.
TEST_F(AirPlanePartTest, AComponentHearsOfItsPartsLifeAndGoesWithIt)
{
    int nDestroyed = 0;
    CAirPlane* pAirPlane = FromText(kFlyable);
    BoxPart* pMain = MainAt(100.0f, 100.0f);
    BoxPart* pWing = Mount(pMain, 50.0f, 2.0f);
    auto* pFirst = new NotingComponent("gun", &nDestroyed);
    auto* pLast = new NotingComponent("gun", &nDestroyed);
    pWing->AddComponent(pFirst);
    pWing->AddComponent(pLast);
    // Binding reaches down the tree, so components on the wing hear of the mass too, and they are
    // given the whole tree's 100 + 50 = 150 instead of the wing's 50.
    pMain->BindToAircraft(*pAirPlane);
    EXPECT_EQ(pLast->GetPart(), pWing);
    EXPECT_TRUE(pLast->GetLocatorMatrix() == float4x3::Identity()) << "no node: the part's own frame";
    EXPECT_NEAR(pLast->fLastMass, 150.0f, 1e-3f) << "the tree's mass";
    EXPECT_EQ(pWing->FindComponent(StringA("gun")), pLast);
    EXPECT_EQ(pWing->FindComponent(StringA("bomb")), nullptr);
    ARRAY<CAirPlaneComponent*> all;
    pMain->CollectComponents(all);
    EXPECT_EQ(all.GetSize(), 2u);

    pWing->SetDamageLocked(true);
    pWing->TakeDamage(5.0f, {});
    EXPECT_FLOAT_EQ(pWing->GetHP(), 100.0f);
    EXPECT_FLOAT_EQ(pFirst->fDamage, 5.0f) << "told even when locked";

    pMain->ActivateTree();
    Pose(pMain);
    pMain->SetKinematic(false);
    Frames(2);
    EXPECT_EQ(pFirst->nUpdates, 2);
    EXPECT_EQ(pFirst->nForces, 0) << "the part still belongs to its aircraft";
    pWing->SetDamageLocked(false);
    pWing->TakeDamage(1000.0f, {});
    Frames(2);
    EXPECT_TRUE(pFirst->bSeparatedAlive);
    EXPECT_TRUE(pFirst->IsDead());
    EXPECT_GT(pFirst->nForces, 0) << "loose, the part flies on its body";
    // The wing has left pMain, so it is released on its own. Its components are destroyed with it,
    // and nDestroyed has to outlive them.
    pWing->Release();
    EXPECT_EQ(nDestroyed, 2);
}

} // namespace airtest
