// A barrel's shot as seen and heard: muzzle fire, smoke and flash with its
// light, the issued-fire animation, the fire sound and the first-person
// loop; and the release velocity of an air bomb.
#include "weapons/CWeaponBarrel.h"
#include "weapons/ProjectileLaunch.h"

#include "config/FrameValues.h"
#include "config/GameOptions.h"
#include "config/ICamera.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "view/CParticleEmitter.h"
#include "view/CPointLight.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleServices.h"
#include "world/CRootObject.h"
#include "weapons/C3DSoundFire.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace barreleffects {

constexpr float kMinFireDuration = 0.1f;
// A shorter flash gets neither emitter nor light. UpdateFlash divides by flash_duration and relies
// on the light being absent in that case.
constexpr float kMinFlashDuration = 0.000001f;
constexpr int32_t kFireBurstLimit = 4;
constexpr float kCullRadius = 0.5f;
constexpr float kFpRepeatGuard = 0.03f;
constexpr float kLoopHold = 0.3f;
constexpr uint32_t kUnderwaterFlags = 0xC010;
constexpr uint32_t kFpSingleFlags = 0x8100;
constexpr uint32_t kShellFlags = 0x8108;
constexpr uint32_t kNormalFlags = 0xC000;
// Added to the flags of the shot's own sample when the underwater sound has just been played for
// the same shot.
constexpr uint32_t kAfterUnderwater = 8;
constexpr int kFireKind = 1;
constexpr int kShellKind = 5;
// This is 2 / 9.8, so the square root of a height times this value is the time of a free fall from
// it.
constexpr float kInverseHalfGravity = 0.20408162f;


// An emitter of the effect in the current scene, not attached; null for no
// effect or an unknown one.
CParticleEmitter* MakeEmitter(const StringA& sEffect,
                              const std::function<void(ParticleEffectDesc&)>& change = nullptr)
{
    if (sEffect.IsEmpty())
        return nullptr;
    ParticleServices& particles = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    if (!pEffect)
        return nullptr;
    CRootObject* pScene = CRootObject::Current();
    // With a change function the emitter gets an edited copy, so the description shared by other
    // barrels stays as it was.
    return change ? particles.CreateEmitterOfCopy(pScene, *pEffect, change) : particles.CreateEmitter(pScene, pEffect, 0);
}

void ReleaseObject(ObjectPtr& p)
{
    // The raw pointer is taken first because Reset clears the handle, and the two calls after it
    // still need the object. An empty handle is skipped, so releasing twice does nothing more.
    if (CAbstract3DObject* pObject = p.Get()) {
        p.Reset(nullptr);
        pObject->DetachFromParent();
        pObject->Release();
    }
}

// Culled when the current camera sees nothing of its bounds.
bool IsCulled(const CAbstract3DObject& object)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // A nonzero result counts as culled here, whatever the method's name suggests. Without a
    // camera nothing is culled and the effects run.
    return pCamera && pCamera->IsSphereVisibleRelative(object.GetWorldMatrixRelative().Translation(), kCullRadius) != 0;
}

} // namespace barreleffects

CParticleEmitter* CWeaponBarrel::GetFireEmitter() const
{
    // The handle knows only the base type, so this cast holds only while an emitter is what gets
    // stored in it. An empty handle gives null.
    return static_cast<CParticleEmitter*>(m_pFireEmitter.Get());
}

CParticleEmitter* CWeaponBarrel::GetSmokeEmitter() const
{
    return static_cast<CParticleEmitter*>(m_pSmokeEmitter.Get());
}

CParticleEmitter* CWeaponBarrel::GetFlashEmitter() const
{
    return static_cast<CParticleEmitter*>(m_pFlashEmitter.Get());
}

CPointLight* CWeaponBarrel::GetFlashLight() const
{
    return static_cast<CPointLight*>(m_pFlashLight.Get());
}

