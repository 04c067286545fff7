/*
 * Drives a single preview object that plays one particle effect in the current scene. The static
 * methods act on the object held in s_pGround, and playing goes through Start, which creates an
 * emitter but leaves it idle. From then on Update decides each frame, from the mode and the game
 * time, whether to start the emitter or queue a burst. Stop drops the emitter and must come before
 * another is made, as Start does. Drawing adds a text with the distance to the camera.
 */
#include "editors/CParticleGround.h"

#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/CameraPolicyInput.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticleServices.h"
#include "world/CRootObject.h"

#include "config/FMIDeflection.h"
#include "config/ForumReader.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/InputSystem.h"

#include "core/Logger.h"
#include "core/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kParticleGroundLog = "editors\\CParticleGround";
// Bursts queued at this place come from the emitter's own place.
const float3 kPEBurstAtEmitter{ParticleSpawn::kAtEmitter, 0.0f, 0.0f};

float3 CameraPoint(float fDistance)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera)
        return {};
    return pCamera->GetEyePosition() + pCamera->GetLookVector() * fDistance;
}

// How far the camera looks: from its eye to its target (10 when they meet).
float CameraDistance()
{
    // Eye and target 5 units apart give 5, so Play would place a new ground 10 units ahead. A
    // missing camera, a gap of 0.001 or less, or a value that is not finite gives kInitialDistance
    // instead.
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera)
        return CParticleGround::kInitialDistance;
    const float fDistance = Length(pCamera->GetTargetPosition() - pCamera->GetEyePosition());
    return std::isfinite(fDistance) && fDistance > 0.001f ? fDistance : CParticleGround::kInitialDistance;
}

} // namespace

CParticleGround* CParticleGround::s_pGround = nullptr;

CParticleGround::CParticleGround()
{
    // The wheel is bound under kWheelCommand, the same id that ReadWheel filters on, and ReadWheel
    // listens on this block's channel.
    BuildPolicyInputBlock(m_input, kInputBlockName, {INPUT_DEFLECTION(kWheelCommand, IB_NOTIFY, IMOUSE_AXISZ, -1, -1, -1)});
}

CParticleGround::~CParticleGround()
{
    // Covers a ground destroyed by a way other than Toggle, so the static pointer never outlives
    // its object. After Toggle has cleared or replaced the pointer, the test leaves it alone.
    if (s_pGround == this)
        s_pGround = nullptr;
}

// The unchecked cast holds because Start is the only place that fills m_emitter, and it stores a
// CParticleEmitter.
CParticleEmitter* CParticleGround::GetEmitter() const noexcept { return static_cast<CParticleEmitter*>(m_emitter.Get()); }

void CParticleGround::Toggle(const float3& vcPoint)
{
    if (s_pGround) {
        // The static pointer is cleared before Release, so nothing that runs during the release
        // can reach the ground through Get.
        CParticleGround* pGround = s_pGround;
        s_pGround = nullptr;
        pGround->Release();
        return;
    }
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot) {
        Logger::Instance().Log(Logger::Error, kParticleGroundLog, __LINE__, "No scene to place the particle ground in");
        return;
    }
    auto* pGround = new CParticleGround();
    float4x3 m = float4x3::Identity();
    m.SetTranslation(vcPoint);
    pGround->SetLocalMatrix(m);
    s_pGround = pGround;
    pRoot->AttachChild(pGround);
}

void CParticleGround::PlaceAt(const float3& vcPoint)
{
    if (!s_pGround)
        return;
    float4x3 m = float4x3::Identity();
    m.SetTranslation(vcPoint);
    s_pGround->SetLocalMatrix(m);
}

void CParticleGround::StopPlaying()
{
    if (s_pGround)
        s_pGround->Stop();
}

void CParticleGround::Stop()
{
    // The mode goes back to stopped even when there is no emitter, which is the state Start relies
    // on if it fails later.
    m_mode = kStopped;
    if (CParticleEmitter* pEmitter = GetEmitter()) {
        // The raw pointer was fetched first because GetEmitter would return null once the handle
        // is reset.
        m_emitter.Reset();
        pEmitter->Stop();
        pEmitter->Release();
    }
}

void CParticleGround::Play(const StringA& sEffect, Mode mode)
{
    if (!s_pGround) {
        // s_pGround is null here, so Toggle takes its creating branch.
        Toggle(CameraPoint(2.0f * CameraDistance()));
        return;
    }
    s_pGround->Start(sEffect, mode);
}

