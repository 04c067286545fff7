/*
 * Ties a vessel to the parts that steer it, see for it and fire for it, and keeps the targets,
 * torpedoes and behaviour settings they work from. The constructor creates one filter and lends it
 * to the single control, the group control and the attack control. Sightings flow from the filter
 * through the detection notices into the AI's signals, several of which go on to the vessel as
 * step events. Steering requests go to the group control while the AI is a leader and to the
 * single control otherwise. Watched objects are tied to release signals, so those connections have
 * to be cut before the lists go.
 */
#include "ai/CNavalAI.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "naval/CNavalObject.h"
#include "weapons/CSearchlightObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <atomic>

namespace NAI {

namespace navalai {

// Number of AIs now alive: the constructor adds one and the destructor takes one away. It is
// atomic, so concurrent construction does not lose a count.
std::atomic<uint32_t> s_instanceCount{0};

} // namespace navalai

// Gives null for a null pointer, for an object that is not interactive and for one the world
// registry no longer counts as alive.
CAbstractInteractiveObject* LiveObject(const CAbstract3DObject* pObject)
{
    auto* p = dynamic_cast<CAbstractInteractiveObject*>(const_cast<CAbstract3DObject*>(pObject));
    return IsWorldObjectAlive(p) ? p : nullptr;
}

CAbstractInteractiveObject* EnemyEntry::Get() const
{
    return static_cast<CAbstractInteractiveObject*>(pObject.Get());
}

CSearchlightObject* SearchlightEntry::Get() const
{
    // Checked at run time: an empty pointer or an object of another class gives null, so callers
    // have to test the result.
    return dynamic_cast<CSearchlightObject*>(pSearchlight.Get());
}

// Goes through the assignment, so there is one list of copied fields to extend when a member is
// added.
NavalAIBehaviorParams::NavalAIBehaviorParams(const NavalAIBehaviorParams& other)
{
    *this = other;
}

// Everything is copied but the connections: the copy tracks the same
// objects through pointers of its own.
NavalAIBehaviorParams& NavalAIBehaviorParams::operator=(const NavalAIBehaviorParams& other)
{
    // Without this test, assigning an object to itself would cut its own release connections
    // below.
    if (this == &other)
        return *this;
    // The old callbacks refer to this object's own pointers. Left connected, the release of a
    // former target would clear the target copied in below.
    DisconnectAll();
    m_pTarget = other.m_pTarget;
    m_pSecondaryTarget = other.m_pSecondaryTarget;
    m_dwTargetID = other.m_dwTargetID;
    m_dwSecondaryTargetID = other.m_dwSecondaryTargetID;
    m_eTargetAttackType = other.m_eTargetAttackType;
    m_vPosition = other.m_vPosition;
    m_vFinalPosition = other.m_vFinalPosition;
    m_vDirection = other.m_vDirection;
    m_fMinDistance = other.m_fMinDistance;
    m_fMaxDistance = other.m_fMaxDistance;
    m_fEnemyDistance = other.m_fEnemyDistance;
    m_fMaxSpeed = other.m_fMaxSpeed;
    m_bGroupBehavior = other.m_bGroupBehavior;
    m_bStart = other.m_bStart;
    m_bBehaviorFlag = other.m_bBehaviorFlag;
    m_bOperationFlag = other.m_bOperationFlag;
    m_fTimer = other.m_fTimer;
    m_fPhase = other.m_fPhase;
    m_ePriorAttackTargetsType = other.m_ePriorAttackTargetsType;
    // Copied field by field because assigning whole entries would also take over connRelease,
    // which belongs to the source's entry.
    for (uint32_t i = 0; i < kTableSize; ++i) {
        EnemyEntry& to = m_dAttackedEnemyes[i];
        const EnemyEntry& from = other.m_dAttackedEnemyes[i];
        to.pObject = from.pObject;
        to.m_dwEnemyObjectID = from.m_dwEnemyObjectID;
        to.m_fPrioritet = from.m_fPrioritet;
        to.m_ePriorWeaponToAttack = from.m_ePriorWeaponToAttack;
        to.bRecognized = from.bRecognized;
    }
    m_fTorpedoLaunchWaitingTime = other.m_fTorpedoLaunchWaitingTime;
    return *this;
}

NavalAIBehaviorParams::~NavalAIBehaviorParams()
{
    // The target callbacks hold references to members of this object, so they must not outlive it.
    DisconnectAll();
}

void NavalAIBehaviorParams::DisconnectAll()
{
    m_cTargetConnection.disconnect();
    m_cSecondaryTargetConnection.disconnect();
    for (EnemyEntry& entry : m_dAttackedEnemyes)
        entry.connRelease.disconnect();
}

// The order matters: the filter exists before the controls, which receive a bare pointer to it,
// and enabling comes last because it needs an active control.
CNavalAI::CNavalAI(CNavalObject* pOwner) : m_pNavalObject(pOwner)
{
    // fetch_add returns the value before the addition, so the first AI gets index 0 while
    // GetInstanceCount already says 1.
    m_iInstanceIndex = static_cast<int32_t>(navalai::s_instanceCount.fetch_add(1));
    m_dTorpedoes.reserve(100);
    m_dAttackedEnemyes.reserve(50);
    m_pFilter = std::make_unique<CFilter>(pOwner);
    m_pFilter->SetNotices(&m_detection);
    const uint32_t dwCount = GetInstanceCount();
    m_pNavalCommonControl = std::make_unique<CNavalControl>(pOwner);
    m_pNavalGroupControl = std::make_unique<CNavalGroupControl>(pOwner);
    // Both controls are set up alike through their common base, with the same serial and the same
    // filter.
    for (CNavalBaseControl* pControl : {static_cast<CNavalBaseControl*>(m_pNavalCommonControl.get()),
                                        static_cast<CNavalBaseControl*>(m_pNavalGroupControl.get())}) {
        pControl->TakeAiSerial(dwCount);
        pControl->SetFilter(m_pFilter.get());
    }
    m_pAttackControl = std::make_unique<CAttackControl>(pOwner);
    m_pAttackControl->SetFilter(m_pFilter.get());
    // Neutral starting values: factors of 1 leave a distance unchanged when multiplied, and the
    // attack values start at 0 until something sets them.
    m_fOptimumAttackDistanceTable.fill(kDefaultAttackDistance);
    m_fOptimumAttackDistanceFactorTable.fill(1.0f);
    m_fMaximumAttackDistanceTable.fill(kDefaultMaxDistance);
    m_fMaximumFireDistanceTable.fill(kDefaultMaxDistance);
    for (uint32_t i = 0; i < kObjectTypes; ++i) {
        m_fAttackTypeValueTable[i].fill(0.0f);
        m_fAttackTypeDistanceFactorTable[i].fill(1.0f);
    }
    InstallHandlers();
    InstallEscortHandlers();
    m_stepInitAttackTables = &CNavalAI::InitAttackTables;
    m_stepBattle = &CNavalAI::BattleStep;
    m_stepRetreatWhenCrippled = &CNavalAI::RetreatWhenCrippled;
    ForwardSignals();
    // What the vessel's constructor would do once its AI exists.
    Enable(true);
}

CNavalAI::~CNavalAI()
{
    // Whoever listens to the route may be gone before the vessel is.
    m_signalWaypointsChanged.clear();
    // Marks the AI dead while the filter and the controls still exist; they are released further
    // down.
    OnOwnerDead();
    m_connNoEnemies.disconnect();
    // The filter holds a bare pointer to m_detection, a member of this AI, so it is detached
    // before the teardown goes on.
    if (m_pFilter)
        m_pFilter->SetNotices(nullptr);
    // The controls go before the filter, because each was given a bare pointer to it.
    m_pNavalCommonControl.reset();
    m_pNavalGroupControl.reset();
    m_pAttackControl.reset();
    m_pFilter.reset();
    m_dSearchlights.clear();
    navalai::s_instanceCount.fetch_sub(1);
    ReleaseTorpedoWatch();
    m_dMainWayPoints.clear();
    m_dChildsID.clear();
    m_dChilds.clear();
    ReleaseEnemyList();
}

uint32_t CNavalAI::GetInstanceCount() noexcept
{
    return navalai::s_instanceCount.load();
}

// Eight of the signals are the vessel's script signals as well; they go
// through the vessel's step events, which hand them out on the main thread.
void CNavalAI::ForwardSignals()
{
    // The event is captured by value, so each connection keeps its own. The signals are members,
    // so these connections end together with the AI.
    const auto forward = [this](sigc::signal<void()>& signal, NavalStepEvent e) {
        signal.connect([this, e] { Raise(e); });
    };
    forward(m_signalOrderComplete, NavalStepEvent::OrderComplete);
    forward(m_signalEnemyDetect, NavalStepEvent::EnemyDetect);
    forward(m_signalTypedEnemyDetect, NavalStepEvent::TypedEnemyDetect);
    forward(m_signalDamage, NavalStepEvent::Damage);
    forward(m_signalEnemyTimeAlarmMessage, NavalStepEvent::EnemyTimeAlarmMessage);
    forward(m_signalEnemyCountAlarmMessage, NavalStepEvent::EnemyCountAlarmMessage);
    forward(m_signalObjectRecognize, NavalStepEvent::ObjectRecognize);
    forward(m_signalEndAttack, NavalStepEvent::EndAttack);
    // Second link of the chain: a first sighting by the filter emits m_signalEnemyDetect, and the
    // forwarding above raises EnemyDetect on the vessel. The all-clear emits m_signalEnemiesLost,
    // which is not among the forwarded ones.
    m_detection.signalFirstSighting.connect([this] { m_signalEnemyDetect.emit(); });
    m_detection.signalAlarm.connect([this] { m_signalEnemyCountAlarmMessage.emit(); });
    m_detection.signalAwaitedKind.connect([this] { m_signalTypedEnemyDetect.emit(); });
    m_detection.signalAllClear.connect([this] { m_signalEnemiesLost.emit(); });
    m_detection.signalRecognized.connect([this](CAbstractInteractiveObject* p) { OnObjectRecognized(p); });
    // This connection is kept so that the destructor can cut it by itself; the callback captures
    // this AI.
    m_connNoEnemies = NoEnemiesSignal().connect([this] { Raise(NavalStepEvent::NoEnemies); });
}

void CNavalAI::Raise(NavalStepEvent e) const
{
    if (m_pNavalObject)
        m_pNavalObject->RaiseAISignal(e);
}

// ---- INavalAI ----

void CNavalAI::OnMaxSpeedChanged(float fSpeed)
{
    (void)fSpeed;
    // The speed passed in is not used; both controls initialise their maximum again, so they stay
    // in step whichever one is active.
    SetMaxSpeedFromVessel();
}

bool CNavalAI::KeepsEnginesRunning() const
{
    // False in one case alone: control is locked and the vessel is neither leading nor following,
    // that is, its status is StatusCommon.
    return m_eNavalAIBehavior != BehaviorControlLocked || m_eAIStatus != StatusCommon;
}

bool CNavalAI::IsUnarmed() const
{
    // With no attack control the vessel is not called unarmed. The loop below relies on the weapon
    // types lying in one unbroken run from AttackLightGun to AttackBomb.
    if (!m_pAttackControl)
        return false;
    for (int32_t t = AttackLightGun; t <= AttackBomb; ++t)
        if (m_pAttackControl->GetWeaponCount(t) > 0)
            return false;
    return true;
}

void CNavalAI::JoinAggressorList()
{
    if (m_pFilter)
        m_pFilter->RestoreAggressors();
}

void CNavalAI::OnOwnerDead()
{
    SetDead();
}

const CAbstractInteractiveObject* CNavalAI::GetCurrentTarget() const
{
    // The first living enemy in list order wins, whatever its priority. The behaviour's own table
    // of attacked objects is asked when this list has none.
    for (const EnemyEntry& entry : m_dAttackedEnemyes)
        if (const CAbstractInteractiveObject* p = entry.Get(); p && !p->IsDead())
            return p;
    return GetTopAttackedObject();
}

INavalTargetFilter* CNavalAI::GetFilter() const
{
    return m_pFilter.get();
}

// ---- INavalAIAccess ----

CNavalBaseControl* CNavalAI::GetSingleControl() const
{
    return m_pNavalCommonControl.get();
}

CNavalBaseControl* CNavalAI::GetGroupControl() const
{
    return m_pNavalGroupControl.get();
}

bool CNavalAI::ShouldGiveWay(const CNavalObject& own, const INavalAIAccess* pOther) const
{
    (void)own;
    const auto* pOtherAI = dynamic_cast<const CNavalAI*>(pOther);
    // Giving way is the opposite of keeping the right of way. If the other side is not a CNavalAI,
    // null is passed as the other vessel.
    return !KeepsRightOfWay(pOtherAI ? pOtherAI->m_pNavalObject : nullptr);
}

CAbstractInteractiveObject* CNavalAI::GetSearchlightTarget() const
{
    if (m_eNavalSearchLightBehavior != SearchLightStandart)
        return nullptr;
    return static_cast<CAbstractInteractiveObject*>(m_pSearchlightTarget.Get());
}

// ---- accessors ----

CNavalBaseControl* CNavalAI::GetActiveControl() const
{
    if (m_eAIStatus == StatusLeader)
        return m_pNavalGroupControl.get();
    return m_pNavalCommonControl.get();
}

float CNavalAI::LargestOf(const AttackRow& row, int32_t eType) const
{
    // AttackAll is handled before the index test and takes the largest entry of the row, at least
    // 0.
    if (eType == AttackAll)
        return std::max(0.0f, *std::max_element(row.begin(), row.end()));
    if (!IsAttackTypeIndex(eType))
        return 0.0f;
    // Asking for light guns covers flak guns as well: with 800 for light and 1200 for flak the
    // answer is 1200. Asking for flak alone gives the flak entry.
    if (eType == AttackLightGun)
        return std::max(row[AttackLightGun], row[AttackFlakGun]);
    return row[eType];
}

float CNavalAI::GetMaxFireDistance(int32_t eType) const
{
    return IsUnarmed() ? 0.0f : LargestOf(m_fMaximumFireDistanceTable, eType);
}

float CNavalAI::GetMaxAttackDistance(uint32_t dwShip, int32_t eType) const
{
    // The tables and weapons of the chosen ship are used, not those of this AI. An index that
    // yields no ship gives 0.
    const CNavalAI* pShip = ShipAt(dwShip);
    if (!pShip || pShip->IsUnarmed())
        return 0.0f;
    return pShip->LargestOf(pShip->m_fMaximumAttackDistanceTable, eType);
}

uint32_t CNavalAI::GetWeaponCount(uint32_t dwShip, int32_t eType) const
{
    const CNavalAI* pShip = ShipAt(dwShip);
    return pShip && pShip->m_pAttackControl ? pShip->m_pAttackControl->GetWeaponCount(eType) : 0u;
}

bool CNavalAI::HasNoShotsLeft(int32_t eType) const
{
    // Without an attack control the answer is false, so a missing control is not taken for empty
    // magazines.
    return m_pAttackControl && m_pAttackControl->GetNeedShots(eType) < 1;
}

void CNavalAI::SetDefaultSpeed(float fSpeed)
{
    if (CNavalBaseControl* pControl = GetActiveControl())
        pControl->SetMaximumSpeed(fSpeed);
}

void CNavalAI::SetMaxSpeedFromVessel()
{
    if (m_pNavalCommonControl)
        m_pNavalCommonControl->InitNavalMaximumSpeed();
    if (m_pNavalGroupControl)
        m_pNavalGroupControl->InitNavalMaximumSpeed();
}

void CNavalAI::Enable(bool bOn)
{
    // The inactive control is not switched. The flag is stored even when there is no control to
    // switch.
    if (CNavalBaseControl* pControl = GetActiveControl()) {
        if (bOn)
            pControl->Enable();
        else
            pControl->Disable();
    }
    m_bEnabled = bOn;
}

void CNavalAI::UnlockControl()
{
    m_bControlLocked = false;
    if (CNavalBaseControl* pControl = GetActiveControl())
        pControl->UnlockControl();
}

int32_t CNavalAI::GetRouteKind() const
{
    // While evading a torpedo the vessel answers for the behaviour it had in mind, so a route does
    // not seem to vanish during the manoeuvre. The result is 2 for a route with points, 1 for a
    // single destination and 0 for anything else, an empty route included.
    const int32_t e = m_eNavalAIBehavior == BehaviorTorpedoEvasion ? m_eNavalAIBehaviorInMind : m_eNavalAIBehavior;
    if (e == BehaviorWaypoints && !m_dMainWayPoints.empty())
        return 2;
    return e == BehaviorMoveToPoint ? 1 : 0;
}

CAbstractInteractiveObject* CNavalAI::GetLastRecognizedObject() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pLastRecognizedObject.Get());
}

