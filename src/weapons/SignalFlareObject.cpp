/*
 * Flies a signal flare from its launch to the sea. Launch sets the speed that reaches the asked
 * height and hangs the flare under the scene root; from then on Update moves it through Rise or
 * Fall, with BeginFall as the one-way switch between them. The light is made in the constructor
 * but joins the flare only when the fall begins, and the climb and the fall each have their own
 * trail. Numbers that are not finite are replaced before they reach the motion or the light.
 */
#include "weapons/SignalFlareObject.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/IGravitySource.h"
#include "platform/os/Random.h"
#include "view/CPointLight.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace signalflareobject {

// Where there is no sea object the sea lies at 0.
constexpr float kSeaLevel = 0.0f;
// Twice the gravity the climb's launch speed is reckoned with.
constexpr float kTwiceGravity = 19.62f;
constexpr float kRisingDrag = 0.01f;
constexpr float kFallingDrag = 0.1f;

float FiniteOr(float f, float fDefault)
{
    return std::isfinite(f) ? f : fDefault;
}

float3 FiniteOrZero(const float3& v)
{
    return float3{FiniteOr(v.x, 0.0f), FiniteOr(v.y, 0.0f), FiniteOr(v.z, 0.0f)};
}

float SeaHeightAt(float x, float z)
{
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    return pWater ? pWater->GetWaterHeight(x, z) : kSeaLevel;
}

} // namespace signalflareobject

void SignalFlareObject::RegisterLaunch()
{
    // The pointer that Fire returns is dropped here: Launch has already attached the flare to the
    // scene root.
    SignalFlareLaunch::Register([](const SignalFlareRecord& flare, const float3& vcPosition, const float3& vcVelocity) {
        Fire(flare, vcPosition, vcVelocity);
    });
}

SignalFlareObject* SignalFlareObject::Fire(const SIGNAL_FLARE& flare, const float3& vcPosition,
                                           const float3& vcVelocity)
{
    if (!CRootObject::Current())
        return nullptr;
    auto* pFlare = new SignalFlareObject(flare);
    pFlare->Launch(vcPosition, vcVelocity);
    return pFlare;
}

SignalFlareObject::SignalFlareObject(const SIGNAL_FLARE& flare) : m_flare(flare)
{
    using signalflareobject::FiniteOr;
    m_pLight = new CPointLight();
    m_pLight->m_world.AttenuationStart = std::max(FiniteOr(m_flare.light_start, 0.0f), 0.0f);
    m_pLight->m_world.Range = std::max(FiniteOr(m_flare.light_end, 0.0f), 0.0f);
    const float3 c = signalflareobject::FiniteOrZero(m_flare.light_color);
    // The finite colour is stored back because Fall scales it anew for every flicker.
    m_flare.light_color = c;
    m_pLight->m_world.Color[0] = c.x;
    m_pLight->m_world.Color[1] = c.y;
    m_pLight->m_world.Color[2] = c.z;
}

SignalFlareObject::~SignalFlareObject()
{
    // A flare deleted without Release still owns its light.
    if (m_pLight && !m_pLight->GetParent())
        m_pLight->Release();
}

void SignalFlareObject::Release()
{
    if (m_pLight) {
        // The light gets a parent only in BeginFall, so a flare released while it climbs skips the
        // detaching.
        if (m_pLight->GetParent())
            m_pLight->DetachFromParent();
        m_pLight->Release();
        m_pLight = nullptr;
    }
    m_pEmitter = nullptr;
    CAbstractInteractiveObject::Release();
}

void SignalFlareObject::StartTrail(const StringA& sEffect)
{
    if (sEffect.IsEmpty())
        return;
    CRootObject* pRoot = CRootObject::Current();
    WorldParticles& particles = WorldParticles::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    CAbstract3DObject* pEmitter = pEffect && pRoot ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
    if (!pEmitter)
        return;
    // This overwrites the pointer to an earlier trail, so DropTrail has to run before a second
    // trail starts.
    m_pEmitter = pEmitter;
    AttachChild(pEmitter);
    particles.StartEmitterEndless(pEmitter, CurrentFrame().fGameTime);
}

void SignalFlareObject::DropTrail()
{
    if (!m_pEmitter)
        return;
    CAbstract3DObject* pEmitter = m_pEmitter;
    // Cleared before the release, so GetTrail cannot hand out an emitter that is being given up.
    m_pEmitter = nullptr;
    pEmitter->Release();
}

