#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "gui/StretchingContainer.h"
#include "screens/MapSpace.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Map;
class RenderWidgetAdapter;

// The content layer of the tactical map: it keeps the full transform from
// map space to the screen (the map's radar centring, then its combined
// view), converts points both ways through it and holds the map objects in
// its object container, over the stencil image of the naval areas.
class World : public StretchingContainer {
public:
    // Layers inside the object container.
    static constexpr float kStencilLayer = 1.0f;
    static constexpr float kAdapterLayer = 3.0f;
    // The layer of the object container in the world.
    static constexpr float kObjectsLayer = 1.0f;
    static constexpr uint32_t kDefaultStencilTint = 0xB2006600;

    static RefPtr<World> create();
    ~World() override;
    void init() override;

    void setMap(Map* pMap) noexcept { m_pMap = pMap; }
    Map* getMap() const noexcept { return m_pMap; }

    // Takes the radar centring D; the full transform becomes D followed by
    // the map's combined transform as it stands.
    void setViewTransform(const float3x2& radarCentring);
    const float3x2& radarTransform() const noexcept { return m_radar; }
    const float3x2& fullTransform() const noexcept { return m_full; }
    // Icons keep their size on screen: diag(1 / (scale * reference size)).
    const float2x2& iconScale() const noexcept { return m_iconScale; }

    float2 screenToWorld(float2 guiPoint) const;
    float2 worldToScreen(float2 mapPoint) const;

    // Everything the world holds goes; the stencil image and the render
    // adapter are put back.
    void clear() override;

    // The look of the representation in use.
    void setGridColor(const float4& color);
    const float4& gridColor() const noexcept { return m_gridColor; }
    bool isGridShown() const noexcept { return m_bGridShown; }
    void setNavalAreaColor(const float4& color);
    void showStencil();
    void hideStencil();
    // Centres the map on the player's units; false when it finds none.
    bool centerOnUnits();

    GenericContainer& objects() const noexcept { return *m_pObjects; }
    Image& stencil() const noexcept { return *m_pStencil; }
    RenderWidgetAdapter& adapter() const noexcept { return *m_pAdapter; }

protected:
    World() = default;

private:
    void placeFixedChildren();

    Map* m_pMap = nullptr;
    float3x2 m_radar = float3x2::Identity();
    float3x2 m_full = float3x2::Identity();
    float2x2 m_iconScale;
    float4 m_gridColor{0.7f, 0.7f, 0.7f, 0.0f};
    bool m_bGridShown = true;
    RefPtr<GenericContainer> m_pObjects;
    RefPtr<Image> m_pStencil;
    RefPtr<RenderWidgetAdapter> m_pAdapter;
};

} // namespace Gui
