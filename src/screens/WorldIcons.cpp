// The map world's icons: the pool they come from, their sprites, sizes and
// colours, and the selection and fire-sector maps that tint them.
#include "screens/World.h"

#include "aircraft/CAirPlane.h"
#include "config/ITrigger.h"
#include "gui/GenericContainer.h"
#include "gui/Skin.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "render/CAPID3D.h"
#include "screens/Hud.h"
#include "screens/Icon.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/ScreensHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

// The tests below compare these numbers only when an icon has no object; with an object its class
// decides.
constexpr int32_t kTypeAirPlane = 11;
constexpr int32_t kTypeHydroPlane = 12;
constexpr int32_t kTypeBomber = 13;
constexpr int32_t kTypeTorpedo = 24;
// A submarine deeper than this share of its holding depth shows as under water.
constexpr float kUnderShare = 0.3f;
// Sizes before the sprite's aspect is applied. A torpedo without an aircraft's size comes to 0.1 *
// 0.7 = 0.07.
constexpr float kIconSize = 0.1f;
constexpr float kAircraftSize = 0.08f;
constexpr float kTorpedoShrink = 0.7f;
constexpr float kRadarVesselAlpha = 0.3f;

// Null gives false, so a caller may use the object once this has returned true.
bool IsVessel(const CAbstractInteractiveObject* pObject)
{
    return pObject && (pObject->IsKindOf(WorldTypeIds::kNaval) || pObject->IsKindOf(WorldTypeIds::kSubmarine));
}

bool IsAircraft(int32_t type, const CAbstractInteractiveObject* pObject)
{
    if (pObject)
        return pObject->IsKindOf(WorldTypeIds::kAirPlane);
    return type == kTypeAirPlane || type == kTypeHydroPlane || type == kTypeBomber;
}

bool IsTorpedo(int32_t type, const CAbstractInteractiveObject* pObject)
{
    return pObject ? pObject->IsKindOf(WorldTypeIds::kTorpedo) : type == kTypeTorpedo;
}

// Only enemies have a name of their own here; a neutral unit uses the "Friend" sprites, although
// relationColor() gives it blue.
const char* RelationName(int32_t relation) { return relation == RELATION_ENEMY ? "Enemy" : "Friend"; }

} // namespace

// Without a map this is false, so the callers fall back to the rules of the ordinary form.
bool World::isRadarForm() const { return m_pMap && m_pMap->getRepresentationKind() == 1; }

uint32_t World::relationColor(int32_t relation)
{
    switch (relation) {
    case RELATION_ENEMY: return 0xFFFF0000;
    case RELATION_NEUTRAL: return 0xFF0000FF;
    default: return 0xFF00FF00;
    }
}

// The result points into the caller's buffer and is valid only as long as that is. The radar form
// can add a suffix for a submarine, while the other forms can replace the type name of an
// aircraft.
const char* World::spriteName(char (&buffer)[96], int32_t type, int32_t relation,
                              const CAbstractInteractiveObject* pObject)
{
    const bool radar = isRadarForm();
    const Representation* pForm = m_pMap ? m_pMap->currentRepresentation() : nullptr;
    const char* pszForm = pForm ? pForm->name.c_str() : "";
    const char* pszType = GetObjectTypeName(type);
    const char* pszSuffix = "";
    if (radar) {
        if (const auto* pSubmarine = dynamic_cast<const CSubmarine*>(pObject))
            if (-pSubmarine->GetPosition().y > kUnderShare * pSubmarine->GetStabilizingDepth())
                pszSuffix = "Under";
    } else if (const auto* pPlane = dynamic_cast<const CAirPlane*>(pObject)) {
        if (pPlane->GetSubclass() == 1)
            pszType = "Bomber";
        else if (pPlane->GetSubclass() == 2)
            pszType = "HydroPlane";
    }
    // A name longer than 95 characters is cut off, and the buffer still ends in a terminator.
    std::snprintf(buffer, sizeof buffer, "%s.%s%s%s", pszForm, RelationName(relation), pszType, pszSuffix);
    return buffer;
}

