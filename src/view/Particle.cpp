/*
 * Carries one particle from spawn to end. Init copies the spawn values and may start a trail
 * emitter, Move advances the motion in fixed sub-steps and works out a drawn place between the
 * last two, UpdateAppearance turns the life fraction into size, angle and colours, and Kill gives
 * the slot up. Move has to run before UpdateAppearance, which reads and may correct the drawn
 * position. The layer description is shared by its particles and only read here, apart from its
 * live count and a flag for one warning.
 */
#include "view/Particle.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticleServices.h"
#include "view/ParticleWater.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* kParticleLog = "PARTICLES\\Particle";
constexpr float kShortestStep = 1.1920929e-7f;

// Keeps a channel within its byte, so that a curve overshooting 255 or dropping below 0 cannot
// spill into the neighbouring channels when packed.
int32_t ClampChannel(int32_t n) {
    return std::clamp(n, 0, 255);
}

// The curve's value; most motion curves are constant, and those need no call.
float CurveAt(const KeyCurve& curve, float u) {
    const int n = curve.GetCount();
    return n == 1 ? curve.m_keys[0].value : (n == 0 ? 0.0f : curve.Evaluate(u));
}

// The particle's own curves already hold the layer's gravity plus the random part, so the two
// sources are alternatives and must not be added together.
float3 GravityAt(const Particle& p, const ParticleDesc& layer, float u) {
    if (p.pGravity)
        return {CurveAt(p.pGravity->x, u), CurveAt(p.pGravity->y, u), CurveAt(p.pGravity->z, u)};
    return {CurveAt(layer.gravity.x, u), CurveAt(layer.gravity.y, u), CurveAt(layer.gravity.z, u)};
}

// An emitter of the named effect under the root at a game-coordinate point,
// started at the time; null when the effect or the root is missing.
CParticleEmitter* StartEffectAt(CRootObject* pRoot, const StringA& sName, const float3& vcPoint, float fTime,
                                int32_t nCount) {
    if (!pRoot || sName.IsEmpty())
        return nullptr;
    ParticleServices& services = ParticleServices::Get();
    CParticleEmitter* pEmitter = services.CreateEmitter(pRoot, services.FindEffect(sName), 0);
    if (!pEmitter)
        return nullptr;
    // The emitter's matrix is relative to the world origin in x and z only; the height is passed
    // on unshifted.
    const float3 origin = CurrentFrame().vcOrigin;
    pEmitter->SetLocalMatrix(float4x3{float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1},
                                      vcPoint - float3{origin.x, 0.0f, origin.z}});
    // A negative time stands for the current game time. The emitter is started before it is
    // attached to the root.
    pEmitter->Start(fTime < 0.0f ? CurrentFrame().fGameTime : fTime, nCount, true);
    pRoot->AttachChild(pEmitter);
    return pEmitter;
}

} // namespace

uint32_t Particle::PackColor(int32_t r, int32_t g, int32_t b, int32_t a) noexcept {
    // Alpha goes in the top byte, then red, green and blue: (255, 128, 0, 255) gives 0xFFFF8000.
    return (uint32_t(ClampChannel(a)) << 24) | (uint32_t(ClampChannel(r)) << 16) | (uint32_t(ClampChannel(g)) << 8) |
           uint32_t(ClampChannel(b));
}

