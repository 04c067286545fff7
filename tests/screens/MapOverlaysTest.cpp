// What the map world draws besides its icons: the batch of order lines, the
// camera's view cone, the labels of the maximised map and the island
// outlines, and none of the overlays in the radar form. The lines and the
// cone are read back from the batch the device is given and from the
// picture.
#include "MapFixture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "screens/MapOverlays.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using screenstest::MapFixture;

// A camera the cone is drawn for: its eye, look, field of view and far
// distance as the test sets them.
struct TestCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return eye; }
    float3 GetLookVector() const override { return look; }
    float GetFarDistance() const override { return far; }
    float GetFieldOfView() const override { return fov; }
    float3 eye{0.0f, 0.0f, 0.0f};
    float3 look{0.0f, 0.0f, 1.0f};
    float far = 5000.0f;
    float fov = 0.6f;
};

// A registered unit of the naval kind.
struct Unit : CAbstractInteractiveObject {
    Unit(int32_t relation, float2 at)
    {
        SetObjectType(9);
        SetRelation(relation);
        SetName("Maria");
        SetHP(50.0f, 100.0f);
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetPosition({at.x, 0.0f, at.y});
    }
    ~Unit() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
    TypeId GetTypeId() const override { return WorldTypeIds::kNaval; }
};

class MapOverlaysTest : public MapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
        Show(0);
        World().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
        m_pScene = new CAbstract3DObject();
    }
    void TearDown() override
    {
        CurrentFrame().pCamera = nullptr;
        World().clear();
        m_pScene->Release();
        MapFixture::TearDown();
    }
    Gui::World& World() { return m_map->getWorld(); }
    Unit* Make(int32_t relation, float2 at)
    {
        auto* pUnit = new Unit(relation, at);
        m_pScene->AttachChild(pUnit);
        return pUnit;
    }
    void DrawWorld()
    {
        Begin();
        World().render(*m_pRenderer);
        m_pRenderer->flush();
    }
    bool DrewTriangles(uint32_t count) const
    {
        return std::find(m_pCounting->primitives.begin(), m_pCounting->primitives.end(), count) !=
               m_pCounting->primitives.end();
    }
    static float2 Gui(const Gui::ColoredVertex& v) { return {(v.x + 1.0f) * 50.0f, 100.0f - (v.y + 1.0f) * 50.0f}; }
    static float Distance(float2 a, float2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

    CAbstract3DObject* m_pScene = nullptr;
};

TEST(MapLineQuadTest, LinesTaperFromTheirStartAndFadeIn)
{
    struct Case {
        float2 from, to;
    };
    for (const Case& c : {Case{{10.0f, 50.0f}, {90.0f, 50.0f}}, Case{{50.0f, 90.0f}, {50.0f, 10.0f}},
                          Case{{20.0f, 20.0f}, {70.0f, 60.0f}}, Case{{40.0f, 40.0f}, {40.0f, 40.0f}}}) {
        Gui::ColoredVertex quad[4];
        Gui::WriteLineQuad({c.from, c.to, 0xFF123456}, quad);
        const auto gui = [](const Gui::ColoredVertex& v) {
            return float2{(v.x + 1.0f) * 50.0f, 100.0f - (v.y + 1.0f) * 50.0f};
        };
        const auto width = [](float2 a, float2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
        if (c.from.x != c.to.x || c.from.y != c.to.y) {
            EXPECT_NEAR(width(gui(quad[0]), gui(quad[2])), 1.3f, 1e-3f) << c.from.x;
            EXPECT_NEAR(width(gui(quad[1]), gui(quad[3])), 0.15f, 1e-3f) << c.from.x;
        }
        for (const Gui::ColoredVertex& v : quad) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "a line of no length stays finite";
            EXPECT_EQ(v.color & 0x00FFFFFFu, 0x123456u);
        }
        EXPECT_EQ(quad[0].color >> 24, 0x20u);
        EXPECT_EQ(quad[2].color >> 24, 0x20u);
        EXPECT_EQ(quad[1].color >> 24, 0x60u);
        EXPECT_EQ(quad[3].color >> 24, 0x60u);
    }
}

// 300 lines in a frame: the first 256 are drawn, in one call of 512
// triangles, and the radar form draws none.
TEST_F(MapOverlaysTest, TheLineBatchDrawsTheFirst256InOneCall)
{
    ASSERT_TRUE(World().overlays());
    for (int i = 0; i < 300; ++i)
        World().addLine({float(i), 0.0f}, {float(i), 100.0f}, i < 256 ? 0xFF00FF00 : 0xFFFF0000);
    ASSERT_EQ(World().lines().size(), 300u);
    DrawWorld();
    EXPECT_EQ(World().drawnLineCount(), 256u);
    EXPECT_TRUE(DrewTriangles(512)) << "one draw of 256 quads";
    const Gui::ColoredVertex* pQuads = World().overlays()->lineVertices();
    for (uint32_t q = 0; q < 256; ++q)
        ASSERT_EQ(pQuads[4 * q].color, 0x2000FF00u) << "only the first 256, in order";

    Show(1);
    DrawWorld();
    EXPECT_EQ(World().drawnLineCount(), 0u) << "no lines in the radar form";
    EXPECT_FALSE(DrewTriangles(512));
}

