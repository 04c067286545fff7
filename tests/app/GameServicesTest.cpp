#include "app/GameServices.h"
#include "scene/CSceneObject.h"
#include "scene/DecalMapper.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "weapons/CAmmoTypeManager.h"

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

} // namespace