void Particle::Init(const ParticleInit& init, ParticleGravity* pGravityRecord) {
    pBinding = init.pBinding;
    pLayer = init.pLayer;
    fBirth = init.fBirth;
    fLifetime = init.fLifetime;
    // Both step times begin at the birth, so the span between them is zero until the first
    // sub-step and Move draws the particle at its spawn place.
    fLastTime = fPrevTime = init.fBirth;
    fBaseSizeX = init.fBaseSizeX;
    fBaseSizeY = init.fBaseSizeY;
    fSpinFactor = init.fSpinFactor;
    fAngle = fCurrentAngle = init.fAngle;
    vcAxis = init.vcAxis;
    std::copy(init.anColor, init.anColor + 4, anColor);
    vcPosition = vcStepPosition = vcDrawnPosition = init.vcPosition;
    vcVelocity = vcStepVelocity = vcDrawnVelocity = init.vcVelocity;
    fSizeX = fSizeY = 1.0f;
    fIntensity = 1.0f;
    dwColor = dwShadowColor = PackColor(anColor[0], anColor[1], anColor[2], anColor[3]);
    fWaterPlaneOffset = init.fWaterPlaneOffset;
    fResistanceFactor = init.fResistanceFactor;
    fSizeFactor = init.fSizeFactor;
    dwKeepEffects = 0;
    fNextAngleUpdate = 0.0f;
    bEnded = 0;
    bTouchedWater = 0;
    const ParticleDesc& layer = *pLayer;
    // Without random gravity the pointer stays null, whatever record was passed in, and GravityAt
    // falls back to the layer's curves.
    pGravity = layer.Has(ParticleDesc::USES_RANDOM_GRAVITY) ? pGravityRecord : nullptr;
    if (pGravity) {
        bool bFits = KeyCurve::MakeRandomSum(layer.gravity.x, layer.random_gravity.x, pGravity->x);
        // The call stands before "&& bFits" so that this axis is still summed when an earlier one
        // did not fit; the other order would skip it and leave old keys in the record.
        bFits = KeyCurve::MakeRandomSum(layer.gravity.y, layer.random_gravity.y, pGravity->y) && bFits;
        bFits = KeyCurve::MakeRandomSum(layer.gravity.z, layer.random_gravity.z, pGravity->z) && bFits;
        if (!bFits && !layer.gravity_keys_logged) {
            layer.gravity_keys_logged = true;
            Logger::Instance().Log(Logger::Warning, kParticleLog, __LINE__,
                                   "Layer \"%s\": gravity and random gravity have more than %d keys together; "
                                   "inner keys dropped",
                                   layer.name.c_str(), KeyCurve::kMaxKeys);
        }
    }
    pTrail.Reset();
    // The binding supplies the root the trail hangs from, so a particle without one gets no trail.
    // StartEffectAt may also return null, which leaves pTrail empty.
    if (layer.Has(ParticleDesc::TRAIL_EFFECT) && pBinding)
        pTrail.Reset(StartEffectAt(pBinding->m_pRoot, layer.trail_effect, vcPosition, fBirth,
                                   CParticleEmitter::kEndless));
    bAlive = 1;
    // Paired with the decrement in Kill; each Init needs exactly one Kill that finds the particle
    // alive, or the layer's count drifts.
    layer.live_count.Increment();
}

// Advances the motion from t0 to t1, keeping the old position and velocity for Move to blend from.
// The velocity changes first and the position then uses the new velocity. Curves are read at the
// life fraction of t1: born at 2 with a lifetime of 4, a step ending at 3 reads them at 0.25.
void Particle::SubStep(float t0, float t1, const float3& vcWind, const float3& vcEmitterMotion) {
    const ParticleDesc& layer = *pLayer;
    const float dt = t1 - t0;
    const float u = (t1 - fBirth) / fLifetime;
    vcStepPosition = vcPosition;
    vcStepVelocity = vcVelocity;
    if (layer.Has(ParticleDesc::USES_GRAVITY | ParticleDesc::USES_RANDOM_GRAVITY))
        vcVelocity += GravityAt(*this, layer, u) * dt;
    if (layer.Has(ParticleDesc::USES_RESISTANCE)) {
        const float k = CurveAt(layer.resistance, u) * fResistanceFactor * dt;
        float3 w = vcVelocity;
        // Resistance acts on the speed relative to the air, so the horizontal wind is taken off. A
        // local-space velocity is relative to the emitter, whose own motion is added back before
        // the comparison.
        if (layer.Has(ParticleDesc::RESISTANCE_TO_WIND)) {
            w.x -= vcWind.x;
            w.z -= vcWind.z;
            if (layer.Has(ParticleDesc::LOCAL_SPACE))
                w += vcEmitterMotion;
        }
        vcVelocity -= w * k;
    }
    vcPosition += vcVelocity * dt;
    fPrevTime = t0;
    fLastTime = t1;
}

