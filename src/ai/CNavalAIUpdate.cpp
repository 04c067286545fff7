// The per-frame step of the naval AI and the repair shares it sets.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "world/WorldObjectRegistry.h"

#include <atomic>
#include <mutex>

namespace NAI {

namespace navalaiupdate {

// A fraction of the initial hit points.
constexpr float kCrippledHealth = 0.2f;

// The count of objects of other sides that the player's side sees, taken
// once per frame for every AI that thinks in that frame (the AIs of one
// frame may think on several workers at once).
class SeenEnemies {
public:
    // The first AI of a frame counts while holding the lock, and the others wait and take its
    // number. Game time is the key, so while it stands still the old count is reused. The counting
    // must not call back into this object, as the mutex is not recursive.
    uint32_t CountForFrame()
    {
        const float fFrame = CurrentFrame().fGameTime;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bValid || fFrame != m_fFrame) {
            m_dwCount = CountVisibleNonFriends();
            m_fFrame = fFrame;
            m_bValid = true;
        }
        return m_dwCount;
    }
    // Forces a new count even if the next frame carries the same game time as the stored one.
    void Reset()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bValid = false;
    }

private:
    std::mutex m_mutex;
    float m_fFrame = 0.0f;
    uint32_t m_dwCount = 0;
    bool m_bValid = false;
};

SeenEnemies& Seen()
{
    static SeenEnemies s_seen;
    return s_seen;
}

// The count the last watch saw, shared by every AI.
std::atomic<uint32_t> s_rememberedSeen{0};

// The part lost: 30 left of 120 gives 0.75. A whole near zero gives 0, so a ship without such
// parts shows no damage.
float Share(float fPart, float fWhole)
{
    return fWhole > 0.001f ? 1.0f - fPart / fWhole : 0.0f;
}

} // namespace navalaiupdate

sigc::signal<void()>& CNavalAI::NoEnemiesSignal()
{
    static sigc::signal<void()> s_signalNoEnemies;
    return s_signalNoEnemies;
}

// With 0 remembered, a first count of 0 raises nothing; enemies must have been seen before their
// absence is news.
void CNavalAI::ResetNoEnemiesWatch() noexcept
{
    navalaiupdate::s_rememberedSeen.store(0);
    navalaiupdate::Seen().Reset();
}

// The exchange hands the old count to one caller alone: when 3 turns to 0, the first AI gets 3 and
// emits, the later ones get 0. The handlers run on that AI's thread, after the count's lock is
// released.
void CNavalAI::NoEnemiesWatch() const
{
    const uint32_t dwSeen = navalaiupdate::Seen().CountForFrame();
    // Of all the AIs that find the count gone to 0, only the first raises.
    if (navalaiupdate::s_rememberedSeen.exchange(dwSeen) > 0 && dwSeen == 0)
        NoEnemiesSignal().emit();
}

// Raises once per fall below the limit. With a limit of 300, sinking to 290 signals, 200 stays
// silent, and repair to 310 arms it again; exactly 300 changes nothing.
void CNavalAI::DamageAlarm()
{
    if (!m_pNavalObject)
        return;
    const float fLimit = m_fCriticalHP * m_pNavalObject->GetInitialHP();
    const float fHP = m_pNavalObject->GetHP();
    if (fHP < fLimit && !m_bWasDamageAlarm) {
        m_bWasDamageAlarm = true;
        m_signalDamage.emit();
    } else if (fHP > fLimit) {
        m_bWasDamageAlarm = false;
    }
}

