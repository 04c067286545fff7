/*
 * Four process-wide access points live here, through which the object model reaches the game
 * client, the water, the particles and the scene sounds. Each is a plain pointer that starts at a
 * built-in default instance, so Get returns a usable object even before anything is registered.
 * Set swaps the pointer without taking ownership, so a registered object must stay alive until it
 * is replaced or Set is called with null.
 */
#include "world/WorldServices.h"

#include "config/FrameValues.h"
#include "world/CRootObject.h"

namespace {

WorldServices s_defaultWorldServices;
WorldServices* s_pWorldServices = &s_defaultWorldServices;
WorldParticles s_defaultWorldParticles;
WorldParticles* s_pWorldParticles = &s_defaultWorldParticles;
WorldSounds s_defaultWorldSounds;
WorldSounds* s_pWorldSounds = &s_defaultWorldSounds;
WorldWater s_defaultWorldWater;
WorldWater* s_pWorldWater = &s_defaultWorldWater;

} // namespace

void WorldServices::MakeCurrent(CRootObject& root)
{
    CurrentFrame().Bind(root);
}

void WorldServices::MakeCurrentForDraw(CRootObject& root)
{
    // Identical to MakeCurrent in the default, which touches no camera and so has none to leave
    // alone.
    CurrentFrame().Bind(root);
}

CRootObject* WorldServices::GetMissionRoot() const
{
    return CRootObject::Current();
}

WorldServices& WorldServices::Get() noexcept
{
    return *s_pWorldServices;
}

void WorldServices::Set(WorldServices* pServices) noexcept
{
    s_pWorldServices = pServices ? pServices : &s_defaultWorldServices;
}

WorldWater& WorldWater::Get() noexcept
{
    return *s_pWorldWater;
}

void WorldWater::Set(WorldWater* pWater) noexcept
{
    s_pWorldWater = pWater ? pWater : &s_defaultWorldWater;
}

WorldParticles& WorldParticles::Get() noexcept
{
    return *s_pWorldParticles;
}

void WorldParticles::Set(WorldParticles* pParticles) noexcept
{
    s_pWorldParticles = pParticles ? pParticles : &s_defaultWorldParticles;
}

WorldSounds& WorldSounds::Get() noexcept
{
    return *s_pWorldSounds;
}

void WorldSounds::Set(WorldSounds* pSounds) noexcept
{
    s_pWorldSounds = pSounds ? pSounds : &s_defaultWorldSounds;
}
