/*
 * Runs one post and the man who serves at it. Entering, leaving, dying, being thrown off and
 * playing scripts are queued steps: BeginStep sets the state and starts the animation or script,
 * UpdateStep watches a script, and EndStep settles the next state and lets the man go where the
 * step calls for it. Beside the steps, Update places the man on the post's locator and starts his
 * escape when the locator is flooded. The man, the team and the crew member may each be null, so
 * they are tested before use.
 */
#include "crew/CTeamSlot.h"

#include "crew/CGroundController.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CTeam.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/Quaternion.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "world/CGameObject.h"

#include <cmath>
#include <iterator>

namespace {

// The state number is the index into this table, so the order of the names has to follow the state
// values.
constexpr const char* kStateNames[] = {"TS_WAIT_OWNER", "TS_ENTERING", "TS_EXITING", "TS_IDLING", "TS_READY",
                                       "TS_VACANT",     "TS_WAIT",     "TS_DYING",   "TS_BLOWUP", "TS_BACKFALL",
                                       "TS_SCRIPT",     "TS_EMERSION", "TS_UNKOWN"};
// Played on every mesh of the man, from now.
constexpr uint32_t kAllMeshes = 14;
constexpr uint32_t kPlayFlags = 8;
constexpr uint32_t kPlayReversed = 64;
constexpr const char* kFallbackDeath = "A_death2";
// A plain post names every state past its table so.
constexpr const char* kUnknownSlotState = "UNKNOW";

float Now() { return CurrentFrame().fGameTime; }

// Rotation, translation and scale of an affine matrix.
struct Decomposed {
    Quaternion rotation = Quaternion::Identity();
    float3 translation;
    float3 scale{1.0f, 1.0f, 1.0f};
};

// The lengths of the three rows are the scale, and the rows divided by them give the rotation. A
// row (0,0,2) yields scale 2 and axis (0,0,1).
Decomposed Decompose(const float4x3& mx)
{
    Decomposed d;
    d.translation = mx.Translation();
    float3 rows[3] = {mx.Row(0), mx.Row(1), mx.Row(2)};
    float* pScale[3] = {&d.scale.x, &d.scale.y, &d.scale.z};
    for (int i = 0; i < 3; ++i) {
        const float fLen = Length(rows[i]);
        *pScale[i] = fLen;
        // A row of almost no length is left as it is, which avoids a division by zero.
        if (fLen > 1e-20f)
            rows[i] = rows[i] * (1.0f / fLen);
    }
    d.rotation = QuaternionFromMatrix(float3x3{rows[0], rows[1], rows[2]});
    return d;
}

float4x3 Compose(const Decomposed& d)
{
    const float3x3 r = QuaternionToMatrix(d.rotation);
    // Undoes Decompose: the scale goes back onto the rows, not the columns, because that is where
    // it was measured.
    return {r.Row(0) * d.scale.x, r.Row(1) * d.scale.y, r.Row(2) * d.scale.z, d.translation};
}

float4x3 Glide(const Decomposed& from, const float4x3& to, float t)
{
    const Decomposed target = Decompose(to);
    Decomposed mid;
    // The rotation is turned by slerp apart from the scale; blending the matrix rows directly
    // would shrink and skew the man halfway. At t 0 the result is the start, at t 1 the target.
    mid.rotation = QuaternionSlerp(from.rotation, target.rotation, t);
    mid.translation = from.translation + (target.translation - from.translation) * t;
    mid.scale = from.scale + (target.scale - from.scale) * t;
    return Compose(mid);
}

} // namespace

CTeamSlot::~CTeamSlot()
{
    // Whoever knows the post forgets it; the post does not call back into
    // itself while it is being destroyed.
    signalRelease.emit();
    signalGone.emit();
    if (m_pOwner)
        m_pOwner->LeaveStation(this);
}

sigc::signal<void()>& CTeamSlot::FocusMemberLost()
{
    // One signal shared by all slots, made at the first call, so a listener can connect before a
    // slot exists.
    static sigc::signal<void()> s_signal;
    return s_signal;
}

