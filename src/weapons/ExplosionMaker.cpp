/*
 * Sets off explosions in a scene root, either from an ammunition type or from a bare power. The
 * first way looks the type up, makes the explosion with its mass as power, then adds a particle or
 * water effect and a sound. The second way makes the explosion alone.
 */
#include "weapons/ExplosionMaker.h"

#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CExplosion.h"
#include "world/CRootObject.h"

namespace {

void StartEffect(CRootObject& root, const CAmmoTypeManager::AMMO_TTX& ammo, const StringA& sEffect,
                 const float3& vcPosition)
{
    // Air bombs show their effect through the water object, which gets only x and z, so the height
    // is lost; without water nothing is shown.
    if (ammo.ammo_class == CAmmoTypeManager::kAirBomb) {
        if (CWaterObject* pWater = CWaterObject::GetCurrent())
            pWater->PlayWaterEffect(sEffect, float2{vcPosition.x, vcPosition.z}, nullptr, -1.0f, -1.0f, false,
                                    float3x3::Identity());
        return;
    }
    StartObjectParticleEffect(&root, sEffect, float3{1.0f, 1.0f, 1.0f}, vcPosition, 1);
}

} // namespace

void ExplosionMaker::CreateExplosion(CRootObject& root, const StringA& sAmmo, const float3& vcPosition,
                                         int32_t nKind, CAbstract3DObject* pSource)
{
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    if (!pManager->IsLoaded())
        pManager->Load();
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType(sAmmo);
    auto* pExplosion = static_cast<CExplosion*>(CExplosion::MakeInRoot(root, vcPosition, ammo.mass, nKind));
    // The cast yields null for a null source or one that is not interactive, and SetTarget is
    // called all the same.
    pExplosion->SetTarget(dynamic_cast<CAbstractInteractiveObject*>(pSource));
    const bool bInWater = vcPosition.y <= 0.0f;
    StartEffect(root, ammo, bInWater ? ammo.splash_effect : ammo.explosion_effect, vcPosition);
    pManager->PlayClashSound(CAmmoTypeManager::kExplosion, ammo, vcPosition);
}

CAbstractInteractiveObject* ExplosionMaker::CreateExplosion(CRootObject& root, const float3& vcPosition, float fPower,
                                                            int32_t nKind)
{
    return CExplosion::MakeInRoot(root, vcPosition, fPower, nKind);
}