// On the screen a line fades in towards its end over the sea.
TEST_F(MapOverlaysTest, ALineShowsInItsColourOverTheSea)
{
    // Along a row of pixel centres: on the small test screen the line is
    // less than a pixel wide.
    const float row = (float(kDeviceSize / 2) + 0.5f) * 100.0f / float(kDeviceSize);
    const float2 from = World().screenToWorld({10.0f, row}), to = World().screenToWorld({90.0f, row});
    World().addLine(from, to, 0xFF00FF00);
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const uint32_t nearEnd = At(shown, {85.0f, row});
    const uint32_t sea = At(shown, {50.0f, 60.0f});
    EXPECT_EQ(sea, 0x183860u);
    EXPECT_GT((nearEnd >> 8) & 0xFF, 0x70u) << std::hex << nearEnd;
    EXPECT_LT(nearEnd >> 16, 0x18u) << std::hex << nearEnd;
}

// A unit's route shows in the path's blue over the sea, one line a segment,
// and the flag of each waypoint stands on its point; the radar form shows
// neither.
TEST_F(MapOverlaysTest, ARouteAndItsWaypointFlagsShowOnTheMap)
{
    const float row = (float(kDeviceSize / 2) + 0.5f) * 100.0f / float(kDeviceSize);
    const std::vector<float2> points{World().screenToWorld({10.0f, row}), World().screenToWorld({50.0f, row}),
                                     World().screenToWorld({90.0f, row})};
    Unit* pUnit = Make(RELATION_FRIEND, points[0]);
    const auto shown = [&](bool bRoute) {
        m_map->clearDynamicObjects();
        if (bRoute)
            World().addNavalPath(points, RELATION_FRIEND, pUnit);
        Begin();
        m_screen->render(*m_pRenderer);
        return FlushAndShow();
    };
    const dxut::BmpImage sea = shown(false);
    const dxut::BmpImage route = shown(true);
    ASSERT_EQ(World().paths().size(), 1u);
    EXPECT_EQ(World().paths()[0]->color(), Gui::Path::kBaseColor);
    EXPECT_EQ(World().drawnLineCount(), 2u) << "one line a segment";
    // Short of each waypoint, where the line is strongest and its flag not yet.
    for (const float x : {40.0f, 80.0f}) {
        const uint32_t rgb = At(route, {x, row});
        EXPECT_EQ(At(sea, {x, row}), 0x183860u);
        EXPECT_GT(rgb & 0xFF, 0x70u) << x << std::hex << " " << rgb;
        EXPECT_LT((rgb >> 8) & 0xFF, 0x30u) << x << std::hex << " " << rgb;
        EXPECT_LT(rgb >> 16, 0x18u) << x << std::hex << " " << rgb;
    }
    // Each flag stands on its point; the last one, which no segment starts
    // from, changes the picture inside its own rectangle when taken away.
    ASSERT_EQ(World().waypointFlags().size(), 2u);
    for (const RefPtr<Gui::PathJoint>& flag : World().waypointFlags())
        flag->hide();
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage bare = FlushAndShow();
    const auto changedInside = [&](const Gui::Rect& r) {
        int changed = 0;
        for (int y = int(r.top * route.height / 100.0f); y <= int(r.bottom * route.height / 100.0f); ++y)
            for (int x = int(r.left * route.width / 100.0f); x <= int(r.right * route.width / 100.0f); ++x)
                changed += x >= 0 && y >= 0 && x < route.width && y < route.height &&
                           route.PixelRgb(x, y) != bare.PixelRgb(x, y);
        return changed;
    };
    for (size_t i = 0; i < 2; ++i) {
        const Gui::Rect r = World().waypointFlags()[i]->globalRect();
        const float2 centre{0.5f * (r.left + r.right), 0.5f * (r.top + r.bottom)};
        const float2 point = World().worldToScreen(points[i + 1]);
        EXPECT_NEAR(centre.x, point.x, 0.5f) << i;
        EXPECT_NEAR(centre.y, point.y, 0.5f) << i;
        if (i == 1)
            EXPECT_GT(changedInside(r), 0) << "the last flag";
    }
    EXPECT_EQ(changedInside({60.0f, row - 8.0f, 70.0f, row + 8.0f}), 0) << "the sea between the flags";

    Show(1);
    m_map->setRadarOff(false);
    shown(true);
    EXPECT_TRUE(World().paths().empty());
    EXPECT_TRUE(World().waypointFlags().empty());
    EXPECT_EQ(World().drawnLineCount(), 0u);
}