void CParticleGround::Start(const StringA& sEffect, Mode mode)
{
    // The old effect ends before the new one is looked up, so an unknown name leaves the ground
    // silent and in kStopped.
    Stop();
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    CParticleEmitter* pEmitter = pEffect ? particles.CreateEmitter(this, pEffect, 0) : nullptr;
    if (!pEmitter) {
        Logger::Instance().Log(Logger::Error, kParticleGroundLog, __LINE__, "No particle effect \"%s\" to play",
                               sEffect.c_str());
        return;
    }
    m_mode = mode;
    // The periodic clock starts now, so the first burst comes one period after the play command
    // and not at once.
    if (mode == kPeriodic || mode == kOnce)
        m_fLastBurst = CurrentFrame().fGameTime;
    if (mode == kOnce)
        m_bBurstDone = false;
    // The emitter is not started: the ground drives its emission.
    m_emitter.Reset(pEmitter);
    AttachChild(pEmitter);
}

void CParticleGround::ReadWheel()
{
    ForumReader reader(m_input.m_dwChannel);
    ForumKind kind = nullptr;
    CForumMessage* pMessage = nullptr;
    while (reader.Next(kind, pMessage)) {
        if (kind != FCOM_INPUT_DEFLECTION)
            continue;
        const auto* pDeflection = static_cast<const CFMIDeflection*>(pMessage);
        // The wheel's step of this message; the bound value would keep
        // pulling after the wheel stopped.
        if (pDeflection->m_dwCommand != kWheelCommand || !std::isfinite(pDeflection->m_fDelta))
            continue;
        // A positive step brings the ground nearer, and the fraction is cut off. From 10, a step
        // of 0.25 gives 7.5 and so 7, while a step of 1 gives 0, which is raised to 5.
        m_fDistance = std::max(kMinDistance, std::trunc(m_fDistance - pDeflection->m_fDelta * kWheelStep));
    }
}

bool CParticleGround::HasParticles(const CParticleEmitter& emitter)
{
    // Queued spawns count as particles, otherwise a loop could restart before they had appeared.
    if (emitter.GetPendingCount() > 0)
        return true;
    const ParticleEffectInstance* pInstance = emitter.GetBinding();
    if (!pInstance)
        return false;
    for (const ParticleStream& stream : pInstance->m_streams)
        for (const ParticleBatch& batch : stream.batches)
            if (batch.nLive > 0)
                return true;
    return false;
}

bool CParticleGround::Update(const float4x3& mParentWorld)
{
    // The wheel is read before the placing below, so a step made in this frame already counts. The
    // distance changes without Ctrl too, but moves the ground only while Ctrl is held.
    ReadWheel();
    const InputSystem* pInput = InputSystem::Instance();
    if (pInput && pInput->GetInputValue(kLeftControl) != 0)
        PlaceAt(CameraPoint(m_fDistance));
    const float fNow = CurrentFrame().fGameTime;
    CParticleEmitter* pEmitter = GetEmitter();
    const ParticleEffectDesc* pEffect = pEmitter ? pEmitter->GetEffect() : nullptr;
    if (pEffect) {
        // A new run waits until emission has ended and the last particle is gone, so runs do not
        // overlap.
        if (m_mode == kLoop && !pEmitter->IsActive() && !HasParticles(*pEmitter)) {
            pEmitter->Start(fNow, pEffect->periods, false);
        } else if (m_mode == kPeriodic && fNow - m_fLastBurst > pEffect->period_time) {
            pEmitter->EmitBurst(fNow, kPEBurstAtEmitter);
            m_fLastBurst = fNow;
        } else if (m_mode == kOnce && !m_bBurstDone) {
            pEmitter->EmitBurst(fNow, kPEBurstAtEmitter);
            m_bBurstDone = true;
            m_fLastBurst = fNow;
        }
    }
    return CAbstract3DObject::Update(mParentWorld);
}

int32_t CParticleGround::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    // The cast is tried only when one of the low four pass flags is set, so other passes draw no
    // text.
    if ((camera.GetPassFlags() & kMainCameraKinds) != 0)
        if (auto* pCamera = dynamic_cast<CCamera*>(&camera))
            DrawDistance(*pCamera);
    return CAbstract3DObject::AddToRenderCycle(camera, nVisibility, nLod);
}

void CParticleGround::DrawDistance(CCamera& camera)
{
    // Texts are placed on the screen: the ground's place projected, when
    // it lies in front of the camera.
    float4x4 viewProj;
    if (!camera.GetViewProjection(viewProj))
        return;
    const float3 vcRelative = GetWorldMatrixRelative().Translation();
    const float4 q = Transform(float4(vcRelative.x, vcRelative.y, vcRelative.z, 1.0f), viewProj);
    // Written as a negated test so that a NaN is turned away as well as a point behind the camera,
    // before the division by w.
    if (!(q.w > 0.0001f))
        return;
    // The longest finite float prints as 39 digits and two decimals, 69 characters with the words,
    // so the buffer holds it.
    char text[96];
    std::snprintf(text, sizeof text, "Particle Ground. Distance: %.2f",
                  static_cast<double>(Length(GetPosition() - camera.GetEyePosition())));
    m_sText = text;
    camera.DrawText3DDefault(float3(q.x / q.w, q.y / q.w, q.z / q.w), m_sText);
}