bool Particle::Move(float fFrameTime, const float3& vcEmitterPosition, const float3& vcEmitterMotion,
                    const ParticleStepValues& values) {
    // Written as a negated "less than" so that a NaN age or lifetime also ends the particle. An
    // age equal to the lifetime counts as over.
    if (!(fFrameTime - fBirth < fLifetime))
        return false;
    const ParticleDesc& layer = *pLayer;
    const float3 vcWind = pBinding ? pBinding->m_vcWind : float3{};
    const float fEnd = fBirth + fLifetime;
    // Steps run past the frame time and stop at the end of life. With birth 0, lifetime 1 and
    // frame time 0.25 they end at 0.1, 0.2 and 0.3, and the blend factor below is 0.5. A next
    // frame at 0.28 takes no step and blends at 0.8, so the step times do not depend on the frame
    // rate.
    while (fLastTime < fFrameTime) {
        const float t1 = std::min(fLastTime + kMaxSubStep, fEnd);
        // Stops when the time no longer advances, at the end of life or where adding the step is
        // lost to float rounding; the loop would otherwise not finish.
        if (!(t1 > fLastTime))
            break;
        SubStep(fLastTime, t1, vcWind, vcEmitterMotion);
    }
    const float fSpan = fLastTime - fPrevTime;
    const float f = fSpan < kShortestStep ? 0.0f : (fFrameTime - fPrevTime) / fSpan;
    vcDrawnPosition = vcStepPosition + (vcPosition - vcStepPosition) * f;
    vcDrawnVelocity = vcStepVelocity + (vcVelocity - vcStepVelocity) * f;
    // Only the drawn position gets the emitter's place. The stepped positions stay relative, so
    // the offset does not build up from frame to frame.
    if (layer.Has(ParticleDesc::LOCAL_SPACE))
        vcDrawnPosition += vcEmitterPosition;
    if (layer.Has(ParticleDesc::WATER_DEPENDENT)) {
        const float h = values.pWater ? values.pWater->HeightAt(vcDrawnPosition.x, vcDrawnPosition.z) : 0.0f;
        if (IsPastWaterPlane(h))
            return false;
    }
    if (layer.Has(ParticleDesc::SCREEN_MOTION_ANGLE))
        TurnToScreenMotion(fFrameTime, values);
    return true;
}

// For a layer without UNDER_WATER, the particle is past the plane once it is drawn lower than
// water height plus offset: with height 2 and offset 0.5, a y of 2.4 is past and 2.5 is not.
bool Particle::IsPastWaterPlane(float fWaterHeight) const noexcept {
    const float h = fWaterPlaneOffset + fWaterHeight;
    return pLayer->Has(ParticleDesc::UNDER_WATER) ? vcDrawnPosition.y > -h : vcDrawnPosition.y < h;
}

void Particle::TurnToScreenMotion(float fFrameTime, const ParticleStepValues& values) {
    // Without a camera matrix, or before the next update is due, the particle keeps its last
    // angle.
    if (!values.bViewProj || fFrameTime < fNextAngleUpdate)
        return;
    fNextAngleUpdate = fFrameTime + kAngleUpdatePeriod;
    const auto toScreen = [&values](const float3& p) {
        const float4 c = Transform(float4{p.x - values.vcOrigin.x, p.y, p.z - values.vcOrigin.z, 1.0f},
                                   values.mxViewProj);
        // A w near zero is replaced by a tiny value so that the divide stays defined.
        const float w = std::fabs(c.w) < 1e-20f ? 1e-20f : c.w;
        return float2{c.x / w * 0.5f + 0.5f, -c.y / w * 0.5f + 0.5f};
    };
    const float2 d = toScreen(vcDrawnPosition) - toScreen(vcStepPosition);
    // The angle is kept in turns, not radians. Screen y grows downward, so motion straight down
    // the screen gives 0.25.
    fAngle = std::atan2(d.y, d.x) / (2.0f * std::numbers::pi_v<float>);
}

