// The weapon object: kinds by carrier word, its description with meshes,
// collisions that kill and wreck it, the coast-artillery list, the camera
// locator, focus and the gun team's registration.
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"

#include "TestTeam.h"

#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using weaponstest::TestTeam;

std::string Mesh(const char* pszRelative)
{
    return std::string(std::getenv("KORVANE_BIN")) + "/gamedata/" + pszRelative;
}

// A projectile of a given mass.
class Slug : public CAbstractInteractiveObject, public IWeaponHit {
public:
    // The mass is the one property the tests vary; owner, velocity and armour factor are the same
    // for each slug.
    explicit Slug(float fMass) : m_fMass(fMass) {}
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return m_fMass; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 100.0f}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
    float m_fMass;
};

// A crew member that notes its life.
class Gunner : public CAbstract3DObject, public IGunCrewMember {
public:
    void SetLifeValue(float fLife) override { fLifeValue = fLife; }
    // Starts at 1, so a gunner left alone can be told from one whose life was set to 0.
    float fLifeValue = 1.0f;
};

class WeaponObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().bInLogic = true;
        CurrentFrame().fStep = 0.1f;
        m_pRoot = new CRootObject();
        // Team kinds are registered outside the fixture and outlast it, so TearDown has to take
        // the name out again.
        CWeaponObject::TeamKinds().Register("machinegun_team", [](EdaxStruct&) -> EdaxStruct* { return new TestTeam; });
    }
    void TearDown() override
    {
        // The root goes first, and with it the carriers and weapons hung below it, so that they
        // are gone when the registry is cleared.
        m_pRoot->Release();
        CWeaponObject::TeamKinds().Unregister("machinegun_team");
        // The ammunition table holds shell meshes: it lets them go before the registry is emptied.
        CAmmoTypeManager::Unload();
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }
    // A weapon of the kind on a carrier under the root, read from a description.
    CWeaponObject* Make(CAbstract3DObject::TypeId pKind, const std::string& sFields)
    {
        // The weapon hangs under its carrier before the description is read, and both go with the
        // root, so tests need not release what they get here.
        auto* pCarrier = new CAbstract3DObject();
        m_pRoot->AttachChild(pCarrier);
        auto* pWeapon = new CWeaponObject(pKind);
        pCarrier->AttachChild(pWeapon);
        XmlDocument doc;
        doc.ParseText(("<root>" + sFields + "</root>").c_str());
        pWeapon->LoadXml(doc);
        return pWeapon;
    }
    std::string Turret() const { return "<lopoly_mesh>" + Mesh("WEAPONS/Turret/turret.vq") + "</lopoly_mesh>"; }

    testsupport::LogCapture m_log;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(WeaponObjectTest, CarrierWordsNameTheKinds)
{
    // Words match regardless of case, and "machine_gun" and "light_gun" name the same kind. An
    // unknown or empty word gives null and not some default kind.
    const struct {
        const char* pszWord;
        CAbstract3DObject::TypeId pKind;
    } words[] = {
        {"machine_gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"Light_Gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"flak_gun", CWeaponObject::TYPEID_FLAK_GUN},
        {"HEAVY_GUN", CWeaponObject::TYPEID_HEAVY_GUN},
        {"torpedo_launcher", CWeaponObject::TYPEID_TORPEDO_LAUNCHER},
        {"depth_charge_launcher", CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER},
        {"rocket_launcher", CWeaponObject::TYPEID_ROCKET_LAUNCHER},
        {"airbomb_launcher", CWeaponObject::TYPEID_AIRBOMB_LAUNCHER},
        {"searchlight", nullptr},
        {"", nullptr},
    };
    for (const auto& w : words)
        EXPECT_EQ(CWeaponObject::KindFromCarrierWord(w.pszWord), w.pKind) << w.pszWord;
    // Armed objects' sockets build them by these words.
    CWeaponObject::RegisterCarrierKinds();
    CArmedObjectWeaponSocket socket(nullptr);
    EdaxStruct* pItem = socket.CreateItem("Machine_Gun");
    auto* pGun = dynamic_cast<CWeaponObject*>(pItem);
    ASSERT_NE(pGun, nullptr);
    EXPECT_TRUE(pGun->isLightGun());
    EXPECT_FALSE(pGun->IsHeavyOrRocket());
    // The item was never attached to the socket or a parent, so the test deletes it itself.
    delete pGun;
    // The table of items is shared and outlasts the test, so the words are taken out again; the
    // two rows without a kind have nothing to take out.
    for (const auto& w : words)
        if (w.pKind)
            CArmedObjectWeaponSocket::Items().Unregister(w.pszWord);
}

