/*
 * Makes emitters under the current scene root, hangs them on aircraft parts and plays a sound
 * picked from a list. An emitter has to be tested for null before HangOnPart, which takes a
 * reference.
 */
#include "aircraft/AircraftEffects.h"

#include "aircraft/CAirPlanePart.h"
#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "platform/os/Random.h"
#include "sound/SoundEngine.h"
#include "sound/SoundPlayParams.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CGameObject.h"

namespace aircrafteffects {

CAbstract3DObject* SceneRoot()
{
    // A missing root and a root of another type both give null here.
    return dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
}

CParticleEmitter* MakeEmitter(const StringA& sEffect)
{
    if (sEffect.IsEmpty())
        return nullptr;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    return pEffect ? particles.CreateEmitter(SceneRoot(), pEffect, 0) : nullptr;
}

void HangOnPart(CAirPlane::CPart& part, CParticleEmitter& emitter, const StringA& sLocator)
{
    CGameObject* pMesh = part.GetMesh();
    if (!pMesh)
        part.AttachChild(&emitter);
    else if (sLocator.IsEmpty())
        pMesh->AttachChild(&emitter);
    else
        pMesh->AttachChildToLocator(&emitter, sLocator);
}

void PlayOneOf(const ARRAY<StringA>& files, const float3& vcAt, float fNearDistance)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine || files.IsEmpty())
        return;
    // The unsigned cast keeps the remainder from going negative, and the test above rules out a
    // remainder by zero: a draw of 17 over 5 files picks index 2.
    const StringA& sFile = files[uint32_t(os::Random::Next()) % files.GetSize()];
    SoundPlayParams params;
    params.Set(vcAt, fNearDistance, 0.0f);
    pEngine->PlaySound3D(nullptr, params, sFile, 0, 0.0f);
}

} // namespace aircrafteffects
