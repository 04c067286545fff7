/*
 * Keeps one info bar per vessel in a map and a single target mark shared by them all. Calls that
 * change a bar pass canShow and then entryOf, which makes a missing bar and ties it to the
 * vessel's release signal; drop undoes this when the signal fires. updateInfoBar also drives the
 * mark, and m_pMarkOwner records which vessel it currently serves, so that the updates of other
 * vessels do not hide it.
 */
#include "screens/VesselOverlays.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/ScreensHost.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr float kOverlayDepth = 0.0f;

IngameScreen* Screen()
{
    return ScreensHost::framework().ingameScreen();
}

// Puts the widget into the container unless it is there already.
void PlaceIn(GenericContainer* pLayer, Widget& widget)
{
    if (!pLayer || widget.parentContainer() == pLayer)
        return;
    // The callers hold a RefPtr to the widget, so it outlives the moment without a parent.
    widget.unparent();
    pLayer->addChildAnchored(&widget, _PIVOT::Center, kOverlayDepth, false);
}

// The height of the box round the vessel's hull; 0 before the vessel has
// measured its hull.
float HullHeight(const CNavalObject& vessel)
{
    return std::max(vessel.GetHullBox().Size().y, 0.0f);
}

} // namespace

VesselOverlays::~VesselOverlays()
{
    for (auto& [pVessel, entry] : m_entries) {
        // The slot captures this, so a vessel released after this object is gone would otherwise
        // call drop on freed memory.
        entry.release.disconnect();
        entry.bar->unparent();
    }
    if (m_pTargetMark)
        m_pTargetMark->unparent();
}

GenericContainer* VesselOverlays::overlayLayer()
{
    IngameScreen* pScreen = Screen();
    if (!pScreen)
        return nullptr;
    const Hud* pHud = pScreen->getContext();
    if (pHud && pHud->m_pHud3p && pHud->m_pHud3p->getOverlayLayer())
        return pHud->m_pHud3p->getOverlayLayer();
    return pScreen;
}

VesselOverlays::Entry& VesselOverlays::entryOf(CNavalObject& vessel)
{
    if (auto it = m_entries.find(&vessel); it != m_entries.end())
        return it->second;
    // std::map leaves references to its entries valid when others are added or erased, so callers
    // may use this one until drop erases it.
    Entry& entry = m_entries[&vessel];
    entry.bar = ObjectInfoBar::create();
    entry.bar->setCaption(vessel.GetName());
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    entry.bar->setVisibleDistance(pEnvironment ? pEnvironment->GetInfoBarDistance() : 0.0f);
    entry.bar->setFillColour(RelationColour(vessel.GetRelation()));
    entry.bar->setWorldPosition(vessel.GetPosition());
    PlaceIn(overlayLayer(), *entry.bar);
    // The pointer serves drop only as a key to look up; the vessel being released is not read
    // through it.
    const CNavalObject* pKey = &vessel;
    entry.release = vessel.signalRelease.connect([this, pKey] { drop(pKey); });
    return entry;
}

void VesselOverlays::drop(const CNavalObject* pVessel)
{
    // The mark exists whenever an owner is set, because updateTargetMark creates it before
    // recording one; no null check is needed.
    if (m_pMarkOwner == pVessel) {
        m_pMarkOwner = nullptr;
        m_pTargetMark->hide();
    }
    auto it = m_entries.find(pVessel);
    if (it == m_entries.end())
        return;
    // Destroying a sigc::connection does not disconnect its slot, so this is done before the entry
    // goes.
    it->second.release.disconnect();
    it->second.bar->unparent();
    m_entries.erase(it);
}

ObjectInfoBar* VesselOverlays::findInfoBar(const CNavalObject& vessel) const
{
    auto it = m_entries.find(&vessel);
    return it == m_entries.end() ? nullptr : it->second.bar.Get();
}

// Without an in-game screen there is nothing to draw a bar on: none is made
// (the GUI skin it needs may not even be loaded) until a screen exists.
bool VesselOverlays::canShow(const CNavalObject& vessel) const
{
    return Screen() || m_entries.count(&vessel);
}

void VesselOverlays::showInfoBar(CNavalObject& vessel, bool bShow)
{
    if (!canShow(vessel))
        return;
    // A request to hide also makes the entry, if a screen exists, and leaves its bar disabled.
    ObjectInfoBar& bar = *entryOf(vessel).bar;
    if (bShow) {
        bar.show();
        bar.setCaption(vessel.GetName());
    } else {
        bar.hide();
    }
    bar.setEnabled(bShow);
}

void VesselOverlays::updateInfoBar(CNavalObject& vessel, int32_t nHealthPercent, bool bShown)
{
    if (!canShow(vessel))
        return;
    ObjectInfoBar& bar = *entryOf(vessel).bar;
    bar.setHeightOffset(HullHeight(vessel));
    bar.setWorldPosition(vessel.GetPosition());
    bar.setHealth(nHealthPercent);
    // A bar that left at 0 % comes back once the vessel is repaired; a bar
    // made before the HUD had its overlay layer moves there.
    if (nHealthPercent > 0)
        PlaceIn(overlayLayer(), bar);
    if (bShown) {
        bar.setCaption(vessel.GetName());
        bar.show();
    } else {
        bar.hide();
    }
    updateTargetMark(vessel);
}

void VesselOverlays::setInfoBarColour(CNavalObject& vessel, uint32_t dwArgb)
{
    if (!canShow(vessel))
        return;
    entryOf(vessel).bar->setFillColour(dwArgb);
}

void VesselOverlays::updateTargetMark(CNavalObject& vessel)
{
    IngameScreen* pScreen = Screen();
    const Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    const INavalAI* pAI = vessel.GetAI();
    const CAbstractInteractiveObject* pTarget = pAI ? pAI->GetCurrentTarget() : nullptr;
    // A dead target counts as none, which hides the mark below.
    if (pTarget && pTarget->IsDead())
        pTarget = nullptr;
    // Only the owner may take the mark away. With one vessel focused and another not, the other's
    // update ends here without touching the mark that the focused one has just shown.
    if (!(pTarget && vessel.IsInFocus() && pHud && pHud->isBinocular())) {
        if (m_pMarkOwner == &vessel) {
            m_pMarkOwner = nullptr;
            m_pTargetMark->hide();
        }
        return;
    }
    if (!m_pTargetMark) {
        m_pTargetMark = ObjectTargetHighlight::create();
        m_pTargetMark->setSightKind(ObjectTargetHighlight::kVesselMark, -1);
        m_pTargetMark->m_bHideOffScreen = false;
        m_pTargetMark->m_bRotateOffScreen = true;
        m_pTargetMark->m_nLabelMode = 0;
        m_pTargetMark->hide();
    }
    // pHud is non-null here, so pScreen is too; the mark hangs on the screen itself, not in the
    // overlay layer of the bars.
    PlaceIn(pScreen, *m_pTargetMark);
    m_pTargetMark->setTarget(const_cast<CAbstractInteractiveObject*>(pTarget));
    m_pTargetMark->show();
    m_pMarkOwner = &vessel;
}

} // namespace Gui
