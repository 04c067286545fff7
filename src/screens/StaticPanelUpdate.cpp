// What the static panel shows of the selection every frame, and its own
// controls: the throttle sliders, the speed levels, the weapon buttons that
// arm an attack and the formation buttons.
#include "screens/StaticPanel.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalGroupControl.h"
#include "crew/CNavalCrew.h"
#include "gui/Box.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/SliderBar.h"
#include "gui/ToggleButton.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupManager.h"
#include "screens/Hud1p.h"
#include "screens/Hud3p.h"
#include "screens/LeftPanel.h"
#include "screens/Map.h"
#include "screens/ScreensHost.h"
#include "screens/VesselCondition.h"
#include "screens/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

// Indexes into m_buttons: 0 to 3 are the time buttons, 4 to 7 the command buttons and 8 to 11 the
// formation buttons.
constexpr int32_t kCrewButton = 4;
constexpr int32_t kForwardButton = 5;
constexpr int32_t kZigzagButton = 6;
constexpr int32_t kRetreatButton = 7;
constexpr int32_t kFirstFormationButton = 8;
constexpr int32_t kFormationButtons = 4;
// An index into m_weaponSlots, not m_buttons, so it does not clash with kRetreatButton. Slot 0
// stands for all weapons, 1 to 6 for the weapon groups and 7 for smoke.
constexpr int32_t kSmokeSlot = 7;
constexpr int32_t kWeaponRows = 6;
constexpr float kHoldFireBlink = 0.6f;
constexpr int32_t kMaxCount = 9999;
// A long, because std::min needs both arguments of one type and std::lround returns long.
constexpr long kMaxSpeedShown = 99;
constexpr int32_t kMaxCrewShown = 9999;
constexpr float kRepairGoodFrom = 0.8f;
constexpr float kRepairNormalAbove = 0.4f;
// Lies below kRepairNormalAbove, so a burning vessel gets the critical sprite in its fire slot.
constexpr float kBurningCondition = 0.1f;
constexpr float kRunningRepairShare = 0.6f;
// The filter's relation code for the owner's enemies.
constexpr int32_t kEnemiesOfOwner = 1;
// A vessel moving to a point.
constexpr int32_t kRouteToPoint = 1;

// The command states the buttons 4 to 7 mirror.
enum CommandState : uint32_t {
    kCrewInside = 1u << 0,
    kMovingAhead = 1u << 1,
    kZigzagging = 1u << 2,
    kRetreating = 1u << 3,
    // No button mirrors this bit; it decides whether the retreat button is offered at all.
    kSeesEnemy = 1u << 4,
};

// Null when the vessel has no AI or one of another class, so every caller has to test the result.
NAI::CNavalAI* AiOf(const CNavalObject& vessel)
{
    return dynamic_cast<NAI::CNavalAI*>(vessel.GetAI());
}

NAI::CAttackControl* AttackOf(const CNavalObject& vessel)
{
    NAI::CNavalAI* pAI = AiOf(vessel);
    return pAI ? pAI->GetAttackControl() : nullptr;
}

// The crew is inside while every group of weapon posts is below deck.
bool CrewInside(const CNavalObject& vessel)
{
    // A vessel whose crew manager is not a CNavalCrew counts as having its crew outside.
    const auto* pCrew = dynamic_cast<const CNavalCrew*>(vessel.GetCrewManager());
    return pCrew && pCrew->AreAllGunnersHidden();
}

// The crew bit does not depend on the AI; the remaining bits stay clear for a vessel without a
// naval AI.
uint32_t CommandStatesOf(const CNavalObject& vessel)
{
    uint32_t states = CrewInside(vessel) ? kCrewInside : 0u;
    NAI::CNavalAI* pAI = AiOf(vessel);
    if (!pAI)
        return states;
    if (pAI->GetBehaviour() == NAI::BehaviorKeepHeading)
        states |= kMovingAhead;
    // The zigzag flag counts only in the common status; in another status the button stays
    // released even if the flag is set.
    if (pAI->GetStatus() == NAI::StatusCommon && pAI->IsZigZag())
        states |= kZigzagging;
    if (pAI->GetBehaviour() == NAI::BehaviorRetreat)
        states |= kRetreating;
    if (NAI::CFilter* pFilter = pAI->GetTargetFilter(); pFilter && pFilter->GetAIObjectCount(kEnemiesOfOwner) > 0)
        states |= kSeesEnemy;
    return states;
}

