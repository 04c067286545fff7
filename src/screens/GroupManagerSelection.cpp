// The group manager's selection, focus, view changes and cursor stack.
#include "screens/NavalLinesRenderer.h"

#include "platform/os/Random.h"
#include "screens/GroupManager.h"

#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "gui/Cursor.h"
#include "gui/UnitButton.h"
#include "naval/CNavalObject.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/MapCommandSignals.h"
#include "screens/ScreensHost.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_Tactic.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cstdlib>

namespace Gui {

namespace {

constexpr int32_t kLeftControlKey = 29;
constexpr int32_t kRightControlKey = 157;

// Without an input system the key counts as not held.
bool InputControlHeld()
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->IsKeyPairDown({kLeftControlKey, kRightControlKey});
}

// Not null at any time, since setControlHeldQuery puts the default back for null; ControlHeld
// therefore calls it without a test.
GroupManager::ControlHeldQuery s_pfnControlHeld = &InputControlHeld;

bool ControlHeld()
{
    return s_pfnControlHeld();
}

// Null when there is no world or its camera is not a CCamera, and callers test for that.
CCamera* GroupsCamera()
{
    CRootObject* pRoot = CRootObject::Current();
    return pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
}

} // namespace

Hud* GroupManager::hudContext()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

bool GroupManager::controlHeld()
{
    return ControlHeld();
}

void GroupManager::setControlHeldQuery(ControlHeldQuery pfnQuery) noexcept
{
    s_pfnControlHeld = pfnQuery ? pfnQuery : &InputControlHeld;
}

// Replaces the selection, or with Control changes it unit by unit. With {A, B} selected and no
// leaders involved, a request for {B, C} gives {B, C}, and with Control {A, C}. The request must
// be a list of its own, not m_selection, which is cleared and grown while the request is walked.
void GroupManager::selectRequested(Units& request)
{
    if (!ScreensHost::framework().isIngameScreenCurrent())
        return;
    if (request.empty()) {
        m_selection.clear();
    } else {
        const bool bControl = ControlHeld();
        if (!bControl)
            m_selection.clear();
        for (CNavalObject* pVessel : request) {
            // Without Control the selection was just emptied, so a vessel found here is a repeat
            // or came in with its leader's group, and it simply stays.
            if (isSelected(pVessel)) {
                if (bControl)
                    m_selection.erase(std::find(m_selection.begin(), m_selection.end(), pVessel));
                continue;
            }
            m_selection.push_back(pVessel);
            // Selecting a leader brings its whole group in. This also sorts m_selection, which
            // does no harm here as the loop walks the request.
            if (statusOf(pVessel) == kLeader)
                selectGroupOf(pVessel);
        }
    }
    // The caller reads the outcome back from its own list.
    request = m_selection;
    refresh();
}

// Adds the group of a leader or of any member to the selection; a vessel without a group changes
// nothing.
void GroupManager::selectGroupOf(CNavalObject* pVessel)
{
    NAI::CNavalAI* pAI = aiOf(pVessel);
    if (!pAI || pAI->GetStatus() == kCommon)
        return;
    // A member is led back to its leader first, because the list of child vessels is taken from
    // the leader's AI.
    CNavalObject* pLeader = pAI->GetStatus() == kLeader ? pVessel : pAI->GetLeaderVessel();
    if (NAI::CNavalAI* pLeaderAI = aiOf(pLeader)) {
        Units members;
        pLeaderAI->AppendChildVessels(members);
        // Only units are ever selected.
        for (CNavalObject* pMember : members)
            if (isUnit(pMember))
                m_selection.push_back(pMember);
        m_selection.push_back(pLeader);
    }
    // The group was appended without looking for repeats. unique only drops neighbours that are
    // equal, hence the sort, which leaves the selection ordered by pointer value and not by the
    // order of clicks.
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    refresh();
}

void GroupManager::selectAll()
{
    m_selection = m_units;
    if (m_pMapCommands)
        m_pMapCommands->selectionChanged.emit(m_selection);
    refresh();
}