// Prefers the icon that last showed this object, then takes any spare one, and creates a new one
// only when the pool has none. The object pointer is merely compared here, not followed.
RefPtr<Icon> World::acquireIcon(const CAbstractInteractiveObject* pObject)
{
    auto slot = std::find_if(m_pool.begin(), m_pool.end(),
                             [&](const RefPtr<Icon>& icon) { return icon && icon->rawObject() == pObject; });
    if (slot == m_pool.end())
        slot = std::find_if(m_pool.begin(), m_pool.end(), [](const RefPtr<Icon>& icon) { return bool(icon); });
    if (slot == m_pool.end())
        return Icon::create(Skin::getInstance().getSprite("RedSprite"));
    // The emptied slot is set to null because releaseIcon() looks for a null slot to fill.
    RefPtr<Icon> icon = std::move(*slot);
    *slot = RefPtr<Icon>();
    // An icon back for the unit it showed keeps its order connections: the
    // steady cycle reconnects (and allocates) nothing.
    if (!pObject || icon->rawObject() != pObject || !icon->leftReleaseConnection().connected()) {
        // An icon going to another unit, or to none, drops its old handlers; addIcon() connects
        // new ones only for an icon that has an object.
        icon->clearSignals();
        icon->disconnectAll();
    }
    // The icon may have been hidden as an unseen contact before it was released.
    icon->show();
    return icon;
}

// Leaves the icon's object and parent alone: the object lets acquireIcon() find the same icon next
// cycle, and the caller sees to the container. With no free slot the pool grows beyond its first
// size.
void World::releaseIcon(const RefPtr<Icon>& icon)
{
    auto slot = std::find_if(m_pool.begin(), m_pool.end(), [](const RefPtr<Icon>& held) { return !held; });
    if (slot != m_pool.end())
        *slot = icon;
    else
        m_pool.push_back(icon);
}

uint32_t World::iconColor(CAbstractInteractiveObject* pObject)
{
    if (isRadarForm()) {
        const auto* pVessel = dynamic_cast<const CNavalObject*>(pObject);
        if (!pVessel)
            return 0x00FFFFFF;
        // On the radar a vessel fades as it speeds up. At rest alpha is 0.3, which packs to 76 of
        // 255; at speed 0.5 it is 0.15, or 38; from speed 1 upwards the clamp holds it at 0.
        const float alpha = std::clamp(kRadarVesselAlpha * (1.0f - std::fabs(pVessel->GetSpeed())), 0.0f, 1.0f);
        return uint32_t(255.0f * alpha) << 24 | 0x00FFFFFF;
    }
    if (pObject && isSelected(pObject)) {
        // The white is stored as well, so colorOf() gives the same answer as the icon.
        setColor(pObject, kWhite);
        return kWhite;
    }
    return colorOf(pObject);
}

void World::addIcon(const float3x2& placement, int32_t type, int32_t relation, CAbstractInteractiveObject* pObject)
{
    char buffer[96];
    const Sprite& sprite = Skin::getInstance().getSprite(spriteName(buffer, type, relation, pObject));
    // A 64 by 32 sprite has aspect 2, so a vessel's icon becomes 0.2 wide and 0.1 high. A sprite
    // without height counts as square.
    const float aspect = sprite.naturalHeight() > 0.0f ? sprite.naturalWidth() / sprite.naturalHeight() : 1.0f;
    float size = IsAircraft(type, pObject) && !isRadarForm() ? kAircraftSize : kIconSize;
    if (IsTorpedo(type, pObject))
        size *= kTorpedoShrink;
    RefPtr<Icon> icon = acquireIcon(pObject);
    // The two minus signs mirror both axes, which amounts to a half turn, before the placement is
    // applied.
    icon->setLocalTransform(ScaleThen(float2x2::Diagonal(-size * aspect, -size), placement));
    icon->setColor(iconColor(pObject));
    icon->setObject(pObject);
    icon->setMapWorld(this);
    icon->setSprite(sprite);
    // Takes the scale from the map as it is now, since the stored one dates from the last
    // setViewTransform().
    icon->updateTransform(m_full, currentIconScale());
    if (pObject) {
        // Has to follow setColor() and setSprite(), because it overrides the colour and changes
        // the technique of the sprite already set.
        applyUnitRules(*icon, *pObject, relation);
        // A reused icon may still be connected, and connecting it again would report each click
        // twice.
        if (m_pMap && !icon->leftReleaseConnection().connected()) {
            MapCommandSignals& commands = m_pMap->commands();
            // The icon's own signals hold the icon: a click reports the unit
            // it tracks, and nothing once the unit is gone.
            const auto report = [pIcon = icon.Get()](sigc::signal<void(CAbstractInteractiveObject*)>& signal) {
                // Keeps the address of the map's signal, so the map's command signals must outlive
                // this connection.
                return [pSignal = &signal, pIcon] {
                    if (CAbstractInteractiveObject* pUnit = pIcon->getLiveObject())
                        pSignal->emit(pUnit);
                };
            };
            icon->leftReleaseConnection() = icon->signalLButtonRelease.connect(report(commands.iconLeftRelease));
            icon->doubleClickConnection() = icon->signalDoubleClick.connect(report(commands.iconDoubleClick));
            icon->rightReleaseConnection() = icon->signalRButtonRelease.connect(report(commands.iconRightRelease));
        }
    }
    // A parked icon is still a child of the container, so it only leaves the parked list;
    // otherwise takeOutParked() would remove it at the next draw.
    if (isParked(*icon))
        unpark(*icon);
    else
        m_pObjects->addChild(icon.Get(), {0.0f, 0.0f}, kIconLayer, false);
    m_icons.push_back(icon);
    // IsVessel() comes first because it also rules out null, and it is what the cast to
    // CNavalObject below relies on.
    if (IsVessel(pObject) && pObject->IsRadioEnabled()) {
        watchDeath(pObject);
        if (showsOrdersOf(*pObject)) {
            auto& vessel = static_cast<CNavalObject&>(*pObject);
            showWaypoints(vessel);
            addAttackLines(vessel);
            addMoveLine(vessel);
            addDefendLine(vessel);
        }
    }
}