// The AttackNone row acts as the vessel's master switch: while it is disabled, the panel shows
// ammunition 0 for the weapons carried.
bool HoldsAllFire(const NAI::CAttackControl& attack)
{
    return !attack.IsRowEnabled(NAI::AttackNone);
}

// Looks at the row of group k alone, whatever the master row says.
bool HoldsFire(const NAI::CAttackControl& attack, int32_t k)
{
    return !attack.IsRowEnabled(k);
}

// The vessel's AI has a live ordered target for the weapon group.
bool AttacksWith(const CNavalObject& vessel, int32_t k)
{
    NAI::CNavalAI* pAI = AiOf(vessel);
    if (!pAI)
        return false;
    // Entries whose object is gone or dead are passed over, and the entry's weapon must equal k
    // exactly.
    for (const NAI::EnemyEntry& entry : pAI->GetBehaviorParams().m_dAttackedEnemyes)
        if (const CAbstractInteractiveObject* p = entry.Get(); p && !p->IsDead() && entry.m_ePriorWeaponToAttack == k)
            return true;
    return false;
}

// Whether any (bAny) or every smoke tender of the vessel is running; a
// vessel without tenders answers "every" and not "any".
bool TendersRunning(const CNavalObject& vessel, bool bAny)
{
    // The first tender whose state equals bAny settles the answer. With one running and one idle,
    // "any" stops at the running one and gives true, while "every" stops at the idle one and gives
    // false.
    for (CNavalComponent* pComponent : vessel.GetComponentList())
        if (const auto* pTender = dynamic_cast<const INavalSmokeTender*>(pComponent))
            if (pTender->IsSmoking() == bAny)
                return bAny;
    return !bAny;
}

bool HasSmokeTender(const CNavalObject& vessel)
{
    for (CNavalComponent* pComponent : vessel.GetComponentList())
        if (dynamic_cast<const INavalSmokeTender*>(pComponent))
            return true;
    return false;
}

// Leaves out the y component, so vertical motion does not add to the speed shown: x = 3 and z = 4
// give 5 whatever y is.
float HorizontalSpeed(const CNavalObject& vessel)
{
    const float3 v = vessel.GetVelocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The pattern must hold exactly one conversion for a long; text beyond 31 characters is cut off.
void SetNumber(Label& label, const char* pattern, long n)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, n);
    label.setText(text);
}

void SetBlinking(ToggleButton& button, bool bBlink)
{
    // The panel calls this every frame, so blinking is started only when it is not already on;
    // otherwise it would be set anew each time.
    if (!bBlink)
        button.setBlinking(Button::BLINKING_STATE::None);
    else if (!button.isBlinked())
        button.setBlinking(Button::BLINKING_STATE::Active, kHoldFireBlink);
}

} // namespace

// Maps a throttle level to a fixed slider position for its band: x is for the panel's own slider,
// y for the left panel's. A level of 0.5 falls in the band above 0.4 and up to 0.6 and gives {-24,
// -32}. NaN is taken as 0, since it would fail every comparison and reach the last return.
float2 StaticPanel::throttleBand(float fLevel)
{
    const float v = std::isnan(fLevel) ? 0.0f : fLevel;
    if (v > -0.05f && v < 0.05f)
        return {23.0f, 16.0f};
    if (v >= 0.05f && v <= 0.4f)
        return {0.0f, -8.0f};
    if (v > 0.4f && v <= 0.6f)
        return {-24.0f, -32.0f};
    if (v > 0.6f && v <= 0.8f)
        return {-49.0f, -57.0f};
    if (v > 0.8f && v <= 1.0f)
        return {-76.0f, -84.0f};
    if (v > -0.45f && v <= -0.05f)
        return {47.0f, 42.0f};
    if (v > -0.7f && v <= -0.45f)
        return {72.0f, 67.0f};
    return {96.0f, 91.0f};
}

