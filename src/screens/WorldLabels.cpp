// The map world's labels: under each unit the player follows on the
// maximised map, its name, its speed and a bar of its health.
#include "screens/World.h"

#include "config/Dictionary.h"
#include "gui/PBar2.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

// Draws a text and a health bar beside the icons of units that are coloured or selected, provided
// IsLabelled accepts them. For each such icon drawLabelOf asks labelText for the text, measures
// it, and places text and bar from the icon's sprite size. The text buffer and the bar widget are
// single members reused from unit to unit, so each label must be drawn before the next is
// prepared.
constexpr float kLabelBarWidth = 7.0f;
constexpr float kLabelBarHeight = 0.8f;

bool IsLabelledShip(const CAbstractInteractiveObject& object)
{
    return object.IsKindOf(WorldTypeIds::kNaval) || object.IsKindOf(WorldTypeIds::kSubmarine);
}

// Aircraft pass whatever their relation. A ship of another side passes too, but a friendly ship
// needs its radio on.
bool IsLabelled(const CAbstractInteractiveObject& object)
{
    if (object.IsKindOf(WorldTypeIds::kAirPlane))
        return true;
    return IsLabelledShip(object) && (object.GetRelation() != RELATION_FRIEND || object.IsRadioEnabled());
}

// Clamped to 0..1 for the bar: 150 of 200 points give 0.75. An initial value of zero gives 0
// instead of a division by zero.
float HealthShare(const CAbstractInteractiveObject& object)
{
    const float initial = object.GetInitialHP();
    return initial > 0.0f ? std::clamp(object.GetHP() / initial, 0.0f, 1.0f) : 0.0f;
}

} // namespace

// Returns the member buffer, which the next call overwrites. A text too long for it is cut at the
// end, so the unit goes before the name does.
const char* World::labelText(const CAbstractInteractiveObject& object)
{
    // The two unit names are translated once and kept for later calls.
    if (m_kmh.IsEmpty()) {
        m_kmh = Dictionary::Instance().Translate("km/h");
        m_knots = Dictionary::Instance().Translate("kt");
    }
    const auto* pVessel = dynamic_cast<const CNavalObject*>(&object);
    const StringA name = pVessel ? GroupManager::displayNameOf(*pVessel) : StringA(object.GetName());
    const float3 v = object.GetVelocity();
    // Speed over the plan only: the vertical part is left out, so a velocity of (3, 9, 4) counts
    // as 5 before the factor.
    const float speed = std::sqrt(v.x * v.x + v.z * v.z) * m_fSpeedFactor;
    // The cap of 1e9 keeps the number within an int, and a speed that is not finite shows as 0.
    const long rounded = std::isfinite(speed) ? std::lround(std::min(speed, 1e9f)) : 0;
    const StringA& unit = m_fSpeedFactor == kMetricSpeed ? m_kmh : m_knots;
    std::snprintf(m_label, sizeof m_label, "%s\n%d %s", name.c_str(), int(rounded), unit.c_str());
    return m_label;
}

void World::drawLabels(Renderer& renderer)
{
    if (isRadarForm() || (m_pMap && m_pMap->panelHidesLabels()))
        return;
    for (const RefPtr<Icon>& icon : m_icons) {
        CAbstractInteractiveObject* pObject = icon->getLiveObject();
        if (pObject && (hasColor(pObject) || isSelected(pObject)) && IsLabelled(*pObject))
            drawLabelOf(renderer, *pObject, *icon);
    }
}

void World::drawLabelOf(Renderer& renderer, CAbstractInteractiveObject& object, const Icon& icon)
{
    const ParagraphStyle& style = Skin::getInstance().getParagraphStyle("Map.Label");
    const char* pszText = labelText(object);
    const float2 textSize = renderer.measureText(style, pszText, Renderer::kUnlimitedWidth);
    const float3 p = object.GetPosition();
    const float2 at = worldToScreen({p.x, p.z});
    const Sprite& sprite = icon.sprite();
    // The text starts right of the unit's point and ends above it. At (50, 40), with a 4 by 5
    // sprite and text 3 high, it begins at (53, 36).
    const float2 label{at.x + 0.75f * sprite.naturalWidth(), at.y - (0.2f * sprite.naturalHeight() + textSize.y)};
    renderer.drawTextAt(style, pszText, label, _PIVOT::TopLeft, clipRect(), kWhite);
    m_pHealthBar->setColor(kWhite, relationColor(object.GetRelation()));
    m_pHealthBar->setScaler(HealthShare(object));
    // Half the text height down, plus a small gap: for a label at 36 with text 3 high the bar runs
    // from 37.7 to 38.5.
    const float top = label.y + 0.5f * textSize.y + 0.2f;
    m_pHealthBar->setRect({label.x, top, label.x + kLabelBarWidth, top + kLabelBarHeight});
    m_pHealthBar->render(renderer);
}

} // namespace Gui
