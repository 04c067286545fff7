// The vessel's weapon sockets: the weapon kinds they create, the boat's
// torpedo launchers found by their kind, the turning range handed to the
// turret, the stocks the weapon draws from, the saved curves, an empty
// socket, the guns and tubes each shipped vessel carries, and a description
// naming a weapon the game does not have.
#include "NavalSocketFixture.h"

#include "core/State.h"
#include "naval/NavalKinds.h"
#include "weapons/CWeaponAmmoClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using weaponstest::NavalSocketFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class NavalWeaponSocketTest : public NavalSocketFixture {};

// A horizontal direction at a turret yaw in degrees (0 ahead, 90 to starboard).
float3 AtYaw(float fDegrees)
{
    // Yaw 0 gives (0, 0, 1) and yaw 90 gives (1, 0, 0), up to rounding, always with length 1.
    const float a = fDegrees * 3.14159265f / 180.0f;
    return float3{std::sin(a), 0.0f, std::cos(a)};
}

TEST_F(NavalWeaponSocketTest, KindNamesIgnoreCaseAndUnknownNamesCreateNothing)
{
    // Declared before the socket and so destroyed after it; the socket keeps a pointer to its
    // vessel.
    CNavalObject vessel;
    CNavalWeaponSocket socket(&vessel);
    const struct {
        const char* pszName;
        // Null marks a name for which nothing may be created. Two names, machine_gun and
        // light_gun, lead to the same kind.
        CAbstract3DObject::TypeId pKind;
    } cases[] = {
        {"machine_gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"Light_Gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"FLAK_GUN", CWeaponObject::TYPEID_FLAK_GUN},
        {"heavy_gun", CWeaponObject::TYPEID_HEAVY_GUN},
        {"Torpedo_Launcher", CWeaponObject::TYPEID_TORPEDO_LAUNCHER},
        {"depth_charge_launcher", CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER},
        {"rocket_launcher", CWeaponObject::TYPEID_ROCKET_LAUNCHER},
        {"AIRBOMB_LAUNCHER", CWeaponObject::TYPEID_AIRBOMB_LAUNCHER},
        {"searchlight", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The created weapon is given to no socket here, so the test owns it and deletes it at the
        // end of each pass.
        std::unique_ptr<EdaxStruct> pItem(socket.CreateItem(c.pszName));
        auto* pWeapon = dynamic_cast<CWeaponObject*>(pItem.get());
        EXPECT_EQ(pWeapon ? pWeapon->GetTypeId() : nullptr, c.pKind);
        // The line before would also be satisfied by an object that is no weapon at all; this one
        // insists that an unknown name creates nothing whatever.
        EXPECT_EQ(pItem != nullptr, c.pKind != nullptr);
    }
    EXPECT_TRUE(m_log.Contains("no weapon of kind 'searchlight'"));
    // The vessel reaches the depth-charge launchers by the weapon's own kind.
    EXPECT_EQ(CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER, NavalKind::kDepthChargeLauncherTypeId);
}

TEST_F(NavalWeaponSocketTest, TheBoatCarriesTwoLoadedTorpedoLaunchersFoundByTheirKind)
{
    CNavalObject* pBoat = Load("NAVALS/Elco/def.xml");
    m_pRoot->AttachChild(pBoat);
    ASSERT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), 2u);
    const char* const names[] = {"torpedo_tube_port", "torpedo_tube_starboard"};
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        // Asked for by the weapon's kind, yet the component found is the socket: it answers with
        // the type of the weapon it holds, and the weapon is reached through it.
        auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, i));
        ASSERT_NE(pSocket, nullptr);
        CWeaponObject* pWeapon = pSocket->GetWeapon();
        ASSERT_NE(pWeapon, nullptr);
        EXPECT_TRUE(pWeapon->isTorpedoLauncher());
        EXPECT_EQ(pWeapon->GetParent(), pSocket);
        EXPECT_EQ(pWeapon->GetName(), StringA(names[i]));
        EXPECT_EQ(pWeapon->GetOwnerObject(), pBoat);
        // The same map, not a copy, so rounds the launcher draws are missing from the boat's own
        // stock.
        EXPECT_EQ(pWeapon->GetAmmoStockMap(), &pBoat->GetAmmoSources());
        ASSERT_GE(pWeapon->GetClipCount(), 1u);
        EXPECT_EQ(pWeapon->GetClip(0)->ammo_type, StringA("Elco_Torpedo"));
        EXPECT_GT(pWeapon->GetAmmoCount(), 0);
    }
    EXPECT_EQ(pBoat->CountComponents(NavalKind::kDepthChargeLauncherTypeId), 0u);
    // The two launchers are loaded and the boat's stock still counts 4, so there is something to
    // reload from.
    EXPECT_EQ(pBoat->GetAmmoSources().GetCount("Elco_Torpedo"), 4);
}