void CWeaponBarrel::CreateEffects()
{
    // The old effects go first, so a second call does not leave them behind in the scene. It also
    // clears the end time of a running fade.
    ReleaseEffects();
    if (CParticleEmitter* pFire = barreleffects::MakeEmitter(fire_emitter)) {
        const ParticleEffectDesc* pEffect = pFire->GetEffect();
        pFire->SetPeriodOverride(std::max(pEffect ? pEffect->period_time : 0.0f, barreleffects::kMinFireDuration));
        m_pFireEmitter.Reset(pFire);
    }
    m_pSmokeEmitter.Reset(barreleffects::MakeEmitter(smoke_emitter));
    // Fire and smoke already exist at this point; only the flash is skipped. Written as a negated
    // test, it also turns away a duration that is not a number.
    if (!(flash_duration > 0.0f && flash_duration >= barreleffects::kMinFlashDuration))
        return;
    // Each barrel's flash gets its own copy of the effect: its colour and
    // life are the barrel's, whatever other barrels of the effect say.
    m_pFlashEmitter.Reset(barreleffects::MakeEmitter(flash_emitter, [this](ParticleEffectDesc& effect) {
        // Only the first layer takes the barrel's colour and life, and it is the same layer 0 that
        // EmitFlash spawns.
        if (effect.particles.GetSize() > 0)
            ShapeFlash(effect.particles[0]);
    }));
    auto* pLight = new CPointLight();
    for (API3DPOINTLIGHT* pRecord : {&pLight->m_local, &pLight->m_world}) {
        pRecord->Color[0] = pRecord->Specular[0] = flash_color.x;
        pRecord->Color[1] = pRecord->Specular[1] = flash_color.y;
        pRecord->Color[2] = pRecord->Specular[2] = flash_color.z;
        pRecord->Color[3] = flash_color.w;
        pRecord->AttenuationStart = flash_range_near;
        pRecord->Range = flash_range_far;
    }
    // The light waits outside the scene until StartFireEffects enables it for a shot.
    pLight->RemoveFromScene();
    m_pFlashLight.Reset(pLight);
}

void CWeaponBarrel::ShapeFlash(ParticleDesc& layer) const
{
    layer.type = ParticleDesc::FLOATING;
    RGBModifier& rgb = layer.color.rgb;
    // Resetting to defaults drops the keys of the effect's own colour curve; the single key left
    // means one colour for the whole life.
    rgb = RGBModifier{};
    rgb.m_nCount = 1;
    // The cast cuts the fraction off: the default green of 0.863 gives 220.07 and is stored as
    // 220.
    rgb.m_keys[0].red = static_cast<int32_t>(flash_color.x * 255.0f);
    rgb.m_keys[0].green = static_cast<int32_t>(flash_color.y * 255.0f);
    rgb.m_keys[0].blue = static_cast<int32_t>(flash_color.z * 255.0f);
    rgb.Prepare();
    AlphaModifier& alpha = layer.color.alpha;
    alpha = AlphaModifier{};
    alpha.m_nCount = 1;
    alpha.m_keys[0].value = static_cast<int32_t>(flash_color.w * 255.0f);
    alpha.Prepare();
    // The one key makes each flash particle live flash_duration, the same time the light takes to
    // fade.
    layer.life_time.Clear();
    layer.life_time.AddKey(0.0f, flash_duration);
    layer.UpdateBehaviourFlags();
}

void CWeaponBarrel::ReleaseEffects()
{
    barreleffects::ReleaseObject(m_pFireEmitter);
    barreleffects::ReleaseObject(m_pSmokeEmitter);
    barreleffects::ReleaseObject(m_pFlashEmitter);
    barreleffects::ReleaseObject(m_pFlashLight);
    // A negative end means no fade is running; a stale value would cut short the first flash of a
    // newly made light.
    m_fFlashEnd = -1.0f;
}

void CWeaponBarrel::DetachEffects()
{
    // The handles keep their objects, unlike in ReleaseEffects, so ResolveLocators can hang the
    // same effects on the next mesh.
    for (ObjectPtr* p : {&m_pSmokeEmitter, &m_pFireEmitter, &m_pFlashEmitter, &m_pFlashLight})
        if (CAbstract3DObject* pObject = p->Get())
            pObject->DetachFromParent();
}

