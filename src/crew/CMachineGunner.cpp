/*
 * Plays a gunner's part at his post: it names, starts and blends the animations that go with the
 * weapon's actions. Transfer reads the animation names and fills gaps from the slot's name; the
 * trigger and reload calls then pick list entries by device or clip number. Reloading is a state
 * of its own, pushed as a timed step and ended in EndStep. Traverse and elevation are only stored
 * when set; Update grows the blend weights each frame and lays the raise and rotate poses on the
 * man's bodies.
 */
#include "crew/CMachineGunner.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CTeam.h"
#include "crew/HumanRandom.h"

#include "config/FrameValues.h"

#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "weapons/CWeaponObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Indexed by state minus MG_RELOAD, so the order must follow the state numbers: 13 is the first
// entry, 14 the second.
constexpr const char* kGunnerStates[] = {"MG_RELOAD", "MG_PULLTRIGGER", "MG_RESTTRIGGER", "MG_FIRE", "MG_BOLT"};
constexpr const char* kAimingTexts[] = {"D", "O", "P", "M", "RS", "-!"};
// Main and low-poly bodies; the first-person body joins when the post allows.
constexpr uint32_t kBodies = 2 | 4;
constexpr uint32_t kFirstPerson = 8;

// p + base, with the digit of i appended from the second on.
StringA Numbered(const StringA& sPrefix, const char* pszBase, uint32_t i)
{
    StringA s = sPrefix + pszBase;
    if (i >= 1)
        s += char('0' + i);
    return s;
}

void FillList(LIST<StringA>& list, const StringA& sPrefix, const char* pszBase, uint32_t nCount)
{
    // A list with even one entry from the description is left as it is, not topped up. For a slot
    // named "MG" and three clips an empty reload list becomes MG_Reload, MG_Reload1, MG_Reload2.
    if (!list.IsEmpty())
        return;
    for (uint32_t i = 0; i < nCount; ++i)
        list.AddTail(Numbered(sPrefix, pszBase, i));
}

const StringA* EntryAt(const LIST<StringA>& list, int32_t n)
{
    // The sign is tested first, as a negative number cast to unsigned would turn into a huge
    // index. The pointer returned points into the list and lasts only as long as the entry.
    if (n < 0 || uint32_t(n) >= list.GetSize())
        return nullptr;
    return &ListItemAt(list, uint32_t(n));
}

} // namespace

void CMachineGunner::FillDefaultNames()
{
    // Without a slot name there is no prefix to build from, so the gaps stay empty and PlayEntry
    // later plays nothing for them.
    if (m_sName.IsEmpty())
        return;
    const StringA p = m_sName + "_";
    if (m_sRaiseAnim.IsEmpty())
        m_sRaiseAnim = p + "Raise";
    if (m_sRotateAnim.IsEmpty())
        m_sRotateAnim = p + "Rotate";
    // The list lengths come from the weapon, so it has to be set before the slot is read;
    // CreateItem in the team passes it to the constructor for that reason. With no weapon both
    // counts are 0 and empty lists stay empty.
    const uint32_t nClips = m_pWeapon ? m_pWeapon->GetClipCount() : 0;
    const uint32_t nDevices = m_pWeapon ? m_pWeapon->GetDeviceCount() : 0;
    FillList(m_reloadAnim, p, "Reload", nClips);
    FillList(m_boltAnim, p, "Bolt", nClips);
    FillList(m_pullTriggerAnim, p, "Pulltrigger", nDevices);
    FillList(m_restTriggerAnim, p, "Resttrigger", nDevices);
    FillList(m_fireAnim, p, "Fire", nDevices);
}

void CMachineGunner::Transfer(EdaxArchive& ar)
{
    CTeamSlot::Transfer(ar);
    RecordField(ar, m_sRaiseAnim, "raise_anim");
    RecordField(ar, m_sRotateAnim, "rotate_anim");
    RecordField(ar, m_pullTriggerAnim, "pulltrigger_anim");
    RecordField(ar, m_restTriggerAnim, "resttrigger_anim");
    RecordField(ar, m_reloadAnim, "reload_anim");
    RecordField(ar, m_boltAnim, "bolt_anim");
    RecordField(ar, m_fireAnim, "fire_anim");
    RecordField(ar, m_dwNeedToReload, "need_to_reload");
    RecordField(ar, m_dwNeedToFire, "need_to_fire");
    RecordField(ar, m_dwNeedToBolt, "need_to_bolt");
    RecordField(ar, m_nNeedToRotate, "need_to_rotate");
    RecordField(ar, m_nNeedToRaise, "need_to_raise");
    RecordField(ar, m_fReloadPrepare, "reload_prepare");
    RecordField(ar, m_sYawSpeedAnim, "yaw_speed_anim");
    RecordField(ar, m_sPitchSpeedAnim, "pitch_speed_anim");
    // What the description leaves out reads empty: the post's names fill it.
    if (!ar.IsWriting())
        FillDefaultNames();
}