void CTeamSlot::Transfer(EdaxArchive& ar)
{
    RecordField(ar, m_sBinpose, "binpose");
    RecordField(ar, m_sHandsBinpose, "hands_binpose");
    RecordField(ar, m_enterAni, "enter_ani");
    RecordField(ar, m_exitAni, "exit_ani");
    RecordField(ar, m_hatchExitAni, "hatch_exit_ani");
    RecordField(ar, m_idleAni, "idle_ani");
    RecordField(ar, m_deathAni, "death_ani");
    RecordField(ar, m_bHatchEnter, "hatch_enter", EDAX_F_KEEP);
    RecordField(ar, m_fMemberPriority, "member_priority");
    RecordField(ar, m_sLocator, "locator");
    RecordField(ar, m_sFpLocator, "fp_locator");
    RecordField(ar, m_bUpdatePos, "update_pos", EDAX_F_KEEP);
    RecordField(ar, m_dwPose, "pose");
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_bCanBeFirstPerson, "can_be_first_person", EDAX_F_KEEP);
    RecordField(ar, m_bOfficer, "officer");
    RecordField(ar, m_backfallAni, "backfall_ani");
    RecordField(ar, m_fInterpolateTransform, "interpolate_transform");
    // A list of alternatives to member_priority; SelectPriority copies one of them over it.
    RecordField(ar, m_afPriority, "priority");
    RecordField(ar, m_bHideFirstPerson, "hide_first_person");
    RecordField(ar, m_bHumanCanSpeek, "human_can_speek");
}

// ---- filling and emptying the post ------------------------------------------------------

void CTeamSlot::SetOwner(CHumanObject* pOwner)
{
    // The base goes first because ApplyPose works on m_pOwner.
    CHumanAIController::SetOwner(pOwner);
    if (pOwner)
        ApplyPose();
}

void CTeamSlot::ClearOwner()
{
    // A script plays on the man; it goes with him.
    m_pScript.reset();
    CHumanAIController::ClearOwner();
}

void CTeamSlot::ReleaseOccupant()
{
    // The man went to another post: this one forgets him and idles.
    ClearQueue();
    m_nPrevState = m_nState;
    m_nState = TS_VACANT;
    SetActive(0);
    // The base version is enough here, as ClearQueue has already dropped the script.
    CHumanAIController::ClearOwner();
}

bool CTeamSlot::TryAttach(CHumanObject& human)
{
    if (m_nState != TS_VACANT)
        return false;
    return Attach(human);
}

bool CTeamSlot::Attach(CHumanObject& human)
{
    // The time and the matrix are the start of the glide in UpdateOwnerTransform. The matrix has
    // to be taken before the man is assigned, since assigning can move him.
    m_fAttachTime = Now();
    if (m_fInterpolateTransform != 0.0f)
        m_mxStart = human.GetLocalMatrix();
    if (human.GetTeamSlot() != this) {
        // He gives up the station he holds before he takes this one.
        human.AssignToStation(nullptr);
        human.AssignToStation(this);
    }
    // Assigning places the man ready; the enter step plays him in instead.
    ClearQueue();
    SetActive(1);
    SetOwner(&human);
    PushEnter();
    BeginCurrent();
    ApplyPose();
    return true;
}

void CTeamSlot::PlaceReady(CHumanObject& human)
{
    // Puts the man at work without the enter step, so no animation plays and signalReady is not
    // emitted from here.
    SetOwner(&human);
    ApplyPose();
    m_nState = TS_READY;
    SetActive(1);
    human.SetControlMode(CHumanObject::kStation);
}

bool CTeamSlot::ReleaseSlot()
{
    // True comes back just for a post that is already vacant. A ready post starts its exit step
    // and answers false, so the caller has to ask again later; in the other states nothing is
    // started.
    if (m_nState == TS_READY) {
        PushExit();
        BeginCurrent();
        return false;
    }
    if (m_nState == TS_VACANT) {
        CHumanAIController::ClearOwner();
        return true;
    }
    return false;
}

