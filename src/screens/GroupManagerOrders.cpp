// The orders the player gives the selected units from the static panel's
// buttons, and the units' reports of a lost radio or radar. Orders reach
// the vessels only through their naval AI.
#include "screens/GroupManager.h"

#include "ai/CFilter.h"
#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalGroupControl.h"
#include "ai/FormationTypes.h"
#include "config/Dictionary.h"
#include "crew/CNavalCrew.h"
#include "gui/Cursor.h"
#include "gui/ToggleButton.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Gui {

namespace {

// Handed to RetreatFrom by retreat(), and only for units whose target filter holds at least one
// target.
constexpr float kRetreatDistance = 3000.0f;
// Speed -1: the vessel's own cruising speed.
constexpr float kOwnSpeed = -1.0f;
// Kind 7 is handled apart from the others: weaponClicked acts on it alone, and holdFire sends it
// to the smoke components, while kinds 0 to 6 go to the attack control.
constexpr int32_t kSmokeKind = 7;
// The static panel's "crew inside" button.
constexpr size_t kCrewButton = 4;

// The printf conversions of a format, in order ("%%" is none).
std::vector<char> Conversions(const char* psz)
{
    // A null format gives an empty list, the same as a text without conversions. "%-5.2f of %s"
    // gives f and s.
    std::vector<char> out;
    for (; psz && *psz; ++psz) {
        if (*psz != '%')
            continue;
        ++psz;
        // Flags, width, precision and length letters are skipped to reach the conversion letter.
        // The test of *psz must come first, because strchr also finds the terminating zero and the
        // loop would then run past the end.
        while (*psz && std::strchr("-+ #0123456789.lhz", *psz))
            ++psz;
        // A lone "%" at the end of the text stops the scan here; the for loop's own ++psz would
        // otherwise step over the terminator.
        if (!*psz)
            break;
        if (*psz != '%')
            out.push_back(*psz);
    }
    return out;
}

// The two loss texts, looked up once per run.
const StringA& LossFormat(int32_t nIndex)
{
    // Each text is both the dictionary key and the fallback when its translation does not fit. The
    // results are kept in statics, so the reference returned stays valid and later losses need no
    // lookup.
    static const StringA s_keys[2] = {"Radio destroyed on '%s'", "Radar destroyed on '%s'"};
    static StringA s_texts[2];
    static bool s_bLooked = false;
    if (!s_bLooked) {
        s_bLooked = true;
        for (int i = 0; i < 2; ++i)
            s_texts[i] = GroupManager::checkedFormat(s_keys[i], Dictionary::Instance().Translate(s_keys[i]));
    }
    // Index 0 is the radio; any other value gives the radar text, so the array is not read out of
    // bounds.
    return s_texts[nIndex == 0 ? 0 : 1];
}

// The vessel is ordered to where it is now, which ends a move or retreat.
void StopWhereItIs(NAI::CNavalAI& ai, const CNavalObject& vessel)
{
    // There is no separate stop order here: a Retreat to the vessel's own x and z replaces the
    // destination it was heading for.
    const float3 at = vessel.GetPosition();
    ai.Retreat(kOwnSpeed, at.x, at.z);
}

} // namespace

// The result is used as a printf format, so a translation must take the same arguments in the same
// order as its key. For a key with one %s, a translation with %d or with no conversion is dropped
// and the key itself is returned.
StringA GroupManager::checkedFormat(const StringA& key, const StringA& translation)
{
    return Conversions(key.c_str()) == Conversions(translation.c_str()) ? translation : key;
}

// The common condition of the panel's orders. Unlike pointerGate it also wants a selection and no
// band being drawn, but it does not ask whether the map is maximised.
bool GroupManager::orderGate() const
{
    Cursor* pCursor = ScreensHost::framework().cursor();
    return pCursor && pCursor->visibleFlag() && ScreensHost::framework().isIngameScreenCurrent() &&
           !m_selection.empty() && !isBandSelectionShown();
}

