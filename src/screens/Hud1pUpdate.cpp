/*
 * Carries the state of the context's focused station and vessel into the HUD's panels, once per
 * refresh. RefreshHud hides the HUD that the mode does not use and hands the first-person and
 * binocular views to UpdateFirstPersonHud. That one feeds the vessel's state to the left and
 * message panels, then fills the weapon panel according to which station has the focus: a weapon,
 * the torpedo sight or the cabin. Data runs from the vessel to the widgets, except for the
 * throttle, which goes from the static panel to the vessel. The binocular view fills the static
 * panel's weapon buttons last.
 */
#include "screens/Hud1pUpdate.h"

#include "ai/AttackType.h"
#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/LeftPanel.h"
#include "screens/Map.h"
#include "screens/ScreensHost.h"
#include "screens/MessagesPanel.h"
#include "screens/StaticPanel.h"
#include "screens/VesselCondition.h"
#include "screens/WeaponPanel.h"
#include "screens/World.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmedObjectWeaponSocket.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Gui {

namespace {

constexpr uint32_t kGood = 0xFF00FF00u;
constexpr uint32_t kWorn = 0xFFFFFF00u;
constexpr uint32_t kBad = 0xFFFF0000u;
// A part is repaired first while its share of the crew's effort is this.
constexpr float kPriorityShare = 0.6f;
// Tolerance for two float comparisons: a condition against 1, and a repair share against
// kPriorityShare.
constexpr float kIntact = 0.000001f;
// A reserve this large stands for an unlimited one.
constexpr int32_t kUnlimitedReserve = 99999;

// Grades a condition where 1 is whole: 0.8 is still good, 0.5 is worn, and 0.4 itself is already
// bad. A NaN fails both comparisons and comes out as bad.
uint32_t ConditionColour(float c)
{
    if (c >= 0.8f)
        return kGood;
    return c > 0.4f ? kWorn : kBad;
}

// The panel's repair kinds run opposite to the vessel's shares, so 2 - kind mirrors the index:
// kind 0 reads share 2. The kind must lie in 0 to 2. The test is for equality with the priority
// share, so a larger share does not count.
bool HasPriority(const CNavalObject& vessel, int32_t kind)
{
    // The vessel keeps its shares hull, fire, machinery.
    return std::fabs(vessel.GetRepairShare(2 - kind) - kPriorityShare) < kIntact;
}

// Colours and blink flags are both passed in the order engines, fire, hull. A light blinks while
// its part is impaired and also comes first in the repair.
void UpdateStatus(MessagesPanel& panel, const CNavalObject& vessel)
{
    // A dead vessel shows three steady bad lights, and none of its remaining state is read.
    if (vessel.IsDead()) {
        panel.setStatusColours(kBad, kBad, kBad);
        panel.setStatusBlink(false, false, false);
        return;
    }
    // A negative machine health is taken as fully intact, so the engine light shows good and
    // cannot blink.
    const float machines = MachineHealth(vessel);
    const float engines = machines < 0.0f ? 1.0f : machines;
    // The value is used as remaining health despite the getter's name: 1 means an undamaged hull,
    // and lower is worse.
    const float hull = vessel.GetDamage();
    const bool burning = IsVesselBurning(vessel);
    panel.setStatusColours(ConditionColour(engines), burning ? kBad : kGood, ConditionColour(hull));
    panel.setStatusBlink(std::fabs(engines - 1.0f) > kIntact && HasPriority(vessel, StaticPanel::kRepairEngine),
                         burning && HasPriority(vessel, StaticPanel::kRepairFire),
                         std::fabs(hull - 1.0f) > kIntact && HasPriority(vessel, StaticPanel::kRepairHull));
}

// Without a screen or a map there is no world to ask, so the metric factor is used.
float MapSpeedFactor(const Hud& context)
{
    IngameScreen* pScreen = context.getScreen();
    Map* pMap = pScreen ? pScreen->getMap() : nullptr;
    return pMap ? pMap->getWorld().speedFactor() : World::kMetricSpeed;
}

// A throttle the player moved on the static panel reaches the vessel once;
// a speed-level button takes the helm from the vessel's AI first.
void ApplyRequestedThrottle(const Hud& context, CNavalObject& vessel)
{
    StaticPanel* pPanel = context.getStaticPanel();
    if (!pPanel || !pPanel->m_bThrottleChanged)
        return;
    // Clearing the flag makes the request a single event; left set, it would overwrite the
    // vessel's speed on every refresh.
    pPanel->m_bThrottleChanged = false;
    if (pPanel->m_bThrottleFromButton)
        if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(vessel.GetAI()))
            pAI->LockControl();
    vessel.SetSpeed(pPanel->m_fRequestedThrottle);
    // Reset so that a later throttle change that did not come from a button leaves the AI's
    // control alone.
    pPanel->m_bThrottleFromButton = false;
}

