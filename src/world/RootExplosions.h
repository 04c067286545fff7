#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstract3DObject;
class CAbstractInteractiveObject;
class CRootObject;

// How a scene root sets off explosions, by ammunition type or by power. The
// weapons make explosions and register their maker at start-up; until then
// nothing explodes and the request is logged.
class RootExplosions {
public:
    virtual ~RootExplosions() = default;
    // An explosion of the type's charge at the position in the root, with its
    // effect and sound.
    virtual void CreateExplosion(CRootObject& root, const StringA& sAmmo, const float3& vcPosition, int32_t nKind,
                                 CAbstract3DObject* pSource);
    // A bare explosion of a power and kind at the position, attached to the
    // root (a vessel blowing up, for one); null when none is made.
    virtual CAbstractInteractiveObject* CreateExplosion(CRootObject& root, const float3& vcPosition, float fPower,
                                                        int32_t nKind);

    static RootExplosions& Get() noexcept;
    // Null goes back to the default; registration does not pass ownership.
    static void Set(RootExplosions* pMaker) noexcept;
};