// Sorts a selection so that an order given to a leader is not repeated to the members of its
// group. With A a leader, B its member and C alone, {B, A, C} gives leaders {A} and others {C}. A
// member whose leader is not selected counts among the others.
void GroupManager::splitLeadersAndOthers(const Units& selection, Units& leaders, Units& others)
{
    leaders.clear();
    others.clear();
    // Units beyond the first kMaxUnits end up in neither list.
    const size_t n = std::min(selection.size(), kMaxUnits);
    Units members;
    for (size_t i = 0; i < n; ++i)
        if (NAI::CNavalAI* pAI = aiOf(selection[i]); pAI && pAI->GetStatus() == kLeader) {
            leaders.push_back(selection[i]);
            Units group;
            pAI->AppendChildVessels(group);
            if (group.size() > NAI::CNavalAI::kMaxChildVessels)
                group.resize(NAI::CNavalAI::kMaxChildVessels);
            members.insert(members.end(), group.begin(), group.end());
        }
    // This needs a second pass: a member may stand before its leader in the selection, so the
    // member list has to be complete before anyone is sorted out by it.
    for (size_t i = 0; i < n; ++i) {
        CNavalObject* p = selection[i];
        if (std::find(leaders.begin(), leaders.end(), p) == leaders.end() &&
            std::find(members.begin(), members.end(), p) == members.end())
            others.push_back(p);
    }
}

// Dissolves the groups the vessels are in and builds one new group from them. It returns the new
// leader, or null when there are no vessels or the first one has no AI.
CNavalObject* GroupManager::makeFormation(int32_t nCode, const Units& vessels)
{
    if (vessels.empty())
        return nullptr;
    // Code 0 keeps the present formation: that of the first leader found, read while the old
    // groups still stand. A leader in formation 3 gives 3; no leader, or a leader whose formation
    // is 0, gives 1.
    if (nCode == 0) {
        nCode = 1;
        for (CNavalObject* p : vessels)
            if (NAI::CNavalAI* pAI = aiOf(p); pAI && pAI->GetStatus() == kLeader) {
                if (const NAI::CNavalGroupControl* pGroup = pAI->GetNavalGroupControl())
                    if (int32_t n = int32_t(pGroup->GetCurrentFormation()); n != 0)
                        nCode = n;
                break;
            }
    }
    for (CNavalObject* p : vessels)
        leaveGroup(p);
    CNavalObject* pLeader = nullptr;
    // With the automatic code MakeGroupWithFormation returns the leader; otherwise the first
    // vessel of the list leads.
    if (nCode == kAutoFormation) {
        pLeader = NAI::CNavalAI::MakeGroupWithFormation(vessels, nullptr, int32_t(NAI::FormationType::Wedge));
    } else if (NAI::CNavalAI* pFirst = aiOf(vessels.front())) {
        NAI::CNavalAI::MakeGroup(pFirst, Units(vessels), 0.0f);
        pFirst->SetFormation(nCode);
        // The group is the player's own.
        pFirst->SetWasLeader(true);
        pLeader = vessels.front();
    }
    // The list passed in may be m_selection itself, which refresh() can shrink, so the leader is
    // taken from it beforehand and the list is not read again.
    refresh();
    return pLeader;
}

void GroupManager::pressFormation(int32_t nCode)
{
    if (!orderGate())
        return;
    if (CNavalObject* pLeader = makeFormation(nCode, m_selection)) {
        ScreensHost::Client& client = ScreensHost::client();
        // The variable has to be set before the script runs, since the script reaches the vessel
        // by that name.
        client.setMissionVariable("__focusedNaval_", pLeader);
        client.runInMissionNamespace("__focusedNaval_.grabTacticFocusWithoutCamera()");
    }
}

// Works as a toggle for each unit: one that is already retreating is stopped where it is, the
// others retreat if they have something to retreat from.
void GroupManager::retreat()
{
    if (!orderGate())
        return;
    // The loop walks a copy, so a change to m_selection while orders are given cannot invalidate
    // it. The other order loops copy it for the same reason.
    for (CNavalObject* pUnit : Units(m_selection)) {
        NAI::CNavalAI* pAI = aiOf(pUnit);
        if (!pAI)
            continue;
        pAI->StopControl();
        if (pAI->GetBehaviour() == NAI::BehaviorRetreat) {
            StopWhereItIs(*pAI, *pUnit);
            continue;
        }
        const NAI::CFilter* pFilter = pAI->GetTargetFilter();
        // A unit is blind without a filter or when its ships, aircraft and bases add up to 0. One
        // aircraft alone is enough to retreat from.
        const bool bBlind = !pFilter || (pFilter->GetCount(NAI::CFilter::kNavals) + pFilter->GetCount(NAI::CFilter::kAirPlanes) +
                                             pFilter->GetCount(NAI::CFilter::kBases) ==
                                         0);
        // The message comes once for each blind unit, and the loop goes on, so the units that do
        // see a target still retreat.
        if (bBlind) {
            if (Hud* pHud = hudContext())
                pHud->addMessage(Dictionary::Instance().Translate("I do not see anyone"));
            continue;
        }
        pAI->RetreatFrom(kRetreatDistance);
    }
}