void CTeamSlot::Emerge()
{
    ClearQueue();
    CONTROLLER_ACTION step;
    step.state = TS_EMERSION;
    step.stepDuration = kOpenEnded;
    PushAction(step);
    BeginCurrent();
}

void CTeamSlot::PushEnter()
{
    CONTROLLER_ACTION step;
    step.animation = m_enterAni;
    step.state = TS_ENTERING;
    step.stepDuration = m_enterAni.duration;
    // A nonzero param makes BeginStep add kPlayReversed to the animation; the exit step passes 0
    // and plays without it.
    step.param = 1;
    PushAction(step);
}

void CTeamSlot::PushExit()
{
    CONTROLLER_ACTION step;
    step.animation = m_exitAni;
    step.state = TS_EXITING;
    step.stepDuration = m_exitAni.duration;
    step.param = 0;
    PushAction(step);
}

void CTeamSlot::ApplyPose()
{
    m_bPoseApplied = 1;
    if (!m_pOwner)
        return;
    if (!m_sBinpose.IsEmpty())
        m_pOwner->StartMeshChannel(m_sBinpose, 0, 0.0f, 0.0f, 0.0f);
    if (!m_sHandsBinpose.IsEmpty())
        m_pOwner->PlayMeshAnimation(m_sHandsBinpose, 8, 0.0f, 0.0f, 0.0f);
    // Held off for as long as he serves here; the end of the exit step turns it on again.
    if (HUMAN_MOVER* pMover = m_pOwner->GetMover())
        pMover->SetUpright(false);
}

// A hook for derived posts, called while m_pOwner is still set; the pointer handed over may be
// null.
void CTeamSlot::OnOwnerReleased(CHumanObject*) {}

// ---- scripts, priority, focus -----------------------------------------------------------

int32_t CTeamSlot::PlayScript(const StringA& sName, int32_t nParam)
{
    if (!m_actions.IsEmpty()) {
        // Copied before the erase, because the node goes and EndStep still needs the step. The
        // erase comes first because EndStep tests whether the queue is empty to decide if a script
        // leaves the post ready.
        CONTROLLER_ACTION ended = m_actions.GetTail()->value;
        m_actions.Erase(m_actions.GetTail());
        EndStep(&ended);
    }
    CONTROLLER_ACTION step;
    step.animation.ani = sName;
    step.useScript = 1;
    step.state = TS_SCRIPT;
    // The length of a script is not known beforehand; UpdateStep closes the step once the script
    // reports that it is done.
    step.stepDuration = kOpenEnded;
    step.param = nParam;
    m_actions.AddTail(step);
    BeginCurrent();
    return 1;
}

int32_t CTeamSlot::PushScript(const StringA& sName, int32_t nParam)
{
    CONTROLLER_ACTION step;
    step.animation.ani = sName;
    step.useScript = 1;
    step.state = TS_SCRIPT;
    step.stepDuration = kOpenEnded;
    step.param = nParam;
    // Goes behind the steps already queued, where PlayScript takes the place of the last one and
    // begins at once.
    PushAction(step);
    return 1;
}

void CTeamSlot::SelectPriority(uint32_t nIndex)
{
    if (nIndex == m_nPriorityIndex)
        return;
    m_nPriorityIndex = nIndex;
    // An index past the list is remembered but changes no priority: with the list 1, 5, index 1
    // gives 5, and index 4 after it leaves 5 standing.
    if (nIndex < m_afPriority.GetSize())
        m_fMemberPriority = m_afPriority[nIndex];
}

float CTeamSlot::GetPriority() const
{
    // The post's own priority on top of its team's, focus boost included: 3 here with a focused
    // team of 1 gives 3 + 1 + 2 = 6. The searches in CTeam compare the member priority alone.
    float fPriority = m_fMemberPriority;
    if (m_pTeam)
        fPriority += m_pTeam->GetPriority();
    return fPriority;
}