// Moves both sliders and, with bApply, leaves a request that passThrottle() hands to the vessel on
// a later update. The per-frame refresh passes false, so that showing the vessel's speed never
// turns into an order. NaN puts the sliders at the stop position but makes no request.
void StaticPanel::setThrottle(float fLevel, bool bApply)
{
    const float2 band = throttleBand(fLevel);
    if (m_pThrottleSlider)
        m_pThrottleSlider->setValue(band.x);
    if (LeftPanel* pLeft = m_pHud1p ? m_pHud1p->getLeftPanel() : nullptr)
        if (VSliderBar* pSlider = pLeft->getSpeedSlider())
            pSlider->setValue(band.y);
    if (bApply && !std::isnan(fLevel)) {
        m_fRequestedThrottle = fLevel;
        m_bThrottleChanged = true;
    }
}

void StaticPanel::pressSpeedLevel(float fLevel)
{
    // Written as a negated comparison so that NaN is refused along with negative levels.
    if (!m_pThrottleSlider || !m_pThrottleSlider->isSliderVisible() || !(fLevel >= 0.0f))
        return;
    m_bThrottleFromButton = true;
    setThrottle(fLevel, true);
}

// Arms an attack with weapon group k, where 0 means all weapons. Once m_bAttackArmed is set,
// update() stops rebuilding the weapon row until cancelAttack() clears it. Nothing happens while
// the selection frame is visible or for the smoke slot, which is no weapon.
void StaticPanel::chooseWeapon(int32_t k)
{
    const GenericContainer* pBand = m_pHud3p ? m_pHud3p->getSelectionFrame() : nullptr;
    if ((pBand && pBand->visibleFlag()) || k < 0 || k >= kSmokeSlot)
        return;
    m_nWeaponKind = k == 0 ? kAllWeapons : k;
    m_bAttackArmed = m_bWeaponJustChosen = true;
    // The gun cursor also serves for all weapons and for each group without a cursor of its own.
    int32_t appearance = Cursor::AttackGun;
    if (k == NAI::AttackTorpedo)
        appearance = Cursor::AttackTorpedo;
    else if (k == NAI::AttackBomb)
        appearance = Cursor::AttackMine;
    else if (k == NAI::AttackRocket)
        appearance = Cursor::AttackRocket;
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setAppearance(appearance);
}

void StaticPanel::showFormationChoice(int32_t k)
{
    const GenericContainer* pBand = m_pHud3p ? m_pHud3p->getSelectionFrame() : nullptr;
    if ((pBand && pBand->visibleFlag()) || k < 0 || k >= kFormationButtons)
        return;
    // All four are released first, so at most one stays pressed. With one vessel or none selected,
    // no formation is pressed at all.
    for (int32_t i = 0; i < kFormationButtons; ++i)
        if (ToggleButton* pButton = m_buttons[size_t(kFirstFormationButton + i)].Get())
            pButton->setDown(false);
    if (m_pSelection && m_pSelection->selectedVessels().size() > 1)
        if (ToggleButton* pButton = m_buttons[size_t(kFirstFormationButton + k)].Get())
            pButton->setDown(true);
}

void StaticPanel::showWeaponSlot(int32_t nCount, int32_t k, bool bPercentage)
{
    // While an attack is armed, update() has not emptied the row, so the slots must keep their
    // counts too.
    if (!m_bAttackArmed)
        fillWeaponSlot(nCount, k, bPercentage);
}

void StaticPanel::clearWeaponButtons()
{
    for (uint32_t k = 0; k < m_weaponSlots.GetSize(); ++k)
        if (m_weaponSlots[k].cell && m_weaponSlots[k].cell->parentContainer())
            m_weaponSlots[k].cell->unparent();
}

// Unlike showWeaponSlot(), this fills the slot even while an attack is armed. A negative count
// changes nothing, not even the pressed state.
void StaticPanel::setWeaponButton(int32_t nCount, int32_t k, bool bActive)
{
    if (nCount < 0 || k < 0 || uint32_t(k) >= m_weaponSlots.GetSize())
        return;
    fillWeaponSlot(nCount, k, false);
    m_weaponSlots[uint32_t(k)].button->setDown(bActive);
}