void CWeaponBarrel::ResolveLocators()
{
    // Without a mesh nothing is attached and the node indices keep their earlier values.
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return;
    if (CAbstract3DObject* pSmoke = m_pSmokeEmitter.Get())
        pMesh->AttachChildToLocator(pSmoke, smoke_locator);
    if (CAbstract3DObject* pFire = m_pFireEmitter.Get())
        pMesh->AttachChildToLocator(pFire, fire_locator);
    for (ObjectPtr* p : {&m_pFlashEmitter, &m_pFlashLight})
        if (CAbstract3DObject* pObject = p->Get())
            pMesh->AttachChildToLocator(pObject, tip_locator);
    const CSceneObject* pScene = pMesh->GetMesh();
    // Node indices belong to this one mesh, so they must be looked up again after a mesh change.
    // An empty locator name, or a mesh without scene data, gives -1.
    m_nTipNode = pScene && !tip_locator.IsEmpty() ? pScene->FindNode(tip_locator) : -1;
    m_nSmokeNode = pScene && !smoke_locator.IsEmpty() ? pScene->FindNode(smoke_locator) : -1;
    m_nFireNode = pScene && !fire_locator.IsEmpty() ? pScene->FindNode(fire_locator) : -1;
}

void CWeaponBarrel::UpdateFlash(float fNow)
{
    CPointLight* pLight = GetFlashLight();
    if (!pLight || !pLight->IsEnabled())
        return;
    // The fade starts at the first update that finds the light on, not at the shot time.
    // StartFireEffects leaves this end alone, so a shot during a fade does not prolong it.
    if (m_fFlashEnd < 0.0f)
        m_fFlashEnd = fNow + flash_duration;
    if (fNow > m_fFlashEnd) {
        pLight->RemoveFromScene();
        m_fFlashEnd = -1.0f;
        return;
    }
    // Falls from 1 to 0 over the flash. With 0.05 s left of 0.2 s it is 0.25; a far range of 20
    // then gives a scale of 0.5, so a red of 1.0 shines at 0.5. The range itself does not shrink.
    const float k = (m_fFlashEnd - fNow) / flash_duration;
    const float fScale = k * flash_range_far / 10.0f;
    for (API3DPOINTLIGHT* pRecord : {&pLight->m_local, &pLight->m_world}) {
        pRecord->Color[0] = pRecord->Specular[0] = flash_color.x * fScale;
        pRecord->Color[1] = pRecord->Specular[1] = flash_color.y * fScale;
        pRecord->Color[2] = pRecord->Specular[2] = flash_color.z * fScale;
        pRecord->Color[3] = flash_color.w;
        pRecord->Range = flash_range_far;
    }
}

void CWeaponBarrel::StartFireEffects(float fTime)
{
    const float fStart = fTime < 0.0f ? CurrentFrame().fGameTime : fTime;
    if (m_dwClass != CAmmoTypeManager::kTorpedo)
        PlayFireSound();
    if (CParticleEmitter* pFire = GetFireEmitter(); pFire && !barreleffects::IsCulled(*pFire)) {
        // An idle emitter starts with one emission and an endless one gets an extra burst. One
        // still running its count gets one more, up to 4: a count of 2 becomes 3, and 4 stays 4.
        if (!pFire->IsActive())
            pFire->Start(fStart, 1, false);
        else if (pFire->GetCount() == CParticleEmitter::kEndless)
            pFire->EmitBurst(fStart, float3{ParticleSpawn::kAtEmitter, 0.0f, 0.0f});
        else
            pFire->SetCount(std::min(pFire->GetCount() + 1, barreleffects::kFireBurstLimit));
        // The muzzle matrix is in game coordinates, while the emitter takes a place relative to
        // the frame's origin, so the origin is subtracted first.
        float4x3 mPlace = GetMuzzleMatrix();
        mPlace.SetTranslation(mPlace.Translation() - CurrentFrame().vcOrigin);
        pFire->SetWorldMatrixRelative(mPlace);
    }
    if (CParticleEmitter* pSmoke = GetSmokeEmitter(); pSmoke && !barreleffects::IsCulled(*pSmoke))
        pSmoke->Start(fStart, 1, false);
    if (CPointLight* pLight = GetFlashLight())
        pLight->Enable();
}

void CWeaponBarrel::EmitFlash(float fTime)
{
    if (CParticleEmitter* pFlash = GetFlashEmitter())
        pFlash->EmitTypeBurst(0, fTime, float3{ParticleSpawn::kAtEmitter, 0.0f, 0.0f});
}

