/*
 * Looks up a flag texture in the resource cache of the running mission, and gives an empty
 * reference when the manager, the mission or its cache is absent.
 */
#include "app/SpringSeams.h"

#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionResourceCache.h"
#include "render/API3DTexture.h"

RefPtr<API3DBaseTexture> SpringSeams::MissionFlagTexture(const StringA& sPath)
{
    CMissionManager* pManager = CMissionManager::PeekInstance();
    // Held by reference here, so the mission outlives the cache lookup below.
    const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
    MissionResourceCache* pCache = pMission ? pMission->GetResourceCache() : nullptr;
    if (!pCache)
        return {};
    // The holder adds its own reference; the cache's entry keeps the other.
    const MissionTextureRef texture = pCache->GetTexture(sPath);
    return RefPtr<API3DBaseTexture>(texture.Get());
}
