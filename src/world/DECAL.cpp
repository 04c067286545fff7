/*
 * Ends a mark's particle effect; a second call does nothing.
 */
#include "world/DECAL.h"

#include "world/WorldServices.h"

void DECAL::ReleaseEmitter()
{
    if (CAbstract3DObject* p = pEmitter.Get())
        WorldParticles::Get().StopEmitter(p);
    pEmitter.Reset();
}