TEST_F(WeaponObjectTest, TheDescriptionBuildsTheMeshesAndItsDefaults)
{
    CWeaponObject* pLauncher = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER,
                                    Turret() + "<effective_distance val=\"1200\"/>"
                                               "<ruinous_mesh>A</ruinous_mesh><ruinous_mesh>B</ruinous_mesh>"
                                               "<ranging_table><x val=\"0.5\"/><y val=\"900\"/></ranging_table>"
                                               "<ranging_table><x val=\"0.1\"/><y val=\"300\"/></ranging_table>"
                                               "<team><clsid>other_team</clsid></team>");
    // A torpedo launcher takes its distance times four, so 1200 in the description becomes 4800.
    // The three values checked after it are not in the description and show the defaults.
    EXPECT_EQ(pLauncher->getEffectiveDistance(), 4800.0f);
    EXPECT_EQ(pLauncher->getZoomFOV(), 45.0f);
    EXPECT_EQ(pLauncher->GetFiringDuration(), 90.0f);
    EXPECT_EQ(pLauncher->GetHitPoints(), 100);
    ASSERT_EQ(pLauncher->GetRangingTable().GetSize(), 2u);
    // The rows were given as 0.5, then 0.1. The smaller x comes first after loading, so the table
    // is ordered by x and not by place in the text.
    EXPECT_EQ(pLauncher->GetRangingTable()[0].x, 0.1f);
    EXPECT_EQ(pLauncher->GetRuinousMeshes().GetSize(), 2u);
    // No team kind is registered under "other_team", so the weapon loads without a team instead of
    // failing.
    EXPECT_EQ(pLauncher->GetTeam(), nullptr);
    EXPECT_EQ(pLauncher->GetHiPolyMesh(), nullptr);
    CGameObject* pLow = pLauncher->GetLoPolyMesh();
    ASSERT_NE(pLow, nullptr);
    EXPECT_NE(pLow->GetMesh(), nullptr);
    EXPECT_EQ(pLauncher->GetCurrentMesh(), pLow);
    EXPECT_EQ(pLow->GetParent(), pLauncher);
    EXPECT_EQ(pLauncher->GetTurret()->GetCurrentObject(), pLow);
    // No high-poly mesh: the high-poly switch takes the low one.
    pLauncher->UseHiPolyMesh();
    EXPECT_EQ(pLauncher->GetCurrentMesh(), pLow);
    // The description adds no device, so index 0 is already out of range, and GetClipCount() as an
    // index is one past the last clip. Both give null.
    EXPECT_EQ(pLauncher->GetDevice(0), nullptr);
    EXPECT_EQ(pLauncher->GetClip(pLauncher->GetClipCount()), nullptr);
    EXPECT_EQ(pLauncher->GetOwnerObject(), nullptr);
}

TEST_F(WeaponObjectTest, OnlyAMassAboveFiveKillsAndWrecksTheGun)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN,
                               Turret() + "<ruinous_mesh>" + Mesh("WEAPONS/TorpedoTube/tube.vq") +
                                   "</ruinous_mesh>");
    auto* pCrew = new CAbstract3DObject();
    m_pRoot->AttachChild(pCrew);
    auto* pNear = new Gunner();
    auto* pFar = new Gunner();
    // The near gunner stays at the origin, where the gun is, and this one stands 10 away, so the
    // deadly reach of the hit must end before 10.
    pFar->GetLocalPosition() = float3{10.0f, 0.0f, 0.0f};
    pCrew->AttachChild(pNear);
    pCrew->AttachChild(pFar);
    // The offsets above are local ones; the update carries them through the scene before the
    // collision has to tell who stands near the gun.
    m_pRoot->UpdateScene();
    pGun->SetCrew(pCrew);

    // A mass of exactly 5 is still survived: the comparison is strict, and 5.001 just passes it.
    Slug light(5.0f);
    pGun->OnCollision(&light, {});
    EXPECT_FALSE(pGun->IsDead());
    Slug heavy(5.001f);
    os::Random::Seed(1);
    pGun->OnCollision(&heavy, {});
    EXPECT_TRUE(pGun->IsDead());
    EXPECT_EQ(pNear->fLifeValue, 0.0f);
    EXPECT_EQ(pFar->fLifeValue, 1.0f);
    CGameObject* pRuin = pGun->GetRuinousMeshes()[0];
    EXPECT_EQ(pGun->GetCurrentMesh(), pRuin);
    EXPECT_EQ(pRuin->GetParent(), pGun);
    // The wreck takes the place of the low-poly mesh, which loses its parent but stays reachable
    // through the gun, so it does not live by its parent alone.
    EXPECT_EQ(pGun->GetLoPolyMesh()->GetParent(), nullptr);
    EXPECT_EQ(pGun->GetTurret()->GetCurrentObject(), pRuin);
}

TEST_F(WeaponObjectTest, AGunWithoutWreckKeepsItsMeshButDies)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, Turret());
    CGameObject* pMesh = pGun->GetCurrentMesh();
    Slug heavy(100.0f);
    pGun->OnCollision(&heavy, {});
    // Death and wreck are separate: with no ruinous mesh in the description there is nothing to
    // swap in, so the same mesh stays current.
    EXPECT_TRUE(pGun->IsDead());
    EXPECT_EQ(pGun->GetCurrentMesh(), pMesh);
}