void CNavalAI::SetLastDetectedObject(CAbstractInteractiveObject* pObject)
{
    if (pObject)
        m_detection.OnDetectedRemembered(*pObject);
}

CAbstractInteractiveObject* CNavalAI::GetLastDetectedObject() const
{
    CAbstractInteractiveObject* p = m_detection.GetLastDetected();
    // The remembered object may have left the world since, so it is handed out only while the
    // registry counts it alive.
    return IsWorldObjectAlive(p) ? p : nullptr;
}

int32_t CNavalAI::GetLastDetectedObjectType() const
{
    const CAbstractInteractiveObject* p = GetLastDetectedObject();
    return p ? p->GetObjectType() : 0;
}

bool CNavalAI::IsMoving() const noexcept
{
    return m_eNavalAIBehavior == BehaviorWaypoints || m_eNavalAIBehavior == BehaviorMoveToPoint;
}

bool CNavalAI::IsAttacking() const noexcept
{
    return m_eNavalAIBehavior == BehaviorGroupAttack || m_eNavalAIBehavior == BehaviorFreeAttack;
}

void CNavalAI::ClearDefendedTarget()
{
    // The callback is cut first, so a later release of the old target cannot touch the pointer
    // after it has been given a new one.
    m_tAIBattleBehaviorParams.m_cDefendedConnection.disconnect();
    m_tAIBattleBehaviorParams.m_pDefendedTarget.Reset();
}

