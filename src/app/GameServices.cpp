/*
 * Passes the client's requests on to shared managers and registries and keeps no state of its own;
 * what it adds are checks against loading, releasing or attaching something needlessly.
 */
#include "app/GameServices.h"

#include "crew/CCrewManager.h"
#include "scene/DecalMapper.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CBulletManager.h"
#include "weapons/CTracerManager.h"
#include "world/CRootObject.h"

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
    // The people's shared bodies are held outside any scene.
    CCrewManager::ReleaseSharedMeshes();
    ClearSceneObjectRegistry();
}

void GameServices::LoadAmmoTypes()
{
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    if (!pManager->IsLoaded())
        pManager->Load();
    pManager->PreloadSounds();
}

void GameServices::ReleaseAmmoTypes()
{
    CAmmoTypeManager::Unload();
}

void GameServices::LoadDecalMaterials()
{
    DecalMapper::Instance().Load(StringA("DecalMaterials.xml"));
}

void GameServices::ReleaseDecals()
{
    // Without a mapper there is nothing to release, so Instance is not asked for one.
    if (DecalMapper::HasInstance())
        DecalMapper::Instance().Release();
}

void GameServices::EnsureCrewAndTracers()
{
    // The result is dropped; the call is made for its effect on the shared instance.
    CTracerManager::GetInstance();
}

void GameServices::AttachBulletManager(ISceneRoot& root)
{
    // A root of another type gives null here and is left without the pool. A pool that already
    // hangs under this root is not attached a second time.
    auto* pRoot = dynamic_cast<CRootObject*>(&root);
    CBulletManager* pManager = CBulletManager::GetInstance();
    if (pRoot && pManager->GetParent() != pRoot)
        pRoot->AttachChild(pManager);
}