void GroupManager::zigzag()
{
    if (!orderGate())
        return;
    for (CNavalObject* pUnit : Units(m_selection))
        if (NAI::CNavalAI* pAI = aiOf(pUnit)) {
            pAI->StopControl();
            // Only units outside a group change their zigzag, and each flips its own state, so a
            // mixed selection stays mixed. StopControl has by then reached leaders and members
            // too.
            if (pAI->GetStatus() == kCommon)
                pAI->SetZigZag(!pAI->IsZigZag());
        }
}

// Runs in two steps: first every selected unit drops its route and ends a move to a point, then
// leaders and ungrouped units get the order to go ahead or, if they already keep their heading, to
// stop.
void GroupManager::moveAhead()
{
    if (!orderGate())
        return;
    for (CNavalObject* pUnit : Units(m_selection))
        if (NAI::CNavalAI* pAI = aiOf(pUnit)) {
            pAI->ClearWaypoints();
            pAI->m_signalWaypointsChanged.emit(0);
            // A vessel evading a torpedo counts as moving when the move is what it has in mind to
            // resume; otherwise it would take the old move up again after the evasion.
            const int32_t b = pAI->GetBehaviour();
            if (b == NAI::BehaviorMoveToPoint ||
                (b == NAI::BehaviorTorpedoEvasion && pAI->GetInMindBehavior() == NAI::BehaviorMoveToPoint))
                StopWhereItIs(*pAI, *pUnit);
        }
    Units leaders, others;
    splitLeadersAndOthers(m_selection, leaders, others);
    const auto ahead = [](CNavalObject* pUnit) {
        NAI::CNavalAI* pAI = aiOf(pUnit);
        if (!pAI)
            return;
        if (pAI->GetBehaviour() == NAI::BehaviorKeepHeading)
            StopWhereItIs(*pAI, *pUnit);
        else
            pAI->MoveForward(kOwnSpeed);
    };
    for (CNavalObject* pLeader : leaders)
        ahead(pLeader);
    // These units are not covered by a selected leader. They leave any group they are in first, so
    // that each goes ahead on its own.
    for (CNavalObject* pOther : others) {
        leaveGroup(pOther);
        ahead(pOther);
    }
}

void GroupManager::crewInside()
{
    const StaticPanel* pStatic = staticPanel();
    const ToggleButton* pButton = pStatic ? pStatic->m_buttons[kCrewButton].Get() : nullptr;
    if (!orderGate() || !pButton)
        return;
    // The button's state is the order, the same for the whole selection: down hides the gunners,
    // up calls them back. Units whose crew manager is not a CNavalCrew are passed over.
    const bool inside = pButton->isDown();
    for (CNavalObject* pUnit : m_selection)
        if (auto* pCrew = dynamic_cast<CNavalCrew*>(pUnit->GetCrewManager())) {
            pCrew->HideHeavyGunners(inside);
            pCrew->HideFlakGunners(inside);
            pCrew->HideLightGunners(inside);
        }
}

void GroupManager::weaponClicked(int32_t nKind)
{
    if (!orderGate() || nKind != kSmokeKind)
        return;
    ScreensHost::Client& client = ScreensHost::client();
    for (CNavalObject* pUnit : Units(m_selection)) {
        // One script variable serves all units in turn, so it is set again before each call.
        client.setMissionVariable("__vvttnavasmtender", pUnit);
        client.runInMissionNamespace("__vvttnavasmtender.switchSmokeTender()");
    }
}