// Brings buttons, route lines and focus in line with m_selection. It clears everything first and
// then sets only what holds now, so it can be called after any change of units, groups or radios.
void GroupManager::refresh()
{
    for (CNavalObject* pUnit : m_units)
        if (auto* pLines = NavalChilds::NavalLinesRenderer::findLinesRenderer(pUnit))
            pLines->setEnabled(false);
    for (CNavalObject* pUnit : m_units)
        if (UnitButton* pButton = buttonOf(pUnit)) {
            pButton->setDown(false);
            pButton->showLeaderIcon(false);
            pButton->showFlagshipIcon(false);
            pButton->setSoundSample(UnitButton::kOrdinaryClick);
        }
    // Units that are gone or have lost their radio cannot take orders and drop out. This must come
    // before the buttons are pressed down and the focus is chosen, as both go by the selection.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [this](CNavalObject* p) { return !isUnit(p) || !p->IsRadioEnabled(); }),
                      m_selection.end());
    for (CNavalObject* pUnit : m_units)
        if (UnitButton* pButton = buttonOf(pUnit))
            pButton->setOrdersBlocked(!pUnit->IsRadioEnabled());
    for (CNavalObject* pUnit : m_selection)
        if (UnitButton* pButton = buttonOf(pUnit))
            pButton->setDown(true);
    applyFocus(m_selection);
}

// Expects buttons and lines already reset by refresh(), as it only switches things on.
void GroupManager::applyFocus(const Units& selection)
{
    for (CNavalObject* pUnit : m_units) {
        UnitButton* pButton = buttonOf(pUnit);
        if (!pButton)
            continue;
        // The flagship icon wins: a flagship that also leads a group does not get the leader icon
        // as well.
        if (pUnit->IsFlagship()) {
            pButton->showFlagshipIcon(true);
            pButton->setSoundSample(UnitButton::kLeaderClick);
        } else if (statusOf(pUnit) == kLeader) {
            pButton->showLeaderIcon(true);
            pButton->setSoundSample(UnitButton::kLeaderClick);
        }
    }
    // With nothing selected the icons are still set, but the HUD and the script keep the focus
    // they had.
    if (selection.empty())
        return;
    // The first leader in the selection takes the focus, otherwise the first vessel: {A common, B
    // leader} gives B.
    CNavalObject* pFocus = selection.front();
    for (CNavalObject* pVessel : selection)
        if (statusOf(pVessel) == kLeader) {
            pFocus = pVessel;
            break;
        }
    ScreensHost::Client& client = ScreensHost::client();
    // Set before the script call further down, which finds the vessel through this name.
    client.setMissionVariable("__focusedNaval_", pFocus);
    if (Hud* pHud = hudContext()) {
        pHud->m_naval.Reset(pFocus);
        pHud->m_focus.Reset(pFocus);
    }
    client.runInMissionNamespace("__focusedNaval_.setFocus()");
    for (CNavalObject* pUnit : selection)
        if (auto* pLines = NavalChilds::NavalLinesRenderer::findLinesRenderer(pUnit))
            pLines->setEnabled(true);
}

void GroupManager::syncRadio()
{
    bool bStale = std::any_of(m_selection.begin(), m_selection.end(),
                              [](CNavalObject* p) { return !p->IsRadioEnabled(); });
    // The button's shadow should show exactly when the radio is out, so equal values mean it is
    // out of step: radio lost and no shadow yet is false == false.
    for (CNavalObject* pUnit : m_units)
        if (UnitButton* pButton = buttonOf(pUnit); pButton && pButton->isShadowShown() == pUnit->IsRadioEnabled())
            bStale = true;
    // refresh() also sets the focus again, so it runs only when something has changed.
    if (bStale)
        refresh();
}

