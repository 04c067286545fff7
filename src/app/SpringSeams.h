#pragma once
#include "render/API3DResource.h"

#include "core/RefPtr.h"
#include "core/StringA.h"

// The client's side of the springs' seams.
class SpringSeams {
public:
    // Flag textures come from the current mission's resource cache; none
    // without a running mission.
    static RefPtr<API3DBaseTexture> MissionFlagTexture(const StringA& sPath);
};
