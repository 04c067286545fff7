// Floating debris of the ambient groups: floating, breaking into fragments,
// bullets, explosions, sleeping far from the camera; and the fragments'
// flight, splashes and sinking.
#include "GroupFixture.h"

#include "../naval/FixedExplosion.h"
#include "ambient/CGR_FloaThings.h"
#include "ambient/CGR_Fragment.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/ProjectileHitReport.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ambienttest::GroupFixture;

// A projectile of a given mass and speed.
class GroupShell : public CAbstractInteractiveObject, public IWeaponHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return fMass; }
    float3 GetVelocity() const override { return vcVelocity; }
    void SetArmorFactor(float) override {}
    // A neutral factor, so armour does not alter the losses the tests calculate.
    float GetArmorFactor() const override { return 1.0f; }
    // With the speed of 800 below this gives a momentum of 0.05 * 800 = 40, the figure behind the
    // bullet losses of 120 to 400.
    float fMass = 0.05f;
    float3 vcVelocity{0.0f, 0.0f, 800.0f};
};

// A blast of radius 16 with a body of the explosions' group.
struct GroupBlast : IPhysOwner, navaltest::FixedExplosion {
    GroupBlast() : model(PhysicsAPI::GROUP_EXPLOSION)
    {
        pActor = model.AddActor(true);
        pActor->SetCollisionGroup(PhysicsAPI::GROUP_EXPLOSION);
        // A contact carries only the two actors, so the owner set here is the link from the body
        // back to the blast. The pointer is raw, so the object must stay where it was built while
        // the actor exists.
        pActor->SetOwner(this);
    }
    // Releasing the model here takes the actor away before its owner is gone.
    ~GroupBlast() override { model.Release(); }
    float GetBoundingRadius() const override { return 1.0f; }
    CPhysModel model;
    CPhysActor* pActor = nullptr;
};

// A vessel's body moving at a set velocity.
class RammingHull : public CAbstractInteractiveObject {
public:
    // Sets up a body in the naval group with this object as its owner, which lets a contact
    // handler find the hull behind the actor.
    RammingHull() : model(PhysicsAPI::GROUP_NAVAL)
    {
        pActor = model.AddActor(true);
        pActor->SetCollisionGroup(PhysicsAPI::GROUP_NAVAL);
        pActor->SetOwner(this);
    }
    ~RammingHull() override { model.Release(); }
    // The speed of a ram is reported by the owner, not taken from the simulated body, so a test
    // can set it without moving anything.
    float3 GetVelocity() const override { return vcVelocity; }
    CPhysModel model;
    CPhysActor* pActor = nullptr;
    float3 vcVelocity;
};

// Loads single floating things and builds hit reports. Hits and contacts are passed straight to
// the thing's handlers, so damage can be checked without simulating a collision.
class GroupDebrisTest : public GroupFixture {
protected:
    CGR_FloaThings& Thing(const char* pszKind, const char* pszName = "T")
    {
        // The comparison goes through std::string so that the text is compared, not the pointers.
        // Boards use the box mesh, as only barrels have their own here.
        Load(Template("FLOAT", pszName, pszKind == std::string("BARREL") ? "barrel_part.vq" : "box_part.vq", 1, 5.0f,
                      0.0f, pszKind));
        return Member<CGR_FloaThings>(pszName);
    }
    static ProjectileHitReport Hit(GroupShell& shell, const float3& vcAt)
    {
        ProjectileHitReport report;
        // The report only points at the shell, so the shell must outlive it. The hit kind keeps
        // its default, which the thing treats as a bullet.
        report.pProjectile = &shell;
        report.vcPoint = vcAt;
        report.vcDirection = {0.0f, 0.0f, 1.0f};
        return report;
    }
};

