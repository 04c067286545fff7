#pragma once
#include "core/StringA.h"

#include <functional>

class XMesh;

// Where buoyancy hulls find their mesh files: the current mission's resource
// cache, which lives in the client above. Unset, no mesh is found.
class HullMeshSource {
public:
    using Function = std::function<const XMesh*(const StringA& sPath)>;
    static void Set(Function fn);
    static const XMesh* GetMesh(const StringA& sPath);
};