void GroupManager::focusNext(bool bBackwards)
{
    const auto works = [](const CNavalObject* p) { return p && p->IsRadioEnabled(); };
    // Also returns for an empty unit list. Past this point at least one radio works, without which
    // the random search below would not end, and front() and the remainder by n are valid.
    if (std::none_of(m_units.begin(), m_units.end(), works))
        return;
    const int32_t n = int32_t(m_units.size());
    CNavalObject* pCurrent = !m_selection.empty() ? m_selection.front() : m_units.front();
    // Only when the starting unit has no radio is another drawn at random, until one with a
    // working radio comes up.
    while (!works(pCurrent))
        pCurrent = m_units[size_t(os::Random::Next() % n)];
    const int32_t cur = int32_t(std::find(m_units.begin(), m_units.end(), pCurrent) - m_units.begin());
    int32_t chosen = -1;
    if (!bBackwards) {
        // Looks from the next unit to the end and then from the start up to the present one. With
        // four units and cur 2 the order is 3, 0, 1, 2, and the first with a radio is taken.
        for (int32_t i = cur + 1; i < n && chosen < 0; ++i)
            if (works(m_units[size_t(i)]))
                chosen = i;
        for (int32_t i = 0; i <= cur && chosen < 0; ++i)
            if (works(m_units[size_t(i)]))
                chosen = i;
    } else {
        // The mirror image: with four units and cur 1 the order is 0, 3, 2, 1.
        for (int32_t i = cur - 1; i >= 0 && chosen < 0; --i)
            if (works(m_units[size_t(i)]))
                chosen = i;
        for (int32_t i = n - 1; i >= cur && chosen < 0; --i)
            if (works(m_units[size_t(i)]))
                chosen = i;
    }
    if (chosen < 0)
        chosen = cur;
    // Goes through the button's click, so stepping to a unit selects it in the same way as the
    // mouse does.
    if (UnitButton* pButton = buttonOf(m_units[size_t(chosen)]))
        pButton->signalClick.emit();
}

// One of the player's units gets the camera locked on it and the game mode is changed by script;
// for any other vessel the camera only glides to its position. Null does nothing.
void GroupManager::applyFocusRequest(CNavalObject* pVessel)
{
    CCamera* pCamera = GroupsCamera();
    if (isUnit(pVessel)) {
        if (pCamera) {
            auto* pPolicy = new CCameraPolicy_FreeLockOn(CurrentFrame().fGameTime);
            pPolicy->m_target.SetObject(pVessel, CRootObject::Current());
            pPolicy->m_target.SetPoint({0.0f, 0.0f, 1.0f});
            pCamera->PushPolicy(pPolicy, 0.0f);
        }
        resetCursorKind();
        if (UnitButton* pButton = buttonOf(pVessel))
            pButton->signalDoubleClick.emit();
        ScreensHost::client().addPendingCode("common.input.returnToFirstHudMode = False\nsetGameMode(1)");
        return;
    }
    if (pVessel) {
        const float3 at = pVessel->GetPosition();
        glideCameraTo({at.x, at.z});
    }
}

