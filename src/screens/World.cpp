/*
 * Builds the map's layers, keeps the transform that places their content, and empties them for
 * each script cycle. setViewTransform() joins the radar centring to the map's view and passes the
 * result to the grid, outlines, icons and paths; the point conversions read the same matrix. Icons
 * circulate: m_icons holds those in use, m_pool the spare ones, and m_parked those already back in
 * the pool but still children of the object container. init() has to run before calls such as
 * clear() or setGridColor(), which use the children it creates without a null check.
 */
#include "screens/World.h"

#include <algorithm>

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/PBar2.h"
#include "gui/WidgetFactory.h"
#include "screens/Map.h"
#include "screens/RenderWidgetAdapter.h"
#include "screens/Grid.h"
#include "screens/Icon.h"
#include "screens/Land.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "screens/PhantomIcon.h"
#include "screens/Representation.h"
#include "gui/Skin.h"
#include "config/ProfileManager.h"
#include "world/WorldServices.h"

namespace Gui {

RefPtr<World> World::create() { return adoptNew(new World); }

World::World()
{
    m_pool.reserve(kPoolSize);
    m_parked.reserve(kPoolSize);
    // Only a placeholder: addIcon() gives an icon its real sprite when it takes it from the pool.
    const Sprite& red = Skin::getInstance().getSprite("RedSprite");
    for (uint32_t i = 0; i < kPoolSize; ++i)
        m_pool.push_back(Icon::create(red));
    m_snapshot.reserve(32);
    m_lines.reserve(MapOverlays::kMaxLines);
    m_pHealthBar = PBar2::create(0xFF00FF00, 0xFFFFFFFF, 7.0f, 0.8f);
    updateSpeedUnit();
}

World::~World() = default;

void World::init()
{
    StretchingContainer::init();
    m_pGrid = Grid::create();
    m_pGrid->switchPickable(false);
    m_pStencil = Image::create();
    m_pStencil->setBitmap("Map.StencilSprite", false);
    m_pStencil->setSizeRequest(100.0f, 100.0f);
    m_pStencil->setColor(kDefaultStencilTint);
    m_pObjects = GenericContainer::create();
    m_pAdapter = RenderWidgetAdapter::create();
    m_pAdapter->setSizeRequest(1.0f, -1.0f);
    placeFixedChildren();
    addChild(m_pObjects.Get(), kObjectsLayer);
    addChild(m_pGrid.Get(), kGridLayer);
    const Sprite& navalArea = Skin::getInstance().getSprite("Map.NavalArea");
    // The lookup returns a reference, so a missing sprite is recognised by sharing its address
    // with the "none" sprite; the member is then null.
    m_pNavalArea = &navalArea == &Skin::getInstance().getSprite("none") ? nullptr : &navalArea;
    m_pAdapter->signalRender.connect(sigc::mem_fun(*this, &World::drawAdapterLayer));
    createResources();
}

void World::placeFixedChildren()
{
    m_pObjects->addChildAnchored(m_pStencil.Get(), _PIVOT::Center, kStencilLayer, false);
    m_pObjects->addChildAnchored(m_pAdapter.Get(), _PIVOT::Center, kAdapterLayer, false);
}

void World::setViewTransform(const float3x2& radarCentring)
{
    m_radar = radarCentring;
    // Without a map only the centring is stored; the full transform and the icon scale keep their
    // last values.
    if (!m_pMap)
        return;
    m_full = m_radar * m_pMap->combinedTransform();
    m_pGrid->setMapTransform(m_full);
    const float unit = m_pMap->getScale() * m_pMap->iconReferenceSize();
    // With a scale of 2 and a reference size of 50 the unit is 100 and icons are scaled by 0.01. A
    // zero unit gives 0 instead of a division by zero.
    const float inverse = unit != 0.0f ? 1.0f / unit : 0.0f;
    m_iconScale = float2x2::Diagonal(inverse, inverse);
    for (const RefPtr<Land>& land : m_lands)
        land->updateTransform(m_full, m_iconScale);
    for (const RefPtr<Icon>& icon : m_icons)
        icon->updateTransform(m_full, m_iconScale);
    for (const RefPtr<Path>& path : m_paths)
        path->updateTransform(m_full, m_iconScale);
}

// Works the scale out afresh because m_iconScale changes only in setViewTransform(); without a map
// that stored value is the answer.
float2x2 World::currentIconScale() const
{
    if (!m_pMap)
        return m_iconScale;
    const float unit = m_pMap->getScale() * m_pMap->iconReferenceSize();
    const float inverse = unit != 0.0f ? 1.0f / unit : 0.0f;
    return float2x2::Diagonal(inverse, inverse);
}

float2 World::screenToWorld(float2 guiPoint) const { return GuiToMap(m_full, guiPoint); }

float2 World::worldToScreen(float2 mapPoint) const { return MapToGui(m_full, mapPoint); }

void World::clear()
{
    clearDynamicObjects();
    // The container is emptied below, so no icon may stay listed as parked: addIcon() would take
    // it for a child still in place and not add it.
    m_parked.clear();
    m_ghosts.clear();
    m_snapshot.clear();
    m_lands.clear();
    m_pObjects->clear();
    for (RefPtr<Icon>& icon : m_pool)
        if (icon)
            icon->setObject(nullptr);
    m_watched.clear();
    m_fireSectors.clear();
    m_selection.clear();
    m_deathPlaces = 0;
    updateSpeedUnit();
    PathJoint::Hovered().clear();
    WorldServices::Get().RunMissionScriptLine("import map\nmap.__objects = []");
    // Clearing the container took the stencil and the adapter out too. The grid is a child of the
    // world itself and needs no such step.
    placeFixedChildren();
}

void World::clearDynamicObjects()
{
    // Hidden children are the icons of unseen contacts; ghosts and death
    // places stay visible and stay. Icons go back to the pool but stay in
    // the container until the next draw: one added again for its unit in
    // between is not taken out and put back (which costs allocations).
    for (uint32_t i = m_pObjects->getNumChilds(); i-- > 0;) {
        Widget* pChild = m_pObjects->getChild(i);
        if (!pChild || pChild->visibleFlag() || pChild == m_pStencil.Get())
            continue;
        RefPtr<Icon> icon(dynamic_cast<Icon*>(pChild));
        // A parked icon is already in the pool, and releasing it again would put it into two
        // slots.
        if (!icon || dynamic_cast<PhantomIcon*>(pChild) || isParked(*icon))
            continue;
        releaseIcon(icon);
        m_parked.push_back(icon);
    }
    for (RefPtr<Icon>& icon : m_icons) {
        releaseIcon(icon);
        // releaseIcon() has stored its own reference by now, so this one can be moved; the null
        // left behind goes with the clear below.
        m_parked.push_back(std::move(icon));
    }
    m_icons.clear();
    for (const RefPtr<Path>& path : m_paths)
        path->unparent();
    m_paths.clear();
    for (const RefPtr<PathJoint>& flag : m_flags)
        flag->unparent();
    m_flags.clear();
    // Destroying a sigc::connection does not disconnect its slot, so clearing the vector alone
    // would not be enough.
    for (sigc::connection& connection : m_flagConnections)
        connection.disconnect();
    m_flagConnections.clear();
    m_lines.clear();
}

bool World::isParked(const Icon& icon) const
{
    return std::any_of(m_parked.begin(), m_parked.end(), [&icon](const RefPtr<Icon>& held) { return held.Get() == &icon; });
}

void World::unpark(const Icon& icon)
{
    const auto found =
        std::find_if(m_parked.begin(), m_parked.end(), [&icon](const RefPtr<Icon>& held) { return held.Get() == &icon; });
    if (found == m_parked.end())
        return;
    // Swapping with the last entry avoids shifting the rest; the order of the parked icons has no
    // meaning.
    std::swap(*found, m_parked.back());
    m_parked.pop_back();
}

void World::takeOutParked()
{
    for (const RefPtr<Icon>& icon : m_parked)
        icon->unparent();
    m_parked.clear();
}

void World::addLand(const RefPtr<Land>& land)
{
    if (!land || !land->isLoaded())
        return;
    // Gives the outline the current view at once, as otherwise it would wait for the next
    // setViewTransform().
    land->updateTransform(m_full, m_iconScale);
    m_lands.push_back(land);
    m_pObjects->addChild(land.Get(), {0.0f, 0.0f}, kLandLayer, false);
}

void World::updateSpeedUnit()
{
    // The option is read only here, so a change needs another call to show. A speed of 10 m/s
    // becomes 36 km/h or 19.44 knots.
    m_fSpeedFactor = CurrentGameOptions().bKilometers ? kMetricSpeed : kKnotSpeed;
}

void World::setGridColor(const float4& color)
{
    m_gridColor = color;
    m_bGridShown = Representation::showsGrid(color);
    m_pGrid->setColor(color);
    m_pGrid->show(m_bGridShown);
}

void World::setStencilColor(const float4& color) { m_pStencil->setColor(Representation::toArgb(color)); }

void World::showStencil() { m_pStencil->show(); }

void World::hideStencil() { m_pStencil->hide(); }

} // namespace Gui