TEST_F(GroupDebrisTest, SubKindsSetTheirRecordOverTheDefaults)
{
    struct Case {
        const char* pszKind;
        float fRadius, fStrength;
        const char* pszMesh;
    };
    for (const Case& c : {Case{"BARREL", 0.8f, 500.0f, "barrel_part.vq"}, Case{"BOX", 0.8f, 150.0f, "box_part.vq"},
                          Case{"BOARD", 0.7f, 999999.0f, "box_part.vq"}}) {
        CGR_FloaThings& thing = Thing(c.pszKind);
        EXPECT_EQ(thing.m_sKind, c.pszKind);
        EXPECT_EQ(thing.m_fRadius, c.fRadius);
        EXPECT_EQ(thing.GetStrength(), c.fStrength);
        EXPECT_EQ(thing.GetMeshName(), c.pszMesh);
        ASSERT_NE(thing.GetActor(), nullptr);
        EXPECT_EQ(thing.GetActor()->GetCollisionGroup(), 14);
        // Each pass loads a thing under the same name T, so the manager is emptied first. The
        // reference taken above must not be used after this.
        CGR_GeneralManager::Instance().Release();
    }
    // An unknown sub-kind keeps the defaults at the origin.
    Load(Template("FLOAT", "U", "box_part.vq", 2, 5.0f, 0.0f, "CRATE", {40.0f, 0.0f, 40.0f}));
    // The second of two members is checked. It stays at the origin although the template asks for
    // (40, 0, 40), and its strength is 200, not the 500 of a real BARREL record, even though its
    // kind reads BARREL.
    const CGR_FloaThings& plain = Member<CGR_FloaThings>("U", 1);
    EXPECT_EQ(plain.m_vcPosition, float3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(plain.GetStrength(), 200.0f);
    EXPECT_EQ(plain.m_sKind, "BARREL");
}

TEST_F(GroupDebrisTest, AThingBelowTheSurfaceRisesToFloat)
{
    CGR_FloaThings& thing = Thing("BOX");
    CPhysActor* pActor = thing.GetActor();
    ASSERT_NE(pActor, nullptr);
    // The body starts 4 below a water surface at height 1. After 300 steps of 1/30, that is 10
    // seconds, it must have settled within 1 of that surface.
    pActor->SetGlobalPose(MatrixFromAngles(0.0f, 0.0f, 0.0f, float3{0.0f, -3.0f, 0.0f}));
    m_water.fHeight = 1.0f;
    // Only the physics is stepped, with no group update, so the lift has to be applied from within
    // the physics step.
    for (int i = 0; i < 300; ++i)
        PhysicsAPI::Instance().Simulate(1.0f / 30.0f);
    const float fHeight = pActor->GetGlobalPosition().y;
    EXPECT_GT(fHeight, 0.0f);
    EXPECT_LT(fHeight, 2.0f);
    EXPECT_TRUE(std::isfinite(pActor->GetGlobalPosition().y));
}

TEST_F(GroupDebrisTest, ABrokenThingLeavesTenFragmentsOfItsPartAboveItInFrags)
{
    CGR_FloaThings& first = Thing("BARREL", "A");
    Load(Template("FLOAT", "B", "box_part.vq", 1, 5.0f, 0.0f, "BOARD", {30.0f, 0.0f, 0.0f}));
    CGR_FloaThings& second = Member<CGR_FloaThings>("B");
    // The position is saved first because BreakApart moves the thing down to kGoneHeight.
    const float3 vcFirst = first.GetActor()->GetGlobalPosition();
    first.SetStrength(-1.0f);
    first.BreakApart();
    EXPECT_EQ(first.m_vcPosition.y, CGR_Ancestor::kGoneHeight);
    CGR_AbstractGeneral::Group* pFrags = FindGroup("Frags");
    ASSERT_NE(pFrags, nullptr);
    ASSERT_EQ(pFrags->members.size(), 10u);
    for (const CGR_Ancestor* pFragment : pFrags->members) {
        // All ten pieces start at the same point, 0.5 above the old body; only their velocities
        // can separate them.
        EXPECT_NEAR(Length(pFragment->m_vcPosition - (vcFirst + float3{0.0f, 0.5f, 0.0f})), 0.0f, 1e-4f);
        EXPECT_EQ(pFragment->m_pMeshEntry->path, "GROUPS/barrel_part.vq");
    }
    // Sunk out of sight, the broken thing is gone at its next update, with
    // its empty group.
    Step();
    EXPECT_EQ(FindGroup("A"), nullptr);
    // Another break-up joins the same group, which keeps its first centre.
    second.SetStrength(-5.0f);
    // Here the state alone is set to dead, so this one Step must both break the thing and remove
    // it along with its group.
    second.m_nState = CGR_Ancestor::kDead;
    Step();
    EXPECT_EQ(FindGroup("B"), nullptr);
    ASSERT_EQ(FindGroup("Frags"), pFrags);
    // Ten pieces of the barrel plus ten of the board. New members are appended, which is why the
    // last one is used to check the second mesh.
    EXPECT_EQ(pFrags->members.size(), 20u);
    EXPECT_EQ(pFrags->centre, (vcFirst + float3{0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(pFrags->members.back()->m_pMeshEntry->path, "GROUPS/box_part.vq");
}

TEST_F(GroupDebrisTest, BulletsWearThingsDownAndAnExplodingBarrelThrowsItsPiecesHigh)
{
    CGR_FloaThings& barrel = Thing("BARREL");
    barrel.SetExplosive(true);
    GroupShell shell;
    bool bExploded = false;
    // Whether a hit sets off an explosive barrel is random, so up to 30 are tried and the loop
    // stops at the first explosion.
    for (int i = 0; i < 30 && !bExploded; ++i) {
        // Restoring the strength before every hit keeps the barrel alive, since a hit costs at
        // most 1400, and makes the loss easy to read.
        barrel.SetStrength(5000.0f);
        barrel.OnHit(Hit(shell, barrel.m_vcPosition));
        const float fLoss = 5000.0f - barrel.GetStrength();
        // A blow of 3 to 10 times the bullet's momentum of 40.
        bExploded = barrel.GetBurst().y == 20.0f;
        if (bExploded) {
            EXPECT_EQ(barrel.GetBurst(), float3(0.0f, 20.0f, 0.0f));
            EXPECT_EQ(barrel.GetSpread(), 10.0f);
            // An explosion costs a further 1000 on top of the bullet's own 120 to 400.
            EXPECT_GE(fLoss, 1000.0f + 120.0f - 1e-2f);
            EXPECT_LE(fLoss, 1000.0f + 400.0f + 1e-2f);
        } else {
            EXPECT_EQ(barrel.GetBurst(), float3(0.0f, 5.0f, 0.0f));
            EXPECT_EQ(barrel.GetSpread(), 5.0f);
            EXPECT_GE(fLoss, 120.0f - 1e-2f);
            EXPECT_LE(fLoss, 400.0f + 1e-2f);
        }
    }
    EXPECT_TRUE(bExploded);
    EXPECT_GE(CGR_Ancestor::GetEffectCount("SplashTorpedoDrop"), 1u);
    // Only bullets count; the state turns to broken once the strength is gone.
    ProjectileHitReport rocket = Hit(shell, barrel.m_vcPosition);
    rocket.dwKind = 5;
    barrel.SetStrength(1.0f);
    barrel.OnHit(rocket);
    EXPECT_EQ(barrel.GetStrength(), 1.0f);
    // With explosions off the bullet still takes at least 120 from a strength of 1, so the state
    // must turn to dead without any luck.
    barrel.SetExplosive(false);
    barrel.OnHit(Hit(shell, barrel.m_vcPosition));
    EXPECT_EQ(barrel.m_nState, CGR_Ancestor::kDead);
}

TEST_F(GroupDebrisTest, ExplosionsWearBarrelsAndBoxesButNotBoards)
{
    for (const char* pszKind : {"BARREL", "BOX", "BOARD"}) {
        CGR_FloaThings& thing = Thing(pszKind);
        GroupBlast blast;
        // The blast lies 4 away on the negative x side. Its radius of 16 over that distance gives
        // the ratio of 4 used below.
        blast.vcCentre = thing.m_vcPosition - float3{4.0f, 0.0f, 0.0f};
        const float fBefore = thing.GetStrength();
        PhysContactInfo contact;
        contact.pActor = thing.GetActor();
        contact.pOther = blast.pActor;
        thing.OnContact(contact);
        const float fRatio = 16.0f / 4.0f;
        if (std::string(pszKind) == "BOARD") {
            EXPECT_EQ(thing.GetStrength(), fBefore);
        } else {
            // The loss is 5 to 10 times 16 * 4 = 64, so 320 to 640. A box starts at 150 and ends
            // at -170 or lower, which shows that strength is not held at zero.
            EXPECT_LE(thing.GetStrength(), fBefore - 5.0f * 16.0f * fRatio + 1e-2f) << pszKind;
            EXPECT_GE(thing.GetStrength(), fBefore - 10.0f * 16.0f * fRatio - 1e-2f) << pszKind;
        }
        // The pieces would fly back toward the blast.
        EXPECT_NEAR(thing.GetBurst().x, -fRatio, 1e-4f);
        EXPECT_EQ(thing.GetSpread(), 5.0f);
        // At the centre, or beyond the blast, nothing happens.
        for (const float3& vcOffset : {float3{}, float3{40.0f, 0.0f, 0.0f}}) {
            // An offset of zero would make the ratio 16 / 0, and 40 is outside the radius of 16.
            // Both must leave the strength exactly as it was.
            blast.vcCentre = thing.m_vcPosition - vcOffset;
            const float fStrength = thing.GetStrength();
            thing.OnContact(contact);
            EXPECT_EQ(thing.GetStrength(), fStrength);
        }
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GroupDebrisTest, ARamFasterThanTheThresholdWearsAThingDown)
{
    struct Case {
        const char* pszKind;
        float fSpeed;
        bool bWorn;
    };
    // The box gives way above 20, the board never.
    for (const Case& c : {Case{"BOX", 10.0f, false}, Case{"BOX", 30.0f, true}, Case{"BOARD", 60.0f, false}}) {
        CGR_FloaThings& thing = Thing(c.pszKind);
        RammingHull hull;
        const float3 vcThing = thing.GetActor()->GetGlobalPosition();
        // The hull sits 5 away along x, so the line between the bodies is the x axis. The sideways
        // speed of 2 along z therefore drops out of the burst.
        hull.pActor->SetGlobalPose(MatrixFromAngles(0.0f, 0.0f, 0.0f, vcThing - float3{5.0f, 0.0f, 0.0f}));
        hull.vcVelocity = {c.fSpeed, 0.0f, 2.0f};
        const float fBefore = thing.GetStrength();
        PhysContactInfo contact;
        contact.pActor = thing.GetActor();
        contact.pOther = hull.pActor;
        thing.OnContact(contact);
        // The vessel's speed along the line between the two bodies, thrown up.
        EXPECT_NEAR(thing.GetBurst().x, c.fSpeed, 1e-3f);
        EXPECT_NEAR(thing.GetBurst().y, 5.0f, 1e-6f);
        EXPECT_NEAR(thing.GetBurst().z, 0.0f, 1e-3f);
        const float fLength = Length(thing.GetBurst());
        if (c.bWorn) {
            // For the box at 30 the burst is (30, 5, 0), about 30.4 long. That gives a spread of
            // about 15.2 and a loss of roughly 304 to 1216, more than its strength of 150.
            EXPECT_NEAR(thing.GetSpread(), 0.5f * fLength, 1e-3f);
            EXPECT_LE(thing.GetStrength(), fBefore - 10.0f * fLength + 1e-2f);
            EXPECT_GE(thing.GetStrength(), fBefore - 40.0f * fLength - 1e-2f);
            EXPECT_EQ(thing.m_nState, CGR_Ancestor::kDead);
        } else {
            // A thing that is not worn still receives its burst; only strength and state stay
            // unchanged.
            EXPECT_EQ(thing.GetStrength(), fBefore) << c.pszKind << " " << c.fSpeed;
            EXPECT_EQ(thing.m_nState, CGR_Ancestor::kNormal);
        }
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GroupDebrisTest, AThingBeyond800FromTheCameraSleepsAndWakesWhenItComesBack)
{
    CGR_FloaThings& thing = Thing("BOX");
    CPhysActor* pActor = thing.GetActor();
    m_camera.vcEye = thing.m_vcPosition + float3{0.0f, 0.0f, 801.0f};
    Step();
    EXPECT_TRUE(thing.m_bAsleep);
    // Step only sets the flag from the camera distance; the next physics step passes it on to the
    // actor. Both calls are needed, for sleeping and for waking.
    thing.OnPhysicsStep();
    EXPECT_TRUE(pActor->IsSleeping());
    // The eye is placed again from the thing's current position, so any drift during the first
    // step cannot push the distance across the limit of 800.
    m_camera.vcEye = thing.m_vcPosition + float3{0.0f, 0.0f, 799.0f};
    Step();
    EXPECT_FALSE(thing.m_bAsleep);
    thing.OnPhysicsStep();
    EXPECT_FALSE(pActor->IsSleeping());
}

TEST_F(GroupDebrisTest, AFragmentSplashesEachTimeItCrossesTheSurfaceButNotOnItsFirstFrame)
{
    struct Case {
        float fStartHeight;
        float fUpSpeed;
        uint32_t nSplashes;
    };
    // Falling in from above; starting below and sinking; thrown up out of the
    // water and falling back.
    for (const Case& c : {Case{5.0f, 0.0f, 1u}, Case{-1.0f, 0.0f, 0u}, Case{-0.5f, 12.0f, 2u}}) {
        CGR_GeneralManager::SpawnParam burst;
        burst.vcBurst = {0.0f, c.fUpSpeed, 0.0f};
        CGR_GeneralManager::SpawnGroup({0.0f, c.fStartHeight, 0.0f}, 1, 0.0f, 0.0f, burst, "FRAGMENTS", "F",
                                       "box_part.vq");
        // Clearing the counts after spawning leaves only the splashes of this flight to be
        // counted.
        CGR_Ancestor::ResetEffectCounts();
        int nFrames = 0;
        // The group disappears with its only member, which ends the loop. The frame limit stops a
        // piece that never sinks from hanging the test.
        while (FindGroup("F") && nFrames < 20000) {
            Step(0.05f);
            ++nFrames;
        }
        EXPECT_EQ(FindGroup("F"), nullptr) << "it sinks and leaves below -50";
        EXPECT_EQ(CGR_Ancestor::GetEffectCount("SplashTorpedoDrop"), c.nSplashes) << c.fStartHeight;
    }
}

TEST_F(GroupDebrisTest, AFragmentThrownHardComesToRestInLongFramesInsteadOfReversing)
{
    CGR_GeneralManager::SpawnParam burst;
    // The throw is far beyond normal and the frames are half a second long. If slowing down took
    // away more speed than was left, the velocity would change sign and could grow with each frame
    // until it overflowed.
    burst.vcBurst = {20000.0f, 20000.0f, -20000.0f};
    burst.fSpread = 5000.0f;
    CGR_GeneralManager::SpawnGroup({0.0f, 5.0f, 0.0f}, 10, 0.0f, 0.0f, burst, "FRAGMENTS", "F", "box_part.vq");
    for (int i = 0; i < 50 && FindGroup("F"); ++i) {
        Step(0.5f);
        // The group is looked up again after each step, since the step may have removed it along
        // with its last piece.
        if (CGR_AbstractGeneral::Group* pGroup = FindGroup("F"))
            for (const CGR_Ancestor* pMember : pGroup->members) {
                const auto& fragment = dynamic_cast<const CGR_Fragment&>(*pMember);
                // The assertions stop at the first frame with a value that is not finite, and the
                // message gives that frame's index.
                ASSERT_TRUE(std::isfinite(Length(fragment.GetVelocity3()))) << i;
                ASSERT_TRUE(std::isfinite(Length(fragment.m_vcPosition))) << i;
            }
    }
}

} // namespace
