// Restores an attack control with a heavy gun and a torpedo launcher from a
// saved state built from bytes (its own keys, with NaN, huge counts, rows, priorities and ids that name nothing
// or a live vessel), resolves it and runs engagements: targets, rows and
// counts stay within their bounds and a second save and restore keeps the
// order's targets.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StringA.h"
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

// Feeds an attack control with keyed values cut from the input in groups of four bytes, then lets
// it work beside a filter in a tiny world. That world is an owner, one enemy 900 units away and
// two weapons, all rebuilt for each input. The vessel type here enters itself in the sea registry
// on construction and leaves it on destruction, so its id can be looked up while it lives. The
// control and filter live in an inner block and are destroyed before the weapons and the root are
// released.
class AttackFuzzVessel : public CAbstractInteractiveObject {
public:
    AttackFuzzVessel(int32_t nRelation, const float3& vcAt)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        m_relation = nRelation;
        m_objectType = 4;
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetPosition(vcAt);
    }
    ~AttackFuzzVessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

// Aborts instead of using assert, so a broken rule stops the fuzzer even in builds that define
// NDEBUG.
void AttackFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

// Builds a weapon with one clip of 4 rounds and one bound device. It is not attached to the root,
// so the caller must release it.
CWeaponObject* AttackFuzzWeapon(CAbstract3DObject::TypeId pKind)
{
    auto* p = new CWeaponObject(pKind);
    p->AddClip()->ammo_count = 4;
    p->AddDevice()->Bind();
    p->SetBaseEffectiveDistance(3000.0f);
    return p;
}

// The names must match those the control reads, character for character. %d takes an index from 0
// to 7; keys without it stay the same for any index. The moduli in the switch below (10, 3 and 2)
// repeat the table sizes, so a new key needs its modulus changed too.
const char* const kAttackDwordKeys[] = {
    "( DWORD& )m_eCurrBattleBehavior", "( DWORD& )( m_tBattleBehaviorParams.m_eAttackType )", "iTypedWeaponsCount%d",
    "( DWORD& )iTargetsCount", "tTargetInfo.m_dwAttackTargetID%d", "tTargetInfo.m_eAttackPriority%d",
    "tTargetInfo.m_eAttackType%d", "( DWORD& )iExcludedTargetsCount", "m_dwExcludedTargetsID[i]%d",
    "( DWORD& )m_eAIAttackAgressionLevel"};
const char* const kAttackFloatKeys[] = {"m_tBattleBehaviorParams.m_fAttackDistance", "m_fCriticalAmmoProc",
                                        "m_fFiringActivityValue[i]%d"};
const char* const kAttackIntKeys[] = {"m_iNeedShotsCount[i]%d"};
const char* const kAttackBoolKeys[] = {"m_bWeaponTableUpdated", "m_bAlarmed"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initializer of a function static runs once per process, so the log threshold is not set
    // again for every input.
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pRoot = new CRootObject();
    CurrentFrame().Unbind();
    CurrentFrame().bInLogic = true;
    CurrentFrame().Bind(*pRoot);
    auto* pOwner = new AttackFuzzVessel(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    auto* pEnemy = new AttackFuzzVessel(RELATION_ENEMY, {0.0f, 0.0f, 900.0f});
    pRoot->AttachChild(pOwner);
    pRoot->AttachChild(pEnemy);
    CWeaponObject* pGun = AttackFuzzWeapon(CWeaponObject::TYPEID_HEAVY_GUN);
    CWeaponObject* pLauncher = AttackFuzzWeapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER);
    const uint32_t ids[3] = {GetWorldObjectId(pOwner), GetWorldObjectId(pEnemy), 0xFFFFFFFFu};
    {
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        // Writing the bound as i + 3 < size avoids an unsigned underflow on inputs shorter than
        // three bytes. A tail of one to three bytes is dropped: 10 bytes give groups at 0 and 4.
        for (size_t i = 0; i + 3 < size; i += 4) {
            const uint8_t k = data[i], v = data[i + 1], w = data[i + 2], x = data[i + 3];
            const int nIndex = x % 8;
            switch (k % 4) {
            case 0:
                // A w divisible by 3 stores an id, otherwise w * 97, which soon exceeds the 80
                // targets allowed. x chooses both index and id: x = 7 with w = 3 writes the
                // enemy's id at index 7.
                state.SetDword(FormatString(kAttackDwordKeys[v % 10], nIndex), w % 3 == 0 ? ids[x % 3] : w * 97u);
                break;
            case 1: {
                // Besides NaN this gives multiples of 10 from -1280 to 1270, so negative distances
                // and shares occur too.
                const float f = w % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(int8_t(x)) * 10.0f;
                state.SetFloat(FormatString(kAttackFloatKeys[v % 3], nIndex), f);
                break;
            }
            case 2: state.SetInt(FormatString(kAttackIntKeys[0], nIndex), int32_t(int8_t(w)) * 1000); break;
            default: state.SetBool(kAttackBoolKeys[v % 2], w & 1); break;
            }
        }
        // Declared before the control that is given its address, so it is destroyed after it.
        NAI::CFilter filter(pOwner);
        NAI::CAttackControl control(pOwner);
        control.SetFilter(&filter);
        // The weapons are added before the transfer, and the later check for two shows that a
        // damaged weapon count cannot change how many the control holds.
        control.AddWeapon(pGun, NAI::AttackHeavyGun);
        control.AddWeapon(pLauncher, NAI::AttackTorpedo);
        AttackFuzzCheck(control.TransferState(&state));
        AttackFuzzCheck(control.ResolveAfterLoad());
        for (int i = 0; i < 5; ++i) {
            // The filter goes first so that the control works from lists of the same step.
            filter.Update(0.2f);
            control.Update(0.2f);
            AttackFuzzCheck(control.GetTargets().size() <= 80);
            AttackFuzzCheck(control.GetWeaponCount(NAI::AttackAll) == 2);
            for (const NAI::STargetInfo& t : control.GetBattleParams().targets)
                AttackFuzzCheck(t.m_eAttackType >= NAI::AttackNone && t.m_eAttackType <= NAI::AttackAll &&
                                t.m_eAttackPriority >= 0 && t.m_eAttackPriority <= 3);
        }
        control.PrepareSave();
        SaveLoadSystem::State again(SaveLoadSystem::State::Save);
        AttackFuzzCheck(control.TransferState(&again));
        again.SetDirection(SaveLoadSystem::State::Load);
        NAI::CAttackControl restored(pOwner);
        restored.AddWeapon(pGun, NAI::AttackHeavyGun);
        restored.AddWeapon(pLauncher, NAI::AttackTorpedo);
        restored.TransferState(&again);
        restored.ResolveAfterLoad();
        // Sizes are compared first, which keeps the index below valid for both lists. The targets
        // are then compared as resolved pointers, so an id that finds no vessel must give null on
        // both sides.
        AttackFuzzCheck(restored.GetBattleParams().targets.size() == control.GetBattleParams().targets.size());
        for (size_t i = 0; i < control.GetBattleParams().targets.size(); ++i)
            AttackFuzzCheck(restored.GetBattleParams().targets[i].Get() == control.GetBattleParams().targets[i].Get());
    }
    // These drop the references the weapons were created with; the vessels are children of the
    // root and go with it.
    pGun->Release();
    pLauncher->Release();
    pRoot->Release();
    CurrentFrame().Unbind();
    return 0;
}
