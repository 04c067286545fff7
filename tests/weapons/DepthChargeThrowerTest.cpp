// The shipped depth-charge thrower on a boat's socket: the vessel's charge
// order fires it through the game's projectile makers, the charge sinks
// under the transport and goes off at its depth.
#include "TorpedoSeaFixture.h"

#include "weapons/CDepthCharge.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class DepthChargeThrowerTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        // The boat carries a thrower on its port tube's place.
        const std::filesystem::path folder = m_data.GameData() / "NAVALS" / "Elco";
        std::ofstream(folder / "depth_charge_thrower.xml")
            << "<?xml version=\"1.0\"?><root><name>depth_charge_thrower</name><locator>torpedo_tube_1</locator>"
               "<hull_part val=\"0\"/><object><clsid>depth_charge_launcher</clsid>"
               "<ref>\\WEAPONS\\DepthChargeThrower\\def.xml</ref></object></root>";
        std::ifstream in(folder / "def.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.rfind("</root>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "<component><clsid>weapon_socket</clsid><ref>depth_charge_thrower.xml</ref></component>");
        std::ofstream(folder / "def.xml") << text;
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
    }

    WeaponProjectileLaunchers m_launchers;
};

TEST_F(DepthChargeThrowerTest, TheBoatsChargeOrderThrowsAChargeThatGoesOffUnderTheTransport)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->control_without_team = true;
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 30.0f}, 1.5707964f);
    ASSERT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER), 1u);
    Frames(FramesFor(1.0f));
    const float fStartHP = pTransport->GetHP();
    ASSERT_GT(fStartHP, 0.0f);

    pBoat->dropCharge();
    Frames(2);
    WorldObjectRegistry::ObjectArray sea;
    CollectObjectsOfType(CDepthCharge::TYPEID, sea, 4);
    ASSERT_EQ(sea.size(), 1u) << "one charge thrown";
    auto* pCharge = static_cast<CDepthCharge*>(sea[0]);
    EXPECT_EQ(pCharge->GetLauncher(), pBoat);
    EXPECT_EQ(pCharge->GetRelation(), pBoat->GetRelation());

    int nExplosions = 0;
    ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
    for (int i = 0; i < FramesFor(30.0f) && nExplosions == 0; ++i)
        Frames(1);
    ASSERT_EQ(nExplosions, 2) << "the underwater and the surface explosion";
    Frames(FramesFor(1.0f));
    EXPECT_GT(pTransport->GetHP(), 0.0f);
}

} // namespace