TEST_F(NavalWeaponSocketTest, TheTurningRangeReachesTheTurretsAimTest)
{
    CNavalObject vessel;
    const struct {
        const char* pszRange;
        float fInside[3];
        // A negative value skips the outside check, as no direction lies outside a full circle.
        float fOutside; // negative: none outside
        // Where the turret stands after loading. From 30 to 150 its initial 0 would be out of
        // range, so it has to be moved to 30.
        float fStartYaw;
    } cases[] = {
        // Through 0: a 20 degree sector; the turret's yaw 0 lies inside it.
        {"<min_yaw val=\"350\"/><max_yaw val=\"10\"/>", {355.0f, 0.0f, 5.0f}, 20.0f, 0.0f},
        // Equal limits: the full circle.
        {"<min_yaw val=\"0\"/><max_yaw val=\"0\"/>", {90.0f, 180.0f, 270.0f}, -1.0f, 0.0f},
        // The yaw raised to the start of the range.
        {"<min_yaw val=\"30\"/><max_yaw val=\"150\"/>", {31.0f, 90.0f, 149.0f}, 200.0f, 30.0f},
        // Remainders of 360.
        {"<min_yaw val=\"390\"/><max_yaw val=\"510\"/>", {31.0f, 90.0f, 149.0f}, 10.0f, 30.0f},
        // Signed limits, as the searchlight's socket writes them: through 0.
        {"<min_yaw val=\"-150\"/><max_yaw val=\"150\"/>", {211.0f, 0.0f, 149.0f}, 180.0f, 0.0f},
        // A whole turn written signed.
        {"<min_yaw val=\"-180\"/><max_yaw val=\"180\"/>", {90.0f, 200.0f, 340.0f}, -1.0f, 0.0f},
    };
    // Limits are reduced to a turn first: 390 and 510 become 30 and 150, and -150 becomes 210,
    // which leaves a sector of 300 degrees through 0 up to 150. The signed pair -180 and 180 falls
    // on the same angle and counts as the full circle, just like 0 and 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRange);
        CNavalWeaponSocket* pSocket = MakeSocket(vessel, Launcher("heavy_gun") + c.pszRange);
        // The turret belongs to the weapon in the socket, so the pointer is not used after the
        // socket's release at the end of the pass.
        CTurettObject* pTurret = pSocket->GetWeapon()->GetTurret();
        for (float fYaw : c.fInside)
            EXPECT_TRUE(pTurret->CanFireAt(AtYaw(fYaw))) << fYaw;
        if (c.fOutside >= 0.0f)
            EXPECT_FALSE(pTurret->CanFireAt(AtYaw(c.fOutside)));
        EXPECT_FLOAT_EQ(pTurret->GetYaw(), c.fStartYaw);
        pSocket->Release();
    }
}

