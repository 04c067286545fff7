/*
 * Holds the one maker that explosion requests go to, starting with a built-in default that only
 * logs an error. Get hands out the current maker and Set replaces it. The pointer is plain, with
 * no locking, so changing it while other threads use it needs outside ordering.
 */
#include "world/RootExplosions.h"

#include "core/Logger.h"

namespace {

constexpr const char* kRootExplosionsLog = "ROOT\\RootExplosions";

RootExplosions s_defaultMaker;
// Not null once initialised, because Set turns null into the default; Get can therefore
// dereference it unchecked.
RootExplosions* s_pMaker = &s_defaultMaker;

} // namespace

void RootExplosions::CreateExplosion(CRootObject& root, const StringA& sAmmo, const float3& vcPosition, int32_t nKind,
                                     CAbstract3DObject* pSource)
{
    (void)root;
    (void)vcPosition;
    (void)nKind;
    (void)pSource;
    Logger::Instance().Log(Logger::Error, kRootExplosionsLog, __LINE__, "Explosions are not available ('%s')",
                           sAmmo.c_str());
}

CAbstractInteractiveObject* RootExplosions::CreateExplosion(CRootObject& root, const float3& vcPosition, float fPower,
                                                            int32_t nKind)
{
    (void)root;
    (void)vcPosition;
    (void)nKind;
    Logger::Instance().Log(Logger::Error, kRootExplosionsLog, __LINE__, "Explosions are not available (power %g)",
                           static_cast<double>(fPower));
    // Callers have to cope with null, which is the default maker's only answer.
    return nullptr;
}

RootExplosions& RootExplosions::Get() noexcept
{
    return *s_pMaker;
}

void RootExplosions::Set(RootExplosions* pMaker) noexcept
{
    // A registered maker must outlive its registration; pass null before destroying it.
    s_pMaker = pMaker ? pMaker : &s_defaultMaker;
}