bool CNavalAI::IsZigZag() const
{
    // A leader or follower reports no zigzag, and SetZigZag ignores it as well; both deal with the
    // single control under StatusCommon.
    return m_eAIStatus == StatusCommon && m_pNavalCommonControl && m_pNavalCommonControl->IsSnakeMode();
}

void CNavalAI::SetZigZag(bool bOn)
{
    if (m_eAIStatus != StatusCommon || !m_pNavalCommonControl)
        return;
    if (bOn)
        m_pNavalCommonControl->StartSnake();
    else
        m_pNavalCommonControl->StopSnake();
}

void CNavalAI::StopControl()
{
    if (CNavalBaseControl* pControl = GetActiveControl())
        pControl->ClearWayNodes();
}

void CNavalAI::RequestBombDrop()
{
    if (m_pAttackControl)
        m_pAttackControl->RequestDepthCharge();
}

CAbstractInteractiveObject* CNavalAI::GetCoveredObject() const
{
    // The same target field serves several behaviours, so it means a covered object only while
    // covering.
    if (m_eNavalAIBehavior != BehaviorCover)
        return nullptr;
    return static_cast<CAbstractInteractiveObject*>(m_tNavalAIBehaviorParams.m_pTarget.Get());
}

CAbstractInteractiveObject* CNavalAI::GetDefendedTarget() const
{
    if (m_eNavalAIBehavior != BehaviorDefend)
        return nullptr;
    return static_cast<CAbstractInteractiveObject*>(m_tAIBattleBehaviorParams.m_pDefendedTarget.Get());
}

