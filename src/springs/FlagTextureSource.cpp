/*
 * Keeps one process-wide lookup function that Set replaces and GetTexture calls, answering with an
 * empty reference while no function is set.
 */
#include "springs/FlagTextureSource.h"

#include <utility>

namespace {
FlagTextureSource::Function& FlagTextureFunction()
{
    static FlagTextureSource::Function s_fn;
    return s_fn;
}
} // namespace

void FlagTextureSource::Set(Function fn) { FlagTextureFunction() = std::move(fn); }

RefPtr<API3DBaseTexture> FlagTextureSource::GetTexture(const StringA& sPath)
{
    const Function& fn = FlagTextureFunction();
    return fn ? fn(sPath) : RefPtr<API3DBaseTexture>();
}
