// The vessel's switches over the weapons of its sockets, on the shipped
// torpedo boat with a deck gun added: unlimited ammunition for the guns or
// the torpedo launchers, the launchers' flag, debug weapons by exact name,
// and a weapon taken off with its socket.
#include "NavalSocketFixture.h"

#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// The boat with a component list the test may add to.
class ArmedBoat : public CNavalObject {
public:
    // Listing is separate from attaching: this only appends to the component list, so a part added
    // here must also be made a child of the boat, as SetUp does with the gun's socket.
    void AddComponent(CNavalComponent* p) { m_vecComponent.AddTail(p); }
};

// Each test gets a fresh boat with two torpedo launchers and one heavy gun, the smallest mix that
// shows a switch reaching one kind of weapon and not the other.
class NavalWeaponSwitchesTest : public weaponstest::NavalSocketFixture {
protected:
    void SetUp() override
    {
        // The base runs first, because m_data and m_pRoot used below are inherited from it.
        NavalSocketFixture::SetUp();
        m_pBoat = new ArmedBoat();
        XmlDocument doc(m_data.DataPath("NAVALS/Elco/def.xml"), false);
        m_pBoat->LoadXml(doc);
        m_pRoot->AttachChild(m_pBoat);
        CNavalWeaponSocket* pGun =
            MakeSocket(*m_pBoat, "<name>deck_gun</name>" + Launcher("heavy_gun", "<ref>\\WEAPONS\\DeckGun\\def.xml</ref>"));
        // The debug test finds the gun by exactly this name, so the two must change together.
        pGun->GetWeapon()->SetName(StringA("deck_gun"));
        m_pBoat->AttachChild(pGun);
        m_pBoat->AddComponent(pGun);
        // A small count unlike the boat's 4 torpedoes makes a restored shell count easy to tell
        // from a switched one.
        m_pBoat->GetAmmoSources().SetCount(StringA("Gun_Shell_37"), 5);
        // These stop a test before it runs with a weapon missing, since the tests use what
        // Weapon() returns without checking for null.
        ASSERT_EQ(m_pBoat->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), 2u);
        ASSERT_EQ(m_pBoat->CountComponents(CWeaponObject::TYPEID_HEAVY_GUN), 1u);
    }
    void TearDown() override
    {
        // The ammunition types hold meshes the fixture's registry ends.
        CAmmoTypeManager::Unload();
        NavalSocketFixture::TearDown();
    }
    // Gives the weapon in the i-th socket of a kind, or null when GetComponent gives null or a
    // component that is not a weapon socket. The index counts the present list, so it shifts once
    // a socket is removed.
    CWeaponObject* Weapon(CAbstract3DObject::TypeId kind, uint32_t i) const
    {
        auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(m_pBoat->GetComponent(kind, i));
        return pSocket ? pSocket->GetWeapon() : nullptr;
    }
    int32_t Count(const char* pszType) const { return m_pBoat->GetAmmoSources().GetCount(StringA(pszType)); }

    ArmedBoat* m_pBoat = nullptr;
};

} // namespace

TEST_F(NavalWeaponSwitchesTest, UnlimitedAmmunitionGoesToTheGunsOrToTheTorpedoLaunchers)
{
    ASSERT_EQ(Weapon(CWeaponObject::TYPEID_HEAVY_GUN, 0)->GetAmmoTypes(),
              std::vector<StringA>{StringA("Gun_Shell_37")});
    // The rows build on one another and must keep their order. Shells go 5, 99999, 99999, 5 and
    // torpedoes 4, 4, 99999, 99999, 4, so each switch is seen turning on and off while the other
    // holds its state, and switching off brings back the earlier count.
    const struct {
        bool bTorpedoes;
        bool bOn;
        int32_t nShells;
        int32_t nTorpedoes;
    } steps[] = {
        {false, true, 99999, 4},
        {true, true, 99999, 99999},
        {false, false, 5, 99999},
        {true, false, 5, 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].bTorpedoes)
            m_pBoat->SetTorpedoInfinityAmmo(steps[i].bOn);
        else
            m_pBoat->SetInfinityAmmo(steps[i].bOn);
        EXPECT_EQ(Count("Gun_Shell_37"), steps[i].nShells);
        EXPECT_EQ(Count("Elco_Torpedo"), steps[i].nTorpedoes);
        EXPECT_EQ(Count(AmmoSourceMap::kDefaultType), AmmoSourceMap::kDefaultCount) << "no weapon loads it";
    }
}