TEST_F(WeaponObjectTest, ShoreGunsEnterTheCoastListOnceAndLeaveOneByOne)
{
    CWeaponObject* pFirst = Make(CWeaponObject::TYPEID_HEAVY_GUN, Turret());
    CWeaponObject* pSecond = Make(CWeaponObject::TYPEID_HEAVY_GUN, Turret());
    for (CWeaponObject* pGun : {pFirst, pSecond}) {
        pGun->SetObjectType(OBJECT_TYPE_COAST_ARTILLERY);
        // Entering twice must leave one entry: two guns entered twice are counted as 2, not 4.
        pGun->EnterCoastArtilleryList();
        pGun->EnterCoastArtilleryList();
    }
    WorldObjectRegistry::ObjectArray found;
    EXPECT_EQ(CollectCoastArtillery(found, 10), 2u);
    pFirst->Release();
    // Cleared so that found[0] comes from the second query, made after the released gun has left
    // the list.
    found.clear();
    EXPECT_EQ(CollectCoastArtillery(found, 10), 1u);
    EXPECT_EQ(found[0], pSecond);
}

TEST_F(WeaponObjectTest, TheCameraLocatorIsTheNamedOneOrTheMeshsCameraNode)
{
    CWeaponObject* pTube = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER,
                                "<lopoly_mesh>" + Mesh("WEAPONS/TorpedoTube/tube.vq") + "</lopoly_mesh>");
    // A name in the description comes before the mesh's own "ln_camera" node. With neither, as for
    // this tube, the answer is empty, and without a mesh it is empty even if a name is given.
    EXPECT_EQ(pTube->GetCameraLocator(), "");
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Turret());
    EXPECT_EQ(pGun->GetCameraLocator(), "ln_camera");
    CWeaponObject* pNamed = Make(CWeaponObject::TYPEID_LIGHT_GUN, Turret() + "<camera_locator>muzzle</camera_locator>");
    EXPECT_EQ(pNamed->GetCameraLocator(), "muzzle");
    CWeaponObject* pBare = Make(CWeaponObject::TYPEID_LIGHT_GUN, "<camera_locator>muzzle</camera_locator>");
    EXPECT_EQ(pBare->GetCameraLocator(), "");
}

TEST_F(WeaponObjectTest, TheTeamJoinsTheCrewAndDecidesWhetherTheGunTakesFocus)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_FLAK_GUN,
                               Turret() + "<team><clsid>MachineGun_Team</clsid></team><name>aa</name>");
    auto* pTeam = dynamic_cast<TestTeam*>(pGun->GetTeam());
    ASSERT_NE(pTeam, nullptr);
    // With a team the answer depends on its slot state: until that is kSlotReady the gun refuses
    // focus. A gun that has lost its team, as at the end, accepts it.
    EXPECT_FALSE(pGun->CanGrabFocus());
    pTeam->nSlotState = CWeaponTeam::kSlotReady;
    EXPECT_TRUE(pGun->CanGrabFocus());

    CAbstract3DObject crew;
    // The crew has to be set before RegisterTeam: that call hands it on to the team, and without a
    // crew it drops the team.
    pGun->SetCrew(&crew);
    pGun->RegisterTeam();
    EXPECT_EQ(pTeam->pCrew, &crew);
    EXPECT_EQ(pTeam->sTeamName, "aa");
    EXPECT_EQ(pTeam->pMesh, pGun->GetCurrentMesh());
    EXPECT_EQ(pTeam->nRegistered, 1);
    EXPECT_EQ(pGun->GetTurret()->GetTeam(), pTeam);

    pGun->SetFocus(true);
    EXPECT_EQ(pTeam->nFocus, 1);
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimPlayer);
    pGun->SetFocus(false);
    EXPECT_EQ(pGun->GetAimingMode(), CWeaponObject::kAimNone);

    // Without a crew the team goes.
    CWeaponObject* pLonely = Make(CWeaponObject::TYPEID_FLAK_GUN, Turret() + "<team><clsid>machinegun_team</clsid></team>");
    ASSERT_NE(pLonely->GetTeam(), nullptr);
    pLonely->RegisterTeam();
    EXPECT_EQ(pLonely->GetTeam(), nullptr);
    EXPECT_TRUE(pLonely->CanGrabFocus());
}

TEST_F(WeaponObjectTest, DeathStopsTheTurret)
{
    CWeaponObject* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, Turret() + "<turett><max_yaw_speed val=\"90\"/></turett>");
    CTurettObject& turret = *pGun->GetTurret();
    turret.SetMode(CTurettObject::kSweepToMax);
    turret.Update();
    // The yaw must have moved by now, or its staying the same after death would prove nothing.
    const float fYaw = turret.GetYaw();
    EXPECT_GT(fYaw, 0.0f);
    pGun->SetDead(true);
    turret.Update();
    EXPECT_EQ(turret.GetYaw(), fYaw);
}

} // namespace
