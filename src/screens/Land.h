#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/API3DEffect.h"
#include "screens/Object.h"

#include <memory>

class CLandObject;

namespace Gui {

class Map;
class Sprite;

// An island's outline on the tactical map: the flat mesh made for the map
// ("GAMEDATA\GUI\<name>.vq"), read and uploaded once, drawn as one sprite in
// the look of the map's form. It scales with the map. An outline that
// stands for an island with a shore base takes the mouse where the island
// itself lies.
class Land : public Object {
public:
    static RefPtr<Land> create(const StringA& name, Map* pMap);
    static RefPtr<Land> create(const StringA& name, Map* pMap, const float3x2& transform,
                               CAbstractInteractiveObject* pIsland);
    ~Land() override;

    bool isLoaded() const noexcept { return bool(m_pSprite); }
    const Sprite* sprite() const noexcept { return m_pSprite.get(); }

    void updateTransform(const float3x2& world, const float2x2& iconScale) override;
    void render(Renderer& renderer) override;
    // Over the footprint only where a ray straight down meets this island.
    bool CheckPointIn(float2 point) override;
    // An island's shore base is a target: hovering shows the order cursor,
    // the releases give the unit groups their orders against it.
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onLButtonRelease() override;
    void onRButtonRelease() override;

    // The current scene's land while its data is loaded; null otherwise.
    static CLandObject* sceneLand();
    // The land's placement on the map: its matrix seen from above.
    static float3x2 placementOf(CLandObject& land);

protected:
    Land(const StringA& name, Map* pMap);

private:
    // The island while it lives and has a base; a dead one is forgotten.
    CAbstractInteractiveObject* baseIsland();
    // The base of the island while the objectives dialog is hidden.
    CAbstractInteractiveObject* targetBase();

    std::unique_ptr<Sprite> m_pSprite;
    Map* m_pMap = nullptr;
    RefPtr<API3DEffect> m_effects[2];
};

} // namespace Gui