void Particle::UpdateAppearance(float fFrameTime, const ParticleWater& water) {
    const ParticleDesc& layer = *pLayer;
    const float u = (fFrameTime - fBirth) / fLifetime;
    bool bHidden = false;
    // Tested before the branches below move the particle onto the surface, since afterwards its
    // own height would be lost. Hiding only zeroes the size; the particle lives on.
    if (layer.Has(ParticleDesc::WATER_DEPENDENT) && !layer.Has(ParticleDesc::DEATH_EFFECT))
        bHidden = IsPastWaterPlane(water.HeightAt(vcDrawnPosition.x, vcDrawnPosition.z));
    if (layer.type == ParticleDesc::FLOATING) {
        vcDrawnPosition.y = water.HeightAt(vcDrawnPosition.x, vcDrawnPosition.z);
    } else if (layer.Has(ParticleDesc::LANDS_ON_WATER)) {
        const float h = water.HeightAt(vcDrawnPosition.x, vcDrawnPosition.z);
        // The touch is remembered: the stepped motion may go on sinking or rise again, but from
        // then on the particle is drawn on the surface.
        if (!bTouchedWater && vcDrawnPosition.y <= h)
            bTouchedWater = 1;
        if (bTouchedWater)
            vcDrawnPosition.y = h;
    }
    // Sizes restart from the base on each call, so the curve and the factor do not compound: base
    // 2, curve 0.5 and factor 1.2 give 1.2.
    fSizeX = fBaseSizeX;
    fSizeY = fBaseSizeY;
    if (layer.Has(ParticleDesc::USES_SIZE)) {
        fSizeX *= layer.size.x.Evaluate(u) * fSizeFactor;
        fSizeY *= layer.size.y.Evaluate(u) * fSizeFactor;
    }
    if (bHidden)
        fSizeX = fSizeY = 0.0f;
    fCurrentAngle = fAngle;
    if (layer.Has(ParticleDesc::USES_SPIN))
        fCurrentAngle += layer.spin.Integrate(u) * fSpinFactor * fLifetime;
    UpdateColors(u);
}

void Particle::UpdateColors(float u) {
    const ParticleDesc& layer = *pLayer;
    const auto scaled = [this](const ParticleColorModifier& curve, float t) {
        int32_t c[4];
        curve.Evaluate(t, c);
        // The shift divides by 256, not 255, so full times full gives 255 * 255 >> 8 = 254.
        for (int i = 0; i < 4; ++i)
            c[i] = (ClampChannel(c[i]) * anColor[i]) >> 8;
        return PackColor(c[0], c[1], c[2], c[3]);
    };
    const auto plain = [](const ParticleColorModifier& curve, float t) {
        int32_t c[4];
        curve.Evaluate(t, c);
        return PackColor(c[0], c[1], c[2], c[3]);
    };
    // A distortion layer's colour is multiplied by the particle's own colour whether or not the
    // fade flag is set, and its shadow colour is left untouched.
    if (layer.Has(ParticleDesc::DISTORTION)) {
        fIntensity = layer.distortion_intensity.Evaluate(u);
        dwColor = scaled(layer.color, u);
        return;
    }
    const bool bFade = layer.Has(ParticleDesc::USES_FADE_COLOR);
    // Without a colour curve in use, the colour packed by Init stays for the whole life.
    if (layer.Has(ParticleDesc::USES_COLOR))
        dwColor = bFade ? scaled(layer.color, u) : plain(layer.color, u);
    if (layer.Has(ParticleDesc::USES_SHADOW_COLOR))
        dwShadowColor = bFade ? scaled(layer.shadow_color, u) : plain(layer.shadow_color, u);
    fIntensity = layer.Has(ParticleDesc::HDR_INTENSITY) ? layer.hdr_color.Evaluate(u) : 1.0f;
}

void Particle::Kill(bool bKeepEffects) {
    // A second call must stop here: the first one cleared pLayer, which is read below, and already
    // lowered the count.
    if (!bAlive)
        return;
    bAlive = 0;
    bEnded = 0;
    const ParticleDesc& layer = *pLayer;
    layer.live_count.Decrement();
    // Either the argument or the particle's own dwKeepEffects suppresses both the trail's release
    // and the death effect. This has to come before the binding and the layer are cleared, as both
    // are used here.
    if (!bKeepEffects && dwKeepEffects == 0) {
        if (layer.Has(ParticleDesc::TRAIL_EFFECT) && pTrail)
            pTrail.Get()->Release();
        if (layer.Has(ParticleDesc::DEATH_EFFECT) && pBinding && pBinding->m_pRoot)
            StartEffectAt(pBinding->m_pRoot, layer.death_effect, vcDrawnPosition, pBinding->m_pRoot->Clock().fTime, 1);
    }
    pTrail.Reset();
    pBinding = nullptr;
    pLayer = nullptr;
}