TEST_F(NavalWeaponSwitchesTest, TheLauncherFlagAndDebugMarksReachTheirWeaponsOnly)
{
    CWeaponObject* pPort = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0);
    CWeaponObject* pStarboard = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1);
    CWeaponObject* pGun = Weapon(CWeaponObject::TYPEID_HEAVY_GUN, 0);
    m_pBoat->SetTorpedoLaunchersFlag(true);
    EXPECT_TRUE(pPort->GetLauncherFlag());
    EXPECT_TRUE(pStarboard->GetLauncherFlag());
    EXPECT_FALSE(pGun->GetLauncherFlag());
    m_pBoat->SetTorpedoLaunchersFlag(false);
    EXPECT_FALSE(pPort->GetLauncherFlag());

    // Three near misses of real names: different capitals, a leading part only, and an empty name.
    // None may mark a weapon.
    for (const char* pszName : {"Torpedo_Tube_Port", "torpedo_tube", ""})
        m_pBoat->SetDebugWeapon(StringA(pszName));
    for (CWeaponObject* p : {pPort, pStarboard, pGun})
        EXPECT_FALSE(p->IsDebugWeapon()) << p->GetName().c_str();
    // Marks add up: the second call must leave the first one's mark in place, as both weapons are
    // checked afterwards.
    m_pBoat->SetDebugWeapon(StringA("torpedo_tube_port"));
    m_pBoat->SetDebugWeapon(StringA("deck_gun"));
    EXPECT_TRUE(pPort->IsDebugWeapon());
    EXPECT_FALSE(pStarboard->IsDebugWeapon());
    EXPECT_TRUE(pGun->IsDebugWeapon());
}

// The socket goes with its weapon (freed: the sanitizers watch), the rest
// stay in order; a weapon no socket holds changes nothing.
TEST_F(NavalWeaponSwitchesTest, RemovingAWeaponReleasesItsSocketOnly)
{
    CWeaponObject* pPort = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0);
    CWeaponObject* pStarboard = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1);
    const uint32_t dwBefore = m_pBoat->GetComponentList().GetSize();
    // Lives on the stack and sits in no socket, so the boat must refuse it and leave it alone.
    CWeaponObject stray(CWeaponObject::TYPEID_LIGHT_GUN);
    EXPECT_FALSE(m_pBoat->RemoveWeaponSocket(nullptr));
    EXPECT_FALSE(m_pBoat->RemoveWeaponSocket(&stray));
    EXPECT_FALSE(m_pBoat->RemoveWeaponSocket(m_pBoat->GetComponent(CWeaponObject::TYPEID_HEAVY_GUN, 0)))
        << "a socket is not its weapon";
    EXPECT_EQ(m_pBoat->GetComponentList().GetSize(), dwBefore);

    // pPort must not be used after this call, as the weapon goes with its socket.
    ASSERT_TRUE(m_pBoat->RemoveWeaponSocket(pPort));
    EXPECT_EQ(m_pBoat->GetComponentList().GetSize(), dwBefore - 1);
    EXPECT_EQ(m_pBoat->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), 1u);
    // The starboard launcher moves from index 1 to index 0.
    EXPECT_EQ(Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0), pStarboard);
    EXPECT_FALSE(m_pBoat->RemoveWeaponSocket(&stray));
    // Runs the switch over the shortened list, where an entry left behind for the removed launcher
    // would be touched.
    m_pBoat->SetTorpedoLaunchersFlag(true);
    EXPECT_TRUE(pStarboard->GetLauncherFlag());
}
