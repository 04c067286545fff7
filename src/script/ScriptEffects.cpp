/*
 * Creates a named emitter, places it, makes sure it hangs under the owner and only then starts it.
 */
#include "script/ScriptEffects.h"

#include "core/Matrix.h"
#include "world/CAbstract3DObject.h"
#include "world/WorldServices.h"

void StartScriptEffect(CAbstract3DObject& owner, const StringA& sName, const float3& vcPosition, uint32_t dwValue,
                       const float3& vcScale) {
    (void)dwValue;
    if (sName.IsEmpty())
        return;
    CAbstract3DObject* pEmitter = CAbstract3DObject::CreateEmitterByName(sName, &owner, 0);
    if (!pEmitter)
        return;
    pEmitter->SetLocalMatrix(float4x3({vcScale.x, 0, 0}, {0, vcScale.y, 0}, {0, 0, vcScale.z}, vcPosition));
    // Creation may already have put it under the owner; attaching only otherwise avoids doing it
    // twice.
    if (pEmitter->GetParent() != &owner)
        owner.AttachChild(pEmitter);
    WorldParticles::Get().StartEmitter(pEmitter, -1.0f);
}
