// Collision damage: how much of a blow the hull feels along its length, the
// energy of another vessel's impact, running into land, icebergs and other
// objects, and shipped boats driven into each other and onto land.
#include "SeaSceneFixture.h"

#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Types.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using navaltest::SeaSceneFixture;

namespace {

// A vessel with a hull body of a given mass whose velocity the test sets,
// counting the damage it is dealt before the random spread.
class RammingVessel : public CNavalObject {
public:
    RammingVessel(float fMass, float fSpeedLimit)
    {
        SetName("Rammer");
        SetHP(100000.0f, 100000.0f);
        control_without_team = true;
        GetPhysModel()->AddActor(false)->SetMass(fMass, false);
        SetMaxPhysicalSpeed(fSpeedLimit);
        SetBoundingRadius(50.0f);
        SetDirection(float3{0.0f, 0.0f, 1.0f});
    }
    float3 GetVelocity() const override { return vcVelocity; }
    // Whoever struck it last, whether or not it is a vessel of the world.
    CAbstract3DObject* StruckBy() const { return m_pLastAttacker.Get(); }
    void TakeDamage(float fAmount, const float3& vcPoint) override
    {
        dealt.push_back(fAmount);
        CNavalObject::TakeDamage(fAmount, vcPoint);
    }
    float3 vcVelocity{};
    std::vector<float> dealt;
};

// Something that is not a vessel: a rock, or an iceberg.
class StruckObject : public CAbstractInteractiveObject {
public:
    StruckObject(const float3& vcAt, bool bIceberg)
    {
        SetPosition(vcAt);
        if (bIceberg)
            m_pTypeId = WorldTypeIds::kIceberg;
    }
};

struct UnarmedAI : INavalAI {
    bool IsUnarmed() const override { return true; }
};
struct UnarmedServices : INavalServices {
    INavalAI* CreateAI(CNavalObject&) override { return new UnarmedAI(); }
};

class NavalCollisionTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
    }

    // A static box of land owned by an object, its centre at a place.
    struct LandBox {
        LandBox(const float3& vcAt, const float3& vcHalf) : actor(PhysicsAPI::GROUP_LAND, false, false)
        {
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {vcHalf.x, vcHalf.y, vcHalf.z};
            box.group = PhysicsAPI::GROUP_LAND;
            actor.GetSDKActor()->createShape(box);
            actor.DisablePlaceholderShape();
            actor.SetGlobalPosition(vcAt);
            actor.SetOwner(&owner);
            owner.SetPosition(vcAt);
            // Land is a world object of its own, as an island is.
            WorldObjectRegistry::Register(WorldObjectRegistry::kIslands, &owner);
        }
        ~LandBox() { WorldObjectRegistry::Unregister(WorldObjectRegistry::kIslands, &owner); }
        CAbstractInteractiveObject owner;
        CPhysActor actor;
    };
};

