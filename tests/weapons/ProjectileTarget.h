#pragma once
// A body for projectiles to strike: an interactive object of a kind, side
// and object type with one sphere, in the scene; it counts the projectile
// hits its body reports. Shared by the shell, rocket and bomb tests.
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

namespace weaponstest {

class Target : public CAbstractInteractiveObject {
public:
    Target(CRootObject& root, const float3& vcCentre, float fRadius, int32_t nRelation = RELATION_ENEMY,
           TypeId pKind = kNoTypeId, int nGroup = PhysicsAPI::GROUP_NAVAL, bool bKinematic = true)
        : CAbstractInteractiveObject(nGroup)
    {
        m_pTypeId = pKind;
        SetRelation(nRelation);
        m_mxLocal.SetTranslation(vcCentre);
        pActor = GetPhysModel()->AddActor(bKinematic);
        pActor->CreateSphereShape(float3{}, fRadius);
        pActor->UpdateMassFromShapes(0.0f, 10.0f);
        pActor->SetGlobalPosition(vcCentre);
        pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) {
            ++nHits;
            last = report;
        });
        root.AttachChild(this);
        // Listed where the game looks for living objects of its kind.
        m_eList = pKind == WorldTypeIds::kAirPlane ? WorldObjectRegistry::kAir
                  : pKind == WorldTypeIds::kBase   ? WorldObjectRegistry::kBases
                  : pKind == WorldTypeIds::kIsland ? WorldObjectRegistry::kIslands
                                                   : WorldObjectRegistry::kSea;
        WorldObjectRegistry::Register(m_eList, this);
    }
    ~Target() override { WorldObjectRegistry::Unregister(m_eList, this); }
    // An aircraft held on a vessel's catapult.
    bool IsExcludedFromEnemySearch() const override { return bOnCatapult; }
    bool bOnCatapult = false;

    CPhysActor* pActor = nullptr;
    int nHits = 0;
    ProjectileHitReport last;

private:
    WorldObjectRegistry::Kind m_eList = WorldObjectRegistry::kSea;
};

} // namespace weaponstest