// The cone reaches the far distance, but never beyond 2000 units, and fades
// from the eye outwards.
TEST_F(MapOverlaysTest, TheViewConeReachesAtMost2000Units)
{
    TestCamera camera;
    CurrentFrame().pCamera = &camera;
    const auto farMiddle = [&](float far) {
        camera.far = far;
        DrawWorld();
        const auto& cone = World().overlays()->coneVertices();
        const float2 a = Gui(cone[1]), b = Gui(cone[3]);
        return World().screenToWorld({0.5f * (a.x + b.x), 0.5f * (a.y + b.y)});
    };
    const float2 capped = farMiddle(5000.0f), full = farMiddle(2000.0f), half = farMiddle(1000.0f);
    EXPECT_NEAR(capped.x, full.x, 0.5f);
    EXPECT_NEAR(capped.y, full.y, 0.5f);
    EXPECT_NEAR(half.y / full.y, 0.5f, 1e-3f);
    EXPECT_GT(full.y, 1000.0f) << "ahead along the look";
    const auto& cone = World().overlays()->coneVertices();
    EXPECT_EQ(cone[0].color, Gui::World::kConeNearColor);
    EXPECT_EQ(cone[1].color, Gui::World::kConeFarColor);

    const float lastFar = Gui(cone[1]).y;
    Show(1);
    camera.far = 1500.0f;
    DrawWorld();
    EXPECT_EQ(Gui(World().overlays()->coneVertices()[1]).y, lastFar) << "no cone on the radar";
}

// Labels name a followed unit with its speed, and show only on the
// maximised map.
TEST_F(MapOverlaysTest, LabelsShowOnlyOnTheMaximisedMap)
{
    Unit* pUnit = Make(RELATION_FRIEND, {0.0f, 0.0f});
    pUnit->SetName("Maria");
    const std::string text = World().labelText(*pUnit);
    EXPECT_EQ(text.substr(0, 8), "Maria\n0 ") << text;
    // The white text stands above and right of the icon; the sea, the icon
    // and its tint have no pixel near white.
    const auto whiteAbove = [&](bool maximised) {
        m_panel.maximised = maximised;
        m_map->clearDynamicObjects();
        m_map->add(pUnit);
        World().setColor(pUnit, 0x4C000000);
        Begin();
        m_screen->render(*m_pRenderer);
        const dxut::BmpImage shown = FlushAndShow();
        const float2 at = World().worldToScreen({0.0f, 0.0f});
        int white = 0;
        for (int y = int((at.y - 40.0f) * shown.height / 100.0f); y < int(at.y * shown.height / 100.0f); ++y)
            for (int x = int(at.x * shown.width / 100.0f); x < int((at.x + 40.0f) * shown.width / 100.0f); ++x) {
                const uint32_t rgb = shown.PixelRgb(x, y);
                white += (rgb >> 16) > 0xE0 && ((rgb >> 8) & 0xFF) > 0xE0 && (rgb & 0xFF) > 0xE0;
            }
        return white;
    };
    EXPECT_EQ(whiteAbove(false), 0) << "the panel holds the map small";
    EXPECT_GT(whiteAbove(true), 10) << "the name and speed";
}

// An island's outline lies where it is placed, in sand on the map and in
// the echo's green on the radar; a name without a mesh and an empty name
// add nothing.
TEST_F(MapOverlaysTest, IslandOutlinesTakeTheLookOfTheMapsForm)
{
    m_map->setScale(Gui::Map::kMaxScale);
    Settle();
    const float3x2 placed({1.0f, 0.0f}, {0.0f, 1.0f}, {300.0f, 0.0f});
    m_map->setLand("Rock", &placed, nullptr);
    m_map->setLand("none_such", nullptr, nullptr);
    m_map->setLand("", &placed, nullptr);
    ASSERT_EQ(World().lands().size(), 1u);
    const auto shown = [&] {
        Begin();
        m_screen->render(*m_pRenderer);
        return FlushAndShow();
    };
    dxut::BmpImage picture = shown();
    const uint32_t island = PixelAt(picture, {300.0f, 0.0f});
    EXPECT_GT(island >> 16, 0x80u) << std::hex << island;
    EXPECT_GT(island >> 16, (island >> 8) & 0xFF) << "sand: more red than green";
    EXPECT_GT((island >> 8) & 0xFF, island & 0xFF) << "and more green than blue";
    EXPECT_EQ(PixelAt(picture, {300.0f, 200.0f}), 0x183860u) << "the sea past the waterline";

    Show(1);
    picture = shown();
    const uint32_t echo = PixelAt(picture, {300.0f, 0.0f});
    EXPECT_GT((echo >> 8) & 0xFF, echo >> 16) << std::hex << echo;
    EXPECT_GT((echo >> 8) & 0xFF, 0x80u) << std::hex << echo;
}

} // namespace
