/*
 * Holds one replaceable lookup function in a function-local static, which is constructed on first
 * use, whichever caller comes first.
 */
#include "physics/HullMeshSource.h"

namespace {
HullMeshSource::Function& HullMeshFunction()
{
    static HullMeshSource::Function s_fn;
    return s_fn;
}
} // namespace

void HullMeshSource::Set(Function fn) { HullMeshFunction() = std::move(fn); }

const XMesh* HullMeshSource::GetMesh(const StringA& sPath)
{
    const Function& fn = HullMeshFunction();
    return fn ? fn(sPath) : nullptr;
}
