// An island's outline on the tactical map takes the mouse only where a ray
// straight down meets that very island, and only while the island carries a
// shore base and lives: the shipped rocks of the built game data, with their
// collision, in the physics system.
#include "MapFixture.h"

#include "core/XmlDocument.h"
#include "environment/CIslandObject.h"
#include "physics/PhysicsAPI.h"
#include "screens/Land.h"
#include "world/CCompositeInteractiveObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screenstest::MapFixture;

class MapLandTest : public MapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        CIslandObject::BaseItems().Register("island_base", [](EdaxStruct&) { return new CCompositeInteractiveObject(); });
        PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
        Show(0);
        m_map->setScale(Gui::Map::kMaxScale);
        Settle();
    }
    void TearDown() override
    {
        m_map->getWorld().clear();
        CIslandObject::BaseItems().Unregister("island_base");
        PhysicsAPI::DestroyInstance();
        MapFixture::TearDown();
    }
    // A shipped island, loaded and in the scene.
    CIslandObject* Place(const std::string& file, const float3& at)
    {
        auto* pIsland = new CIslandObject();
        XmlDocument doc(StringA(("/ENVIRONMENTS/ISLANDS/" + file).c_str()), false);
        pIsland->LoadXml(doc);
        pIsland->SetPosition(at);
        m_pRoot->AttachChild(pIsland);
        return pIsland;
    }
    // An outline of the rock's footprint laid where the island stands.
    RefPtr<Gui::Land> Outline(CIslandObject* pIsland)
    {
        const float3 p = pIsland->GetPosition();
        RefPtr<Gui::Land> land =
            Gui::Land::create("Rock", m_map.Get(), float3x2({1.0f, 0.0f}, {0.0f, 1.0f}, {p.x, p.z}), pIsland);
        EXPECT_TRUE(land->isLoaded());
        return land;
    }
    bool HitAt(Gui::Land& land, float2 mapPoint)
    {
        return land.CheckPointIn(m_map->getWorld().worldToScreen(mapPoint));
    }
};

TEST_F(MapLandTest, TheOutlineTakesTheMouseOnlyOverItsOwnIslandWithABase)
{
    CIslandObject* pBased = Place("RockBase.xml", {0.0f, 0.0f, 0.0f});
    CIslandObject* pBare = Place("Rock.xml", {300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(pBased->GetBase()) << "the island file names a shore base";
    ASSERT_FALSE(pBare->GetBase());
    const RefPtr<Gui::Land> based = Outline(pBased);
    const RefPtr<Gui::Land> bare = Outline(pBare);

    EXPECT_TRUE(HitAt(*based, {0.0f, 0.0f})) << "over the island's top";
    EXPECT_TRUE(HitAt(*based, {60.0f, -40.0f})) << "over its slope";
    EXPECT_FALSE(HitAt(*based, {0.0f, 400.0f})) << "open water";
    // The other rock lies under the point: the ray meets it, not this island.
    EXPECT_FALSE(HitAt(*based, {300.0f, 0.0f}));
    // An island without a base never takes the mouse.
    EXPECT_FALSE(HitAt(*bare, {300.0f, 0.0f}));

    // Once the island is gone the outline is scenery.
    pBased->Release();
    EXPECT_FALSE(HitAt(*based, {0.0f, 0.0f}));
    EXPECT_EQ(based->rawObject(), nullptr);
}

} // namespace
