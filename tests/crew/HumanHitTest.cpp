// How hits reach a person and how one is judged: the blast table, the
// impulse of a crew-wide blast, the rag doll of a boat's crew against the
// torn corpse of a ship's, the officers of a network game, a client's
// refused hit, and a real explosion beside a deck.
#include "PeopleSeaFixture.h"

#include "crew/CHumanMesh.h"
#include "physics/RagDoll.h"
#include "view/CParticleEmitter.h"
#include "weapons/CExplosion.h"
#include "weapons/WeaponServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace crewtest {
namespace {

// Sends hits to people by blast, prepared HUMAN_HIT, projectile contact, bullet and explosion, and
// checks what becomes of them. HitProbe is shared static state: s_hits gathers the hits that were
// judged and s_bKills says whether they are accepted, so a test that counts hits clears the list
// first. NetworkRole installs itself as the global WeaponServices for as long as it lives and
// clears that pointer when destroyed. People are placed first and struck afterwards, mostly after
// Frames has run the scene, and delayed results such as retries, impulses and explosions need
// further frames before they can be read.
class NetworkRole : public WeaponServices {
public:
    explicit NetworkRole(int32_t nMode) : m_nMode(nMode) { WeaponServices::Set(this); }
    ~NetworkRole() override { WeaponServices::Set(nullptr); }
    int32_t GetNetworkMode() const override { return m_nMode; }
    int32_t m_nMode;
};

class HumanHitTest : public PeopleSeaFixture {
protected:
    // The blood effect hanging under the man's body, with its node (-1 none).
    static const CParticleEmitter* Blood(const CHumanObject& man, int& nNode)
    {
        // Stays -2 when no emitter is found, which a caller can tell from -1, an emitter without a
        // locator entry.
        nNode = -2;
        const CHumanMesh* pBody = man.GetActiveMesh();
        if (!pBody)
            return nullptr;
        for (uint32_t i = 0; i < pBody->GetChildCount(); ++i)
            if (const auto* pEmitter = dynamic_cast<const CParticleEmitter*>(pBody->GetChild(i))) {
                // The locator list may be shorter than the list of children, so the index is
                // checked before it is used.
                nNode = i < pBody->GetChildLocators().GetSize() ? pBody->GetChildLocators()[i] : -1;
                return pEmitter;
            }
        return nullptr;
    }
};

TEST_F(HumanHitTest, ABlastHitsByItsPowerAndDistance)
{
    // Hits are refused here so that one man lives through all the cases.
    HitProbe::s_bKills = false;
    CHumanObject& man = Man(float3{10.0f, 0.0f, 0.0f});
    Frames(1);
    const float3 vcMan = man.GetPosition();
    struct Case {
        float fPower;
        float fDistance;
        int32_t nType;  // 0: no hit
        float fForce;
    };
    // The rows bracket the limits. At power 100 the hit goes from type 4 to type 8 between 8.0 and
    // 8.6 and ends between 9.9 and 10.1. Power 14 does nothing even at 0.5, while 15 still hits at
    // 1.0.
    const Case cases[] = {
        {100.0f, 8.0f, 4, 0.0f}, {100.0f, 8.6f, 8, 2.0f}, {100.0f, 9.9f, 8, 2.0f},
        {100.0f, 10.1f, 0, 0.0f}, {14.0f, 0.5f, 0, 0.0f}, {15.0f, 1.0f, 4, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.fPower << " at " << c.fDistance);
        HitProbe::s_hits.clear();
        man.OnBlast(vcMan - float3{c.fDistance, 0.0f, 0.0f}, c.fPower, false);
        if (c.nType == 0) {
            EXPECT_TRUE(HitProbe::s_hits.empty());
            continue;
        }
        ASSERT_EQ(HitProbe::s_hits.size(), 1u);
        EXPECT_EQ(HitProbe::s_hits[0].type, c.nType);
        EXPECT_FLOAT_EQ(HitProbe::s_hits[0].force, c.fForce);
        // The vector is not normalised: a blast 8.6 away along x arrives with x = 8.6.
        EXPECT_NEAR(HitProbe::s_hits[0].vector.x, c.fDistance, 1e-3f) << "from the centre to him";
    }
    HitProbe::s_hits.clear();
    // The same power hit him at 8.0 above, so at distance 0 only the lock flag can account for the
    // empty list.
    man.OnBlast(vcMan, 100.0f, true);
    EXPECT_TRUE(HitProbe::s_hits.empty()) << "a damage-locked blast";
    EXPECT_FALSE(man.IsDead());
}

TEST_F(HumanHitTest, ACrewBlastImpulseIsCutToItsLimitPlusTheSpread)
{
    CHumanObject& man = Man(float3{10.0f, 3.0f, 0.0f});
    Frames(1);
    HUMAN_HIT hit;
    hit.type = 64;
    hit.position = man.GetPosition();
    // Three times the 100 a body expected below, so the limit has to act for the sum to come out
    // right.
    hit.vector = float3{0.0f, 300.0f, 0.0f};
    hit.force = 1.0f;
    man.ProcessHit(hit);
    ASSERT_TRUE(man.IsDead());
    CRagDoll* pDoll = man.GetRagDoll();
    ASSERT_NE(pDoll, nullptr);
    EXPECT_EQ(man.GetCapsule(), nullptr) << "the rag doll takes over from the capsule";
    EXPECT_EQ(CarrySet::GetCarrySet().Find(&man), nullptr);
    // Joints pass momentum between the bodies; the whole body takes the
    // sum: 100 upwards a body, the spread of 5 either way cancelling out
    // but for its own size, less the frame's gravity.
    float3 vcBefore;
    float fMass = 0.0f;
    for (uint32_t i = 0; i < pDoll->GetActorCount(); ++i) {
        const CPhysActor& body = *pDoll->GetActor(i);
        // Momentum is summed before the frame as a baseline, since the impulse is expected to show
        // in the velocities only once the physics has stepped.
        vcBefore = vcBefore + body.GetLinearVelocitySDK() * body.GetMass();
        fMass += body.GetMass();
    }
    const float fBefore = CurrentFrame().fGameTime;
    Frames(1);
    const float fFrame = CurrentFrame().fGameTime - fBefore;
    float3 vcAfter;
    for (uint32_t i = 0; i < pDoll->GetActorCount(); ++i) {
        const CPhysActor& body = *pDoll->GetActor(i);
        vcAfter = vcAfter + body.GetLinearVelocitySDK() * body.GetMass();
    }
    const float n = float(pDoll->GetActorCount());
    const float3 p = vcAfter - vcBefore;
    // Gravity took fMass * 9.8 * fFrame from the upward momentum during the frame, so it is added
    // back. With 10 bodies the result must lie within 50 of 1000.
    EXPECT_NEAR(p.y + fMass * 9.8f * fFrame, 100.0f * n, 5.0f * n);
    EXPECT_LT(std::fabs(p.x), 5.0f * n);
    EXPECT_LT(std::fabs(p.z), 5.0f * n);
}

TEST_F(HumanHitTest, AShotBoatsManFallsLimpAndAShipsManIsTornAndBleedsAtTheHips)
{
    for (const bool bBoat : {true, false}) {
        SCOPED_TRACE(bBoat ? "boat crew" : "ship crew");
        // Set before the man is made and struck, as this flag alone decides between rag doll and
        // torn corpse. The two men stand 20 apart.
        m_pCrew->m_bBoat = bBoat;
        CHumanObject& man = Man(float3{bBoat ? 10.0f : -10.0f, 3.0f, 0.0f});
        Frames(2);
        ASSERT_NE(man.GetMainMesh(), nullptr);
        float4x3 mxHips;
        man.GetHipsWorldMatrix(mxHips);
        // Aimed 0.3 above the hips, so that the struck bone differs from the Hips node and the two
        // places of bleeding can be told apart.
        const float3 vcChest = mxHips.Translation() + float3{0.0f, 0.3f, 0.0f};
        man.OnProjectileContact(vcChest, float3{0.0f, 0.0f, 400.0f}, 2000.0f, false);
        ASSERT_TRUE(man.IsDead());
        ASSERT_FALSE(HitProbe::s_hits.empty());
        // The list is not cleared between the two rounds, so the latest entry is read and not the
        // first.
        EXPECT_EQ(HitProbe::s_hits.back().type, 2);
        int nNode = -2;
        const CParticleEmitter* pBlood = Blood(man, nNode);
        EXPECT_NE(pBlood, nullptr) << "it bleeds";
        if (bBoat) {
            EXPECT_NE(man.GetRagDoll(), nullptr);
            EXPECT_FALSE(man.GetMainMesh()->IsDismembered());
            EXPECT_GE(nNode, 0) << "at the struck bone";
            EXPECT_NE(nNode, man.GetActiveMesh()->FindNode("Hips")) << "a bone of the chest, not the hips";
        } else {
            EXPECT_EQ(man.GetRagDoll(), nullptr);
            EXPECT_TRUE(man.GetMainMesh()->IsDismembered());
            EXPECT_EQ(nNode, man.GetActiveMesh()->FindNode("Hips"));
        }
    }
}

TEST_F(HumanHitTest, InANetworkGameOfficersSurviveAndAClientRetriesARefusedHitAFewTimes)
{
    NetworkRole server(WeaponServices::kServer);
    CHumanObject* pOfficer = &Man(float3{0.0f, 0.0f, 0.0f}, nullptr, "HUMANS/officer");
    ASSERT_FALSE(pOfficer->IsPrivate());
    pOfficer->HitByBullet(float3{1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(pOfficer->IsDead());
    EXPECT_TRUE(HitProbe::s_hits.empty()) << "his controller never starts a death he will not die";
    CHumanObject& sailor = Man(float3{5.0f, 0.0f, 0.0f});
    sailor.HitByBullet(float3{1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(sailor.IsDead()) << "a private may die";

    // Changes the role in place: the installed object stays the same and answers as a client from
    // here on.
    server.m_nMode = WeaponServices::kClient;
    HitProbe::s_bKills = false;
    HitProbe::s_hits.clear();
    CHumanObject& refuser = Man(float3{-5.0f, 0.0f, 0.0f});
    refuser.HitByBullet(float3{1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(refuser.IsHitPending());
    Frames(10);
    EXPECT_FALSE(refuser.IsHitPending());
    // One first attempt plus the retries. Ten frames are enough to use them all up, after which
    // the hit is no longer pending.
    EXPECT_EQ(HitProbe::s_hits.size(), size_t(1 + CHumanObject::kMaxHitRetries));
    // Accepted on a retry: he dies then.
    HitProbe::s_hits.clear();
    refuser.HitByBullet(float3{1.0f, 0.0f, 0.0f});
    // The bullet was refused a line earlier and is still pending. Accepting from now on lets the
    // retry of the next frame kill, which makes two recorded hits in all.
    HitProbe::s_bKills = true;
    Frames(1);
    EXPECT_TRUE(refuser.IsDead());
    EXPECT_EQ(HitProbe::s_hits.size(), 2u);
}

TEST_F(HumanHitTest, ARealExplosionBesideTheDeckReachesItsPeople)
{
    UseSeaFloor();
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    m_pCrew->m_pVessel = pBoat;
    Frames(2);
    CHumanObject& near = Man(float3{1.0f, 1.2f, -8.0f}, pBoat);
    CHumanObject& far = Man(float3{0.0f, 1.2f, 9.0f}, pBoat);
    Frames(2);
    HitProbe::s_hits.clear();
    // The point is given relative to the boat and moved to the world by its present matrix, as the
    // boat may have shifted in the frames before. It lies about 2.1 from the near man (2 across,
    // 0.7 down) and about 17 from the far one.
    const float3 vcBeside = TransformPoint(float3{3.0f, 0.5f, -8.0f}, pBoat->GetWorldMatrix());
    CExplosion::MakeInRoot(*m_pRoot, vcBeside, 60.0f, CExplosion::kBullet);
    Frames(FramesFor(1.0f));
    EXPECT_TRUE(near.IsDead()) << "the man beside the blast";
    EXPECT_FALSE(far.IsDead()) << "out of its reach";
    ASSERT_FALSE(HitProbe::s_hits.empty());
    EXPECT_EQ(HitProbe::s_hits.front().type, 4);
}

} // namespace
} // namespace crewtest