// Puts the count on slot k and attaches its cell to the row. A negative count returns before
// attaching, which is how a weapon the selection lacks stays out of the row after update() has
// detached all cells. A count of 0 keeps the slot visible but not pickable, with its background
// shown; 12000 is written as 9999.
void StaticPanel::fillWeaponSlot(int32_t nCount, int32_t k, bool bPercentage)
{
    if (nCount < 0 || k < 0 || uint32_t(k) >= m_weaponSlots.GetSize())
        return;
    WeaponSlot& slot = m_weaponSlots[uint32_t(k)];
    char text[32];
    std::snprintf(text, sizeof text, "%d%s", std::min(nCount, kMaxCount), bPercentage ? "%" : "");
    slot.ammoLabel->setText(text);
    if (nCount == 0)
        slot.background->show();
    slot.button->switchPickable(nCount != 0);
    // A cell still in the row, as during an armed attack, is not packed a second time.
    if (!slot.cell->parentContainer())
        m_pWeaponRow->packStart(slot.cell.Get(), false, Box::Shrink, 0.0f, 0.0f);
}

void StaticPanel::clear()
{
    for (uint32_t k = 0; k < m_weaponSlots.GetSize(); ++k)
        m_weaponSlots[k].cell->unparent();
    if (m_pNavalPanel)
        m_pNavalPanel->setSprite(m_pNavalPanelEmpty, false);
    // The first label stands for all three: they are taken to exist together.
    if (m_labels[0]) {
        m_labels[0]->setText("0");
        m_labels[1]->hide();
        m_labels[2]->hide();
    }
    // Index 1 is the 1x speed button; its click signal is sent from code, so whatever is connected
    // to it runs as on a click.
    if (m_buttons[1])
        m_buttons[1]->signalClick.emit();
    for (Widget* pWidget : {static_cast<Widget*>(m_pCommandRow.Get()), static_cast<Widget*>(m_pFormationRow.Get()),
                            static_cast<Widget*>(m_pHealthBar.Get())})
        if (pWidget)
            pWidget->hide();
    if (m_pThrottleSlider)
        m_pThrottleSlider->setSliderVisible(false);
    for (RepairSlot& slot : m_repairSlots)
        if (slot.cell)
            slot.cell->hide();
    m_bForceShowRetreat = false;
}

void StaticPanel::update()
{
    // The show methods called below use the widgets without null checks, so they need a fully
    // built panel.
    if (!m_pRoot)
        return;
    // An armed attack keeps the weapon row as it stood when it was armed.
    if (!m_bAttackArmed)
        for (uint32_t k = 0; k < m_weaponSlots.GetSize(); ++k) {
            // Every cell is detached, and only the slots filled again in this frame return to the
            // row.
            m_weaponSlots[k].cell->unparent();
            m_weaponSlots[k].background->hide();
        }
    // An empty list that outlives the call, so that the reference below can bind to either list
    // without a copy.
    static const std::vector<CNavalObject*> s_none;
    const std::vector<CNavalObject*>& vessels = m_pSelection ? m_pSelection->selectedVessels() : s_none;
    if (vessels.empty())
        showNoVessel();
    else if (vessels.size() == 1)
        showOneVessel(*vessels.front());
    else
        showSeveralVessels(vessels);
}

// Without a map there is no world to ask, and the metric factor is used.
float StaticPanel::speedFactor() const
{
    return m_pMap ? m_pMap->getWorld().speedFactor() : World::kMetricSpeed;
}

void StaticPanel::showNoVessel()
{
    m_pNavalPanel->setSprite(m_pNavalPanelEmpty, false);
    m_labels[0]->setText("0");
    m_labels[1]->hide();
    m_labels[2]->hide();
    m_pCommandRow->hide();
    m_pFormationRow->hide();
    m_pThrottleSlider->setSliderVisible(false);
    for (RepairSlot& slot : m_repairSlots)
        slot.cell->hide();
    m_pHealthBar->hide();
}