TEST_F(NavalWeaponSocketTest, ParkingPlacesTheTurretAndTheCameraYaw)
{
    CNavalObject vessel;
    // The range is the same 30 to 150 that puts an unparked turret at 30, so a yaw of 100 can only
    // come from the parking values.
    CNavalWeaponSocket* pParked = MakeSocket(vessel, Launcher("heavy_gun") +
                                                        "<min_yaw val=\"30\"/><max_yaw val=\"150\"/>"
                                                        "<need_yaw_parking val=\"1\"/><need_pitch_parking val=\"1\"/>"
                                                        "<park_yaw val=\"100\"/><park_pitch val=\"5\"/>"
                                                        "<speech_person val=\"2\"/>");
    CWeaponObject* pWeapon = pParked->GetWeapon();
    EXPECT_FLOAT_EQ(pWeapon->GetTurret()->GetYaw(), 100.0f);
    EXPECT_FLOAT_EQ(pWeapon->GetTurret()->GetPitch(), 5.0f);
    // The weapon keeps the parking yaw as well, apart from the turret's current yaw, which changes
    // as the turret turns.
    EXPECT_FLOAT_EQ(pWeapon->GetParkingYaw(), 100.0f);
    EXPECT_EQ(pParked->GetSpeechPerson(), 2u);
    EXPECT_EQ(pWeapon->GetAmmoStockMap(), &vessel.GetAmmoSources());
    pParked->Release();
}

TEST_F(NavalWeaponSocketTest, ANewOwnerLendsTheWeaponItsStocks)
{
    CNavalObject first;
    CNavalObject second;
    CNavalWeaponSocket* pSocket = MakeSocket(first, Launcher("light_gun") + "<name>mg</name>");
    // The new owner brings a new stock map. The weapon must switch to it, or it would go on
    // drawing from the first vessel, and it keeps its name while doing so.
    pSocket->SetOwner(&second, 0);
    EXPECT_EQ(pSocket->GetOwner(), &second);
    EXPECT_EQ(pSocket->GetWeapon()->GetAmmoStockMap(), &second.GetAmmoSources());
    EXPECT_EQ(pSocket->GetWeapon()->GetName(), StringA("mg"));
    // Released while both vessels still exist, since the weapon points into a vessel's stocks.
    pSocket->Release();
}

TEST_F(NavalWeaponSocketTest, SavedCurvesComeBackKeyForKeyAndAnOverfullOneIsRefused)
{
    CNavalObject vessel;
    const std::string sCurves = "<movement_limit><node><t val=\"0\"/><v val=\"-5\"/></node>"
                                "<node><t val=\"0.5\"/><v val=\"10\"/></node></movement_limit>"
                                "<firing_limit><node><t val=\"0.25\"/><v val=\"2\"/></node></firing_limit>";
    CNavalWeaponSocket* pSaved = MakeSocket(vessel, Launcher("heavy_gun") + sCurves + "<min_yaw val=\"20\"/>");
    ASSERT_EQ(pSaved->m_movementLimit.GetCount(), 2);
    // One state serves both ways: filled while saving, then turned to loading and read back by
    // another socket. The saved socket has two movement keys and one firing key.
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    EXPECT_TRUE(pSaved->TransferState(&state));

    // Made without curves and without a yaw limit, so what it holds afterwards can only have come
    // from the state.
    CNavalWeaponSocket* pRestored = MakeSocket(vessel, Launcher("heavy_gun"));
    state.SetDirection(SaveLoadSystem::State::Load);
    EXPECT_TRUE(pRestored->TransferState(&state));
    // The whole block is compared byte by byte, unused key slots included, so these have to be
    // carried over or filled alike as well.
    EXPECT_EQ(std::memcmp(&pRestored->m_movementLimit, &pSaved->m_movementLimit, sizeof(KeyCurve)), 0);
    EXPECT_EQ(std::memcmp(&pRestored->m_firingLimit, &pSaved->m_firingLimit, sizeof(KeyCurve)), 0);
    EXPECT_FLOAT_EQ(pRestored->m_minYaw, 20.0f);

    // A block whose key count overruns the slots keeps the curve as it is.
    KeyCurve overfull = pSaved->m_movementLimit;
    // One more than the slots hold: the log speaks of 65 keys, so there is room for 64. Taking
    // such a count over would make later reads run past the end of the array.
    overfull.m_nCount = KeyCurve::kMaxKeys + 1;
    state.SetLimitTable("m_movementLimit", overfull);
    CNavalWeaponSocket* pGuarded = MakeSocket(vessel, Launcher("heavy_gun"));
    // The refused block does not fail the whole transfer. The movement curve stays empty as
    // before, while the firing curve from the same state is still read.
    EXPECT_TRUE(pGuarded->TransferState(&state));
    EXPECT_EQ(pGuarded->m_movementLimit.m_nCount, 0);
    EXPECT_EQ(pGuarded->m_firingLimit.m_nCount, 1);
    EXPECT_TRUE(m_log.Contains("has 65 keys"));
    for (CNavalWeaponSocket* p : {pSaved, pRestored, pGuarded})
        p->Release();
}

