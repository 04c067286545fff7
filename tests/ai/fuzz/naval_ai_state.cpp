// Restores the naval AI of a ship from a saved state built from bytes: its
// own keys with indices, huge list counts, enumeration words out of range,
// NaN and ids that name nothing, a ship, or the ship itself, and child
// states for its parts. The restored AI is resolved and thinks: its words
// stay within their ranges, its lists within their limits and hold only
// objects, and a second save and restore keeps them.
#include "ai/CNavalAI.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StringA.h"
#include "naval/NavalServices.h"
#include "world/CAbstract3DObject.h"
#include "world/WorldObjectRegistry.h"
#include "FuzzShip.h"

#include <cstdint>

namespace {

struct AIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

constexpr int kShips = 3;

NAI::CNavalAI& AIOf(CNavalObject* pShip)
{
    auto* pAI = dynamic_cast<NAI::CNavalAI*>(pShip->GetAI());
    Check(pAI != nullptr);
    return *pAI;
}

const char* const kDwordKeys[] = {
    "( DWORD& )m_eNavalAIBehavior",
    "( DWORD& ) m_eNavalAIBehaviorInMind",
    "m_tNavalAIBehaviorParams.m_dwTargetID",
    "m_tNavalAIBehaviorParamsInMind.m_dwSecondaryTargetID",
    "( DWORD& )( m_tNavalAIBehaviorParams.m_eTargetAttackType )",
    "( DWORD& )( m_tNavalAIBehaviorParams.m_ePriorAttackTargetsType )",
    "m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_dwEnemyObjectID%d",
    "m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_ePriorWeaponToAttack%d",
    "( DWORD& )m_eAIBattleBehavior",
    "( DWORD& )( m_tAIBattleBehaviorParams.m_iCurrentAmmoCount )",
    "m_tAIBattleBehaviorParams.m_dwDefendedTargetID",
    "m_tAIBattleBehaviorParams.m_dwPriorTargetID",
    "m_dwLeaderID",
    "( DWORD& )m_eAIStatus",
    "( DWORD& )m_iCurrentWayPoint",
    "( DWORD& )m_eDetectionObjectType",
    "( DWORD& )m_iDetectedEnemyes",
    "( DWORD& )m_iAlarmDetectionsCount",
    "m_dwLastDetectedObjectID",
    "m_dwLastRecognizedObjectID",
    "( DWORD& )m_eNavalSearchLightBehavior",
    "m_tAIBattleBehaviorParams.m_dPrioritetsTable[i]ID%d",
    "m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[i]ID%d",
    "( DWORD& )iAttackedEnemyesSize",
    "m_dAttackedEnemyes[i].m_dwEnemyObjectID%d",
    "m_dAttackedEnemyes[i].m_ePriorWeaponToAttack%d",
    "( DWORD& )iChildsCount",
    "m_dChildsID[i]%d",
    "( DWORD& )iWayPointsCount",
    "m_dMainWayPoints[i].m_eFormationType%d",
    "m_dMainWayPoints[i].m_FormationParams.m_fFormationDistance%d",
    "m_dMainWayPoints[i].m_FormationParams.m_bStayAtWayPoint%d",
};
const char* const kFloatKeys[] = {
    "m_tNavalAIBehaviorParams.m_fMaxSpeed",
    "m_tNavalAIBehaviorParams.m_fTimer",
    "m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_fPrioritet%d",
    "m_fEnemyFilterTimer",
    "m_fBehaviorThinkTimer",
    "m_bTorpedoAvoiding",
    "m_fNearestTorpedoDist",
    "m_fEnemyDetectTimeLast",
    "m_fCriticalHP",
    "m_fMaximumFireDistanceTable[i]ID%d",
    "m_fAttackTypeValueTable[j][i]ID%d",
    "m_dAttackedEnemyes[i].m_fPrioritet%d",
    "m_dMainWayPoints[i].m_fSpeed%d",
};
const char* const kFloat2Keys[] = {
    "m_tNavalAIBehaviorParams.m_vPosition",
    "m_tNavalAIBehaviorParamsInMind.m_vDirection",
    "m_dMainWayPoints[i].m_vPosition%d",
};
const char* const kBoolKeys[] = {
    "m_bEnabled", "m_bAIDead", "m_bControlLocked", "m_bWasLeader", "m_tNavalAIBehaviorParams.m_bStart",
    "m_dMainWayPoints[i].m_bZigZag%d",
};
const char* const kParts[] = {"m_pNavalCommonControl", "m_pNavalGroupControl", "m_pAttackControl", "m_pFilter"};

void CheckAI(NAI::CNavalAI& ai)
{
    Check(ai.GetBehaviour() >= 0 && ai.GetBehaviour() < NAI::BehaviorCount);
    Check(ai.GetInMindBehavior() >= 0 && ai.GetInMindBehavior() < NAI::BehaviorCount);
    Check(ai.GetBattleBehavior() >= NAI::BattleNone && ai.GetBattleBehavior() <= NAI::BattleReturnAttack);
    Check(ai.GetStatus() >= NAI::StatusCommon && ai.GetStatus() <= NAI::StatusLeader);
    Check(ai.GetEnemyList().size() <= 1024);
    Check(ai.GetChildren().size() <= NAI::CNavalAI::kMaxChildVessels + 1);
    Check(ai.GetWayPointsCount() <= 4096);
    for (uint32_t i = 0; i < 8; ++i)
        Check(ai.GetPriorityEntry(i, false) >= NAI::AttackNone && ai.GetPriorityEntry(i, false) <= NAI::AttackAll);
    for (const NAI::EnemyEntry& e : ai.GetBehaviorParams().m_dAttackedEnemyes)
        Check(e.m_ePriorWeaponToAttack >= NAI::AttackNone && e.m_ePriorWeaponToAttack < NAI::AttackAll);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static AIServices s_services;
    NavalServices::Register(&s_services);
    auto* pRoot = new CAbstract3DObject();
    CNavalObject* ships[kShips];
    for (int i = 0; i < kShips; ++i)
        ships[i] = MakeShip(*pRoot, float3(float(i) * 150.0f, 0.0f, 0.0f));
    const uint32_t ids[4] = {GetWorldObjectId(ships[0]), GetWorldObjectId(ships[1]), GetWorldObjectId(ships[2]),
                             0xDEADu};
    {
        StateFuzzReader in(data, size);
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        for (int n = 0; in.More() && n < 400; ++n) {
            const uint8_t k = in.Byte();
            const int nIndex = in.Byte() % 24;
            switch (k % 6) {
            case 0: {
                const StringA sKey = FormatString(in.Pick(kDwordKeys), nIndex);
                state.SetDword(sKey, in.Byte() % 2 ? ids[in.Byte() % 4] : in.Dword());
                break;
            }
            case 1: state.SetFloat(FormatString(in.Pick(kFloatKeys), nIndex), in.Float()); break;
            case 2: state.SetFloat2(FormatString(in.Pick(kFloat2Keys), nIndex), float2{in.Float(), in.Float()}); break;
            case 3: state.SetBool(FormatString(in.Pick(kBoolKeys), nIndex), in.Byte() & 1); break;
            case 4: state.SetChild(in.Pick(kParts), new SaveLoadSystem::State(SaveLoadSystem::State::Load)); break;
            default: {
                // A nested key inside a part's child state.
                SaveLoadSystem::State* pChild = state.GetChild(in.Pick(kParts));
                if (pChild)
                    pChild->SetDword(FormatString("m_dRefControlsID[i]%d", nIndex), ids[in.Byte() % 4]);
                break;
            }
            }
        }
        CNavalObject* pShip = ships[0];
        NAI::CNavalAI& ai = AIOf(pShip);
        Check(ai.TransferState(&state));
        // The vessel's after-load step reaches the AI's.
        pShip->ResolveAfterLoad();
        CheckAI(ai);
        for (const NAI::EnemyEntry& e : ai.GetEnemyList())
            Check(e.Get() != nullptr);
        for (NAI::CNavalAI* pChild : ai.GetChildren())
            Check(pChild != nullptr && pChild != &ai);
        for (int i = 0; i < 4; ++i) {
            ai.Update(0.3f);
            CheckAI(ai);
        }
        ai.PrepareSave();
        SaveLoadSystem::State again(SaveLoadSystem::State::Save);
        Check(ai.TransferState(&again));
        again.SetDirection(SaveLoadSystem::State::Load);
        NAI::CNavalAI& other = AIOf(ships[1]);
        Check(other.TransferState(&again));
        other.FinishLoading();
        CheckAI(other);
        Check(other.GetWayPointsCount() == ai.GetWayPointsCount());
        Check(other.GetBehaviour() == ai.GetBehaviour());
    }
    pRoot->Release();
    NavalServices::Register(nullptr);
    return 0;
}