void SignalFlareObject::Launch(const float3& vcPosition, const float3& vcVelocity)
{
    if (m_ePhase != kIdle)
        return;
    m_ePhase = kRising;
    // A height left out, negative or not a number climbs nowhere.
    const float fHeight = std::max(signalflareobject::FiniteOr(m_flare.max_height, 0.0f), 0.0f);
    // From v² = 2gh: a height of 100 needs sqrt(19.62 × 100), about 44.3. It is added to the
    // vessel's own vertical speed, so a rising deck carries the flare a little higher.
    const float u = std::sqrt(signalflareobject::kTwiceGravity * fHeight);
    m_vcVelocity = signalflareobject::FiniteOrZero(vcVelocity);
    m_vcVelocity.y += u;
    m_mxLocal.SetTranslation(signalflareobject::FiniteOrZero(vcPosition));
    StartTrail(m_flare.rising_emitter);
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
}

void SignalFlareObject::Drag(float dt, float fFactor)
{
    // The loss grows with the square of the horizontal speed: at 10, with factor 0.1 and a step of
    // 0.02, it is 10 × 10 × 0.02 × 0.1 = 0.2. One speed serves both axes, so the heading stays the
    // same.
    const float s = std::sqrt(m_vcVelocity.x * m_vcVelocity.x + m_vcVelocity.z * m_vcVelocity.z) + 0.000001f;
    m_vcVelocity.x -= m_vcVelocity.x * s * dt * fFactor;
    m_vcVelocity.z -= m_vcVelocity.z * s * dt * fFactor;
}

void SignalFlareObject::Rise(float dt)
{
    const auto* pGravity = dynamic_cast<const IGravitySource*>(CurrentFrame().pEnvironment);
    Drag(dt, signalflareobject::kRisingDrag);
    const float g = pGravity ? signalflareobject::FiniteOr(pGravity->GetGravity(), 0.0f) : IGravitySource::kStandardGravity;
    // Gravity is added, so its source must give a negative number for the climb to end.
    m_vcVelocity.y += g * dt;
    m_mxLocal.SetTranslation(m_mxLocal.Translation() + m_vcVelocity * dt);
    if (m_vcVelocity.y <= 0.0f)
        BeginFall();
}

void SignalFlareObject::BeginFall()
{
    m_ePhase = kFalling;
    const float fFall = signalflareobject::FiniteOr(m_flare.falling_velocity, 0.0f);
    // Fall leaves the vertical speed alone, so the flare sinks at this steady rate.
    m_vcVelocity.y = -(fFall > 0.0f ? fFall : kDefaultFallingVelocity);
    if (m_pLight) {
        AttachChild(m_pLight);
        m_pLight->Enable();
    }
    DropTrail();
    StartTrail(m_flare.falling_emitter);
}

void SignalFlareObject::Fall(float dt, float fTime)
{
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    Drag(dt, signalflareobject::kFallingDrag);
    float3 p = m_mxLocal.Translation() + m_vcVelocity * dt;
    // The wind's y is the world's z. It shifts the position and not the velocity, so drag does not
    // wear it down.
    const float2 vcWind = pEnvironment ? pEnvironment->GetWind() : float2{};
    p.x += signalflareobject::FiniteOr(vcWind.x, 0.0f) * dt;
    p.z += signalflareobject::FiniteOr(vcWind.y, 0.0f) * dt;
    m_mxLocal.SetTranslation(p);
    if (!m_pLight)
        return;
    // Between half and all of a strength that swings from 0.5 to 1.
    const float D = (std::sin(std::fmod(5.0f * fTime, 3.14f)) + 1.0f) * 0.5f;
    // With D = 1 and a draw of 0..32767 this gives 0.5 to 1; with D = 0.5 it gives 0.25 to 0.5.
    const float H = D * 0.5f + static_cast<float>(os::Random::Next()) * (D - D * 0.5f) / 32767.0f;
    const float3& c = m_flare.light_color;
    for (float* pColor : {m_pLight->m_world.Color, m_pLight->m_world.Specular}) {
        pColor[0] = c.x * H;
        pColor[1] = c.y * H;
        pColor[2] = c.z * H;
    }
}

bool SignalFlareObject::Update(const float4x3& mParentWorld)
{
    const FrameValues& frame = CurrentFrame();
    if (m_ePhase == kRising)
        Rise(frame.fStep);
    else if (m_ePhase == kFalling)
        Fall(frame.fStep, frame.fGameTime);
    const float3 p = m_mxLocal.Translation();
    // Tested after the step, so a flare that has just gone under is not passed on to the base
    // update.
    if (signalflareobject::SeaHeightAt(p.x, p.z) > p.y)
        return false;
    return CAbstractInteractiveObject::Update(mParentWorld);
}