void StaticPanel::passThrottle(CNavalObject& vessel)
{
    if (!m_bThrottleChanged)
        return;
    // Cleared before the checks, so a request is used up even when the vessel has no naval AI or
    // the level is refused.
    m_bThrottleChanged = false;
    const float t = m_fRequestedThrottle;
    NAI::CNavalAI* pAI = AiOf(vessel);
    // Astern is not an order the AI takes.
    if (!pAI || !(t > 0.0f || std::fabs(t) < 1e-6f))
        return;
    // The level is a share of the top speed: 0.5 with a maximum of 20 orders 10.
    const float v = vessel.GetMaxPhysicalSpeed() * t;
    // A vessel on its way to a point is given the same target again with the new speed, so that it
    // keeps its destination; others are told to move forward.
    if (pAI->GetRouteKind() == kRouteToPoint) {
        const float2 target = pAI->GetTargetPos();
        pAI->Retreat(v, target.x, target.y);
    } else {
        pAI->MoveForward(v);
    }
}

// The slots are, in order, machines, fire and the value of GetDamage(), which is read here as a
// condition where higher is better. The same index goes to repairShareOf(), so the order must
// match there.
void StaticPanel::showRepairStates(const CNavalObject& vessel)
{
    const float machines = MachineHealth(vessel);
    // A negative machine health is shown as full condition rather than as critical.
    const float conditions[3] = {machines < 0.0f ? 1.0f : machines, IsVesselBurning(vessel) ? kBurningCondition : 1.0f,
                                 vessel.GetDamage()};
    for (int32_t i = 0; i < 3; ++i) {
        RepairSlot& slot = m_repairSlots[size_t(i)];
        slot.cell->show();
        const float c = conditions[i];
        // The upper limit is inclusive and the lower one is not: 0.8 is good, 0.5 normal and
        // exactly 0.4 critical.
        slot.status->setSprite(c >= kRepairGoodFrom ? m_pRepairGood
                               : c > kRepairNormalAbove ? m_pRepairNormal
                                                        : m_pRepairCritical,
                               false);
        slot.button->setDown(std::fabs(repairShareOf(vessel, i) - kRunningRepairShare) < 1e-6f);
    }
}

void StaticPanel::showOneVessel(CNavalObject& vessel)
{
    m_pNavalPanel->setSprite(m_pNavalPanelFull, false);
    // Comes before the slider is set back to the vessel's own speed, and takes the request left by
    // setThrottle().
    passThrottle(vessel);
    m_pThrottleSlider->setSliderVisible(true);
    setThrottle(vessel.GetSpeed(), false);
    m_labels[0]->show();
    SetNumber(*m_labels[0], "%ld", std::min(std::lround(HorizontalSpeed(vessel) * speedFactor()), kMaxSpeedShown));
    m_labels[2]->show();
    SetNumber(*m_labels[2], "%ld", long(std::min(vessel.GetCrewCount(), kMaxCrewShown)));
    m_labels[1]->hide();
    // The name is kept up to date although the label is hidden.
    m_labels[1]->setText(GroupManager::displayNameOf(vessel).c_str());
    m_pHealthBar->show();
    // The bar is touched only when the value really differs from the one it shows.
    if (std::fabs(m_pHealthBar->getScaler() - vessel.GetDamage()) > 1e-6f)
        m_pHealthBar->setScaler(vessel.GetDamage());
    showRepairStates(vessel);

    const NAI::CAttackControl* pAttack = AttackOf(vessel);
    // The fixed count of 1 keeps the all-weapons slot in the row and pickable.
    showWeaponSlot(1, 0, false);
    for (int32_t k = 1; k <= kWeaponRows; ++k) {
        // Stays -1 for a weapon the vessel lacks, which leaves the slot out; a vessel holding all
        // fire shows 0 instead.
        int32_t n = -1;
        if (pAttack && pAttack->GetWeaponCount(k) > 0)
            n = HoldsAllFire(*pAttack) ? 0 : pAttack->GetAmmoCount(k);
        showWeaponSlot(n, k, false);
    }
    // The remaining share becomes a whole percentage, with the fraction cut off: 0.5 shows as 50%.
    showWeaponSlot(int32_t(vessel.GetRemainSmokeTender() * 100.0f), kSmokeSlot, true);

    // An array of one lets the single vessel share the code written for a group. Here one running
    // tender is enough to press the smoke button; for a group all of them must run.
    CNavalObject* const one[1] = {&vessel};
    showWeaponButtons(one, 1, TendersRunning(vessel, true));
    const uint32_t states = CommandStatesOf(vessel);
    showCommandButtons(states, (states & kSeesEnemy) != 0);
    m_pCommandRow->show();
    m_pFormationRow->hide();
}

