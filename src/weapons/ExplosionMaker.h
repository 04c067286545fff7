#pragma once
#include "world/RootExplosions.h"

// The explosions scene roots set off. By ammunition type (scripts, for one):
// the type's mass as power, its splash effect at or below the sea surface and
// its explosion effect above, and its explosion sound. By power: the bare
// explosion alone, its caller adds what it shows.
class ExplosionMaker final : public RootExplosions {
public:
    void CreateExplosion(CRootObject& root, const StringA& sAmmo, const float3& vcPosition, int32_t nKind,
                         CAbstract3DObject* pSource) override;
    CAbstractInteractiveObject* CreateExplosion(CRootObject& root, const float3& vcPosition, float fPower,
                                                int32_t nKind) override;
};