TEST_F(NavalWeaponSocketTest, AnEmptySocketAnswersAsAnObjectWithoutAWeapon)
{
    CNavalObject vessel;
    // The description has a name and a yaw limit but no object, so the socket stays without a
    // weapon and each call below has to cope with null.
    CNavalWeaponSocket* pEmpty = MakeSocket(vessel, "<name>empty</name><min_yaw val=\"10\"/>");
    EXPECT_EQ(pEmpty->GetWeapon(), nullptr);
    EXPECT_EQ(pEmpty->GetTypeId(), nullptr);
    EXPECT_EQ(pEmpty->GetCameraObject(), nullptr);
    EXPECT_TRUE(pEmpty->GetCameraLocator().IsEmpty());
    pEmpty->SetDead(true);
    // Death is kept by the weapon, not by the socket, so without a weapon the call leaves no
    // trace.
    EXPECT_FALSE(pEmpty->IsDead());
    // This call and the next have no result to compare; they only have to return without a weapon
    // to pass the change to.
    pEmpty->SetHighDetail(true);
    pEmpty->SetOwner(&vessel, 3);
    EXPECT_FALSE(pEmpty->CanDropCharge());
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    EXPECT_TRUE(pEmpty->TransferState(&state));
    // Nothing is written for the absent weapon, so a reader can tell an empty socket from a filled
    // one.
    EXPECT_EQ(state.GetChild("m_pObject"), nullptr);
    pEmpty->Release();

    // An unknown kind leaves the socket empty too.
    CNavalWeaponSocket* pUnknown = MakeSocket(vessel, Launcher("catapult"));
    EXPECT_EQ(pUnknown->GetTypeId(), nullptr);
    pUnknown->Release();
}

TEST_F(NavalWeaponSocketTest, DeathAndDetailReachTheWeapon)
{
    CNavalObject vessel;
    CNavalWeaponSocket* pSocket = MakeSocket(vessel, Launcher("light_gun"));
    CWeaponObject* pWeapon = pSocket->GetWeapon();
    // The socket hands the death on and does not take it on itself: the weapon is dead while the
    // socket still answers no.
    pSocket->SetDead(true);
    EXPECT_TRUE(pWeapon->IsDead());
    EXPECT_FALSE(pSocket->IsDead());
    pSocket->OnOwnerSubfocused();
    // The detailed mesh is shown if there is one, otherwise the simple one stays. The expectation
    // follows the same choice and so holds with or without a detailed mesh.
    EXPECT_EQ(pWeapon->GetCurrentMesh(), pWeapon->GetHiPolyMesh() ? pWeapon->GetHiPolyMesh() : pWeapon->GetLoPolyMesh());
    pSocket->OnOwnerSubfocusCleared();
    EXPECT_EQ(pWeapon->GetCurrentMesh(), pWeapon->GetLoPolyMesh());
    pSocket->Release();
}

// The weapons a vessel carries, by the name of their socket.
std::vector<CWeaponObject*> WeaponsOf(CNavalObject& vessel)
{
    // Walks the component list in order and leaves out components that are no weapon sockets as
    // well as empty sockets. The weapons still belong to their sockets, so the pointers last only
    // as long as the vessel.
    std::vector<CWeaponObject*> weapons;
    for (CNavalComponent* pComponent : vessel.GetComponentList())
        if (auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pComponent))
            if (CWeaponObject* pWeapon = pSocket->GetWeapon())
                weapons.push_back(pWeapon);
    return weapons;
}

// Gives the first weapon of that name, or null if the vessel carries none; the test of a missing
// weapon relies on the null.
CWeaponObject* WeaponNamed(CNavalObject& vessel, const char* pszName)
{
    for (CWeaponObject* pWeapon : WeaponsOf(vessel))
        if (pWeapon->GetName() == pszName)
            return pWeapon;
    return nullptr;
}

