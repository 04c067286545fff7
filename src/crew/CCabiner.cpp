/*
 * Shows a cabin's throttle and wheel values on a crewman's body. The setters store a value and
 * raise its flag, ApplyPose binds the two animation names to the owner, and Update poses his main
 * and first-person meshes when a flag is up, then lowers both flags. A flag thus lasts until the
 * next Update, so NeedsToThrottle and NeedsToRule must be asked before it.
 */
#include "crew/CCabiner.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"

#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"

void CCabiner::Transfer(EdaxArchive& ar)
{
    CTeamSlot::Transfer(ar);
    // Only empty names are derived: the name "Helm" gives "Helm_Trottle" and "Helm_Turn", while a
    // name already set stays.
    if (!m_sName.IsEmpty()) {
        if (m_sTrottleAni.IsEmpty())
            m_sTrottleAni = m_sName + "_Trottle";
        if (m_sRuleAni.IsEmpty())
            m_sRuleAni = m_sName + "_Turn";
    }
    RecordField(ar, m_bNeedToTrottle, "need_to_trottle");
    RecordField(ar, m_bNeedToRule, "need_to_rule");
    RecordField(ar, m_sTrottleAni, "trottle_ani");
    RecordField(ar, m_sRuleAni, "rule_ani");
    m_bPoseApplied = 1;
}

void CCabiner::SetThrottle(float fValue)
{
    if (fValue == m_fThrottle)
        return;
    m_fThrottle = fValue;
    m_bNeedToTrottle = 1;
}

void CCabiner::SetRule(float fValue)
{
    if (fValue == m_fRule)
        return;
    m_fRule = fValue;
    m_bNeedToRule = 1;
}

int32_t CCabiner::IsBusy(int32_t nKind)
{
    // A blast never throws the helmsman off.
    if (nKind == 1)
        return 1;
    return CTeamSlot::IsBusy(nKind);
}

void CCabiner::ApplyPose()
{
    CTeamSlot::ApplyPose();
    if (m_pOwner) {
        m_throttleIndex.Bind(*m_pOwner, m_sTrottleAni);
        m_ruleIndex.Bind(*m_pOwner, m_sRuleAni);
    }
    m_abPosed[0] = m_abPosed[1] = 1;
}

bool CCabiner::IsScriptRunning()
{
    const CONTROLLER_ACTION* pStep = GetCurrentAction();
    return pStep && pStep->useScript;
}

void CCabiner::PoseHelm(CHumanMesh& mesh) const
{
    const int32_t nThrottle = m_throttleIndex.In(mesh);
    if (nThrottle >= 0) {
        // A two-parameter pose takes the other control's value first and its own last, so a change
        // of either value has to refresh both poses.
        if (IsTwoParameterPose(mesh, nThrottle))
            PoseSlotBlend(mesh, nThrottle, m_fRule, m_fThrottle, 1.0f);
        else
            PoseSlotAnimation(mesh, nThrottle, m_fThrottle, 1.0f);
    }
    const int32_t nRule = m_ruleIndex.In(mesh);
    if (nRule >= 0) {
        if (IsTwoParameterPose(mesh, nRule))
            PoseSlotBlend(mesh, nRule, m_fThrottle, m_fRule, 1.0f);
        else
            PoseSlotAnimation(mesh, nRule, m_fRule, 1.0f);
    }
}

void CCabiner::Update()
{
    CTeamSlot::Update();
    // While a scripted action runs, the script keeps the body.
    if (m_pOwner && m_pOwner->IsVisible() && (m_bNeedToTrottle || m_bNeedToRule) && !IsScriptRunning()) {
        if (CHumanMesh* pMain = m_pOwner->GetMainMesh())
            PoseHelm(*pMain);
        if (CHumanMesh* pFp = m_pOwner->GetFpMesh())
            PoseHelm(*pFp);
    }
    // The changes were carried out: the cabin's sections go on.
    m_bNeedToTrottle = 0;
    m_bNeedToRule = 0;
    m_abPosed[0] = m_abPosed[1] = 0;
}
