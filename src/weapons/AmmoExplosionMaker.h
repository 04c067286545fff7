#pragma once
#include "world/RootExplosions.h"

// Explosions that scene roots set off by ammunition type (scripts, for
// one): the type's mass as power, its splash effect at or below the sea
// surface and its explosion effect above, and its explosion sound.
class AmmoExplosionMaker final : public RootExplosions {
public:
    void CreateExplosion(CRootObject& root, const StringA& sAmmo, const float3& vcPosition, int32_t nKind,
                         CAbstract3DObject* pSource) override;
};