void CTeamSlot::SetFocused(int32_t bFocused)
{
    // Remembered even with no man here; the end of the enter step applies it to whoever arrives.
    m_bFocused = bFocused;
    if (m_pOwner)
        ApplyFocus(bFocused ? 1 : 0);
}

void CTeamSlot::ApplyFocus(int32_t bFocus)
{
    if (!m_pOwner)
        return;
    // Such a post changes the man's mesh detail instead of showing a first-person mesh. On other
    // posts the first-person mesh also makes UpdateOwnerTransform use the first-person locator.
    if (m_bHideFirstPerson) {
        m_pOwner->SetMeshLod(bFocus ? -1 : 1);
        return;
    }
    m_pOwner->UseFirstPersonMesh(bFocus != 0);
}

int32_t CTeamSlot::IsBusy(int32_t nKind)
{
    if (nKind == 0)
        return m_nState != TS_IDLING && m_nState != TS_READY;
    // Kind 6 asks whether the man is already on his way out; Update uses it so that a flooded post
    // does not restart the escape on each call. Kinds not handled here count as not busy.
    if (nKind == 6)
        return m_nState == TS_EXITING || m_nState == TS_DYING || m_nState == TS_EMERSION;
    return 0;
}

StringA CTeamSlot::GetStateName() const
{
    if (m_nState < 0 || size_t(m_nState) >= std::size(kStateNames))
        return StringA(kUnknownSlotState);
    return StateNameFrom(kStateNames, std::size(kStateNames), m_nState);
}

StringA CTeamSlot::GetDescription() const
{
    StringA sText = GetStateName();
    // The cast drops the fraction: a ready post of priority 6.9 reads "TS_READY:6".
    sText.AppendFormat(":%d", int(GetPriority()));
    return sText;
}

// ---- hits ---------------------------------------------------------------------------

int32_t CTeamSlot::OnHit(HUMAN_HIT* pHit)
{
    if (!pHit)
        return 0;
    // A blast throws the man off the vessel, while another kind of hit kills him at his post.
    if (pHit->type == kBlastHit)
        return IsBusy(1) ? 0 : BlowUp(*pHit);
    return IsBusy(2) ? 0 : Die();
}

bool CTeamSlot::Die()
{
    // Waiting steps are dropped so that the dying step is the current one when BeginCurrent looks.
    ClearQueue();
    CONTROLLER_ACTION step;
    step.state = TS_DYING;
    const auto* pGround = m_pOwner ? dynamic_cast<const CGroundController*>(m_pOwner->GetGroundController()) : nullptr;
    if (!m_deathAni.IsEmpty()) {
        step.animation = PickRandom(m_deathAni);
    } else if (pGround && !pGround->GetDeathAnimations().IsEmpty()) {
        // Without death animations of its own the post plays one of the
        // man's own, as he would die walking the deck.
        step.animation = PickRandom(pGround->GetDeathAnimations());
    } else {
        step.animation.ani = kFallbackDeath;
        step.animation.duration = 1.0f;
        step.animation.loop = 0;
    }
    // Taken after the animation is chosen, so the step lasts as long as the one that was picked.
    step.stepDuration = step.animation.duration;
    PushAction(step);
    BeginCurrent();
    return true;
}

bool CTeamSlot::BlowUp(const HUMAN_HIT& hit)
{
    // Without an air controller nobody could fly him on when the step ends, so the blast is
    // refused before anything is changed.
    if (!m_pOwner || !m_pOwner->GetAirController())
        return false;
    ClearQueue();
    CONTROLLER_ACTION step;
    step.state = TS_BLOWUP;
    // The floor keeps the division below from failing on a zero vector, which then stays zero.
    const float fLen = std::max(Length(hit.vector), 1e-20f);
    const float fSpeed = 5.0f + 5.0f * float(RandomIndex(32768)) / 32767.0f;
    // Keeps the direction of the hit and replaces its length by a speed from 5 up to 10. A hit of
    // (0,0,4) with speed 5 is scaled by 1.25 to (0,0,5).
    step.vector = hit.vector * (fSpeed / fLen);
    step.index = hit.behind;
    PushAction(step);
    BeginCurrent();
    return true;
}

