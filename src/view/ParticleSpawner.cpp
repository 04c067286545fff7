/*
 * Turns one queued spawn into the starting values of one particle, or decides that none is made.
 * The lifetime comes first, then direction, speed, offset, place and velocity, random factors,
 * orientation and colour; the owner vessel's turn rule has the last word. One ParticleRandom is
 * passed through all these steps, so adding, removing or reordering a draw changes what every
 * later step receives. The layer's behaviour bits decide which curves take part, and an unused
 * curve costs no draw.
 */
#include "view/ParticleSpawner.h"

#include "config/FrameValues.h"
#include "core/EvaluateModifier3.h"
#include "core/VectorModifier.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "world/CAbstractInteractiveObject.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr float kSpawnPi = std::numbers::pi_v<float>;

float SpawnSign(float f) {
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

float4x3 RotationFrame(const float3x3& rotation) {
    return float4x3{rotation, float3{}};
}

// The lifetime of step 1, before the owner vessel's rule; <= 0 drops it.
float SpawnLifetime(const CParticleEmitter& emitter, const ParticleDesc& layer, ParticleRandom& random) {
    // The emitter's factors scale only the base lifetime, not the random part. A curve value of 2
    // with factors 1 and 1.5 gives 3; a random curve of 1 and a draw of 0.5 make it 3.5.
    float fLife = layer.life_time.Evaluate(0.0f) * emitter.GetLifetimeFactor() * emitter.m_fLifetimeMultiplier;
    if (layer.Has(ParticleDesc::USES_RANDOM_LIFE_TIME))
        fLife += layer.random_life_time.Evaluate(0.0f) * random.Uniform();
    const float fShortest = emitter.GetShortestLifetime();
    // A shortest lifetime of 0 or less sets no limit. The negated comparison also drops a lifetime
    // that is NaN.
    if ((fShortest > 0.0f && fLife < fShortest) || !(fLife > 0.00001f))
        return 0.0f;
    return fLife;
}

float3 SpawnDirection(const ParticleDesc& layer, ParticleRandom& random) {
    float3 d = layer.Has(ParticleDesc::USES_DIRECTION) ? EvaluateModifier3(layer.direction, 0.0f) : float3{};
    if (layer.Has(ParticleDesc::USES_RANDOM_DIRECTION)) {
        // 1 - 2 * Uniform() spreads the draw over -1 to 1: a curve value of 0.5 and a draw of 0.25
        // add 0.25.
        d.x += layer.random_direction.x.Evaluate(0.0f) * (1.0f - 2.0f * random.Uniform());
        d.y += layer.random_direction.y.Evaluate(0.0f) * (1.0f - 2.0f * random.Uniform());
        d.z += layer.random_direction.z.Evaluate(0.0f) * (1.0f - 2.0f * random.Uniform());
    }
    return d;
}

float SpawnOffsetComponent(const KeyCurve& curve, ParticleRandom& random) {
    float fLow;
    float fHigh;
    // Two keys are the ends of a range, and further keys are ignored; a single key means plus or
    // minus its value. Keys 1 and 3 with a draw of 0.5 give 2, while a lone key of 2 with a draw
    // of 0.25 gives -1.
    if (curve.GetCount() >= 2) {
        fLow = curve.m_keys[0].value;
        fHigh = curve.m_keys[1].value;
    } else {
        fHigh = curve.Evaluate(0.0f);
        fLow = -fHigh;
    }
    return fLow + random.Uniform() * (fHigh - fLow);
}

// The point of the layer's area in the frame's axes; the frame may be turned.
float3 AreaPoint(int32_t nArea, float4x3& frame, ParticleRandom& random) {
    // The turn is multiplied in front of the frame, so it happens about the frame's own origin and
    // leaves its translation alone.
    const auto turnY = [&] { frame = RotationFrame(MatrixRotationY3x3((1.0f - 2.0f * random.Uniform()) * kSpawnPi)) * frame; };
    const auto turnYX = [&] {
        const float a = (1.0f - 2.0f * random.Uniform()) * kSpawnPi;
        const float b = (1.0f - 2.0f * random.Uniform()) * kSpawnPi;
        frame = RotationFrame(MatrixRotationY3x3(a) * MatrixRotationX3x3(b)) * frame;
    };
    switch (nArea) {
    case ParticleDesc::LINE:
        return {0.0f, 0.0f, 1.0f - 2.0f * random.Uniform()};
    case ParticleDesc::CIRCLE_L:
        turnY();
        return {1.0f, 0.0f, 0.0f};
    case ParticleDesc::CIRCLE_S:
        turnY();
        // The distance is drawn evenly along the diameter, so points lie denser towards the
        // centre. SPHERE_V behaves the same way.
        return {1.0f - 2.0f * random.Uniform(), 0.0f, 0.0f};
    case ParticleDesc::QUAD_S: {
        // Drawn into variables because z takes the first draw; calls written inside the braces
        // would run left to right and give it to x. CUBE_V does likewise.
        const float r1 = random.Uniform();
        const float r2 = random.Uniform();
        return {1.0f - 2.0f * r2, 0.0f, 1.0f - 2.0f * r1};
    }
    case ParticleDesc::SPHERE_S:
        turnYX();
        return {1.0f, 0.0f, 0.0f};
    case ParticleDesc::SPHERE_V:
        turnYX();
        return {1.0f - 2.0f * random.Uniform(), 0.0f, 0.0f};
    case ParticleDesc::CUBE_V: {
        const float r1 = random.Uniform();
        const float r2 = random.Uniform();
        const float r3 = random.Uniform();
        return {1.0f - 2.0f * r3, 1.0f - 2.0f * r2, 1.0f - 2.0f * r1};
    }
    default:
        return {};
    }
}

// Place and velocity of a spawn at the emitter (steps 5 to 7).
void PlaceAtEmitter(const CParticleEmitter& emitter, const ParticleDesc& layer, const ParticleSpawn& spawn,
                    const float3& d, float fSpeed, const float3& o, ParticleRandom& random, ParticleInit& out,
                    float3& vcEmitterVelocity) {
    const FrameValues& frame = CurrentFrame();
    // The share of the frame that had passed at the spawn's time: with a previous time of 10, a
    // step of 0.04 and a spawn at 10.01 it is 0.25, so the current velocity below counts a quarter
    // and the previous one three quarters. A step of 0 takes the current state and avoids the
    // division.
    const float f = frame.fStep > 0.0f ? std::clamp((spawn.time - frame.fPrevGameTime) / frame.fStep, 0.0f, 1.0f)
                                       : 1.0f;
    float4x3 m = InterpolateTransform(emitter.GetPreviousTransform(), emitter.GetCurrentTransform(), f).ToMatrix();
    const bool bLocal = layer.Has(ParticleDesc::LOCAL_SPACE);
    // Local positions are relative to the emitter, so only the translation goes; the rest of the
    // transform still acts.
    if (bLocal)
        m.SetTranslation(float3{});
    vcEmitterVelocity = emitter.GetVelocity() * f + emitter.GetPreviousVelocity() * (1.0f - f);
    // AreaPoint may turn m, so this has to come before the direction is transformed: on a circle
    // the velocity then turns together with the point.
    out.vcPosition = TransformPoint(AreaPoint(layer.area, m, random), m);
    out.vcVelocity = float3{};
    // The length test keeps Normalize away from a zero vector. Here only fSpeed sets the speed,
    // not the length of d.
    if (layer.Has(ParticleDesc::USES_DIRECTION | ParticleDesc::USES_RANDOM_DIRECTION) && LengthSq(d) >= 0.000001f)
        out.vcVelocity = Normalize(TransformDirection(d, m)) * fSpeed;
    // A local layer's offset follows the frame; otherwise it is in world axes and the emitter's
    // velocity is added.
    if (bLocal) {
        out.vcPosition += TransformDirection(o, m);
    } else {
        out.vcVelocity += vcEmitterVelocity;
        out.vcPosition += o;
    }
}

void DrawRandomFactors(const ParticleDesc& layer, ParticleRandom& random, ParticleInit& out) {
    const float fSize = layer.Has(ParticleDesc::USES_RANDOM_SIZE) ? 1.0f + layer.random_size.Evaluate(0.0f) * random.Uniform()
                                                                  : 1.0f;
    float fAspect = 1.0f;
    if (layer.Has(ParticleDesc::USES_RANDOM_ASPECT)) {
        const float a = layer.random_aspect.Evaluate(0.0f) * (1.0f - 2.0f * random.Uniform());
        // The sign of a chooses which side is stretched, and the product of both sizes stays fSize
        // squared. With fSize 1, a = 1 gives 2 by 0.5 and a = -1 gives 0.5 by 2.
        fAspect = 1.0f + std::fabs(a);
        if (a < 0.0f)
            fAspect = 1.0f / fAspect;
    }
    out.fSpinFactor =
        layer.Has(ParticleDesc::USES_RANDOM_SPIN) ? 1.0f + layer.random_spin.Evaluate(0.0f) * (1.0f - 2.0f * random.Uniform())
                                                  : 1.0f;
    out.fBaseSizeX = fSize * fAspect;
    out.fBaseSizeY = fSize / fAspect;
}

void DrawOrientation(const ParticleDesc& layer, ParticleRandom& random, ParticleInit& out) {
    out.vcAxis = float3{0.0f, 1.0f, 0.0f};
    out.fAngle = 0.0f;
    if (!layer.Has(ParticleDesc::RANDOM_ORIENTATION))
        return;
    out.fAngle = random.Uniform();
    if (layer.type != ParticleDesc::MESH)
        return;
    // Picks a point on one of the six faces of a cube as the axis. One component is always 1 or
    // -1, so the axis is never zero, but it is not of unit length.
    const int nFace = std::abs(random.Next()) % 6;
    const float a = 1.0f - 2.0f * random.Uniform();
    const float b = 1.0f - 2.0f * random.Uniform();
    switch (nFace) {
    case 0: out.vcAxis = {a, b, 1.0f}; break;
    case 1: out.vcAxis = {a, b, -1.0f}; break;
    case 2: out.vcAxis = {a, 1.0f, b}; break;
    case 3: out.vcAxis = {a, -1.0f, b}; break;
    case 4: out.vcAxis = {1.0f, a, b}; break;
    default: out.vcAxis = {-1.0f, a, b}; break;
    }
}

// Step 13: false when the spawn is dropped; the lifetime may be lengthened.
bool ApplyOwnerRotationLock(const CParticleEmitter& emitter, const float3& d, float& fLifetime) {
    const ParticleEffectDesc* pEffect = emitter.GetEffect();
    const auto* pVessel = dynamic_cast<const CAbstractInteractiveObject*>(emitter.GetOwnerVessel());
    if (!pEffect || !pVessel || !(pEffect->owner_rotation_lock > 0.0001f))
        return true;
    const float t = pVessel->GetTurnValue();
    if (!(std::fabs(t) > 0.1f))
        return true;
    const float3 v = pVessel->GetVelocity();
    // The sign tells on which side of the vessel's motion d points. With v = (0, 0, 5) and d = (1,
    // 0, 0) it is -1, so a turn value of 0.5 matches and the rule applies. A vessel at rest gives
    // 0, which never matches, as t is not 0 here.
    if (SpawnSign(d.z * v.x - d.x * v.z) != SpawnSign(-t))
        return true;
    if (fLifetime < 0.1f)
        return false;
    fLifetime *= pEffect->owner_rotation_lock;
    return true;
}

} // namespace