StringA CMachineGunner::GetStateName() const
{
    if (m_nState < MG_RELOAD)
        return CTeamSlot::GetStateName();
    return StateNameFrom(kGunnerStates, std::size(kGunnerStates), m_nState - MG_RELOAD);
}

StringA CMachineGunner::GetDescription() const
{
    StringA sText = CTeamSlot::GetDescription() + ":";
    // Without a weapon the mode is -1, which falls outside the table and reads "M", the same text
    // as mode 3.
    const int32_t nMode = m_pWeapon ? m_pWeapon->GetAimingMode() : -1;
    if (nMode >= 0 && size_t(nMode) < std::size(kAimingTexts))
        sText += kAimingTexts[nMode];
    else
        sText += "M";
    return sText;
}

int32_t CMachineGunner::OnHit(HUMAN_HIT* pHit)
{
    // A man busy reloading keeps at it.
    if (m_nState == MG_RELOAD)
        return 0;
    return CTeamSlot::OnHit(pHit);
}

void CMachineGunner::PushEnter()
{
    if (!m_enterAni.ani.IsEmpty()) {
        CTeamSlot::PushEnter();
        return;
    }
    // With no enter animation the man blends into place: a timed entering step, both weights at 0
    // and the main body's present pose stored. RestartRotateWeight also sets the blend time the
    // two weights share, so the raise weight grows over the same 0.2.
    CONTROLLER_ACTION step;
    step.state = TS_ENTERING;
    step.stepDuration = kEnterBlend;
    PushAction(step);
    m_fRaiseWeight = 0.0f;
    RestartRotateWeight(kEnterBlend);
    if (m_pOwner && m_pOwner->GetMainMesh())
        m_pOwner->GetMainMesh()->StoreNodePose();
}

void CMachineGunner::EndStep(CONTROLLER_ACTION* pAction)
{
    // A finished reload goes straight back to ready without the base class's handling. Priority 0
    // is then selected for all slots of the team, undoing the 1 that the team's clip checks
    // select.
    if (m_nState == MG_RELOAD) {
        m_nState = TS_READY;
        if (m_pTeam)
            for (uint32_t i = 0; i < m_pTeam->GetSlotCount(); ++i)
                if (CTeamSlot* pSlot = m_pTeam->GetTeamSlot(i))
                    pSlot->SelectPriority(0);
        return;
    }
    CTeamSlot::EndStep(pAction);
}

void CMachineGunner::PlayEntry(const LIST<StringA>& anims, int32_t n, float fStart, float fDuration, float fPrepare)
{
    const StringA* pName = EntryAt(anims, n);
    if (!pName || pName->IsEmpty() || !m_pOwner)
        return;
    const uint32_t dwKinds = kBodies | (m_bCanBeFirstPerson ? kFirstPerson : 0);
    m_pOwner->PlayMeshAnimation(*pName, dwKinds, fStart, fDuration, fPrepare);
}

void CMachineGunner::PullTrigger(int32_t nDevice, float fStart, float fDuration)
{
    if (m_nState == TS_READY)
        PlayEntry(m_pullTriggerAnim, nDevice, fStart, fDuration, 0.0f);
}

void CMachineGunner::RestTrigger(int32_t nDevice, float fStart, float fDuration)
{
    if (m_nState == TS_READY)
        PlayEntry(m_restTriggerAnim, nDevice, fStart, fDuration, 0.0f);
}

void CMachineGunner::Reload(int32_t nClip, float fStart, float fDuration)
{
    // A second call during a reload adds no further step, so the running one keeps its duration;
    // only the animation is started again.
    if (m_nState != MG_RELOAD) {
        CONTROLLER_ACTION step;
        step.state = MG_RELOAD;
        step.stepDuration = fDuration;
        PushAction(step);
        BeginCurrent();
    }
    PlayEntry(m_reloadAnim, nClip, fStart, fDuration, m_fReloadPrepare);
}