bool CNavalAI::IsControlLockedVisible() const noexcept
{
    // A lock is not shown while the vessel stays put or follows a route without points, even
    // though the flag itself stays set.
    const bool bEmptyRoute = m_eNavalAIBehavior == BehaviorWaypoints && m_dMainWayPoints.empty();
    return m_bControlLocked && m_eNavalAIBehavior != BehaviorStay && !bEmptyRoute;
}

bool CNavalAI::IsActiveOrGrouped() const noexcept
{
    return !(m_eNavalAIBehavior == BehaviorControlLocked && m_eAIStatus == StatusCommon);
}

bool CNavalAI::IsAISteered() const
{
    // True for any vessel the player cannot control, and for a controllable one when its behaviour
    // is BehaviorPlayerAI. A missing vessel counts as steered by the AI.
    return !m_pNavalObject || !m_pNavalObject->IsPlayerControllable() || m_eNavalAIBehavior == BehaviorPlayerAI;
}

bool CNavalAI::IsSmoking() const noexcept
{
    // A negative timer counts as smoking too; just the narrow band around zero means off, which
    // tolerates rounding while the timer runs.
    return m_fSmokingTimer > 0.001f || m_fSmokingTimer < -0.001f;
}

void CNavalAI::Smoke(float fSeconds)
{
    // The start flag is raised only from rest. A call while smoking replaces the time left and
    // does not add to it: 10 left and a call with 30 gives 30.
    if (!IsSmoking())
        m_bStartSmoking = true;
    m_fSmokingTimer = fSeconds;
}

