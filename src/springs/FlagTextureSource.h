#pragma once
#include "render/API3DResource.h"

#include "core/RefPtr.h"
#include "core/StringA.h"

#include <functional>

// Where flags take their textures: the current mission's resource cache,
// which lives in the client above. Unset, flags have no texture.
class FlagTextureSource {
public:
    using Function = std::function<RefPtr<API3DBaseTexture>(const StringA& sPath)>;
    static void Set(Function fn);
    static RefPtr<API3DBaseTexture> GetTexture(const StringA& sPath);
};