void CMachineGunner::SetTraverse(float fValue)
{
    const float fDelta = m_fTraverse - fValue;
    // Stored before the early returns, so the next delta is measured from the latest value even
    // when this one turned nothing.
    m_fTraverse = fValue;
    if (!m_pOwner || !m_pOwner->GetActiveMesh() || m_rotateIndex.In(*m_pOwner->GetActiveMesh()) < 0)
        return;
    if (std::fabs(fDelta) > 0.0001f) {
        // A pose frozen by a stop grows back in before the gun turns it on.
        if (m_nRotatePhase == kStopped && m_fRotateWeight < 1.0f)
            return;
        const float fMoved = m_fRotatePosition + fDelta;
        // Wraps the position into 0 to 1 for either direction; the added whole number makes the
        // sum non-negative before fmod. From 0.9 a delta of 0.2 gives 2 + 1.1 = 3.1, so 0.1; from
        // 0.1 a delta of -0.3 gives 1 - 0.2 = 0.8.
        m_fRotatePosition = std::fmod(std::ceil(std::fabs(fMoved)) + fMoved, 1.0f);
        if (m_nRotatePhase != kTurning) {
            m_nRotatePhase = kTurning;
            m_fRotateWeight = 1.0f;
        }
        return;
    }
    // The first call without movement ends the turn, so the traverse must be set repeatedly, also
    // when unchanged, for a stop to be noticed. The pose is stored before the weight falls to 0,
    // so that the blend has the turned pose to start from.
    if (m_nRotatePhase == kTurning) {
        m_nRotatePhase = kStopped;
        m_fRotatePosition = 0.0f;
        if (CHumanMesh* pMain = m_pOwner->GetMainMesh())
            pMain->StoreNodePose();
        RestartRotateWeight(kStopBlend);
    }
}

void CMachineGunner::RestartRaiseWeight(float fBlendTime)
{
    m_fRaiseWeight = 0.0f;
    m_fBlendTime = fBlendTime;
}

void CMachineGunner::RestartRotateWeight(float fBlendTime)
{
    m_fRotateWeight = 0.0f;
    // The blend time is shared with the raise weight: restarting one also changes the pace of the
    // other if it is still growing.
    m_fBlendTime = fBlendTime;
}

void CMachineGunner::ApplyPose()
{
    CTeamSlot::ApplyPose();
    if (!m_pOwner)
        return;
    m_raiseIndex.Bind(*m_pOwner, m_sRaiseAnim);
    m_rotateIndex.Bind(*m_pOwner, m_sRotateAnim);
}

void CMachineGunner::GrowWeights()
{
    // The share of the blend that this frame covers: a step of 0.1 with a blend time of 0.4 adds
    // 0.25, so four frames fill the weight. A blend time of 0 completes it at once and avoids the
    // division.
    const float fGrowth = m_fBlendTime > 0.0f ? CurrentFrame().fStep / m_fBlendTime : 1.0f;
    if (m_fRaiseWeight < 1.0f)
        m_fRaiseWeight = std::min(m_fRaiseWeight + fGrowth, 1.0f);
    if (m_fRotateWeight < 1.0f)
        m_fRotateWeight = std::min(m_fRotateWeight + fGrowth, 1.0f);
}

void CMachineGunner::PoseGun(CHumanMesh& mesh) const
{
    // A two-parameter pose shows both angles at once, so it takes the smaller weight and never
    // runs ahead of the slower blend.
    const float fBoth = std::min(m_fRaiseWeight, m_fRotateWeight);
    const int32_t nRaise = m_raiseIndex.In(mesh);
    if (nRaise >= 0) {
        if (IsTwoParameterPose(mesh, nRaise))
            PoseSlotBlend(mesh, nRaise, m_fRotatePosition, m_fElevation, fBoth);
        else
            PoseSlotAnimation(mesh, nRaise, m_fElevation, m_fRaiseWeight);
    }
    const int32_t nRotate = m_rotateIndex.In(mesh);
    if (nRotate >= 0) {
        // The parameters swap places against the raise pose: each animation gets the other angle
        // first and its own second.
        if (IsTwoParameterPose(mesh, nRotate))
            PoseSlotBlend(mesh, nRotate, m_fElevation, m_fRotatePosition, fBoth);
        else
            PoseSlotAnimation(mesh, nRotate, m_fRotatePosition, m_fRotateWeight);
    }
}

void CMachineGunner::Update()
{
    GrowWeights();
    // The weights grow even while the man is out of sight, so a blend does not wait for him to be
    // seen. Posing starts only once an elevation other than the stored one has been set.
    if (m_pOwner && m_pOwner->IsVisible() && m_bElevationChanged) {
        if (CHumanMesh* pMain = m_pOwner->GetMainMesh())
            PoseGun(*pMain);
        if (CHumanMesh* pFp = m_pOwner->GetFpMesh())
            PoseGun(*pFp);
    }
    CTeamSlot::Update();
}

void CMachineGunner::SetElevation(float fValue)
{
    if (fValue != m_fElevation) {
        m_fElevation = fValue;
        m_bElevationChanged = 1;
    }
}