TEST_F(NavalCollisionTest, TheBowAndTheSternFeelOnlyPartOfABlowAmidships)
{
    RammingVessel vessel(1000.0f, 20.0f);
    struct Case {
        float z;
        float fFactor;
    };
    // Bounding radius 50: z is along the hull over 50.
    for (const Case& c : {Case{50.0f, 0.01f}, Case{-50.0f, 0.4f}, Case{25.0f, 1.0f}, Case{-25.0f, 1.0f},
                          Case{37.5f, 0.505f}, Case{-37.5f, 0.7f}, Case{0.0f, 1.0f}, Case{200.0f, 0.01f},
                          Case{-200.0f, 0.4f}})
        EXPECT_FLOAT_EQ(vessel.GetHullEndFactor(float3{3.0f, -1.0f, c.z}), c.fFactor) << c.z;
    // Turned to face along x, its bow lies along x.
    vessel.SetDirection(float3{1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(vessel.GetHullEndFactor(float3{50.0f, 0.0f, 0.0f}), 0.01f);
    EXPECT_FLOAT_EQ(vessel.GetHullEndFactor(float3{0.0f, 0.0f, 50.0f}), 1.0f);
    // Without a radius every point counts as amidships.
    vessel.SetBoundingRadius(0.0f);
    EXPECT_FLOAT_EQ(vessel.GetHullEndFactor(float3{0.0f, 0.0f, 50.0f}), 1.0f);
}

TEST_F(NavalCollisionTest, AnotherVesselsImpactEnergyFollowsSpeedMassAngleAndWhereItStrikes)
{
    // This vessel of 1000 at the origin faces +z (its beam is x); the other
    // strikes at the origin unless the case says where.
    struct Case {
        const char* pszWhat;
        float fLimit;
        float3 vcOwn;
        float3 vcOtherAt;
        float3 vcOther;
        float fOtherMass;
        float fPointZ;
        float fEnergy;
    };
    // 1000 x 0.8 x 12^2 across the beam.
    const float kBase = 115200.0f;
    const Case cases[] = {
        {"across the beam", 20.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 1000.0f, 0.0f, kBase},
        {"a big ship below half its speed is eased", 30.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 1000.0f, 0.0f,
         kBase * 0.4f},
        {"a big ship at half its speed is not", 30.0f, {0, 0, 15}, {-10, 0, 0}, {12, 0, 15}, 1000.0f, 0.0f, kBase},
        {"a heavier other counts the mean mass", 20.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 3000.0f, 0.0f,
         kBase * 2.0f},
        {"a lighter other counts its own mass", 20.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 500.0f, 0.0f,
         kBase * 0.5f},
        {"parting hulls only graze", 20.0f, {0, 0, 12}, {10, 0, 0}, {12, 0, 12}, 1000.0f, 0.0f, kBase * 0.02f},
        {"struck from astern along the keel", 20.0f, {0, 0, 0}, {0, 0, -10}, {0, 0, 12}, 1000.0f, 0.0f,
         kBase * 0.02f},
        {"at the very bow", 20.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 1000.0f, 50.0f, kBase * 1e-6f},
        {"at the very stern", 20.0f, {0, 0, 12}, {-10, 0, 0}, {12, 0, 12}, 1000.0f, -50.0f, kBase * 0.064f},
        {"slower than 5 apart", 20.0f, {0, 0, 12}, {-10, 0, 0}, {4.9f, 0, 12}, 1000.0f, 0.0f, 0.0f},
        {"both below 0.35 of the limit", 40.0f, {0, 0, 2}, {-10, 0, 0}, {8, 0, 2}, 1000.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RammingVessel own(1000.0f, c.fLimit);
        RammingVessel other(c.fOtherMass, 20.0f);
        own.vcVelocity = c.vcOwn;
        other.vcVelocity = c.vcOther;
        other.SetPosition(c.vcOtherAt);
        const float3 vcPoint{0.0f, 0.0f, c.fPointZ};
        const float fEnergy = own.CollisionEnergy(&other, vcPoint);
        EXPECT_NEAR(fEnergy, c.fEnergy, c.fEnergy * 1e-4f);
        // The ram damage reads the same energy.
        EXPECT_FLOAT_EQ(own.GetCollisionStrength(other, vcPoint), fEnergy);
    }
    RammingVessel own(1000.0f, 20.0f);
    own.vcVelocity = float3{0.0f, 0.0f, 12.0f};
    EXPECT_EQ(own.CollisionEnergy(nullptr, float3{}), 0.0f);
}

TEST_F(NavalCollisionTest, RunningIntoObjectsCostsByMaterialHeadingSpeedAndArmourPlusTheRammingTerm)
{
    // A hull of 1000 at the origin facing +z, struck at its middle: E = 1000 s^2.
    struct Case {
        const char* pszWhat;
        float fLimit;
        float fSpeed;
        float3 vcObjectAt;
        bool bIceberg;
        bool bUnarmed;
        float fMinK;
        float fDamage;
    };
    const Case cases[] = {
        // 0.00015 x 1.2 x 400000 + 200.
        {"head on at full speed", 20.0f, 20.0f, {0, 0, 30}, false, false, 0.0f, 72.0f + 200.0f},
        {"head on at full speed, unarmed", 20.0f, 20.0f, {0, 0, 30}, false, true, 0.0f, 72.0f + 200.0f},
        {"head on at half speed", 20.0f, 10.0f, {0, 0, 30}, false, false, 0.0f, 18.0f + 50.0f},
        {"head on at half speed, unarmed", 20.0f, 10.0f, {0, 0, 30}, false, true, 0.0f, 18.0f + 100.0f},
        {"an iceberg", 20.0f, 20.0f, {0, 0, 30}, true, false, 0.0f, 144.0f + 200.0f},
        {"beside the hull", 20.0f, 20.0f, {30, 0, 0}, false, false, 0.0f, 12.0f + 200.0f},
        {"armoured", 20.0f, 20.0f, {0, 0, 30}, false, false, 2.0f, 36.0f + 200.0f},
        // k1 = 15 / 40, u = 15 / 40.
        {"a big ship below half its speed", 40.0f, 15.0f, {0, 0, 30}, false, false, 0.0f, 15.1875f + 28.125f},
        // Stopped by a speed limit of 0 it still has its impact, and no
        // ramming term.
        {"a speed limit of 0", 0.0f, 20.0f, {0, 0, 30}, false, false, 0.0f, 72.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        UnarmedServices unarmed;
        NavalServices::Register(c.bUnarmed ? &unarmed : nullptr);
        RammingVessel vessel(1000.0f, c.fLimit);
        NavalServices::Register(nullptr);
        vessel.Armor().bullet_ac.min_k = c.fMinK;
        vessel.vcVelocity = float3{0.0f, 0.0f, c.fSpeed};
        StruckObject object(c.vcObjectAt, c.bIceberg);
        vessel.OnObjectCollision(&object, float3{});
        ASSERT_EQ(vessel.dealt.size(), 1u);
        EXPECT_NEAR(vessel.dealt[0], c.fDamage, c.fDamage * 1e-4f);
        EXPECT_LT(vessel.GetHP(), 100000.0f);
        EXPECT_EQ(vessel.StruckBy(), &object);
    }
}

TEST_F(NavalCollisionTest, SlowContactsAndMissingObjectsDoNoDamageAtAll)
{
    struct Case {
        const char* pszWhat;
        float fLimit;
        float fSpeed;
    };
    for (const Case& c : {Case{"below 5", 10.0f, 4.9f}, Case{"below 0.35 of the limit", 20.0f, 6.9f},
                          Case{"at rest", 0.0f, 0.0f}}) {
        RammingVessel vessel(1000.0f, c.fLimit);
        vessel.vcVelocity = float3{0.0f, 0.0f, c.fSpeed};
        StruckObject object(float3{0.0f, 0.0f, 30.0f}, true);
        vessel.OnObjectCollision(&object, float3{});
        EXPECT_TRUE(vessel.dealt.empty()) << c.pszWhat;
        EXPECT_EQ(vessel.GetHP(), 100000.0f) << c.pszWhat;
        // The object still struck it.
        EXPECT_EQ(vessel.StruckBy(), &object) << c.pszWhat;
    }
    RammingVessel vessel(1000.0f, 20.0f);
    vessel.vcVelocity = float3{0.0f, 0.0f, 20.0f};
    vessel.OnObjectCollision(nullptr, float3{});
    EXPECT_TRUE(vessel.dealt.empty());
    EXPECT_EQ(vessel.StruckBy(), nullptr);
}

TEST_F(NavalCollisionTest, ShippedBoatsDrivenIntoEachOtherBothLoseHitPoints)
{
    // Abreast at full speed, one sheers into the other: flank meets flank.
    CNavalObject* pPort = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    CNavalObject* pStarboard = Spawn("Elco", float3{10.0f, 0.0f, 0.0f});
    ObjectPtr port(pPort);
    ObjectPtr starboard(pStarboard);
    for (CNavalObject* p : {pPort, pStarboard}) {
        p->SetRelation(1);
        p->SetSpeedOrder(CNavalObject::FullForward);
    }
    Frames(1);
    const float fFull = pPort->GetHP();
    // Held to their courses until they meet.
    for (int i = 0; i < FramesFor(3.0f) && (pPort->GetHP() == fFull || pStarboard->GetHP() == fFull); ++i) {
        pPort->GetHullActor()->SetLinearVelocity(float3{0.0f, 0.0f, 18.0f});
        pStarboard->GetHullActor()->SetLinearVelocity(float3{-8.0f, 0.0f, 18.0f});
        Frames(1);
    }
    ASSERT_TRUE(port.Get() && starboard.Get());
    EXPECT_LT(pPort->GetHP(), fFull);
    EXPECT_LT(pStarboard->GetHP(), fFull);
    EXPECT_EQ(pPort->GetLastAttacker(), pStarboard);
    EXPECT_EQ(pStarboard->GetLastAttacker(), pPort);
}

TEST_F(NavalCollisionTest, AShippedBoatDrivenOntoLandLosesHitPoints)
{
    LandBox land(float3{0.0f, 0.0f, 45.0f}, float3{30.0f, 10.0f, 10.0f});
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    ObjectPtr boat(pBoat);
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    Frames(1);
    const float fFull = pBoat->GetHP();
    for (int i = 0; i < FramesFor(5.0f) && pBoat->GetHP() == fFull; ++i) {
        pBoat->GetHullActor()->SetLinearVelocity(float3{0.0f, 0.0f, 18.0f});
        Frames(1);
    }
    ASSERT_TRUE(boat.Get());
    EXPECT_LT(pBoat->GetHP(), fFull);
    EXPECT_EQ(pBoat->GetLastAttacker(), &land.owner);
}

} // namespace
