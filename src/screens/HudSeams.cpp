/*
 * Answers what lower-level game code asks about the HUD, and shows the torpedo sight's overlay,
 * target markers and message line on the in-game screen. The free functions look the HUD up on
 * every call and fall back to a neutral answer when there is none. The seam class creates each
 * widget the first time it is shown and keeps a reference to it. Hiding therefore costs nothing to
 * undo, and a widget moves over when the in-game screen is a different one. Its destructor takes
 * the widgets off whatever screen holds them.
 */
#include "screens/HudSeams.h"

#include "config/FrameValues.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "script/CameraModule.h"
#include "view/CCamera.h"
#include "world/CAbstractInteractiveObject.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "weapons/CWeaponObject.h"
#include "world/CRootObject.h"

#include <cstring>

namespace Gui {

namespace {

constexpr float kOverlayLayer = -1.0f;
constexpr float kMarkerLayer = 0.0f;
// The sight's message line: centred below the middle of the picture, over
// the overlay.
constexpr const char* kMessageLineStyle = "Menu.MainBar.Hints";
constexpr float2 kMessageLineAt{50.0f, 70.0f};
constexpr float kMessageLineLayer = 0.5f;

IngameScreen* Screen()
{
    return ScreensHost::framework().ingameScreen();
}

} // namespace

namespace HudSeams {

Hud* CurrentHud()
{
    IngameScreen* pScreen = Screen();
    return pScreen ? pScreen->getContext() : nullptr;
}

bool IsBinocularView()
{
    const Hud* pHud = CurrentHud();
    return pHud && pHud->isBinocular();
}

void CloseBinocularView()
{
    if (Hud* pHud = CurrentHud())
        pHud->disableBinocular();
}

// Null without a HUD, without a vessel, or when the object held is not an interactive one.
CAbstractInteractiveObject* GetPlayerUnit()
{
    const Hud* pHud = CurrentHud();
    return pHud ? dynamic_cast<CAbstractInteractiveObject*>(pHud->m_naval.Get()) : nullptr;
}

bool IsTacticView()
{
    const Hud* pHud = CurrentHud();
    return pHud && pHud->getMode() == Hud::kThirdPerson;
}

bool IsRainHeard()
{
    const Hud* pHud = CurrentHud();
    return pHud && (pHud->isCabinContext() || pHud->isWeaponContext());
}

bool GetSelectedWeapon(bool& bIsThis, const CWeaponObject* pWeapon)
{
    const Hud* pHud = CurrentHud();
    // A selection is active only at the player's station in the first-person
    // view: elsewhere every launcher decides its readiness itself.
    if (!pHud || pHud->getMode() != Hud::kFirstPerson || !pHud->m_weapon.Get() || !pHud->isWeaponContext())
        return false;
    // The output is written only on the way to a true result, so callers must test the result
    // first. With launcher A selected, asking about B returns true and sets bIsThis to false.
    bIsThis = pHud->m_weapon.Get() == pWeapon;
    return true;
}

void ShowResultScreen(int nMode)
{
    if (Hud* pHud = CurrentHud())
        SwitchIngameScreen(*pHud, nMode, 0);
}

bool PauseFromHud(CRootObject& root)
{
    Hud* pHud = CurrentHud();
    StaticPanel* pPanel = pHud ? pHud->getStaticPanel() : nullptr;
    if (!pPanel || !ScreensHost::framework().isIngameScreenCurrent())
        return false;
    if (root.IsPaused()) {
        pPanel->speedUp();
    } else {
        // The scale goes to 1 first, so the panel's step does not start from whatever speed the
        // game was running at.
        root.SetTimeScale(1.0f);
        Hud::applyTimeScale(*pPanel);
    }
    return true;
}

} // namespace HudSeams

HudTorpedoSightSeam::HudTorpedoSightSeam() = default;

HudTorpedoSightSeam::~HudTorpedoSightSeam()
{
    if (m_pOverlay)
        m_pOverlay->unparent();
    if (m_pMessageLine)
        m_pMessageLine->unparent();
    // No null test is needed, because ShowTargetMarker fills an entry in the same call that adds
    // it.
    for (auto& [pSight, pMarker] : m_markers)
        pMarker->unparent();
}

void HudTorpedoSightSeam::ShowTargetMarker(CTorpedoSight& sight, CAbstractInteractiveObject& target,
                                           const char* pszImage)
{
    IngameScreen* pScreen = Screen();
    if (!pScreen)
        return;
    // For a new sight this inserts an empty entry, which the next block fills. The test for a
    // screen comes earlier, so a call without one leaves no empty entry behind for the other
    // methods to trip over.
    RefPtr<ObjectTargetHighlight>& pMarker = m_markers[&sight];
    if (!pMarker) {
        pMarker = ObjectTargetHighlight::create();
        pMarker->m_nLabelMode = 1;
        pMarker->m_bHideOffScreen = false;
        pMarker->m_bRotateOffScreen = false;
        pMarker->hide();
    }
    // True for a new marker and for one left on an earlier screen. A marker already in place is
    // not attached again.
    if (pMarker->parentContainer() != pScreen) {
        pMarker->unparent();
        pScreen->addChildAnchored(pMarker.Get(), _PIVOT::Center, kMarkerLayer, false);
    }
    // Only the exact name "TorpedoSprite" counts as a hit. Any other name is a miss, and so is
    // null, which must not reach strcmp.
    const bool bHit = pszImage && std::strcmp(pszImage, "TorpedoSprite") == 0;
    pMarker->setSightKind(ObjectTargetHighlight::kTorpedoSight, bHit ? 1 : 0);
    pMarker->setTarget(&target);
    pMarker->show();
}

void HudTorpedoSightSeam::HideTargetMarker(CTorpedoSight& sight)
{
    // The lookup uses find, so hiding a sight that never had a marker adds no entry. The marker is
    // kept for the next show.
    if (auto it = m_markers.find(&sight); it != m_markers.end())
        it->second->hide();
}

// The map is keyed by the sight's address, so a sight must be released before it is destroyed.
// Otherwise a later sight at the same address would take over its marker.
void HudTorpedoSightSeam::ReleaseTargetMarker(CTorpedoSight& sight)
{
    if (auto it = m_markers.find(&sight); it != m_markers.end()) {
        it->second->unparent();
        m_markers.erase(it);
    }
}

ObjectTargetHighlight* HudTorpedoSightSeam::findTargetMarker(const CTorpedoSight& sight) const
{
    auto it = m_markers.find(&sight);
    return it == m_markers.end() ? nullptr : it->second.Get();
}

int32_t HudTorpedoSightSeam::GetHudMode() const
{
    const Hud* pHud = HudSeams::CurrentHud();
    // Without a HUD the sight is told that the view is the normal one.
    return pHud ? pHud->getMode() : kViewNormal;
}

void HudTorpedoSightSeam::SetSightContext(bool bOn)
{
    if (Hud* pHud = HudSeams::CurrentHud())
        pHud->m_nFocusMark = bOn ? 1 : 0;
}

void HudTorpedoSightSeam::ShowBinocularImage(CTorpedoSight&, bool bShow)
{
    IngameScreen* pScreen = Screen();
    // Hiding is handled before the screen test, so the overlay can be removed even when there is
    // no in-game screen.
    if (!bShow) {
        if (m_pOverlay)
            m_pOverlay->unparent();
        return;
    }
    if (!pScreen)
        return;
    if (!m_pOverlay)
        m_pOverlay = Image::createSized("Binocular.BitmapTorpedoSight", 100.0f, 100.0f);
    // All sights share one overlay. It is detached and added again on every show, which also
    // carries it over to a new screen.
    m_pOverlay->unparent();
    pScreen->addChildAnchored(m_pOverlay.Get(), _PIVOT::TopLeft, kOverlayLayer, false);
}

void HudTorpedoSightSeam::ShowMessageLine(const StringA& sText, uint32_t dwColor)
{
    IngameScreen* pScreen = Screen();
    if (!pScreen)
        return;
    if (!m_pMessageLine) {
        m_pMessageLine = Label::create();
        m_pMessageLine->setStyle(kMessageLineStyle);
        m_pMessageLine->switchPickable(false);
        m_pMessageLine->hide();
    }
    if (m_pMessageLine->parentContainer() != pScreen) {
        m_pMessageLine->unparent();
        pScreen->addChildAnchored(m_pMessageLine.Get(), _PIVOT::Center, kMessageLineLayer, false);
    }
    m_pMessageLine->setColor(dwColor);
    m_pMessageLine->setText(sText.c_str());
    // The borders are taken off on every call, so the line follows a change in their width. With a
    // left border of 5 and none on top it goes to (45, 70).
    pScreen->moveChild(m_pMessageLine.Get(), {kMessageLineAt.x - pScreen->leftBorderWidth(),
                                              kMessageLineAt.y - pScreen->topBorderWidth()});
    if (!m_pMessageLine->visibleFlag())
        m_pMessageLine->show();
}

void HudTorpedoSightSeam::HideMessageLine()
{
    if (m_pMessageLine && m_pMessageLine->visibleFlag())
        m_pMessageLine->hide();
}

void HudTorpedoSightSeam::SetFixedCameraPolicy(CAbstract3DObject& object, const float3&)
{
    // The view is the mount's own: the offset is always the origin, as the
    // scripts' fixed view takes it.
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    auto* pObject = dynamic_cast<CAbstractInteractiveObject*>(&object);
    // Both casts have to succeed. With another camera class, or an object that is not interactive,
    // the view stays as it was.
    if (pCamera && pObject)
        PushFixedCameraPolicy(*pCamera, *pObject, 0.0f);
}

} // namespace Gui