// ---- steps ----------------------------------------------------------------------------

void CTeamSlot::ClearQueue()
{
    // The steps are thrown away without EndStep, so their closing effects, such as handing the man
    // over, do not happen.
    m_actions.Clear();
    m_pScript.reset();
    // Otherwise the end time of a dropped step would still stand.
    m_fStepEnd = kOpenEnded;
}

void CTeamSlot::BeginCurrent()
{
    if (CONTROLLER_ACTION* pCurrent = GetCurrentAction()) {
        // BeginStep works on a copy, since the signals it emits may lead to a change of the queue
        // and free the node.
        CONTROLLER_ACTION step = *pCurrent;
        BeginStep(&step);
    }
}

void CTeamSlot::BeginStep(CONTROLLER_ACTION* pAction)
{
    m_nPrevState = m_nState;
    m_nState = pAction->state;
    StartStepClock(*pAction);
    switch (m_nState) {
    case TS_ENTERING:
        if (m_pOwner) {
            // Stored before the enter animation starts at the end of this method, so it is the
            // pose he arrived in.
            for (CHumanMesh* pMesh : {m_pOwner->GetMainMesh(), m_pOwner->GetLowMesh(), m_pOwner->GetFpMesh()})
                if (pMesh)
                    pMesh->StoreNodePose();
            // Leaving through the hatch hid the man, so he has to be shown again before he climbs
            // in.
            if (m_bHatchEnter) {
                m_pOwner->SetHidden(false);
                m_pOwner->SetMeshLod(1);
                m_pOwner->SetControlMode(CHumanObject::kStation);
            }
        }
        break;
    case TS_EXITING:
    case TS_DYING:
    case TS_BLOWUP:
    case TS_BACKFALL:
        // Told at the start of the step, while the man is still here, so that the crew can look
        // for a replacement early.
        signalVacated.emit();
        if (m_pTeam)
            m_pTeam->OnSlotVacated(m_nIndexInTeam);
        // m_bFocused itself stays set, so the next man to finish entering gets the focus.
        if (m_bFocused) {
            FocusMemberLost().emit();
            ApplyFocus(0);
        }
        break;
    default: break;
    }
    // Steps without an animation, such as the blast and the escape, have done their work by now.
    if (pAction->animation.ani.IsEmpty() || !m_pOwner)
        return;
    if (pAction->useScript) {
        IHumanCrew* pCrew = m_pOwner->GetCrew();
        // For a script step the animation field holds the script's name, and the crew makes the
        // script.
        m_pScript = pCrew ? pCrew->MakeScript(pAction->animation.ani, *m_pOwner, pAction->param) : nullptr;
        return;
    }
    const uint32_t dwFlags = kPlayFlags | (pAction->param ? kPlayReversed : 0);
    m_pOwner->PlayMeshScaledAni(pAction->animation, kAllMeshes, dwFlags, -1.0f, pAction->blend);
}

void CTeamSlot::UpdateStep(CONTROLLER_ACTION* pAction)
{
    // Moving the end to the present closes the open-ended step. Animation steps run by their own
    // length.
    if (pAction->useScript && m_pScript && m_pScript->IsDone())
        m_fStepEnd = Now();
}

void CTeamSlot::FinishLeaving(bool bSetRemoveTime)
{
    // Kept in a local because ClearOwner takes m_pOwner away while the steps around it still need
    // the man.
    CHumanObject* pMan = m_pOwner;
    // A dead man stays for his corpse lifetime: at time 200 with 30 to go he is removed at 230. A
    // man passed to another controller gets no such time.
    if (pMan && bSetRemoveTime)
        pMan->SetRemoveTime(Now() + pMan->GetCorpseLifetime());
    m_nState = TS_VACANT;
    SetActive(0);
    if (pMan)
        pMan->SetControlMode(CHumanObject::kNoControl);
    OnOwnerReleased(pMan);
    ClearOwner();
}