void CNavalAI::SetPriorAttackTarget(CAbstractInteractiveObject* pObject)
{
    m_tAIBattleBehaviorParams.m_pPriorTarget.Reset(pObject);
    m_tAIBattleBehaviorParams.m_dwPriorTargetID = pObject ? GetWorldObjectId(pObject) : 0;
    // The order goes down through all levels of children, and null clears the target and its id
    // the same way. Skipping itself matters because a list containing this AI would otherwise
    // recurse without end.
    for (CNavalAI* pChild : m_dChilds)
        if (pChild && pChild != this)
            pChild->SetPriorAttackTarget(pObject);
}

bool CNavalAI::IsExcludedTarget(const CAbstractInteractiveObject* pObject) const
{
    return m_pAttackControl && m_pAttackControl->IsExcludedTarget(pObject);
}

void CNavalAI::ClearExcludedTargets()
{
    if (m_pAttackControl)
        m_pAttackControl->ClearExcludedTargets();
}

bool CNavalAI::IsObjectVisible(const CAbstractInteractiveObject* pObject) const
{
    return m_pFilter && pObject && m_pFilter->IsVisible(pObject);
}

void CNavalAI::SetLookingParams(int32_t nObjectType, const SDetectParams& params)
{
    if (m_pFilter)
        m_pFilter->SetLookingParams(nObjectType, params);
}