// A direction at a turret yaw and a pitch above the horizon, in degrees.
float3 AtYawAndPitch(float fYaw, float fPitch)
{
    // The level direction is shortened by the cosine of the pitch so that the length stays 1. A
    // pitch of 20 degrees gives a height of about 0.34.
    const float p = fPitch * 3.14159265f / 180.0f;
    const float3 flat = AtYaw(fYaw);
    return float3{flat.x * std::cos(p), std::sin(p), flat.z * std::cos(p)};
}

TEST_F(NavalWeaponSocketTest, EachShippedVesselCarriesItsGunsAndTubesLoadedFromItsStocks)
{
    const struct {
        const char* pszDef;
        uint32_t nLight, nFlak, nHeavy, nTorpedo;
    } cases[] = {
        {"NAVALS/Elco/def.xml", 2, 0, 0, 2},
        {"NAVALS/Transport/def.xml", 0, 1, 0, 0},
        {"NAVALS/Submarine/def.xml", 0, 0, 1, 2},
        {"NAVALS/u995/def.xml", 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszDef);
        CNavalObject* pVessel = Load(c.pszDef);
        // Once attached, the vessel belongs to the scene and goes with it, so this test does not
        // release it.
        m_pRoot->AttachChild(pVessel);
        EXPECT_EQ(pVessel->CountComponents(CWeaponObject::TYPEID_LIGHT_GUN), c.nLight);
        EXPECT_EQ(pVessel->CountComponents(CWeaponObject::TYPEID_FLAK_GUN), c.nFlak);
        EXPECT_EQ(pVessel->CountComponents(CWeaponObject::TYPEID_HEAVY_GUN), c.nHeavy);
        EXPECT_EQ(pVessel->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), c.nTorpedo);
        const std::vector<CWeaponObject*> weapons = WeaponsOf(*pVessel);
        // The four counts alone would miss a weapon of some other kind. The total closes that gap:
        // for the Elco, 2 + 0 + 0 + 2 = 4.
        EXPECT_EQ(weapons.size(), size_t(c.nLight + c.nFlak + c.nHeavy + c.nTorpedo));
        for (CWeaponObject* pWeapon : weapons) {
            SCOPED_TRACE(pWeapon->GetName().c_str());
            ASSERT_GE(pWeapon->GetClipCount(), 1u);
            // Loaded, with a reserve of the same rounds aboard to reload from.
            EXPECT_GT(pWeapon->GetAmmoCount(), 0);
            // The stock is looked up by the type in the weapon's first clip; a type name that
            // differs from the vessel's stock entry would leave the weapon loaded once and never
            // again.
            EXPECT_GT(pVessel->GetAmmoSources().GetCount(pWeapon->GetClip(0)->ammo_type.c_str()), 0);
            EXPECT_NE(pWeapon->GetCurrentMesh(), nullptr) << "the mount's mesh is written";
        }
    }
}