// Folds the selection into sums, shared states and a leader in one pass, then shows the results.
// It divides by the number of vessels, so the list must not be empty; update() calls it with two
// or more.
void StaticPanel::showSeveralVessels(const std::vector<CNavalObject*>& vessels)
{
    const size_t n = vessels.size();
    float speedSum = 0.0f, smokeSum = 0.0f;
    int32_t tenderCarriers = 0;
    std::array<int32_t, kWeaponRows + 1> totals;
    // -1 means that no vessel carries the weapon, which keeps its slot out of the row.
    totals.fill(-1);
    // Starts with every button state set and is narrowed by each vessel, so a command button is
    // pressed only if all vessels share its state.
    uint32_t allStates = kCrewInside | kMovingAhead | kZigzagging | kRetreating;
    bool anySees = false, allTendersRunning = true;
    CNavalObject* pLeader = nullptr;
    for (CNavalObject* pVessel : vessels) {
        speedSum += HorizontalSpeed(*pVessel);
        if (const NAI::CAttackControl* pAttack = AttackOf(*pVessel))
            for (int32_t k = 1; k <= kWeaponRows; ++k) {
                if (pAttack->GetWeaponCount(k) == 0)
                    continue;
                // Raises -1 to 0 before adding, so a carried weapon gets a slot even when every
                // carrier holds fire. Carriers with 20 and 30 rounds, the second holding fire,
                // give 20.
                totals[size_t(k)] = std::max(totals[size_t(k)], 0);
                if (!HoldsAllFire(*pAttack))
                    totals[size_t(k)] += pAttack->GetAmmoCount(k);
            }
        smokeSum += pVessel->GetRemainSmokeTender();
        tenderCarriers += HasSmokeTender(*pVessel) ? 1 : 0;
        // A vessel without tenders answers true here and so does not spoil the result for the
        // others.
        allTendersRunning = allTendersRunning && TendersRunning(*pVessel, false);
        const uint32_t states = CommandStatesOf(*pVessel);
        allStates &= states;
        anySees = anySees || (states & kSeesEnemy) != 0;
        const NAI::CNavalAI* pAI = AiOf(*pVessel);
        // The first leader found in selection order is kept.
        if (!pLeader && pAI && pAI->GetStatus() == NAI::StatusLeader)
            pLeader = pVessel;
    }
    m_pNavalPanel->setSprite(m_pNavalPanelEmpty, false);
    m_pThrottleSlider->setSliderVisible(false);
    m_labels[0]->show();
    SetNumber(*m_labels[0], "%ld", std::min(std::lround(speedSum / float(n) * speedFactor()), kMaxSpeedShown));
    m_labels[1]->hide();
    m_labels[2]->hide();
    for (RepairSlot& slot : m_repairSlots)
        slot.cell->hide();
    m_pHealthBar->hide();

    showWeaponSlot(1, 0, false);
    for (int32_t k = 1; k <= kWeaponRows; ++k)
        showWeaponSlot(totals[size_t(k)], k, false);
    // Averaged over the vessels that have tenders, not over all: shares of 1.0 and 0.5 beside a
    // vessel without tenders show 75%.
    showWeaponSlot(tenderCarriers > 0 ? int32_t(smokeSum / float(tenderCarriers) * 100.0f) : 0, kSmokeSlot, true);
    showWeaponButtons(vessels.data(), n, allTendersRunning);
    showCommandButtons(allStates, anySees);
    // Must follow showCommandButtons(), which releases the formation buttons as well and would
    // undo the one pressed here.
    showLeaderFormation(vessels, pLeader);
    m_pCommandRow->show();
    m_pFormationRow->show();
}