uint32_t CNavalAI::GetChildVessels(CNavalObject** ppOut, uint32_t dwMax) const
{
    // The caller's array has to hold dwMax pointers, or kMaxChildVessels if that is less. Children
    // without a vessel use up no slot, so the return value tells how many entries are valid.
    dwMax = std::min(dwMax, kMaxChildVessels);
    uint32_t n = 0;
    for (const CNavalAI* pChild : m_dChilds)
        if (n < dwMax && pChild && pChild->m_pNavalObject)
            ppOut[n++] = pChild->m_pNavalObject;
    return n;
}

void CNavalAI::AppendChildVessels(std::vector<CNavalObject*>& out) const
{
    for (const CNavalAI* pChild : m_dChilds)
        if (pChild && pChild->m_pNavalObject)
            out.push_back(pChild->m_pNavalObject);
}

CNavalObject* CNavalAI::GetLeaderVessel() const
{
    return m_pLeader ? m_pLeader->m_pNavalObject : nullptr;
}

void CNavalAI::ResetControlMode()
{
    StopControl();
    // The hold order goes to the single control, and only while it is the active one; a leader
    // just has its way nodes cleared.
    if (m_pNavalCommonControl && GetActiveControl() == m_pNavalCommonControl.get())
        m_pNavalCommonControl->SetMoveBehavior(CNavalControl::kHold);
}

