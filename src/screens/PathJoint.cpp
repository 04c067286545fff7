/*
 * Tracks which waypoint flags lie under the cursor and switches the cursor's look to match.
 * Entering a flag adds its (vessel, index) pair to one list shared by all flags; leaving it, or
 * forgetHover(), removes the pair and restores the previous look.
 */
#include "screens/PathJoint.h"

#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/WidgetFactory.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>

namespace Gui {

namespace {

Cursor* CurrentCursor()
{
    RefPtr<Widget> cursor = cursorQuery().emit();
    return dynamic_cast<Cursor*>(cursor.Get());
}

} // namespace

PathJoint::HoveredList& PathJoint::Hovered()
{
    static HoveredList s_hovered;
    return s_hovered;
}

RefPtr<PathJoint> PathJoint::create() { return adoptNew(new PathJoint); }

PathJoint::~PathJoint() = default;

// The pair is the key for findHovered(), so a hovered flag needs forgetHover() before it gets
// another vessel or index, or its old pair stays in the list.
void PathJoint::setVessel(CAbstractInteractiveObject* pVessel, int32_t index)
{
    m_vessel.Reset(pVessel);
    m_bHasVessel = pVessel != nullptr;
    m_nIndex = index;
}

PathJoint::HoveredList::iterator PathJoint::findHovered()
{
    HoveredList& hovered = Hovered();
    return std::find_if(hovered.begin(), hovered.end(), [this](const auto& pair) {
        return pair.first.Get() == m_vessel.Get() && pair.second == m_nIndex;
    });
}

void PathJoint::onMouseEnter()
{
    if (!m_vessel || m_nIndex < 0 || findHovered() != Hovered().end())
        return;
    Hovered().emplace_back(ObjectPtr(m_vessel.Get()), m_nIndex);
    if (Cursor* pCursor = CurrentCursor())
        pCursor->setAppearance(Cursor::Hand);
}

void PathJoint::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    forgetHover();
}

void PathJoint::forgetHover()
{
    if (m_nIndex < 0)
        return;
    // A destroyed vessel left its pair with a null vessel, as it left the flag.
    const auto found = findHovered();
    if (found == Hovered().end())
        return;
    // Erasing first makes a repeated call return early, so the cursor's look is restored once per
    // hover.
    Hovered().erase(found);
    if (Cursor* pCursor = CurrentCursor())
        pCursor->setAppearance(pCursor->getPreviousAppearance());
}

} // namespace Gui
