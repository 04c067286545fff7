// Flooding from hull damage on the shipped transport, who is declared dead by
// it, and the weld a fatal hit breaks the hull at.
#include "SeaSceneFixture.h"

#include "physics/PhysActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using navaltest::SeaSceneFixture;

namespace {

// A vessel with welds at distances along its hull and a hull union per
// physics model ("" names none), settled at a height with its bounds.
class FloodVessel : public CNavalObject {
public:
    FloodVessel(const std::vector<float>& distances, const std::vector<const char*>& models)
    {
        SetName("Flooded");
        SetHP(1000.0f, 1000.0f);
        control_without_team = true;
        for (float d : distances) {
            Weld w;
            w.distance = d;
            weld.AddTail(w);
        }
        uint32_t dwPart = 0;
        for (const char* pszModel : models) {
            HullUnion u;
            u.part.AddTail(dwPart++);
            u.phys_model = pszModel;
            hull_union.AddTail(u);
        }
        m_vcPhysBounds = AABB{float3{-2.0f, -3.0f, -10.0f}, float3{2.0f, 3.0f, 10.0f}};
    }
    void EnableDividing(bool b) { m_bDividingEnabled = b; }
};

class NavalFloodingTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
    }
};

TEST_F(NavalFloodingTest, AHitBreaksTheHullAtTheNearestWeldWithinFifteen)
{
    struct Case {
        const char* pszWhat;
        std::vector<float> distances;
        std::vector<const char*> models;
        bool bDividing;
        float z;
        int32_t nWeld;
    };
    const Case cases[] = {
        {"beside the first weld", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, -4.0f, 0},
        {"beside the second weld", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, -21.0f, 1},
        {"midway keeps the earlier", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, -12.5f, 0},
        {"just within 15", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, -34.9f, 1},
        {"just beyond 15", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, -35.1f, -1},
        {"far forward", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, true, 12.0f, -1},
        {"a union without its model", {5.0f, 20.0f}, {"a.pvq", ""}, true, -4.0f, -1},
        {"dividing switched off", {5.0f, 20.0f}, {"a.pvq", "b.pvq"}, false, -4.0f, -1},
        {"no welds", {}, {"a.pvq", "b.pvq"}, true, -4.0f, -1},
    };
    for (const Case& c : cases) {
        FloodVessel vessel(c.distances, c.models);
        vessel.EnableDividing(c.bDividing);
        EXPECT_EQ(vessel.FindDivisionWeld(float3{2.0f, -1.0f, c.z}), c.nWeld) << c.pszWhat;
        // The hull's own frame counts: turned to face along x at x = 100.
        vessel.SetPosition(float3{100.0f, 0.0f, 0.0f});
        vessel.SetDirection(float3{1.0f, 0.0f, 0.0f});
        EXPECT_EQ(vessel.FindDivisionWeld(float3{100.0f + c.z, -1.0f, 2.0f}), c.nWeld) << c.pszWhat << ", turned";
    }
}

TEST_F(NavalFloodingTest, OnlySurfaceVesselsSettlingBelowTheirHeightAreDeclaredDead)
{
    struct Case {
        int32_t nObjectType;
        float y;
        bool bDead;
    };
    // Bounds 6 high; object type 14 is a submarine.
    for (const Case& c : {Case{7, -5.9f, false}, Case{7, -6.1f, true}, Case{14, -6.1f, false}, Case{14, -60.0f, false}}) {
        FloodVessel vessel({}, {});
        vessel.SetObjectType(c.nObjectType);
        vessel.SetHP(500.0f);
        vessel.SetPosition(float3{0.0f, c.y, 0.0f});
        vessel.UpdateFlooding();
        EXPECT_EQ(vessel.IsDead(), c.bDead) << c.nObjectType << " at " << c.y;
    }
}

TEST_F(NavalFloodingTest, AWreckedTransportFloodsToItsLimitAndSinksWhileARepairPumpsItDryAtOnce)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    ObjectPtr transport(pTransport);
    // Faster than shipped, so that the test waits less.
    pTransport->hull_damage_flood_mass_speed_factor = 0.05f;
    Frames(FramesFor(2.0f));
    const float fDry = pTransport->GetInitialMass();
    ASSERT_GT(fDry, 0.0f);
    const float fFullHP = pTransport->GetHP();
    CPhysActor* pHull = pTransport->GetHullActor();
    ASSERT_NE(pHull, nullptr);

    // Half its hit points: a quarter of 0.75 of its mass, at 5 % a second.
    pTransport->SetHP(fFullHP * 0.5f);
    Frames(FramesFor(1.0f));
    EXPECT_NEAR(pTransport->GetMassOffset(), 0.05f * fDry, 0.05f * fDry * 0.1f);
    Frames(FramesFor(5.0f));
    EXPECT_FLOAT_EQ(pTransport->GetTargetFloodMass(), 0.75f * fDry * 0.25f);
    EXPECT_FLOAT_EQ(pTransport->GetMassOffset(), 0.75f * fDry * 0.25f);
    EXPECT_FLOAT_EQ(pHull->GetMass(), fDry + 0.75f * fDry * 0.25f);
    // Repaired, it is dry at once, and so is its body.
    pTransport->SetHP(fFullHP);
    Frames(1);
    EXPECT_EQ(pTransport->GetMassOffset(), 0.0f);
    EXPECT_FLOAT_EQ(pHull->GetMass(), fDry);
    EXPECT_FALSE(pTransport->IsDead());

    // A wreck with one hit point left floods to nearly the whole limit...
    pTransport->SetHP(1.0f);
    const float fLoss = 1.0f - 1.0f / fFullHP;
    Frames(FramesFor(20.0f));
    EXPECT_FLOAT_EQ(pTransport->GetMassOffset(), 0.75f * fDry * fLoss * fLoss);
    // ...and one whose description lets in twice its mass goes down, and
    // dies of it.
    pTransport->hull_damage_flood_mass_factor = 2.0f;
    for (int i = 0; i < FramesFor(120.0f) && !pTransport->IsDead(); ++i)
        Frames(1);
    EXPECT_TRUE(pTransport->IsDead()) << "it sank below its own height at " << pTransport->GetPosition().y;
    EXPECT_GT(pTransport->GetMassOffset(), fDry);
    EXPECT_EQ(pTransport->GetHP(), 1.0f) << "it went down by flooding alone";
}

} // namespace
