#include "app/GameServices.h"
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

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

} // namespace