void StaticPanel::showWeaponButtons(CNavalObject* const* ppVessels, size_t n, bool bSmokePressed)
{
    // One vessel attacking with all weapons presses slot 0, while the group buttons below need
    // every vessel to agree.
    bool anyAll = false;
    for (size_t i = 0; i < n; ++i)
        anyAll = anyAll || AttacksWith(*ppVessels[i], NAI::AttackAll);
    m_weaponSlots[0].button->setDown(anyAll);
    for (int32_t k = 1; k <= kWeaponRows; ++k) {
        bool everyAttacks = true, everyHolds = true;
        for (size_t i = 0; i < n; ++i) {
            everyAttacks = everyAttacks && AttacksWith(*ppVessels[i], k);
            // A vessel without attack control cannot hold fire, so it keeps the button from
            // blinking.
            const NAI::CAttackControl* pAttack = AttackOf(*ppVessels[i]);
            everyHolds = everyHolds && pAttack && HoldsFire(*pAttack, k);
        }
        ToggleButton& button = *m_weaponSlots[uint32_t(k)].button;
        // An attack takes precedence over held fire, so a button never blinks while every vessel
        // attacks with its group.
        if (everyAttacks) {
            button.setDown(true);
            SetBlinking(button, false);
        } else if (everyHolds) {
            // Only the blinking changes here; the pressed state is left as it was.
            SetBlinking(button, true);
        } else {
            SetBlinking(button, false);
            button.setDown(false);
        }
    }
    m_weaponSlots[uint32_t(kSmokeSlot)].button->setDown(bSmokePressed);
}

void StaticPanel::showCommandButtons(uint32_t states, bool bSomeSeesEnemy)
{
    // Runs to the end of the button array, so the formation buttons are released too.
    for (int32_t i = kCrewButton; i < kButtonCount; ++i)
        m_buttons[size_t(i)]->setDown(false);
    m_buttons[size_t(kCrewButton)]->setDown((states & kCrewInside) != 0);
    m_buttons[size_t(kForwardButton)]->setDown((states & kMovingAhead) != 0);
    m_buttons[size_t(kZigzagButton)]->setDown((states & kZigzagging) != 0);
    // Retreat is offered while some vessel sees an enemy, or when a script
    // insists.
    ToggleButton& retreat = *m_buttons[size_t(kRetreatButton)];
    if (!m_bForceShowRetreat && !bSomeSeesEnemy) {
        retreat.hide();
        return;
    }
    retreat.show();
    retreat.setDown((states & kRetreating) != 0);
}

void StaticPanel::showLeaderFormation(const std::vector<CNavalObject*>& vessels, CNavalObject* pLeader)
{
    NAI::CNavalAI* pAI = pLeader ? AiOf(*pLeader) : nullptr;
    if (!pAI)
        return;
    std::array<CNavalObject*, NAI::CNavalAI::kMaxChildVessels> members{};
    const uint32_t count = pAI->GetChildVessels(members.data(), uint32_t(members.size()));
    // Together with the loop below this demands that the selection be the leader and its whole
    // group: a leader with 3 children needs 4 vessels selected. Otherwise no formation is pressed.
    if (vessels.size() != size_t(count) + 1)
        return;
    for (CNavalObject* pVessel : vessels)
        if (pVessel != pLeader && std::find(members.begin(), members.begin() + count, pVessel) == members.begin() + count)
            return;
    const NAI::CNavalGroupControl* pGroup = pAI->GetNavalGroupControl();
    // Without a group control the code is 0, which matches no case and leaves the buttons
    // released.
    const int32_t code = pGroup ? int32_t(pGroup->GetCurrentFormation()) : 0;
    int32_t button = -1;
    // The formation codes do not follow the button order, so each one is mapped by hand to an
    // index from 8 to 11.
    switch (code) {
    case 1:
        button = 10;
        break;
    case 2:
        button = 9;
        break;
    case 4:
        button = 11;
        break;
    // The AI's own group routine forms the wedge of the angle formation.
    case int32_t(NAI::FormationType::Wedge):
    case 6:
        button = 8;
        break;
    default:
        break;
    }
    if (button >= 0)
        m_buttons[size_t(button)]->setDown(true);
}

} // namespace Gui
