#include "screens/World.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/WidgetFactory.h"
#include "screens/Map.h"
#include "screens/RenderWidgetAdapter.h"
#include "screens/Representation.h"

namespace Gui {

RefPtr<World> World::create() { return adoptNew(new World); }

World::~World() = default;

void World::init()
{
    StretchingContainer::init();
    m_pStencil = Image::create();
    m_pStencil->setBitmap("Map.StencilSprite", false);
    m_pStencil->setSizeRequest(100.0f, 100.0f);
    m_pStencil->setColor(kDefaultStencilTint);
    m_pObjects = GenericContainer::create();
    m_pAdapter = RenderWidgetAdapter::create();
    m_pAdapter->setSizeRequest(1.0f, -1.0f);
    placeFixedChildren();
    addChild(m_pObjects.Get(), kObjectsLayer);
}

void World::placeFixedChildren()
{
    m_pObjects->addChildAnchored(m_pStencil.Get(), _PIVOT::Center, kStencilLayer, false);
    m_pObjects->addChildAnchored(m_pAdapter.Get(), _PIVOT::Center, kAdapterLayer, false);
}

void World::setViewTransform(const float3x2& radarCentring)
{
    m_radar = radarCentring;
    if (!m_pMap)
        return;
    m_full = m_radar * m_pMap->combinedTransform();
    const float unit = m_pMap->getScale() * m_pMap->iconReferenceSize();
    const float inverse = unit != 0.0f ? 1.0f / unit : 0.0f;
    m_iconScale = float2x2::Diagonal(inverse, inverse);
}

float2 World::screenToWorld(float2 guiPoint) const { return GuiToMap(m_full, guiPoint); }

float2 World::worldToScreen(float2 mapPoint) const { return MapToGui(m_full, mapPoint); }

void World::clear()
{
    m_pObjects->clear();
    placeFixedChildren();
}

void World::setGridColor(const float4& color)
{
    m_gridColor = color;
    m_bGridShown = Representation::showsGrid(color);
}

void World::setNavalAreaColor(const float4& color) { m_pStencil->setColor(Representation::toArgb(color)); }

void World::showStencil() { m_pStencil->show(); }

void World::hideStencil() { m_pStencil->hide(); }

bool World::centerOnUnits() { return false; }

} // namespace Gui