void World::applyUnitRules(Icon& icon, CAbstractInteractiveObject& object, int32_t relation)
{
    const char* pszColorEffect = isRadarForm() ? "gui/radaritemcolor" : "gui/menuitemcolor";
    if (object.IsKindOf(WorldTypeIds::kTorpedo)) {
        // Uses the torpedo's own relation, not the one passed in, and stores the colour so that
        // later lookups agree with the icon.
        icon.setColor(relationColor(object.GetRelation()));
        setColor(&object, icon.color());
        if (g_pAPI3D)
            icon.sprite().technique = g_pAPI3D->GetEffect(pszColorEffect, nullptr, 0);
        return;
    }
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    const Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    if (!pHud || pHud->m_nFocusMark != 1 || CAbstractInteractiveObject::FocusHolder().Get() != &object)
        return;
    const auto milliseconds = int64_t(ITrigger::GetGameTime() * 1000.0f);
    // The focused unit blinks once a second of game time: at 12.25 s the remainder is 250 and it
    // has its relation's colour, at 12.75 s it is 750 and it turns white. The choice is made when
    // the icon is added, so the blink needs icons to be added repeatedly.
    if (milliseconds % 1000 <= 500) {
        icon.setColor(relationColor(relation));
        return;
    }
    icon.setColor(kWhite);
    if (g_pAPI3D)
        icon.sprite().technique = g_pAPI3D->GetEffect(pszColorEffect, nullptr, 0);
}

bool World::isSelected(const CAbstractInteractiveObject* pObject)
{
    if (isRadarForm())
        return false;
    // Uses find() because the index operator would insert an entry for every object asked about.
    const auto found = m_selection.find(pObject);
    return found != m_selection.end() && found->second;
}

// Deselecting stores false and keeps the entry, which isSelected() treats like a missing one.
void World::setSelected(const CAbstractInteractiveObject* pObject, bool selected) { m_selection[pObject] = selected; }

// Returns 0 both for an object without a stored colour and for the radar form; hasColor() tells
// whether an entry exists, whatever the form.
uint32_t World::colorOf(const CAbstractInteractiveObject* pObject)
{
    if (isRadarForm())
        return 0;
    const auto found = m_fireSectors.find(pObject);
    return found != m_fireSectors.end() ? found->second : 0;
}

bool World::hasColor(const CAbstractInteractiveObject* pObject) const { return m_fireSectors.contains(pObject); }

void World::setColor(const CAbstractInteractiveObject* pObject, uint32_t color) { m_fireSectors[pObject] = color; }

void World::removeColor(const CAbstractInteractiveObject* pObject) { m_fireSectors.erase(pObject); }

} // namespace Gui