TEST_F(NavalWeaponSocketTest, EachShippedMountLaysOnlyWhereItsPlaceAboardLetsIt)
{
    const struct {
        const char* pszDef;
        const char* pszWeapon;
        // One direction the mount must accept and one it must refuse. Pairs close together pin the
        // limit down: the flak at yaw 200 takes a pitch of 8 but not of 1, and the bow tube takes
        // 0 but not 5 degrees.
        float3 vcCan, vcCannot;
    } cases[] = {
        // The tubs either side of the wheelhouse: each its own beam and ahead.
        {"NAVALS/Elco/def.xml", "mg_port", AtYaw(270.0f), AtYaw(90.0f)},
        {"NAVALS/Elco/def.xml", "mg_port", AtYaw(0.0f), AtYaw(60.0f)},
        {"NAVALS/Elco/def.xml", "mg_starboard", AtYaw(90.0f), AtYaw(270.0f)},
        // The merchant's flak: at an aircraft, never level at a boat.
        {"NAVALS/Transport/def.xml", "flak", AtYawAndPitch(40.0f, 20.0f), AtYaw(40.0f)},
        {"NAVALS/Transport/def.xml", "flak", AtYawAndPitch(200.0f, 8.0f), AtYawAndPitch(200.0f, 1.0f)},
        // The submarine's tubes lay only along their own axis (the stern
        // tube's place aboard faces aft); the deck gun cannot lay aft
        // through the tower.
        {"NAVALS/Submarine/def.xml", "torpedo_tube_bow", AtYaw(0.0f), AtYaw(5.0f)},
        {"NAVALS/Submarine/def.xml", "torpedo_tube_stern", AtYaw(0.0f), AtYaw(355.0f)},
        {"NAVALS/Submarine/def.xml", "deck_gun", AtYaw(90.0f), AtYaw(180.0f)},
        {"NAVALS/u995/def.xml", "torpedo_tube_stern", AtYaw(0.0f), AtYaw(180.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszDef) + " " + c.pszWeapon);
        CNavalObject* pVessel = Load(c.pszDef);
        // Looked up by its socket's name and asserted before use, since a renamed mount would give
        // null.
        CWeaponObject* pWeapon = WeaponNamed(*pVessel, c.pszWeapon);
        ASSERT_NE(pWeapon, nullptr);
        EXPECT_TRUE(pWeapon->GetTurret()->CanFireAt(c.vcCan));
        EXPECT_FALSE(pWeapon->GetTurret()->CanFireAt(c.vcCannot));
        // The vessel was never attached to the scene, so the test has to release it itself.
        pVessel->Release();
    }
}

// A description that names a weapon the game does not have, by its file or
// by its kind: the vessel comes whole without it, and the log names it.
TEST_F(NavalWeaponSocketTest, AVesselNamingAWeaponThatDoesNotExistComesWithoutIt)
{
    // Each case breaks one half only. The first has a valid kind with a missing definition file,
    // the second an unknown kind with a file of a different name. The last field is the half that
    // the log must name.
    const struct {
        const char* pszKind;
        const char* pszRef;
        const char* pszLogged;
    } cases[] = {
        {"machine_gun", "\\WEAPONS\\QuadPompom\\def.xml", "QuadPompom"},
        {"death_ray", "\\WEAPONS\\TwinMachineGun\\def.xml", "death_ray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKind);
        // The files go into the test's own data folder, and the boat's def.xml is only read, never
        // changed.
        const std::filesystem::path folder = m_data.GameData() / "NAVALS" / "Elco";
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the boat is loaded. On the second pass it overwrites the first one's file.
        std::ofstream(folder / "mystery.xml") << "<?xml version=\"1.0\"?><root><name>mystery</name>"
                                                 "<locator>cabin</locator><hull_part val=\"0\"/><object><clsid>"
                                              << c.pszKind << "</clsid><ref>" << c.pszRef << "</ref></object></root>";
        std::ifstream in(folder / "def.xml");
        // The extra parentheses make this a variable; without them the line would declare a
        // function.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The last closing tag ends the document, so a component inserted before it becomes one
        // more entry beside the boat's own.
        const size_t at = text.rfind("</root>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "<component><clsid>weapon_socket</clsid><ref>mystery.xml</ref></component>");
        std::ofstream(folder / "armed.xml") << text;

        CNavalObject* pBoat = Load("NAVALS/Elco/armed.xml");
        m_pRoot->AttachChild(pBoat);
        // The socket may still be aboard, but it holds no weapon, and the search passes over empty
        // sockets.
        EXPECT_EQ(WeaponNamed(*pBoat, "mystery"), nullptr);
        // Everything else she carries is aboard.
        EXPECT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_LIGHT_GUN), 2u);
        // Two light guns and two launchers, as many as the unchanged boat carries, so the bad
        // entry has not cut short the loading of the others.
        EXPECT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), 2u);
        EXPECT_FLOAT_EQ(pBoat->GetHP(), 400.0f);
        // The log keeps the lines of both passes, but the two words differ, so the first pass
        // cannot satisfy the second.
        EXPECT_TRUE(m_log.Contains(c.pszLogged)) << "the log names the missing weapon";
    }
}

} // namespace
