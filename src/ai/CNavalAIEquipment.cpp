// The naval AI's equipment steps (smoke screen, searchlights), what it does
// with a detection, and the behaviour's table of attacked objects.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "naval/NavalSearchlights.h"
#include "weapons/CSearchlightObject.h"
#include "world/WorldObjectRegistry.h"

namespace NAI {

namespace navalaiequipment {

// The object kind a preferred naval type looks for; 0 for any kind.
int32_t KindOfPreferredType(int32_t eNavalType)
{
    switch (eNavalType) {
    case NAVAL_TYPE_CRUISER:
        return 3;
    case NAVAL_TYPE_DESTROYER:
        return 4;
    case NAVAL_TYPE_TRAWLER:
        return 8;
    case NAVAL_TYPE_CUTTER:
        return 9;
    case NAVAL_TYPE_TRANSPORT:
        return 7;
    default:
        return 0;
    }
}

} // namespace navalaiequipment

// ---- the smoke screen ----

void CNavalAI::UpdateSmoke(float fStep)
{
    if (!(m_fSmokingTimer > 0.001f))
        return;
    m_fSmokingTimer -= fStep;
    if (m_bStartSmoking && m_pNavalObject)
        m_bStartSmoking = !m_pNavalObject->SwitchSmokeTender();
    // A screen whose time is all but gone ends now: left at a sliver of
    // time it would never be counted down again.
    if (m_fSmokingTimer <= 0.001f) {
        if (m_pNavalObject)
            m_pNavalObject->SwitchSmokeTender();
        m_fSmokingTimer = 0.0f;
        m_bStartSmoking = false;
    }
}

// ---- searchlights ----

void CNavalAI::CollectSearchlights()
{
    if (!m_pNavalObject)
        return;
    std::vector<CAbstractInteractiveObject*> lights;
    if (GetSearchlights(*m_pNavalObject, lights) == 0)
        return;
    m_dSearchlights.assign(lights.size(), SearchlightEntry{});
    for (size_t i = 0; i < lights.size(); ++i) {
        auto* pLight = dynamic_cast<CSearchlightObject*>(lights[i]);
        if (!pLight)
            break;
        m_dSearchlights[i].pSearchlight.Reset(pLight);
        pLight->SetOwner(m_pNavalObject);
    }
    m_bSearchlightsCollected = true;
}

void CNavalAI::UpdateSearchlights(float fStep)
{
    (void)fStep;
    if (m_dSearchlights.empty())
        return;
    if (m_eNavalSearchLightBehavior == SearchLightSleep) {
        if (m_pNavalObject && m_pNavalObject->IsPlayerControllable())
            return;
        for (const SearchlightEntry& entry : m_dSearchlights)
            if (CSearchlightObject* pLight = entry.Get(); pLight && pLight->IsEnabled())
                pLight->Disable();
        return;
    }
    if (m_eNavalSearchLightBehavior != SearchLightStandart)
        return;
    // The lights aim at the target themselves (GetSearchlightTarget) and
    // sweep while there is none.
    CAbstractInteractiveObject* pTarget = GetTopAttackedObject();
    if (!pTarget && m_pFilter) {
        const int32_t nKind =
            navalaiequipment::KindOfPreferredType(m_tNavalAIBehaviorParams.m_ePriorAttackTargetsType);
        pTarget = m_pFilter->GetNearestObject(RELATION_ENEMY, nKind);
    }
    m_pSearchlightTarget.Reset(pTarget);
    for (const SearchlightEntry& entry : m_dSearchlights)
        if (CSearchlightObject* pLight = entry.Get(); pLight && !pLight->IsEnabled())
            pLight->Enable();
}

void CNavalAI::EnableSearchlights()
{
    for (const SearchlightEntry& entry : m_dSearchlights)
        if (CSearchlightObject* pLight = entry.Get(); pLight && !pLight->IsEnabled())
            pLight->Enable();
}

void CNavalAI::SetSearchlightBehavior(int32_t eBehavior)
{
    if (eBehavior < SearchLightNone || eBehavior > SearchLightStandart)
        eBehavior = SearchLightNone;
    m_eNavalSearchLightBehavior = static_cast<NavalSearchLightBehavior>(eBehavior);
    if (eBehavior == SearchLightStandart)
        EnableSearchlights();
}

// ---- detection ----

void CNavalAI::OnObjectDetected(CAbstractInteractiveObject* pObject, bool bRaise)
{
    if (!pObject)
        return;
    if (bRaise)
        m_detection.OnEnemyAlarm(*pObject);
    else
        m_detection.OnIncluded(*pObject);
}

void CNavalAI::OnObjectRecognized(CAbstractInteractiveObject* pObject)
{
    m_signalObjectRecognize.emit();
    m_pLastRecognizedObject.Reset(pObject);
    m_dwLastRecognizedObjectID = pObject ? GetWorldObjectId(pObject) : 0;
}

// ---- the behaviour's table of attacked objects ----

CAbstractInteractiveObject* CNavalAI::GetTopAttackedObject() const
{
    const int32_t n = GetTopAttackedEntry();
    return n < 0 ? nullptr : m_tNavalAIBehaviorParams.m_dAttackedEnemyes[n].Get();
}

CAbstractInteractiveObject* CNavalAI::GetAttackedObject(uint32_t n) const
{
    const EnemyEntry* pEntry = GetAliveEntry(n);
    return pEntry ? pEntry->Get() : nullptr;
}

bool CNavalAI::RemoveAttackedEnemy(const CAbstractInteractiveObject* pObject)
{
    if (!pObject)
        return false;
    for (EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes) {
        if (entry.Get() != pObject)
            continue;
        entry.connRelease.disconnect();
        entry.pObject.Reset();
        entry.m_fPrioritet = 0.0f;
        entry.m_ePriorWeaponToAttack = AttackNone;
        return true;
    }
    return false;
}

void CNavalAI::ClearAttackedEnemies()
{
    for (EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes) {
        entry.connRelease.disconnect();
        entry.pObject.Reset();
        entry.m_fPrioritet = 0.0f;
        entry.m_ePriorWeaponToAttack = AttackNone;
    }
}

void CNavalAI::AddExcludedTarget(CAbstractInteractiveObject* pObject)
{
    if (m_pAttackControl && pObject)
        m_pAttackControl->AddExcludedTarget(pObject);
}

void CNavalAI::AddExcludedObstacle(CAbstractInteractiveObject* pObject)
{
    if (m_pNavalCommonControl)
        m_pNavalCommonControl->AddMissionExcludedObstacle(pObject);
    if (m_pNavalGroupControl)
        m_pNavalGroupControl->AddMissionExcludedObstacle(pObject);
}

void CNavalAI::SetEffectiveDistanceFactor(int32_t eType, float fFactor)
{
    if (!IsAttackTypeIndex(eType))
        return;
    m_fOptimumAttackDistanceFactorTable[eType] = fFactor;
    if (m_pAttackControl)
        m_pAttackControl->SetWeaponEffectiveDistanceFactor(eType, fFactor);
}

void CNavalAI::EnableAttackType(int32_t eType, bool bOn)
{
    if (m_pAttackControl)
        m_pAttackControl->SetRowEnabled(eType, bOn);
}

void CNavalAI::MakePeace()
{
    if (m_pAttackControl)
        m_pAttackControl->Peace();
}

bool CNavalAI::HasEnemiesInSight() const
{
    return m_pFilter && m_pFilter->GetAIObjectCount(RELATION_ENEMY) > 0;
}

} // namespace NAI