// Both panels are dereferenced unchecked, so the HUD must already hold them. The throttle is
// applied before the velocity is read for the speed sample.
void UpdateVessel(Hud& context, Hud1p& hud, CNavalObject& vessel)
{
    LeftPanel& left = *hud.getLeftPanel();
    MessagesPanel& messages = *hud.getMessagesPanel();
    hud.setCompassDirection(vessel.GetDirection());
    hud.setCrewCount(vessel.IsDead() ? 0 : vessel.GetCrewCount());
    ApplyRequestedThrottle(context, vessel);
    // A network client knows other vessels' motion from samples only.
    const float3 v = NavalServices::Get().IsNetworkClient() ? vessel.GetAvgVelocity() : vessel.GetVelocity();
    // The vertical part is left out, so rising and falling does not count as speed. A velocity of
    // (3, 1, 4) gives 5 before the map's factor is applied.
    left.addSpeedSample(std::sqrt(v.x * v.x + v.z * v.z) * MapSpeedFactor(context));
    left.setHealth(vessel.GetDamage());
    GroupsPanel2* pGroups = FindGroupsPanel();
    left.setBoatIcon(pGroups ? pGroups->findPicture(&vessel) : nullptr);
    messages.setUnitName(vessel.GetName());
    left.setRadarOff(!vessel.IsRadarEnabled());
    UpdateStatus(messages, vessel);
}

// Visits the weapons in the order of the component list, which matters to callers that treat the
// first or last launcher specially. Other components, empty sockets and objects that are not a
// CWeaponObject drop out through the null casts.
template <class Visit>
void ForEachWeapon(const CNavalObject& vessel, Visit&& visit)
{
    for (CNavalComponent* p : vessel.GetComponentList()) {
        const auto* pSocket = dynamic_cast<const CArmedObjectWeaponSocket*>(p);
        if (auto* pWeapon = pSocket ? dynamic_cast<CWeaponObject*>(pSocket->GetWeaponObject()) : nullptr)
            visit(*pWeapon);
    }
}

void ShowWeapon(WeaponPanel& panel, const CWeaponObject& weapon)
{
    panel.setAmmoCount(weapon.GetAmmoCount(), false);
    panel.setAmmoReserve(weapon.GetAmmoReserve());
    panel.setReloadProgress(weapon.GetLoadingProgress());
    panel.setHeat(weapon.GetHeat());
}

void ShowTorpedoes(WeaponPanel& panel, const CNavalObject& vessel)
{
    TorpedoTally tally;
    ForEachWeapon(vessel, [&](const CWeaponObject& weapon) {
        if (weapon.isTorpedoLauncher())
            tally.add(weapon.GetAmmoCount(), weapon.GetAmmoReserve(), weapon.GetLoadingProgress());
    });
    panel.setAmmoCount(tally.count, false);
    // Launchers with 2 and 1 loaded and reserves of 4 and 6 show as 3 and 6, since the tally keeps
    // the last reserve. A reserve of 0, which is also the result without launchers, is replaced by
    // the panel's no-reserve value.
    panel.setAmmoReserve(tally.reserve == 0 ? WeaponPanel::kNoReserve : tally.reserve);
    panel.setReloadProgress(tally.progress);
}

// The second panel gets the depth charges as one total, the main panel the remaining smoke.
void ShowCabin(WeaponPanel& main, WeaponPanel& second, const CNavalObject& vessel)
{
    int32_t charges = 0;
    bool first = true;
    ForEachWeapon(vessel, [&](const CWeaponObject& weapon) {
        if (!weapon.isDepthChargeLauncher())
            return;
        // The reserve is counted for the first launcher alone, the loaded charges for every one.
        // Two launchers with 2 loaded and a reserve of 10 each make 14, not 24.
        if (first) {
            const int32_t reserve = weapon.GetAmmoReserve();
            // An unlimited reserve adds nothing; otherwise its marker value would swamp the number
            // of loaded charges.
            charges += reserve >= kUnlimitedReserve ? 0 : reserve;
            first = false;
        }
        charges += weapon.GetAmmoCount();
    });
    second.setAmmoCount(std::max(charges, 0), false);
    second.setAmmoReserve(WeaponPanel::kNoReserve);
    const float smoke = vessel.GetRemainSmokeTender() * 100.0f;
    // The scaled value is cut, not rounded: 0.375 becomes 37.5 and shows as 37. Non-finite values
    // are replaced and the rest clamped before the cast, because converting a float outside the
    // integer's range is undefined.
    main.setAmmoCount(std::isfinite(smoke) ? int32_t(std::clamp(smoke, -1.0e6f, 1.0e6f)) : 0, true);
    main.setAmmoReserve(WeaponPanel::kNoReserve);
}

