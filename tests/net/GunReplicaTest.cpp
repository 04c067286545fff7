/*
 * Checks how a gun's aim travels from one replica to another and how it is turned ahead by its
 * rates. No network is involved: one replica serializes its turret's aim into a bit stream, and a
 * second one in the same process reads that stream and swings its own turret as InterpolateAt is
 * given later times. Times are passed in explicitly, so the results do not depend on how fast the
 * test runs. The prediction is checked by itself, on plain points and rates.
 */
#include "NetGameFakes.h"

#include "net/NetNavalSyncObject.h"
#include "net/NetWeaponSyncObject.h"
#include "weapons/CWeaponObject.h"
#include "world/CTurettObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A weapon of a kind on a vessel's replica, released at the end.
struct Gun {
    explicit Gun(CAbstract3DObject::TypeId pKind)
        : pNaval(nettest::FloatingVessel()), owner(std::make_unique<Net::NetNavalSyncObject>(*pNaval)),
          pWeapon(new CWeaponObject(pKind))
    {
        // The component exists only once the weapon is added; being the first, it has index 0. If
        // the cast fails pComponent stays null, which the tests assert against before use.
        owner->AddWeaponReplica(*pWeapon);
        pComponent = dynamic_cast<Net::NetWeaponSyncObject*>(owner->GetComponent(0));
    }
    ~Gun()
    {
        // The replica was built on references to the vessel and the weapon, so it goes before
        // either is released. It also owns pComponent, which dangles from here on.
        owner.reset();
        pWeapon->Release();
        pNaval->Release();
    }
    // Declared before owner because members are initialized in this order and owner's initializer
    // dereferences pNaval.
    CNavalObject* pNaval;
    std::unique_ptr<Net::NetNavalSyncObject> owner;
    CWeaponObject* pWeapon;
    Net::NetWeaponSyncObject* pComponent = nullptr;
};

TEST(GunReplica, TheClientsTurretSwingsToTheServersAimOverTheIntervalAndLaunchersSendNoAim)
{
    Gun server(CWeaponObject::TYPEID_LIGHT_GUN), client(CWeaponObject::TYPEID_LIGHT_GUN);
    ASSERT_NE(server.pComponent, nullptr);
    ASSERT_NE(client.pComponent, nullptr);
    EXPECT_EQ(server.pComponent->GetIndex(), 0);
    const float3 pivot = server.pWeapon->GetTurret()->GetPivotMatrix().Translation();
    server.pWeapon->GetTurret()->AimAt(pivot + float3{0.0f, 0.0f, 1000.0f});
    // The client starts a quarter turn away from the server's aim, along x instead of z, so the
    // swing has a known size.
    client.pWeapon->GetTurret()->AimAt(pivot + float3{1000.0f, 0.0f, 0.0f});
    net::BitStream state;
    server.pComponent->Serialize(state, 0, 0, net::Address::Unassigned());
    EXPECT_EQ(state.GetNumberOfBitsUsed(), 5u * 32u) << "aim point and two turn rates";

    const uint32_t now = net::GetTime();
    // Read at the stamp's own time: the window is exactly the 200 ms since
    // the state before, however long the read itself takes.
    client.pComponent->DeserializeAt(state, now, now, now - 200);
    const double start = double(now) * 0.001;
    client.pComponent->InterpolateAt(start + 0.1);
    // atan2(x, z) measures the angle from the z axis: it runs from pi/2 at the start to 0, so 0.1
    // s into the 0.2 s window it is pi/4.
    const float3 half = client.pWeapon->GetTurret()->GetAimPoint() - pivot;
    EXPECT_NEAR(std::atan2(half.x, half.z), std::numbers::pi / 4, 0.01) << "half way through the window";
    client.pComponent->InterpolateAt(start + 0.2);
    const float3 end = client.pWeapon->GetTurret()->GetAimPoint() - pivot;
    EXPECT_NEAR(end.z, 1000.0f, 0.5f);
    EXPECT_NEAR(end.x, 0.0f, 0.5f);
    client.pComponent->InterpolateAt(start + 5.0);
    EXPECT_NEAR((client.pWeapon->GetTurret()->GetAimPoint() - pivot).z, 1000.0f, 0.5f) << "past the window it holds";
    EXPECT_NEAR((client.pWeapon->GetAimPoint() - pivot).z, 1000.0f, 0.5f) << "the weapon steers there too";

    // Only the torpedo launcher leaves its aim out; a rocket launcher sends the same 160 bits as a
    // gun.
    Gun launcher(CWeaponObject::TYPEID_ROCKET_LAUNCHER);
    Gun tubes(CWeaponObject::TYPEID_TORPEDO_LAUNCHER);
    net::BitStream none;
    tubes.pComponent->Serialize(none, 0, 0, net::Address::Unassigned());
    EXPECT_EQ(none.GetNumberOfBitsUsed(), 0u) << "a torpedo launcher has no aim to send";
    net::BitStream some;
    launcher.pComponent->Serialize(some, 0, 0, net::Address::Unassigned());
    EXPECT_EQ(some.GetNumberOfBitsUsed(), 5u * 32u);
}

TEST(GunReplica, TheAimIsTurnedAboutThePivotByTheRatesOverTheAge)
{
    const float3 pivot{10.0f, 2.0f, 0.0f};
    const float3 P = pivot + float3{0.0f, 0.0f, 1000.0f};
    // The expected angle is rate times age: 1.0 * 0.5 = 0.5 rad, and -0.4 * 0.5 = -0.2, compared
    // by size only.
    const struct {
        float fYawRate;
        float fAge;
        float fTurned;
    } cases[] = {{0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.5f}, {-0.4f, 0.5f, 0.2f}};
    for (const auto& c : cases) {
        const float3 turned = Net::NetWeaponSyncObject::PredictAim(P, pivot, c.fYawRate, 0.0f, c.fAge) - pivot;
        // The aim must turn, not slide: moving 500 along the tangent would stretch the 1000 to
        // about 1118.
        EXPECT_NEAR(Length(turned), 1000.0f, 0.1f);
        EXPECT_NEAR(std::fabs(std::atan2(turned.x, turned.z)), c.fTurned, 1e-3f) << c.fYawRate << " " << c.fAge;
    }
    // This is a point, not an offset, so it lies about 10.2 from the pivot; it must come back
    // exactly equal despite both rates being 1.
    const float3 tiny{0.01f, 0.0f, 0.01f};
    EXPECT_EQ(Net::NetWeaponSyncObject::PredictAim(tiny, pivot, 1.0f, 1.0f, 0.5f), tiny) << "short aims stay";
}

} // namespace
