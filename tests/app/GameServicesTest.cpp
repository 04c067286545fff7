#include "app/GameServices.h"
#include "scene/CSceneObject.h"
#include "scene/DecalMapper.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "config/FrameValues.h"
#include "physics/PhysicsAPI.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CBulletManager.h"
#include "weapons/CTracerManager.h"
#include "world/CRootObject.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The client's layer masks, mission-switch purge and shut-down release reach
// the scene library.
TEST(GameServicesTest, ClientServicesReachTheSceneLibrary)
{
    ClearLevelKinds();
    GameServices services;
    services.RegisterLayerMask("MAIN", 0x0F);
    services.RegisterLayerMask("REFLECT", 0xF0);
    EXPECT_EQ(FindLevelKindMask("main"), 0x0Fu);
    EXPECT_EQ(FindLevelKindMask("Reflect"), 0xF0u);

    XMesh mesh;
    CSceneObject* pIdle = CSceneObject::Create(mesh, nullptr, false);
    CSceneObject::Create(mesh, nullptr, false);
    UnrefSceneObject(pIdle);
    services.ReleaseIdleSceneObjects();
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 1u);
    services.ReleaseAllSceneObjects();
    EXPECT_EQ(GetRegisteredSceneObjectCount(), 0u);
    ClearLevelKinds();
}

// The first frame loads the ammunition types, a mission switch preloads
// their samples again, and the client's end unloads them.
TEST(GameServicesTest, AmmunitionTypesLoadOnceAndGoWithTheClient)
{
    testsupport::LogCapture log;
    testsupport::GameDataFolder data;
    data.Write("WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml",
               "<root><ammo_ttx><name>Shell</name><mass val=\"2\"/></ammo_ttx></root>");
    GameServices services;
    services.LoadAmmoTypes();
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    EXPECT_TRUE(pManager->IsLoaded());
    EXPECT_EQ(pManager->GetAmmoType("Shell").mass, 2.0f);
    services.LoadAmmoTypes();
    EXPECT_EQ(CAmmoTypeManager::GetInstance(), pManager);
    services.ReleaseAmmoTypes();
    EXPECT_FALSE(CAmmoTypeManager::GetInstance()->IsLoaded());
    CAmmoTypeManager::GetInstance()->Load();
    CAmmoTypeManager::Unload();
}

// The first frame reads the decal materials from the decals folder; the
// client's end releases the record so a later one starts afresh.
TEST(GameServicesTest, DecalMaterialsLoadOnTheFirstFrameAndGoWithTheClient)
{
    testsupport::LogCapture log;
    testsupport::GameDataFolder data;
    data.Write("Decals/DecalMaterials.xml", "<root><vecMaterialName>Steel</vecMaterialName>"
                                            "<vecMaterial><fSpecularPower val=\"8\"/></vecMaterial></root>");
    GameServices services;
    services.LoadDecalMaterials();
    ASSERT_TRUE(DecalMapper::HasInstance());
    EXPECT_TRUE(DecalMapper::Instance().m_bLoaded);
    EXPECT_EQ(DecalMapper::Instance().m_Materials[StringA("Steel")].fSpecularPower, 8.0f);
    services.ReleaseDecals();
    EXPECT_FALSE(DecalMapper::HasInstance());
    services.ReleaseDecals();
}

// A mission's start gives its scene root a tracer manager; the root takes
// it along when it goes, and the next mission's root gets a new one.
TEST(GameServicesTest, EveryMissionRootGetsItsTracerManager)
{
    CurrentFrame().bInLogic = true;
    GameServices services;
    for (int nMission = 0; nMission < 2; ++nMission) {
        auto* pRoot = new CRootObject();
        CurrentFrame().Bind(*pRoot);
        services.EnsureCrewAndTracers();
        CTracerManager* pManager = CTracerManager::Existing();
        ASSERT_NE(pManager, nullptr);
        EXPECT_EQ(pManager->GetParent(), pRoot);
        services.EnsureCrewAndTracers();
        EXPECT_EQ(CTracerManager::Existing(), pManager) << "one manager a mission";
        pRoot->Release();
        CurrentFrame().Unbind();
        EXPECT_EQ(CTracerManager::Existing(), nullptr) << "gone with its root";
    }
    CurrentFrame().bInLogic = false;
}

// Each mission's scene root gets the shell pool at its start: the old
// scene's end ends its pool, and the new scene's one starts idle.
TEST(GameServicesTest, EachMissionsSceneGetsAFreshShellPool)
{
    GameServices services;
    FrameValues& v = CurrentFrame();
    v.bInLogic = true;
    CBulletManager* pPrevious = nullptr;
    for (int nMission = 0; nMission < 2; ++nMission) {
        auto* pRoot = new CRootObject();
        v.Unbind();
        v.Bind(*pRoot);
        services.AttachBulletManager(*pRoot);
        ASSERT_TRUE(CBulletManager::HasInstance());
        CBulletManager* pManager = CBulletManager::GetInstance();
        EXPECT_EQ(pManager->GetParent(), pRoot);
        EXPECT_EQ(pManager->CountFree(), CBulletManager::kInitialPoolSize);
        EXPECT_EQ(pManager->GetLiveHead(), -1);
        if (pPrevious) {
            EXPECT_EQ(CBulletManager::GetLiveBulletCount(), 0);
        }
        CAmmoTypeManager::AMMO_TTX ammo;
        ammo.lifetime = 1.0f;
        pManager->CreateBullet(ammo, float3{}, float3{0.0f, 0.0f, 10.0f}, 1.0f, v.fGameTime, 0.0f,
                               CAmmoTypeManager::AMMO_PARAMS());
        pPrevious = pManager;
        pRoot->Release();
        EXPECT_FALSE(CBulletManager::HasInstance());
    }
    v.Unbind();
    v.bInLogic = false;
    PhysicsAPI::DestroyInstance();
}

} // namespace
