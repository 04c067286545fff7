#include "weapons/CWeaponBarrel.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace barreldetail {

constexpr float kEpsilon = 0.000001f;

bool IsDue(float fDue, float fNow)
{
    return fNow > fDue || std::fabs(fNow - fDue) < kEpsilon;
}

} // namespace barreldetail

CWeaponBarrel::CWeaponBarrel(CWeaponDevice* pDevice)
    : m_pDevice(pDevice), m_pUnderwaterSound(WorldSounds::Get().CreateSound(false))
{
}

CWeaponBarrel::~CWeaponBarrel() = default;

CWeaponObject* CWeaponBarrel::GetWeapon() const
{
    return m_pDevice ? m_pDevice->GetWeapon() : nullptr;
}

void CWeaponBarrel::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, fire_emitter, "fire_emitter");
    RecordField(ar, fire_locator, "fire_locator");
    RecordField(ar, smoke_emitter, "smoke_emitter");
    RecordField(ar, smoke_locator, "smoke_locator");
    RecordField(ar, tip_locator, "tip_locator");
    RecordField(ar, shell_acceleration_ani, "shell_acceleration_ani");
    RecordField(ar, shell_acceleration_time, "shell_acceleration_time");
    RecordField(ar, prefire_ani, "prefire_ani");
    RecordField(ar, static_cast<EdaxStruct&>(issued_fire_ani), "issued_fire_ani");
    RecordField(ar, static_cast<EdaxStruct&>(unjam_ani), "unjam_ani");
    RecordField(ar, firing_rate, "firing_rate");
    RecordField(ar, ammo_clip, "ammo_clip");
    RecordField(ar, ammo_speed, "ammo_speed");
    RecordField(ar, missfire, "missfire");
    RecordField(ar, temp_missfire_deviation, "temp_missfire_deviation");
    RecordField(ar, flash_duration, "flash_duration", EDAX_F_KEEP);
    RecordField(ar, flash_color, "flash_color", EDAX_F_KEEP);
    RecordField(ar, flash_emitter, "flash_emitter");
    RecordField(ar, flash_range_near, "flash_range_near");
    RecordField(ar, flash_range_far, "flash_range_far", EDAX_F_KEEP);
    RecordField(ar, state, "state");
    if (m_pUnderwaterSound)
        RecordField(ar, static_cast<EdaxStruct&>(m_pUnderwaterSound->Object()), "sound_fire_underwater");
    RecordField(ar, torpedo_engine_delay, "torpedo_engine_delay");
    if (shell_acceleration_ani.GetSize() == 0)
        shell_acceleration_ani.Add(StringA());
    if (prefire_ani.GetSize() == 0)
        prefire_ani.Add(SCALED_ANI{});
}

void CWeaponBarrel::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    state = kIdle;
    m_fLastUpdateTime = -1.0f;
}

void CWeaponBarrel::BindClip()
{
    m_pClip = nullptr;
    CWeaponObject* pWeapon = GetWeapon();
    if (pWeapon) {
        for (uint32_t i = 0; i < pWeapon->GetClipCount(); ++i) {
            CWeaponAmmoClip* pClip = pWeapon->GetClip(i);
            if (pClip && pClip->name.CompareNoCase(ammo_clip.c_str()) == 0) {
                m_pClip = pClip;
                break;
            }
        }
    }
    if (m_pClip) {
        m_pDevice->AddClip(m_pClip);
        const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType(m_pClip->ammo_type);
        m_fMass = ammo.mass;
        m_fExplosion = ammo.explosion;
        m_dwClass = ammo.ammo_class;
    }
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    m_nTipNode = pMesh && pMesh->GetMesh() && !tip_locator.IsEmpty() ? pMesh->GetMesh()->FindNode(tip_locator) : -1;
}

float3 CWeaponBarrel::GetMuzzleForward() const
{
    CWeaponObject* pWeapon = GetWeapon();
    CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return float3{0.0f, 0.0f, 1.0f};
    return pMesh->GetNodeMatrixShifted(m_nTipNode).Row(2);
}

void CWeaponBarrel::TryFire(float fTime)
{
    CWeaponObject* pWeapon = GetWeapon();
    auto* pShooter = pWeapon ? dynamic_cast<CAbstractInteractiveObject*>(pWeapon->GetOwnerObject()) : nullptr;
    if (pShooter && pShooter->IsDead())
        return;
    if (!IsIdle() || !m_pClip || !m_pClip->IsIdle() || !m_pClip->HasShot())
        return;
    // The shot animation of the clip's n-th shot.
    const int32_t nShots = static_cast<int32_t>(m_pClip->capacity) - m_pClip->ammo_count;
    const int32_t k = std::clamp<int32_t>(std::min<int32_t>(static_cast<int32_t>(prefire_ani.GetSize()) - 1, nShots),
                                          0, static_cast<int32_t>(prefire_ani.GetSize()) - 1);
    const SCALED_ANI& anim = prefire_ani[uint32_t(k)];
    if (CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr; pMesh && !anim.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{fTime, anim.duration, 0, 0, anim.ani.c_str(), -1});
    state = kShotAnimation;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + anim.duration;
}

void CWeaponBarrel::StartRecovery(float fTime)
{
    if (state != kJammed)
        return;
    CWeaponObject* pWeapon = GetWeapon();
    if (CGameObject* pMesh = pWeapon ? pWeapon->GetCurrentMesh() : nullptr; pMesh && !unjam_ani.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{fTime, unjam_ani.duration, 0, 0, unjam_ani.ani.c_str(), -1});
    state = kUnjamming;
    m_fLastShotTime = fTime;
    m_fNextShotTime = fTime + unjam_ani.duration;
}

void CWeaponBarrel::Update(float fNow)
{
    while (state != kIdle && state != kJammed && barreldetail::IsDue(m_fNextShotTime, fNow)) {
        const float t = m_fNextShotTime;
        if (state == kShotAnimation) {
            state = kAccelerating;
            m_fLastShotTime = t;
            m_fNextShotTime = t + shell_acceleration_time;
        } else if (state == kAccelerating) {
            // The shell leaves: one round from the clip, then the firing interval.
            if (!m_pClip || !m_pClip->ConsumeShot()) {
                state = kIdle;
                break;
            }
            state = kFired;
            m_fLastShotTime = t;
            m_fNextShotTime = t + (firing_rate > 0.0f ? 60.0f / firing_rate : 0.0f) - barreldetail::kEpsilon;
        } else {
            state = kIdle;
        }
    }
    m_fLastUpdateTime = fNow;
}