// Adds without looking for an existing entry, so the caller has to avoid listing an object twice.
void CNavalAI::ListEnemy(CAbstractInteractiveObject* pObject, float fPriority, AttackType eWeapon)
{
    if (!pObject)
        return;
    EnemyEntry& entry = m_dAttackedEnemyes.emplace_back();
    entry.pObject.Reset(pObject);
    entry.m_dwEnemyObjectID = GetWorldObjectId(pObject);
    // The callback captures the AI and not the entry, because entries may move when the vector
    // grows.
    entry.connRelease = pObject->signalRelease.connect([this] { OnEnemyReleased(); });
    entry.m_fPrioritet = fPriority;
    entry.m_ePriorWeaponToAttack = eWeapon;
}

void CNavalAI::WatchTorpedo(CAbstractInteractiveObject* pTorpedo)
{
    if (!pTorpedo)
        return;
    TorpedoEntry& entry = m_dTorpedoes.emplace_back();
    entry.pTorpedo.Reset(pTorpedo);
    entry.dwId = GetWorldObjectId(pTorpedo);
    entry.connRelease = pTorpedo->signalRelease.connect([this] { OnTorpedoReleased(); });
}

void CNavalAI::ReleaseEnemyList()
{
    for (EnemyEntry& entry : m_dAttackedEnemyes)
        entry.connRelease.disconnect();
    m_dAttackedEnemyes.clear();
}

void CNavalAI::ReleaseTorpedoWatch()
{
    // Connections are cut before the entries are destroyed, so a later release does not call back
    // for a torpedo no longer watched.
    for (TorpedoEntry& entry : m_dTorpedoes)
        entry.connRelease.disconnect();
    m_dTorpedoes.clear();
}

void CNavalAI::OnEnemyReleased()
{
    // The callback does not say which enemy went, so the whole list is dropped. The timer is then
    // set to 3.0.
    ReleaseEnemyList();
    m_fEnemyFilterTimer = 3.0f;
}

void CNavalAI::OnTorpedoReleased()
{
    ReleaseTorpedoWatch();
}

// Both the pointer and the connection are captured by reference, so they must be members that stay
// in place as long as the connection lives. The old connection is cut before the pointer changes;
// a null object leaves both empty. On release the callback clears the pointer but not the id
// stored beside it.
void CNavalAI::ConnectTarget(ObjectPtr& ptr, sigc::connection& conn, CAbstractInteractiveObject* pObject)
{
    conn.disconnect();
    ptr.Reset(pObject);
    if (pObject)
        conn = pObject->signalRelease.connect([&ptr, &conn] {
            ptr.Reset();
            conn.disconnect();
        });
}

void CNavalAI::SetDefendedTarget(CAbstractInteractiveObject* pObject)
{
    AIBattleBehaviorParams& p = m_tAIBattleBehaviorParams;
    ConnectTarget(p.m_pDefendedTarget, p.m_cDefendedConnection, pObject);
    p.m_dwDefendedTargetID = pObject ? GetWorldObjectId(pObject) : 0;
}

void CNavalAI::SetParamTarget(int32_t nWhich, CAbstractInteractiveObject* pObject)
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // 0 selects the main target and 1 the secondary one; any other number changes nothing.
    if (nWhich == 0) {
        ConnectTarget(p.m_pTarget, p.m_cTargetConnection, pObject);
        p.m_dwTargetID = pObject ? GetWorldObjectId(pObject) : 0;
    } else if (nWhich == 1) {
        ConnectTarget(p.m_pSecondaryTarget, p.m_cSecondaryTargetConnection, pObject);
        p.m_dwSecondaryTargetID = pObject ? GetWorldObjectId(pObject) : 0;
    }
}

int32_t CNavalAI::GetTopAttackedEntry() const
{
    int32_t nBest = -1;
    // Starting from 0 means that an entry with a priority of 0 or less is not chosen. The strict
    // comparison leaves a tie to the earlier entry: priorities 0, 5, 5 give index 1. With no match
    // the result is -1.
    float fBest = 0.0f;
    const auto& table = m_tNavalAIBehaviorParams.m_dAttackedEnemyes;
    for (uint32_t i = 0; i < table.size(); ++i) {
        const CAbstractInteractiveObject* p = table[i].Get();
        if (p && !p->IsDead() && table[i].m_fPrioritet > fBest) {
            fBest = table[i].m_fPrioritet;
            nBest = static_cast<int32_t>(i);
        }
    }
    return nBest;
}