// The steps before the m_bEnabled check also run for a switched-off AI: watch, filter,
// surroundings, repair, smoke, searchlights and alarms. Below it come fighting, steering and
// behaviour. The step pointers may be null and are tested before each call.
void CNavalAI::Update(float fStep)
{
    NoEnemiesWatch();
    if (m_pAttackControl && m_pAttackControl->IsWeaponTableBuilt() && !m_bAttackTablesReady &&
        m_stepInitAttackTables)
        (this->*m_stepInitAttackTables)(fStep);
    if (!m_bSearchlightsCollected)
        CollectSearchlights();
    if (m_pFilter)
        m_pFilter->Update(fStep);
    if (m_fSurroundingsTimer >= 1.0f) {
        if (m_stepSurroundings)
            (this->*m_stepSurroundings)(fStep);
        m_fSurroundingsTimer = 0.0f;
    } else {
        m_fSurroundingsTimer += fStep;
    }
    if (m_bAutoRepair || (m_pNavalObject && !m_pNavalObject->IsPlayerControllable()))
        UpdateRepairPriorities();
    UpdateSmoke(fStep);
    if (m_bSearchlightsCollected)
        UpdateSearchlights(fStep);
    // A negative timer means no alarm is running, so -1 after the message keeps it from repeating.
    if (m_detection.GetAlarmTimer() >= 0.0f) {
        const float fTimer = m_detection.GetAlarmTimer() + fStep;
        m_detection.SetAlarmTimer(fTimer);
        if (fTimer > m_fAlarmMessageTime) {
            m_signalEnemyTimeAlarmMessage.emit();
            m_detection.SetAlarmTimer(-1.0f);
        }
    }
    DamageAlarm();
    // An unfinished weapon table keeps the attack control running even when the AI is disabled.
    if (m_pAttackControl && !m_pAttackControl->IsWeaponTableBuilt())
        m_pAttackControl->Update(fStep);
    if (!m_bEnabled)
        return;
    const bool bFighting = m_eAIBattleBehavior != BattleNone && m_eAIBattleBehavior != BattleSleep;
    if (bFighting && m_pAttackControl)
        m_pAttackControl->Update(fStep);
    // Comes before the steering, so a behaviour changed here already governs the rest of this
    // frame.
    if (m_bAutoTorpedoAvoidingMode && m_stepTorpedoWatch)
        (this->*m_stepTorpedoWatch)(fStep);
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl)
        return;
    // With the steering locked the control stands still, except for a leader.
    if (m_eNavalAIBehavior != BehaviorControlLocked || m_eAIStatus == StatusLeader)
        pControl->Update(fStep);
    if (bFighting && m_stepBattle)
        (this->*m_stepBattle)(fStep);
    if (m_eNavalAIBehavior == BehaviorLedByLeader)
        return;
    RunBehaviorHandler(fStep);
    if (m_pNavalObject && !m_pNavalObject->IsRadioEnabled() && m_pNavalObject->IsPlayerControllable() &&
        m_pNavalObject->GetInitialHP() > 0.0f &&
        m_pNavalObject->GetHP() / m_pNavalObject->GetInitialHP() < navalaiupdate::kCrippledHealth &&
        m_stepRetreatWhenCrippled)
        (this->*m_stepRetreatWhenCrippled)(fStep);
}

void CNavalAI::RunBehaviorHandler(float fStep)
{
    const int32_t e = m_eNavalAIBehavior;
    if (e < 0 || e >= BehaviorCount || !m_behaviorHandlers[e])
        return;
    if ((e == BehaviorRetreat || e == BehaviorGroupAttack) && !m_pFilter)
        return;
    if ((e == BehaviorPursue || e == BehaviorTurn) && !m_pNavalObject)
        return;
    (this->*m_behaviorHandlers[e])(fStep);
}

// The crew's effort goes to hull, fire and machinery by how badly each is
// hurt; flooding claims the hull, fire claims everything.
void CNavalAI::UpdateRepairPriorities()
{
    CNavalObject* pVessel = m_pNavalObject;
    if (!pVessel)
        return;
    const auto machines = NavalKind::FromCode(NavalKind::kMachineSection);
    const auto tanks = NavalKind::FromCode(NavalKind::kFuelTank);
    const float fHull = navalaiupdate::Share(pVessel->GetHP(), pVessel->GetInitialHP());
    const float fMachines =
        navalaiupdate::Share(pVessel->GetComponentsMinHP(machines), pVessel->GetComponentsAverageMaxHP(machines));
    const float fMass = pVessel->GetInitialMass();
    const float fFlooding = fMass >= 0.001f ? pVessel->GetMassOffset() / fMass : 0.0f;
    const bool bBurning = pVessel->IsComponentBurning(tanks) || pVessel->IsComponentBurning(machines);
    const float fSum = fHull + fMachines;
    // Nothing to share out: the vessel keeps its earlier settings.
    if (fSum < 0.001f && !bBurning)
        return;
    NavalRepairSettings shares;
    // A hull loss of 0.3 and a machinery loss of 0.1 give 0.75 and 0.25. The sum can be zero here
    // when a fire alone brought us this far.
    shares.m_fHullRepairProc = fSum > 0.0f ? fHull / fSum : 0.0f;
    shares.m_fMashineRepairProc = fSum > 0.0f ? fMachines / fSum : 0.0f;
    shares.m_fFireRepairProc = 0.0f;
    if (fFlooding > 0.75f) {
        shares.m_fHullRepairProc = 1.0f;
        shares.m_fMashineRepairProc = 0.0f;
    }
    // Tested after the flooding so that fire overrides it.
    if (bBurning) {
        shares.m_fFireRepairProc = 1.0f;
        shares.m_fHullRepairProc = 0.0f;
        shares.m_fMashineRepairProc = 0.0f;
    }
    pVessel->SetRepairSettings(shares);
}

} // namespace NAI