void CTeamSlot::EndStep(CONTROLLER_ACTION* pAction)
{
    if (pAction && pAction->useScript)
        m_pScript.reset();
    CHumanObject* pMan = m_pOwner;
    switch (m_nState) {
    case TS_ENTERING:
        // Set before signalReady, so its listeners find the post ready.
        m_nState = TS_READY;
        if (pMan)
            pMan->SetControlMode(CHumanObject::kStation);
        ApplyPose();
        signalReady.emit();
        if (m_bFocused)
            ApplyFocus(1);
        break;
    case TS_EXITING:
        // He has gone through the hatch and must not be seen standing at it.
        if (pMan && m_bHatchEnter) {
            pMan->SetHidden(true);
            pMan->SetMeshLod(-1);
        }
        m_nState = TS_VACANT;
        SetActive(0);
        if (pMan && pMan->GetMover())
            pMan->GetMover()->SetUpright(true);
        // The man is not cleared here; a later ReleaseSlot finds the post vacant, clears him and
        // returns true.
        OnOwnerReleased(pMan);
        break;
    case TS_DYING:
        // The crew member lets go of the man before the post does, while both still know him.
        if (m_pCrewMember)
            m_pCrewMember->CutHuman();
        FinishLeaving(true);
        break;
    case TS_BLOWUP:
    case TS_EMERSION:
        if (m_pCrewMember)
            m_pCrewMember->CutHuman();
        if (pMan) {
            if (pMan->GetMover())
                pMan->GetMover()->Stop();
            // Has to run before FinishLeaving: HandOver chooses the controller by m_nState, which
            // FinishLeaving sets to vacant.
            HandOver(*pMan, *pAction);
            // The air or drift controller takes him on from here.
            pMan->SetCrew(nullptr);
        }
        FinishLeaving(false);
        break;
    case TS_SCRIPT:
        // With more steps waiting the state is left for the next BeginStep to set.
        if (m_actions.IsEmpty())
            m_nState = TS_READY;
        break;
    default: break;
    }
}

void CTeamSlot::OnQueueEmpty() {}

void CTeamSlot::HandOver(CHumanObject& man, const CONTROLLER_ACTION& step)
{
    if (m_nState == TS_BLOWUP) {
        // Thrown off the vessel: the air controller flies him from where he stood.
        if (CHumanAIController* pAir = man.GetAirController()) {
            float4x3 mxStart = man.GetLocalMatrix();
            const float3 vcOrigin = CurrentFrame().vcOrigin;
            // The frame's origin is added in x and z and the height is kept: x 12 with an origin x
            // of 1000 becomes 1012.
            mxStart.m[3][0] += vcOrigin.x;
            mxStart.m[3][2] += vcOrigin.z;
            pAir->TakeOver(mxStart, step.vector);
        }
        return;
    }
    // Flooded out: he drifts off from where his hips are, at rest.
    if (CHumanAIController* pDrift = man.GetDriftController()) {
        float4x3 mxHips;
        man.GetHipsWorldMatrix(mxHips);
        pDrift->TakeOver(mxHips, float3{});
    }
}

// ---- placing the man ----------------------------------------------------------------------

void CTeamSlot::Update()
{
    // Steps may end in the base call and take the man away, so m_pOwner is tested afresh after it.
    CHumanAIController::Update();
    if (m_pScript)
        m_pScript->Update();
    if (m_pOwner)
        UpdateOwnerTransform();
    if (!m_pOwner || !GetMesh())
        return;
    // The mesh was tested above because without one the locator matrix is the identity, whose
    // height 0 says nothing about the post.
    if (GetLocatorMatrix().Translation().y < kFloodHeight) {
        // Stops the crew from managing a post that is under water.
        if (m_pCrewMember)
            m_pCrewMember->SetAutoManaged(false);
        if (!IsBusy(6))
            Emerge();
    }
}

