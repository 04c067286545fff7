#include "app/GameServices.h"

#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"

void GameServices::RegisterLayerMask(const char* pszName, uint32_t dwMask)
{
    RegisterLevelKind(pszName, dwMask);
}

void GameServices::ReleaseIdleSceneObjects()
{
    PurgeUnusedSceneObjects();
}

void GameServices::ReleaseAllSceneObjects()
{
    ClearSceneObjectRegistry();
}
