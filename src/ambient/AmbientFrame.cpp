/*
 * Gives the animal units guarded access to frame time, particle effects and the sea, with 0 or no
 * action where the source is missing.
 */
#include "ambient/AmbientFrame.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "view/CParticleEmitter.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"

#include <cmath>

namespace ambient {

float FrameStep()
{
    const FrameValues& frame = CurrentFrame();
    const float dt = frame.fGameTime - frame.fPrevGameTime;
    // The finite test also stops an infinite step, which the positive test alone would let
    // through.
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

void StartEffectAt(const StringA& sEffect, const float3& vcPosition)
{
    CRootObject* pRoot = CRootObject::Current();
    if (!sEffect.IsEmpty() && pRoot && IsFinite(vcPosition))
        StartObjectParticleEffect(pRoot, sEffect, float3{1.0f, 1.0f, 1.0f}, vcPosition, 1);
}

bool CrossedZero(float fBefore, float fAfter)
{
    // An exact 0 lies on neither side: -0.2 to 0.1 is a crossing, -0.2 to 0 is not.
    return (fBefore < 0.0f && fAfter > 0.0f) || (fBefore > 0.0f && fAfter < 0.0f);
}

float WaterHeightAt(float x, float z)
{
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    return pWater ? pWater->GetWaterHeight(x, z) : 0.0f;
}

} // namespace ambient
