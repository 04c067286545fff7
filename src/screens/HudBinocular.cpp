/*
 * Opens and closes a framed sight view over the in-game screen, keeps the sight in step with the
 * focused object and moves a mark along the weapon buttons. The three jobs share the screen's
 * BinocularView, which holds the widgets, the kind and the index of the marked button. Whether the
 * frame has a parent tells an open view from a closed one, so a repeated open or close changes
 * nothing but the stored kind. The button index is kept when the view closes, and a later request
 * can start from it.
 */
#include "screens/Hud.h"

#include "config/FrameValues.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/StaticPanel.h"
#include "world/CAbstractInteractiveObject.h"
#include "view/CCamera.h"

namespace Gui {

namespace {

constexpr float kFrameLayer = -1.0f;
constexpr float kSightLayer = 0.0f;
constexpr float kMarkLayer = 2.0f;
// Searches over the weapon buttons: every button and one more.
constexpr int32_t kSearchTries = 7;

const char* FrameImageOf(int32_t nKind)
{
    if (nKind == Hud::kBinoculars)
        return "Binocular.Bitmap";
    if (nKind == Hud::kRangefinder)
        return "Binocular.BitmapDalnomer";
    // Any other kind gets the periscope frame, so a new kind needs its own test above.
    return "Binocular.BitmapPeriscope";
}

// Null when the frame's current camera is of another class, so callers test the result before
// using it.
CCamera* SceneCamera()
{
    return dynamic_cast<CCamera*>(CurrentFrame().pCamera);
}

// A weapon button takes the mark while its cell is in the row and the
// button can be pressed.
bool IsSelectable(const StaticPanel* pPanel, int32_t nIndex)
{
    // Buttons count from 1, so slot 0 is never selectable. The size test has to come before the
    // slot is read.
    if (!pPanel || nIndex < 1 || nIndex > Hud::kWeaponButtons || uint32_t(nIndex) >= pPanel->m_weaponSlots.GetSize())
        return false;
    const StaticPanel::WeaponSlot& slot = pPanel->m_weaponSlots[uint32_t(nIndex)];
    return slot.cell && slot.cell->parentContainer() && slot.button && slot.button->isPickable();
}

// Steps from the index in the request's direction until a selectable
// button or the last try; -3 looks at the index itself first.
int32_t SearchButton(const StaticPanel* pPanel, int32_t nIndex, int32_t nRequest, int32_t nTries)
{
    // A "next" request from button 3 with seven tries looks at 4, 5, 6, 1, 2, 3 and 4. The last
    // index is returned even when it is not selectable, so the result is in range but not sure to
    // be a usable button.
    for (;;) {
        if (nRequest == Hud::kNextWeapon)
            nIndex = nIndex >= Hud::kWeaponButtons || nIndex < 1 ? 1 : nIndex + 1;
        else if (nRequest == Hud::kPrevWeapon)
            nIndex = nIndex <= 1 || nIndex > Hud::kWeaponButtons ? Hud::kWeaponButtons : nIndex - 1;
        else if (nIndex > Hud::kWeaponButtons || nIndex < 1)
            nIndex = 1;
        if (--nTries <= 0 || IsSelectable(pPanel, nIndex))
            return nIndex;
        // A request to keep the button looks at it once and then walks forward. Without this
        // change it would test the same index until the tries ran out.
        if (nRequest != Hud::kPrevWeapon)
            nRequest = Hud::kNextWeapon;
    }
}

} // namespace

void Hud::setupBinocularView(int32_t nKind)
{
    if (!m_pScreen)
        return;
    IngameScreen::BinocularView& view = m_pScreen->binocular();
    view.kind = nKind;
    CCamera* pCamera = SceneCamera();
    // Both branches test the parent as well as the kind. Changing from one open kind to another
    // therefore stores the kind but leaves the frame's picture as it was.
    if (nKind != kBinocularClosed && !view.frame->parentContainer()) {
        lendMapToFirstPerson();
        view.frame->setBitmap(FrameImageOf(nKind), false);
        m_pScreen->addChildAnchored(view.frame.Get(), _PIVOT::TopLeft, kFrameLayer, true);
        m_pScreen->addChildAnchored(view.sliderBox.Get(), _PIVOT::Center, kFrameLayer, false);
        if (view.sight)
            m_pScreen->addChildAnchored(view.sight.Get(), _PIVOT::Center, kSightLayer, false);
        // Scripts show the sight and the slider when they have a target.
        if (auto* pSight = dynamic_cast<ObjectTargetHighlight*>(view.sight.Get())) {
            pSight->hide();
            pSight->m_nLabelMode = 1;
            pSight->setSightKind(ObjectTargetHighlight::kGunSight, -1);
        }
        view.sliderBox->hide();
        if (pCamera) {
            pCamera->ZoomIn();
            // Only a look vector with a negative y is reset. Any other direction is carried into
            // the view.
            if (pCamera->GetLookVector().y < 0.0f)
                pCamera->ResetPolicyDirections();
        }
    } else if (nKind == kBinocularClosed && view.frame->parentContainer()) {
        view.target.Reset();
        if (view.sight)
            view.sight->unparent();
        view.frame->unparent();
        view.sliderBox->unparent();
        view.activeWeaponMark->unparent();
        if (pCamera)
            pCamera->ZoomOut();
    }
}

void Hud::updateBinocularFocus(CAbstract3DObject* pObject)
{
    if (!m_pScreen)
        return;
    // The sight's own link to the object comes with the sight mark.
    IngameScreen::BinocularView& view = m_pScreen->binocular();
    if (!view.sight)
        return;
    auto* pTarget = dynamic_cast<CAbstractInteractiveObject*>(pObject);
    // The target changes only for an interactive object, while the sight's visibility follows
    // whether any object was given. A null object hides the sight without a call to setTarget.
    if (auto* pSight = dynamic_cast<ObjectTargetHighlight*>(view.sight.Get()); pSight && pTarget)
        pSight->setTarget(pTarget);
    if (pObject && !view.sight->visibleFlag())
        view.sight->show();
    else if (!pObject && view.sight->visibleFlag())
        view.sight->hide();
}

void Hud::selectWeaponButton(int32_t nRequest)
{
    if (!m_pScreen)
        return;
    IngameScreen::BinocularView& view = m_pScreen->binocular();
    const StaticPanel* pPanel = getStaticPanel();
    int32_t nIndex = 0;
    if (nRequest == kKeepWeapon || nRequest == kNextWeapon || nRequest == kPrevWeapon) {
        nIndex = SearchButton(pPanel, view.weaponIndex, nRequest, kSearchTries);
    } else {
        // A button number out of range falls back to the first button, so a request for 9 starts
        // at 1.
        nIndex = nRequest > kWeaponButtons || nRequest < 1 ? 1 : nRequest;
        // The index itself has just been looked at, so one try less is enough. Six steps from
        // button 3 go through 4, 5, 6, 1 and 2 and end on 3 again.
        if (!IsSelectable(pPanel, nIndex))
            nIndex = SearchButton(pPanel, nIndex, kNextWeapon, kSearchTries - 1);
    }
    // The index is stored even when there is no panel or cell to carry the mark.
    view.weaponIndex = nIndex;
    if (!pPanel || uint32_t(nIndex) >= pPanel->m_weaponSlots.GetSize())
        return;
    if (const RefPtr<TooltipGenCont>& pCell = pPanel->m_weaponSlots[uint32_t(nIndex)].cell) {
        // One mark widget serves all the buttons, so it has to leave its old cell before it joins
        // the new one.
        view.activeWeaponMark->unparent();
        pCell->addChildAnchored(view.activeWeaponMark.Get(), _PIVOT::BottomCenter, kMarkLayer, true);
        if (!view.activeWeaponMark->visibleFlag())
            view.activeWeaponMark->show();
    }
}

} // namespace Gui