float ParticleRandom::Uniform() {
    return static_cast<float>(os::Random::Next()) * (1.0f / 32767.0f);
}

int ParticleRandom::Next() {
    return os::Random::Next();
}

// On false, out is only partly filled and must not be used.
bool ComputeParticleSpawn(const CParticleEmitter& emitter, const ParticleDesc& layer, const ParticleSpawn& spawn,
                          ParticleRandom& random, ParticleInit& out) {
    out.pBinding = emitter.GetBinding();
    out.pLayer = &layer;
    out.fBirth = spawn.time;
    out.fLifetime = SpawnLifetime(emitter, layer, random);
    if (out.fLifetime <= 0.0f)
        return false;
    const float3 d = SpawnDirection(layer, random);
    // Without a velocity curve the speed is 1 and the emitter's multiplier is not applied.
    float fSpeed = layer.Has(ParticleDesc::USES_VELOCITY) ? layer.velocity.Evaluate(0.0f) * emitter.m_fVelocityMultiplier
                                                          : 1.0f;
    if (layer.Has(ParticleDesc::USES_RANDOM_VELOCITY))
        fSpeed += layer.random_velocity.Evaluate(0.0f) * random.Uniform();
    float3 o;
    if (layer.has_random_offset)
        o = float3{SpawnOffsetComponent(layer.random_offset.x, random), SpawnOffsetComponent(layer.random_offset.y, random),
                   SpawnOffsetComponent(layer.random_offset.z, random)};
    float3 vcEmitterVelocity;
    if (spawn.IsAtEmitter()) {
        PlaceAtEmitter(emitter, layer, spawn, d, fSpeed, o, random, out, vcEmitterVelocity);
    } else {
        out.vcPosition = spawn.position + o;
        // Unlike at the emitter, d is not normalized, so its length scales the speed: d = (0, 2,
        // 0) at speed 3 moves at 6.
        out.vcVelocity = d * fSpeed;
    }
    DrawRandomFactors(layer, random, out);
    DrawOrientation(layer, random, out);
    if (layer.Has(ParticleDesc::USES_FADE_COLOR))
        layer.fade_color.Evaluate(0.0f, out.anColor);
    else
        std::fill(out.anColor, out.anColor + 4, 255);
    // This comes on top of the velocity PlaceAtEmitter has added: at the emitter, a world-space
    // layer with 0.5 carries 1.5 times the emitter's velocity, a local one 0.5.
    if (std::fabs(layer.parent_speed_inheritance) >= 0.000001f)
        out.vcVelocity += vcEmitterVelocity * layer.parent_speed_inheritance;
    if (!ApplyOwnerRotationLock(emitter, d, out.fLifetime))
        return false;
    out.fWaterPlaneOffset = layer.waterplane_offset + emitter.m_fWaterPlaneOffset;
    out.fResistanceFactor = emitter.m_fResistanceMultiplier;
    out.fSizeFactor = emitter.m_fSizeMultiplier;
    return true;
}