const EnemyEntry* CNavalAI::GetAliveEntry(uint32_t n) const
{
    // The countdown stands last in the condition, so it runs for living entries alone. With a dead
    // entry followed by two living ones, n = 1 returns the third entry.
    for (const EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes)
        if (const CAbstractInteractiveObject* p = entry.Get(); p && !p->IsDead() && n-- == 0)
            return &entry;
    return nullptr;
}

uint32_t CNavalAI::CountAliveObjects() const
{
    uint32_t n = 0;
    for (const EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes)
        if (const CAbstractInteractiveObject* p = entry.Get(); p && !p->IsDead())
            ++n;
    return n;
}

void CNavalAI::RememberBehavior()
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // A dead target is let go first, so that returning to this behaviour later does not bring it
    // back.
    if (const auto* pTarget = static_cast<const CAbstractInteractiveObject*>(p.m_pTarget.Get());
        pTarget && pTarget->IsDead())
        SetParamTarget(0, nullptr);
    m_eNavalAIBehaviorInMind = m_eNavalAIBehavior;
    // The assignment copies the targets without their release connections, so the remembered copy
    // is not told when one of them goes.
    m_tNavalAIBehaviorParamsInMind = p;
}

void CNavalAI::RemoveFromAggressorLists()
{
    // An unarmed vessel skips the removal, as does an AI without a filter.
    if (m_pFilter && !IsUnarmed())
        m_pFilter->RemoveOwnerFromAggressors();
}

// ---- the tables ----

float CNavalAI::GetOptimumAttackDistance(int32_t eType) const
{
    // An unknown attack type reads as 0, and the setters below ignore it, so a bad index does not
    // reach the arrays.
    return IsAttackTypeIndex(eType) ? m_fOptimumAttackDistanceTable[eType] : 0.0f;
}

float CNavalAI::GetOptimumAttackDistanceFactor(int32_t eType) const
{
    return IsAttackTypeIndex(eType) ? m_fOptimumAttackDistanceFactorTable[eType] : 0.0f;
}

void CNavalAI::SetOptimumAttackDistance(int32_t eType, float f)
{
    if (IsAttackTypeIndex(eType))
        m_fOptimumAttackDistanceTable[eType] = f;
}

void CNavalAI::SetMaximumFireDistance(int32_t eType, float f)
{
    if (IsAttackTypeIndex(eType))
        m_fMaximumFireDistanceTable[eType] = f;
}

void CNavalAI::SetMaximumAttackDistance(int32_t eType, float f)
{
    if (IsAttackTypeIndex(eType))
        m_fMaximumAttackDistanceTable[eType] = f;
}

float CNavalAI::GetAttackTypeValue(int32_t nObjectType, int32_t eType) const
{
    // Both indices are tested before the table is touched. A result of 0 may therefore mean a
    // stored 0 or an index outside the table.
    return IsObjectTypeIndex(nObjectType) && IsAttackTypeIndex(eType) ? m_fAttackTypeValueTable[nObjectType][eType]
                                                                       : 0.0f;
}

void CNavalAI::SetAttackTypeValue(int32_t nObjectType, int32_t eType, float f)
{
    if (IsObjectTypeIndex(nObjectType) && IsAttackTypeIndex(eType))
        m_fAttackTypeValueTable[nObjectType][eType] = f;
}

float CNavalAI::GetAttackTypeDistanceFactor(int32_t nObjectType, int32_t eType) const
{
    return IsObjectTypeIndex(nObjectType) && IsAttackTypeIndex(eType)
               ? m_fAttackTypeDistanceFactorTable[nObjectType][eType]
               : 0.0f;
}

AttackType CNavalAI::GetPriorityEntry(uint32_t dwEntry, bool bFar) const
{
    // Entries past the end give AttackNone, so a caller can walk the table until that value
    // appears.
    if (dwEntry >= kPriorityEntries)
        return AttackNone;
    return bFar ? m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[dwEntry]
                : m_tAIBattleBehaviorParams.m_dPrioritetsTable[dwEntry];
}

} // namespace NAI
