// Restores a weapon state from a saved state built from bytes (its own keys,
// with NaN, huge counts, rows, statuses and errors out of range and target
// ids that name nothing or a live vessel), resolves it and steps it: the
// row, status and error stay known ones, nothing read is non-finite, and a
// second save and restore keeps the order.
#include "ai/CWeaponState.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

class StateFuzzVessel : public CAbstractInteractiveObject {
public:
    StateFuzzVessel()
    {
        m_pTypeId = WorldTypeIds::kNaval;
        m_relation = RELATION_ENEMY;
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    }
    ~StateFuzzVessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

void WeaponStateFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

const char* const kStateDwordKeys[] = {"( DWORD& )m_eAttackType", "m_dwTargetID", "m_dwWeaponID",
                                       "( DWORD& )m_eFireStatus", "( DWORD& )m_eFireError",
                                       "( DWORD& )m_iMaxAmmoCount"};
const char* const kStateFloatKeys[] = {"m_fFireTime", "m_fWeaponEffectiveDistanceFactor",
                                       "m_fTorpedingAdvanceTargetPosMissDist"};
const char* const kStateBoolKeys[] = {"m_bStartFire", "m_bEndFire", "m_bAutoAttacking"};

float FuzzFloat(uint8_t b)
{
    switch (b % 4) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return -std::numeric_limits<float>::infinity();
    default: return static_cast<float>(static_cast<int8_t>(b)) * 4.0f;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pRoot = new CRootObject();
    CurrentFrame().Unbind();
    CurrentFrame().bInLogic = true;
    CurrentFrame().Bind(*pRoot);
    auto* pTarget = new StateFuzzVessel();
    pRoot->AttachChild(pTarget);
    auto* pWeapon = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    pWeapon->AddClip()->ammo_count = 3;
    pWeapon->AddDevice()->Bind();
    {
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        for (size_t i = 0; i + 2 < size; i += 3) {
            const uint8_t k = data[i], v = data[i + 1], w = data[i + 2];
            switch (k % 4) {
            case 0: {
                uint32_t dw = w % 3 == 0 ? GetWorldObjectId(pTarget) : (w % 3 == 1 ? 0xFFFFFFFFu : v);
                state.SetDword(kStateDwordKeys[v % 6], dw);
                break;
            }
            case 1: state.SetFloat(kStateFloatKeys[v % 3], FuzzFloat(w)); break;
            case 2: state.SetBool(kStateBoolKeys[v % 3], w & 1); break;
            default: state.SetFloat3("m_vTargetPos", float3(FuzzFloat(v), FuzzFloat(w), 1.0f)); break;
            }
        }
        NAI::CWeaponState weaponState(pWeapon, NAI::AttackLightGun);
        WeaponStateFuzzCheck(weaponState.TransferState(&state));
        WeaponStateFuzzCheck(weaponState.ResolveAfterLoad());
        for (int i = 0; i < 6; ++i) {
            weaponState.Update(0.1f);
            WeaponStateFuzzCheck(weaponState.GetAttackType() >= NAI::AttackNone &&
                                 weaponState.GetAttackType() <= NAI::AttackAll);
            WeaponStateFuzzCheck(weaponState.GetFireStatus() >= NAI::Ready && weaponState.GetFireStatus() <= NAI::Error);
            WeaponStateFuzzCheck(weaponState.GetFireError() >= NAI::ErrorNone &&
                                 weaponState.GetFireError() <= NAI::WeaponUnusable);
            WeaponStateFuzzCheck(std::isfinite(weaponState.GetFireTime()) && weaponState.GetMaxAmmoCount() >= 1);
        }
        weaponState.PrepareSave();
        SaveLoadSystem::State again(SaveLoadSystem::State::Save);
        WeaponStateFuzzCheck(weaponState.TransferState(&again));
        again.SetDirection(SaveLoadSystem::State::Load);
        NAI::CWeaponState restored(pWeapon, NAI::AttackLightGun);
        restored.TransferState(&again);
        restored.ResolveAfterLoad();
        WeaponStateFuzzCheck(restored.GetTarget() == weaponState.GetTarget());
        WeaponStateFuzzCheck(restored.GetFireStatus() == weaponState.GetFireStatus());
    }
    pWeapon->Release();
    pRoot->Release();
    CurrentFrame().Unbind();
    return 0;
}