CGameObject* CTeamSlot::GetMesh() const { return m_pTeam ? m_pTeam->GetMesh() : nullptr; }

float4x3 CTeamSlot::OwnerInverse() const
{
    // The locator's matrix is a world one, and the man stands in the frame
    // of the crew he belongs to (his parent, which rides with the vessel):
    // taking the crew's world frame out leaves his place aboard, so the
    // vessel's matrix is applied once, by his parent.
    CAbstract3DObject* pOwner = m_pTeam ? m_pTeam->GetOwner() : nullptr;
    return pOwner ? InverseAdjugate(pOwner->GetWorldMatrixRelative()) : float4x3::Identity();
}

float4x3 CTeamSlot::GetLocatorMatrix() const
{
    CGameObject* pMesh = GetMesh();
    return pMesh ? pMesh->GetNodeMatrix(m_nLocatorNode) : float4x3::Identity();
}

bool CTeamSlot::GetLocatorWorld(float4x3& mxOut) const
{
    // On false the caller's matrix is left untouched.
    if (!GetMesh())
        return false;
    mxOut = GetLocatorMatrix();
    return true;
}

float4x3 CTeamSlot::GetFpLocatorMatrix() const
{
    CGameObject* pMesh = GetMesh();
    return pMesh ? pMesh->GetNodeMatrix(m_nFpLocatorNode) : float4x3::Identity();
}

float4x3 CTeamSlot::GetLocatorTransform()
{
    // Logged once for the post, as the flag stays set; the matrix is returned all the same.
    if (m_nLocatorNode == -1 && !m_bWarned && Logger::Instance().GetThreshold() < 5) {
        m_bWarned = true;
        const StringA sTeam = m_pTeam ? m_pTeam->GetTeamName() : StringA();
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "Team slot transform locator is not found for weapon %s", sTeam.c_str());
    }
    // The locator's world matrix stands on the left, so a point goes to the world first and then
    // into the crew's frame.
    return GetLocatorMatrix() * OwnerInverse();
}

void CTeamSlot::UpdateOwnerTransform()
{
    const float4x3 mxInverse = OwnerInverse();
    float4x3 mxTarget;
    // Seen through his own eyes the man sits on the first-person locator at once, without the
    // glide.
    if (m_pOwner && m_pOwner->GetFpMesh() && m_pOwner->GetActiveMesh() == m_pOwner->GetFpMesh()) {
        mxTarget = GetFpLocatorMatrix() * mxInverse;
    } else {
        const float t = m_fInterpolateTransform;
        // Time left of the glide. With t 2 and the man attached at 100, at 100.5 r is 1.5 and the
        // blend 1 - 1.5 / 2 = 0.25; from 102 on he sits on the locator itself.
        const float r = m_fAttachTime + t - Now();
        mxTarget = GetLocatorMatrix() * mxInverse;
        if (r > 0.0f && t > 0.0f)
            mxTarget = Glide(Decompose(m_mxStart), mxTarget, 1.0f - r / t);
    }
    if (!m_pOwner)
        return;
    if (HUMAN_MOVER* pMover = m_pOwner->GetMover()) {
        // Saved first, so the mode from before this placement is still known if SetFixedMatrix
        // changes it.
        pMover->m_nPrevMode = pMover->m_nMode;
        pMover->SetFixedMatrix(mxTarget);
    }
    m_mxCurrent = mxTarget;
}

void CTeamSlot::BindMesh(CGameObject* pMesh)
{
    // An empty locator name or a null mesh keeps the node found earlier.
    if (pMesh && !m_sLocator.IsEmpty())
        m_nLocatorNode = pMesh->FindNode(m_sLocator);
    if (pMesh && !m_sFpLocator.IsEmpty())
        m_nFpLocatorNode = pMesh->FindNode(m_sFpLocator);
    // A man already here is moved to the new mesh at once instead of at the next Update.
    if (m_pOwner)
        UpdateOwnerTransform();
}