void CWeaponBarrel::PlayIssuedFireAnimation(float fTime)
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon || issued_fire_ani.ani.IsEmpty())
        return;
    // Both meshes are posed, so the other one matches if it becomes the current one. The index is
    // looked up for each, since it may differ between them.
    for (CGameObject* pMesh : {pWeapon->GetCurrentMesh(), pWeapon->GetOtherMesh()}) {
        const CSceneObject* pScene = pMesh ? pMesh->GetMesh() : nullptr;
        const int nAnim = pScene ? pScene->FindAnimation(issued_fire_ani.ani) : -1;
        if (nAnim < 0)
            continue;
        // A parametric animation follows the turret's pitch instead of time: with limits of -10
        // and 30, a pitch of 10 gives position 0.5. Equal limits give 0.
        if (pScene->m_aAnimations[uint32_t(nAnim)].nKind == SceneObjectAnimation::kParametric) {
            const CTurettObject& turret = *pWeapon->GetTurret();
            const float fSpan = turret.GetMaxPitch() - turret.GetMinPitch();
            const float fPosition =
                fSpan != 0.0f ? std::max((turret.GetPitch() - turret.GetMinPitch()) / fSpan, 0.000002f) : 0.0f;
            pMesh->SetAnimationPosition(fPosition, nullptr, nAnim);
        } else if (issued_fire_ani.duration != 0.0f) {
            pMesh->PlayAnimation(PlayAnimationDesc{fTime, issued_fire_ani.duration, 0, 0, nullptr, nAnim});
        } else {
            // A zero duration means no playback: the mesh jumps straight to the end pose.
            pMesh->SetAnimationPosition(1.0f, nullptr, nAnim);
        }
    }
}

// ---- the fire sound ---------------------------------------------------------------

void CWeaponBarrel::PlayFireSound()
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon || !m_pFireSound)
        return;
    C3DSoundFire& fire = *m_pFireSound;
    const float fNow = CurrentFrame().fGameTime;
    // Only the first-person single sample below sets this time. After such a shot at 10.00, calls
    // before 10.03 are silent, the underwater sound included.
    if (fire.m_fLastFpShot + barreleffects::kFpRepeatGuard > fNow)
        return;
    const bool bFirstPerson = pWeapon->IsInFocus();
    if (bFirstPerson && fire.fp_ignore != 0)
        return;
    const float3 vcMuzzle = GetMuzzleMatrix().Translation();
    bool bUnderwater = false;
    if (m_pUnderwaterSound && m_pUnderwaterSound->IsReady()) {
        m_pUnderwaterSound->PlayEffect(vcMuzzle, barreleffects::kUnderwaterFlags, nullptr, barreleffects::kFireKind);
        bUnderwater = true;
    }
    if (!fire.IsReady())
        return;
    // The counter steps the pitch through 0.95 to 1.04 so repeated shots differ. Heating above 0.8
    // raises it further: a counter of 3 at heating 1.0 gives 0.98 + 0.05 = 1.03.
    float fPitch = 0.95f + static_cast<float>(fire.m_nShotCounter % 10) * 0.01f;
    if (pWeapon->getHeating() > 0.8f)
        fPitch += (pWeapon->getHeating() - 0.8f) * 0.25f;
    fire.SetPitch(fPitch);
    const uint32_t dwUnderwater = bUnderwater ? barreleffects::kAfterUnderwater : 0u;
    // First person without a named loop also takes the normal sample, and this branch returns
    // before the shell cases. So fp_sound is heard only when a loop is named but not ready.
    if (!bFirstPerson || fire.fp_sound_looped.IsEmpty()) {
        fire.SetSampleName(fire.GetNormalSample());
        fire.PlayEffect(vcMuzzle, barreleffects::kNormalFlags | dwUnderwater, nullptr, barreleffects::kFireKind);
        return;
    }
    if (m_pLoopedSound && m_pLoopedSound->IsReady()) {
        C3DSoundFireLooped& loop = *m_pLoopedSound;
        if (!loop.IsPlaying()) {
            if (!loop.GetParent())
                pWeapon->AttachChild(&loop);
            loop.Play(true, fNow);
        }
        // Every shot moves the stop to 0.3 s ahead, so the loop runs on through steady fire and
        // ends shortly after the last shot.
        loop.Stop(fNow + barreleffects::kLoopHold);
        if (std::fabs(loop.GetPitch() - fPitch) >= 0.000001f)
            loop.SetPitch(fPitch);
    } else {
        fire.SetSampleName(fire.fp_sound);
        fire.m_fLastFpShot = fNow;
        fire.PlayEffect(vcMuzzle, barreleffects::kFpSingleFlags | dwUnderwater, nullptr, barreleffects::kFireKind);
        ++fire.m_nShotCounter;
    }
    if (fire.HasShellSamples()) {
        // The same sound object plays the shot and the shell cases, so the sample must be switched
        // after the shot has been played and before this call to PlayEffect.
        fire.SetSampleName(fire.NextShellSample());
        fire.PlayEffect(vcMuzzle, barreleffects::kShellFlags, nullptr, barreleffects::kShellKind);
    }
}