// Kind 0 stops all weapons and drops the targets, 1 to 6 switch off one row of the attack control,
// and 7 stops the smoke.
void GroupManager::holdFire(int32_t nKind)
{
    if (!orderGate() || nKind < 0 || nKind > kSmokeKind)
        return;
    for (CNavalObject* pUnit : Units(m_selection)) {
        // Smoke is stopped on the components directly, so this also works for a unit without an
        // AI.
        if (nKind == kSmokeKind) {
            for (CNavalComponent* pComponent : pUnit->GetComponentList())
                if (auto* pTender = dynamic_cast<INavalSmokeTender*>(pComponent))
                    pTender->SetSmoking(false);
            continue;
        }
        NAI::CNavalAI* pAI = aiOf(pUnit);
        NAI::CAttackControl* pAttack = pAI ? pAI->GetAttackControl() : nullptr;
        if (!pAttack)
            continue;
        if (nKind == 0) {
            // Every target goes, then every kind of weapon holds.
            pAI->ClearAttackedEnemies();
            pAI->ReleaseEnemyList();
            pAttack->SetRowEnabled(NAI::AttackAll, false);
        } else {
            pAttack->SetRowEnabled(nKind, false);
        }
    }
}

// Has no orderGate of its own; callers check the pointer or panel state. It does refuse a target
// that is not an enemy, which lets onBaseLeftClick pass on whatever base was clicked.
void GroupManager::attackTarget(CAbstractInteractiveObject* pTarget, int32_t nKind)
{
    if (!pTarget || pTarget->IsPlayerControllable() || m_selection.empty() ||
        pTarget->GetRelation() != RELATION_ENEMY)
        return;
    for (CNavalObject* pUnit : Units(m_selection))
        if (NAI::CNavalAI* pAI = aiOf(pUnit)) {
            // The old route goes first and the unit leaves its group, so it attacks by itself and
            // neither waypoints nor a leader compete with the new order.
            pAI->ClearWaypoints();
            pAI->m_signalWaypointsChanged.emit(0);
            leaveGroup(pUnit);
            pAI->Attack(pTarget, nKind);
        }
    // Leaving groups can change who leads, so the buttons' icons and the focus are set anew.
    refresh();
}

// Checks only for null here; that the target is a friend is tested by onTargetRightClick before
// the call.
void GroupManager::defendTarget(CAbstractInteractiveObject* pTarget)
{
    if (!pTarget)
        return;
    for (CNavalObject* pUnit : Units(m_selection))
        if (NAI::CNavalAI* pAI = aiOf(pUnit)) {
            pAI->ClearWaypoints();
            pAI->m_signalWaypointsChanged.emit(0);
            leaveGroup(pUnit);
            pAI->Defend(pTarget);
        }
    refresh();
}

void GroupManager::deleteAllWaypoints()
{
    for (CNavalObject* pUnit : Units(m_selection))
        if (NAI::CNavalAI* pAI = aiOf(pUnit)) {
            pAI->ClearWaypoints();
            pAI->m_signalWaypointsChanged.emit(0);
        }
}

// Takes the route out, drops its end and puts the rest back: {A, B, C} is cleared, then A and B
// are pushed in their old order. Units without waypoints are left alone and send no signal.
void GroupManager::removeLastWaypoint()
{
    for (CNavalObject* pUnit : Units(m_selection)) {
        NAI::CNavalAI* pAI = aiOf(pUnit);
        if (!pAI || pAI->GetWayPointsCount() == 0)
            continue;
        std::vector<float2> points;
        pAI->GetWaypoints(points);
        if (!points.empty())
            points.pop_back();
        pAI->ClearWaypoints();
        pAI->m_signalWaypointsChanged.emit(0);
        for (const float2& p : points)
            pAI->PushWaypoint(p.x, p.y);
    }
}

void GroupManager::onSystemDestroyed(CNavalObject* pUnit, int32_t nIndex)
{
    const StringA& format = LossFormat(nIndex);
    StringA name = displayNameOf(*pUnit);
    // snprintf cuts a longer text at 511 characters and still terminates it, so a long name cannot
    // overrun the buffer.
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), name.c_str());
    if (Hud* pHud = hudContext())
        pHud->addMessage(text);
    if (IngameScreen* pScreen = ScreensHost::framework().ingameScreen())
        pScreen->createMessage(text, m_messageStyle);
}

} // namespace Gui