// The binocular view steps through the guns first, then the torpedoes, the
// depth charges and last the rockets.
constexpr std::array<int32_t, 6> kBinocularRows = {NAI::AttackLightGun, NAI::AttackFlakGun, NAI::AttackHeavyGun,
                                                   NAI::AttackTorpedo,  NAI::AttackBomb,    NAI::AttackRocket};

// The weapon row the binocular view borrows: the controlled vessel's attack
// rows, a row it lacks left out, every count 0 while its AI holds all fire.
void ShowBinocularWeapons(Hud& context)
{
    StaticPanel* pPanel = context.getStaticPanel();
    if (!pPanel)
        return;
    // Cleared before the vessel and its AI are looked up, so that the early return below leaves an
    // empty row instead of the previous vessel's buttons.
    pPanel->clearWeaponButtons();
    const auto* pVessel = dynamic_cast<const CNavalObject*>(context.m_naval.Get());
    const auto* pAI = pVessel ? dynamic_cast<const NAI::CNavalAI*>(pVessel->GetAI()) : nullptr;
    const NAI::CAttackControl* pAttack = pAI ? pAI->GetAttackControl() : nullptr;
    if (!pAttack)
        return;
    // The AttackNone row acts as the master switch: while it is disabled, every row counts as
    // holding fire.
    const bool holdsFire = !pAttack->IsRowEnabled(NAI::AttackNone);
    for (const int32_t k : kBinocularRows) {
        // -1 marks a row for which the vessel has no weapon. It differs from 0, which means a
        // weapon that is out of ammunition or held back.
        int32_t count = -1;
        if (pAttack->GetWeaponCount(k) > 0)
            count = holdsFire ? 0 : pAttack->GetAmmoCount(k);
        pPanel->setWeaponButton(count, k, pAttack->IsFiringActive(k));
    }
}

} // namespace

void UpdateFirstPersonHud(Hud& context)
{
    Hud1p* pHud = context.m_pHud1p.Get();
    const int32_t mode = context.getMode();
    if (!pHud || (mode != Hud::kFirstPerson && mode != Hud::kBinocular))
        return;
    CAbstract3DObject* pView = context.m_focus.Get();
    if (!pView)
        return;
    // May be null while a station is in focus. A focused weapon is still shown then, but the
    // torpedo sight and the cabin need the vessel.
    auto* pVessel = dynamic_cast<CNavalObject*>(context.m_naval.Get());
    if (pVessel)
        UpdateVessel(context, *pHud, *pVessel);
    WeaponPanel& main = *pHud->getWeaponPanel();
    // The station is recognised by object identity. The focus is known to be non-null here, so a
    // station missing from the context cannot match it.
    if (pView == context.m_weapon.Get()) {
        if (const auto* pWeapon = dynamic_cast<const CWeaponObject*>(pView))
            ShowWeapon(main, *pWeapon);
    } else if (pView == context.m_torpedoSight.Get() && pVessel) {
        ShowTorpedoes(main, *pVessel);
    } else if (pView == context.m_cabin.Get() && pVessel) {
        ShowCabin(main, *pHud->getSecondWeaponPanel(), *pVessel);
    }
    pHud->getMessagesPanel()->closeWhenIdle(context.m_fLastMessageTime);
    if (mode == Hud::kBinocular)
        ShowBinocularWeapons(context);
}

namespace {

void HideIfShown(Widget* pWidget)
{
    if (pWidget && pWidget->visibleFlag())
        pWidget->hide();
}

} // namespace

void RefreshHud(Hud& context)
{
    if (!ScreensHost::framework().isIngameScreenCurrent())
        return;
    // Only the HUD the mode does not show is hidden: hiding the shown one
    // every frame would take the focus from its widgets each time.
    const int32_t mode = context.getMode();
    // A first-person mode without a station in focus counts as not shown: the HUD is hidden below
    // and no update runs.
    const bool bFirstPerson = (mode == Hud::kFirstPerson || mode == Hud::kBinocular) && context.m_focus.Get();
    if (mode != Hud::kThirdPerson)
        HideIfShown(context.m_pHud3p.Get());
    if (!bFirstPerson)
        HideIfShown(context.m_pHud1p.Get());
    if (mode == Hud::kThirdPerson) {
        // The tactical view serves the selection, not one vessel.
        context.m_naval.Reset();
        if (Hud3p* pHud3p = context.m_pHud3p.Get()) {
            pHud3p->show();
            if (const RefPtr<StaticPanel> pPanel = pHud3p->getStaticPanel())
                pPanel->update();
        }
        return;
    }
    if (!bFirstPerson)
        return;
    if (context.m_pHud1p)
        context.m_pHud1p->show();
    UpdateFirstPersonHud(context);
}

} // namespace Gui