// ---- air bombs ----------------------------------------------------------------------

float3 CWeaponBarrel::ComputeBombVelocity(const CAbstractInteractiveObject& target, const float3& vcRelease) const
{
    const float3 vcTarget = target.GetPosition();
    // Fall time from the height difference: 100 above the target gives about 4.5 s. A release
    // below the target counts as no height, so the root never sees a negative number.
    const float t = std::sqrt(std::max(0.0f, vcRelease.y - vcTarget.y) * barreleffects::kInverseHalfGravity);
    CWeaponObject* pWeapon = GetWeapon();
    float fFactor = pWeapon ? pWeapon->GetAccuracyFactor(target.GetObjectType()) : 1.0f;
    const CAbstractInteractiveObject* pShooter = GetShooter();
    // Without a shooter the relation counts as friend, so preset 388 still raises the accuracy
    // factor by 30 percent.
    const int32_t nRelation = pShooter ? pShooter->GetRelation() : RELATION_FRIEND;
    const uint32_t dwPreset = CWeaponObject::CurrentOptions().dwComplexity;
    if ((dwPreset == 635 && nRelation == RELATION_ENEMY) || (dwPreset == 388 && nRelation == RELATION_FRIEND))
        fFactor *= 1.3f;
    float3 vcAim = vcTarget;
    float fLeadError = 0.0f;
    const float fRadius = target.GetBoundingRadius();
    // Only naval targets are led by their velocity over the fall time; others are aimed at where
    // they are now, with no lead error.
    if (const auto* pVessel = dynamic_cast<const CNavalObject*>(&target)) {
        const float3 v = target.GetVelocity();
        vcAim = vcAim + v * t;
        const float fSpeed = Length(v);
        // A target that cannot move gives no lead error (no division by its top speed).
        if ((fRadius < 30.0f || fSpeed > 8.0f) && pVessel->maximum_speed >= 0.01f) {
            const int32_t nType = target.GetObjectType();
            const float k = nType == 9 ? 1.7f : (nType == 7 ? 0.25f : 0.3f);
            const float q = fSpeed / pVessel->maximum_speed;
            // The error grows with the square of the speed's share of top speed: at half speed and
            // k = 0.3 it is 0.075, which for a radius of 40 adds 3 to the spread.
            fLeadError = k * q * q;
        }
    }
    // A factor of 1 or more divides the lead error. Below 1 it is the chance to keep the small
    // base: at 0.7, about three in ten bombs get twice the target's radius instead of 2.
    float fBase = 2.0f;
    if (fFactor >= 1.0f)
        fLeadError /= fFactor;
    else if (projectiles::Uniform() > fFactor)
        fBase = 2.0f * fRadius;
    const float fSpread = fLeadError * fRadius + fBase;
    // Each axis has its own draw, mapped from 0..1 to -1..1, so the aim points fill a square
    // around the target rather than a circle.
    const float r1 = (2.0f * projectiles::Uniform() - 1.0f) * fSpread;
    const float r2 = (2.0f * projectiles::Uniform() - 1.0f) * fSpread;
    // Keeps the division below from being by zero when the fall time is 0. The vertical part stays
    // 0 because the fall time assumes a drop from rest.
    const float fTime = std::max(t, 1e-20f);
    return float3{(vcAim.x + r1 - vcRelease.x) / fTime, 0.0f, (vcAim.z + r2 - vcRelease.z) / fTime};
}