void GroupManager::onHudModeChanged(int32_t nMode)
{
    // Without units, without a HUD or during loading there is no view worth saving or restoring.
    if (m_units.empty() || nMode == Hud::kNoHud || CurrentFrame().bMissionLoading)
        return;
    CCamera* pCamera = GroupsCamera();
    if (nMode != Hud::kThirdPerson) {
        // Only a departure from the tactical view saves it: a switch between
        // the first-person and binocular views keeps what was saved.
        const Hud* pHud = hudContext();
        // Going from third person to first person saves; going on from there to binoculars finds a
        // previous mode other than third person and a filled save, and returns.
        if (pHud && pHud->getPrevMode() != Hud::kThirdPerson && !m_tacticSave.units.empty())
            return;
        m_tacticSave.clear();
        m_tacticSave.units = m_units;
        // The lines and buoys go away with the tactical view.
        for (CNavalObject* pUnit : m_units)
            if (auto* pLines = NavalChilds::NavalLinesRenderer::findLinesRenderer(pUnit)) {
                // The state of each vessel's lines is noted before they are switched off, so that
                // the return switches on only those that were on.
                m_tacticSave.renderers[pUnit] = pLines->isEnabled();
                pLines->setEnabled(false);
            }
        if (pCamera)
            if (auto* pTactic = dynamic_cast<CCameraPolicy_Tactic*>(pCamera->GetTopPolicy())) {
                // On the return the pointer only tells that a view was saved; the view itself is
                // rebuilt from the values copied below.
                m_tacticSave.pPolicy = pTactic;
                m_tacticSave.fViewDistance = pTactic->m_fViewDistance;
                m_tacticSave.vcTarget = pTactic->m_target.mxLocal.Translation();
                m_tacticSave.vcDirection = pTactic->vcDirection;
            }
        return;
    }
    for (const auto& [pUnit, bEnabled] : m_tacticSave.renderers)
        if (auto* pLines = NavalChilds::NavalLinesRenderer::findLinesRenderer(pUnit))
            pLines->setEnabled(bEnabled != 0);
    if (pCamera) {
        auto* pTactic = new CCameraPolicy_Tactic(CurrentFrame().fGameTime);
        // The view the player left comes back as it was; without one the
        // view starts over from the camera's.
        if (m_tacticSave.pPolicy) {
            // Distance and zoom target get the same value, so the restored view does not start
            // zooming by itself.
            pTactic->m_fViewDistance = m_tacticSave.fViewDistance;
            pTactic->m_fZoomTarget = m_tacticSave.fViewDistance;
            pTactic->m_target.mxLocal.SetTranslation(m_tacticSave.vcTarget);
            pTactic->Aim(m_tacticSave.vcDirection);
        } else {
            pTactic->StartFrom(*pCamera);
        }
        pCamera->PushPolicy(pTactic, 0.0f);
    }
    // Emptied once used, so the next departure from the tactical view saves afresh.
    m_tacticSave.clear();
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setPosition({50.0f, 50.0f});
    Hud* pHud = hudContext();
    CNavalObject* pNaval = pHud ? dynamic_cast<CNavalObject*>(pHud->m_naval.Get()) : nullptr;
    const bool bAnyRadio =
        std::any_of(m_units.begin(), m_units.end(), [](CNavalObject* p) { return p->IsRadioEnabled(); });
    // Back in the tactical view, the vessel the HUD shows becomes the selection if it is a unit
    // with a working radio.
    if (bAnyRadio && pNaval && isUnit(pNaval) && pNaval->IsRadioEnabled()) {
        if (pCamera)
            if (auto* pTactic = dynamic_cast<CCameraPolicy_Tactic*>(pCamera->GetTopPolicy())) {
                const float3 at = pNaval->GetPosition();
                // The camera aims at height 0 below or above the vessel and not at the vessel's
                // own height.
                pTactic->m_target.SetPoint({at.x, 0.0f, at.z});
            }
        Units request{pNaval};
        if (m_pMapCommands)
            m_pMapCommands->selectRequest.emit(request);
        else
            selectRequested(request);
        return;
    }
    // No usable vessel is left to focus on, so the HUD's vessel, the map's selection and the
    // manager's own are emptied together.
    if (pHud)
        pHud->m_naval.Reset();
    if (m_pMapCommands)
        m_pMapCommands->selectionChanged.emit(Units());
    m_selection.clear();
    refresh();
}

// A slot keeps the appearance from before the push, not the new one. From Arrow, pushing Hand
// stores Arrow; a second push of Hand stores Hand in the next slot; a third finds Hand on top and
// returns. Repeated hovering therefore does not fill the ring.
void GroupManager::pushCursorKind(int32_t nKind)
{
    Cursor* pCursor = ScreensHost::framework().cursor();
    if (*m_pCursorTop == uint8_t(nKind))
        return;
    // An empty top slot is used as it is. Otherwise the next one is taken, and after the last slot
    // the first, so the pointer stays inside the ring.
    if (*m_pCursorTop != kEmptySlot)
        m_pCursorTop = m_pCursorTop == &m_cursorRing.back() ? m_cursorRing.data() : m_pCursorTop + 1;
    *m_pCursorTop = uint8_t(pCursor ? pCursor->getAppearance() : Cursor::Arrow);
    if (pCursor)
        pCursor->setAppearance(nKind);
}

void GroupManager::popCursorKind()
{
    // Nothing pushed means nothing to take back, which lets the pointer handler call this on every
    // move over empty sea.
    if (*m_pCursorTop == kEmptySlot)
        return;
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setAppearance(*m_pCursorTop);
    *m_pCursorTop = kEmptySlot;
    // The pointer stops at the first slot and does not wrap backwards.
    if (m_pCursorTop != m_cursorRing.data())
        --m_pCursorTop;
}

void GroupManager::resetCursorKind()
{
    if (m_cursorRing[0] == kEmptySlot)
        return;
    // Goes straight to the appearance held in the first slot instead of undoing the pushes one by
    // one.
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setAppearance(m_cursorRing[0]);
    m_cursorRing.fill(kEmptySlot);
}

} // namespace Gui
