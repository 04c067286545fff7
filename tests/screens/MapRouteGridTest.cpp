// The routes, waypoint flags, marked points, zones and nautical grid of the
// tactical map: route segments through the view and their colours, the flags
// under the cursor, a zone's hit test and sprite through the view, the
// tooltips of points and zones in the top layer with their one-pixel black
// frame, a point's caption, the grid's coverage, labels and colour, and the
// cap on its lines.
#include "MapFixture.h"

#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/Renderer.h"
#include "gui/TooltipWnd.h"
#include "screens/Grid.h"
#include "screens/MapSpace.h"
#include "screens/MapZone.h"
#include "screens/NavigationPoint.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using screenstest::MapFixture;

struct Vessel : CAbstractInteractiveObject {
    Vessel() { WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this); }
    ~Vessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

class MapRouteGridTest : public MapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        m_pScene = new CAbstract3DObject();
        Gui::PathJoint::Hovered().clear();
    }
    void TearDown() override
    {
        m_map->getWorld().clear();
        m_pScene->Release();
        MapFixture::TearDown();
    }
    Vessel* MakeVessel()
    {
        auto* pVessel = new Vessel();
        m_pScene->AttachChild(pVessel);
        return pVessel;
    }
    Gui::World& World() { return m_map->getWorld(); }
    RefPtr<Gui::Path> MakePath(const std::vector<float2>& points)
    {
        return Gui::Path::create(points, float3x2::Identity(), "MAP.FriendWaypointFlag", &World(),
                                 World().iconScale());
    }

    CAbstract3DObject* m_pScene = nullptr;
};

TEST_F(MapRouteGridTest, RouteSegmentsFollowTheViewAndTheSelection)
{
    Show(0);
    const std::vector<float2> points{{0.0f, 0.0f}, {1000.0f, 0.0f}, {1000.0f, 2000.0f}, {-500.0f, 2500.0f}};
    RefPtr<Gui::Path> path = MakePath(points);
    ASSERT_EQ(path->getPointCount(), 4u);
    ASSERT_EQ(path->segments().size(), 3u);
    const auto check = [&](const char* when) {
        path->updateTransform(World().fullTransform(), World().iconScale());
        ASSERT_EQ(path->segments().size(), 3u) << when;
        for (size_t i = 0; i < 3; ++i) {
            const float2 a = Gui::GuiToDevice(World().worldToScreen(points[i]));
            const float2 b = Gui::GuiToDevice(World().worldToScreen(points[i + 1]));
            EXPECT_NEAR(path->segments()[i].x, a.x, 1e-5f) << when;
            EXPECT_NEAR(path->segments()[i].w, b.y, 1e-5f) << when;
        }
    };
    check("at the start");
    m_map->setScale(Gui::Map::kMaxScale);
    m_map->setRotate(0.7f);
    Settle();
    check("zoomed in and turned");
    std::vector<float2> copied{{9.0f, 9.0f}};
    path->appendPoints(&copied);
    EXPECT_EQ(copied.size(), 5u);
    EXPECT_EQ(copied.back().x, -500.0f);
    path->appendPoints(nullptr);
    EXPECT_TRUE(MakePath({{5.0f, 5.0f}})->segments().empty()) << "one point, no segment";
    EXPECT_EQ(MakePath({})->getPointCount(), 0u);

    Vessel* pVessel = MakeVessel();
    path->setObject(pVessel);
    EXPECT_EQ(path->color(), Gui::Path::kBaseColor);
    World().setSelected(pVessel, true);
    EXPECT_EQ(path->color(), 0xFF0000FFu) << "a selected vessel's route";
    Show(1);
    EXPECT_EQ(path->color(), Gui::Path::kBaseColor) << "never in the radar form";
}

TEST_F(MapRouteGridTest, FlagsUnderTheCursorAreListedOnceAndAskForTheHand)
{
    Vessel* pVessel = MakeVessel();
    m_pCursor->setAppearance(Gui::Cursor::Arrow);
    RefPtr<Gui::PathJoint> flag = Gui::PathJoint::create();
    flag->setVessel(pVessel, 2);
    flag->onMouseEnter();
    flag->onMouseEnter();
    ASSERT_EQ(Gui::PathJoint::Hovered().size(), 1u) << "hovering twice lists the pair once";
    EXPECT_EQ(m_pCursor->getAppearance(), Gui::Cursor::Hand);
    flag->onMouseLeave();
    EXPECT_TRUE(Gui::PathJoint::Hovered().empty());
    EXPECT_EQ(m_pCursor->getAppearance(), Gui::Cursor::Arrow);
    // Leaving a flag that is not listed leaves the cursor alone.
    m_pCursor->setAppearance(Gui::Cursor::AttackGun);
    flag->onMouseLeave();
    EXPECT_EQ(m_pCursor->getAppearance(), Gui::Cursor::AttackGun);
    // A flag of no vessel never touches it.
    RefPtr<Gui::PathJoint> loose = Gui::PathJoint::create();
    loose->onMouseEnter();
    loose->onMouseLeave();
    EXPECT_TRUE(Gui::PathJoint::Hovered().empty());
    EXPECT_EQ(m_pCursor->getAppearance(), Gui::Cursor::AttackGun);
    // A vessel destroyed under the cursor leaves a harmless pair until the
    // map is cleared.
    flag->onMouseEnter();
    pVessel->Release();
    ASSERT_EQ(Gui::PathJoint::Hovered().size(), 1u);
    EXPECT_EQ(Gui::PathJoint::Hovered().front().first.Get(), nullptr);
    RefPtr<Gui::PathJoint> other = Gui::PathJoint::create();
    other->setVessel(MakeVessel(), 0);
    other->onMouseEnter();
    EXPECT_EQ(Gui::PathJoint::Hovered().size(), 2u);
    World().clear();
    EXPECT_TRUE(Gui::PathJoint::Hovered().empty());
}

TEST_F(MapRouteGridTest, GridLinesCoverTheViewOnWholeMiles)
{
    Gui::Grid& grid = World().grid();
    const Gui::Rect clip{10.0f, 20.0f, 50.0f, 50.0f};
    for (const float scale : {Gui::Map::kMinScale, 0.0003f, Gui::Map::kMaxScale})
        for (const float angle : {0.0f, 0.4f, float(std::numbers::pi / 4), 2.5f}) {
            m_map->setScale(scale);
            m_map->setRotate(angle);
            m_map->setCenter({0.3f, -0.2f});
            Show(0);
            grid.setMapTransform(World().fullTransform());
            const Gui::Grid::Area area = grid.visibleArea(clip);
            for (const float v : {area.x0, area.y0, area.x1, area.y1})
                EXPECT_EQ(std::fmod(v, Gui::Grid::kCell), 0.0f) << scale << " " << angle;
            // Every corner of the view lies between the first and the last line.
            for (const float2 corner : {float2{clip.left, clip.top}, float2{clip.right, clip.top},
                                        float2{clip.right, clip.bottom}, float2{clip.left, clip.bottom}}) {
                const float2 p = World().screenToWorld(corner);
                EXPECT_LE(area.x0, p.x) << scale << " " << angle;
                EXPECT_GE(area.x1, p.x) << scale << " " << angle;
                EXPECT_LE(area.y0, p.y) << scale << " " << angle;
                EXPECT_GE(area.y1, p.y) << scale << " " << angle;
            }
        }
}

TEST_F(MapRouteGridTest, GridLabelsColourAndLineCap)
{
    const char* const columns[] = {"O", "N", "M", "L", "K", "J", "H", "G", "F", "E", "D", "C", "B", "A"};
    for (int j = 1; j <= 14; ++j) {
        const float v = -12964.0f + 1852.0f * float(j);
        EXPECT_EQ(Gui::Grid::LabelIndex(v), j - 1) << j;
        EXPECT_STREQ(Gui::Grid::ColumnLabel(v), columns[j - 1]) << j;
        EXPECT_STREQ(Gui::Grid::RowLabel(v), std::to_string(15 - j).c_str()) << j;
    }
    const struct {
        float v;
        const char* column;
        const char* row;
    } beyond[] = {{-40000.0f, "O", "14"}, {-12964.0f, "O", "14"}, {12964.0f, "A", "1"}, {90000.0f, "A", "1"}};
    for (const auto& row : beyond) {
        EXPECT_STREQ(Gui::Grid::ColumnLabel(row.v), row.column) << row.v;
        EXPECT_STREQ(Gui::Grid::RowLabel(row.v), row.row) << row.v;
    }
    Gui::Grid& grid = World().grid();
    const struct {
        float4 color;
        uint32_t argb;
    } colours[] = {{{0.0f, 0.0f, 0.0f, 0.5f}, 0x7F000000},
                   {{2.0f, -1.0f, 0.5f, 1.0f}, 0xFFFF007F},
                   {{0.7f, 0.7f, 0.7f, 0.35f}, 0x59B2B2B2}};
    for (const auto& row : colours) {
        grid.setColor(row.color);
        EXPECT_EQ(grid.color(), row.argb);
    }
    // A map transform far smaller than the view allows: the lines stop at
    // the cap, which is what the smallest scale needs maximised and turned.
    Show(0);
    const float3x2 tiny{{-1e-7f, 0.0f}, {0.0f, 1e-7f}, {0.0f, 0.0f}};
    grid.setMapTransform(tiny);
    Begin();
    grid.render(*m_pRenderer);
    m_pRenderer->flush();
    EXPECT_GT(grid.wantedLines(), Gui::Grid::LineCap(1.0f));
    EXPECT_LE(grid.drawnLines(), Gui::Grid::LineCap(1.0f));
    m_map->setScale(Gui::Map::kMinScale);
    m_map->setRotate(float(std::numbers::pi / 4));
    Settle();
    grid.setMapTransform(World().fullTransform());
    Begin();
    grid.render(*m_pRenderer);
    m_pRenderer->flush();
    EXPECT_GT(grid.drawnLines(), 0u);
    EXPECT_EQ(grid.drawnLines(), grid.wantedLines()) << "a real view is never cut";
}

// Drawn over the whole screen, the grid's lines fall on the pixel columns
// and rows of their map coordinates, one pixel wide, with the labels along
// the edges; the minimap gets the lines alone.
TEST_F(MapRouteGridTest, TheFullSizeMapShowsItsGridLinesAndLabels)
{
    PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
    Show(0);
    World().setGridColor({1.0f, 1.0f, 1.0f, 1.0f});
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const auto column = [&](float gx) { return int(gx * float(shown.width) / 100.0f); };
    const auto row = [&](float gy) { return int(gy * float(shown.height) / 100.0f); };
    const auto whiteNear = [&](int x, int y, bool alongX) {
        for (int d = -1; d <= 1; ++d)
            if (shown.PixelRgb(alongX ? x + d : x, alongX ? y : y + d) == 0xFFFFFFu)
                return true;
        return false;
    };
    // Probed halfway between two lines of the other direction.
    const float2 between = World().worldToScreen({Gui::Grid::kHalfCell, Gui::Grid::kHalfCell});
    for (int k = -2; k <= 2; ++k) {
        const float line = float(k) * Gui::Grid::kCell;
        const float2 vertical = World().worldToScreen({line, 0.0f});
        EXPECT_TRUE(whiteNear(column(vertical.x), row(between.y), true)) << "column line " << k;
        const float2 horizontal = World().worldToScreen({0.0f, line});
        EXPECT_TRUE(whiteNear(column(between.x), row(horizontal.y), false)) << "row line " << k;
    }
    EXPECT_EQ(shown.PixelRgb(column(between.x), row(between.y)), 0x183860u) << "the sea between the lines";
    // Labels queue glyphs beside the lines on the full map, none on the minimap.
    Gui::Grid& grid = World().grid();
    const auto quads = [&] {
        Begin();
        grid.render(*m_pRenderer);
        const uint32_t queued = m_pRenderer->queuedQuads();
        m_pRenderer->flush();
        return queued;
    };
    const uint32_t full = quads();
    EXPECT_GT(full, grid.drawnLines()) << "the full map has labels";
    m_host->setRect({10.0f, 20.0f, 50.0f, 50.0f});
    m_host->setSizeRequest(40.0f, 30.0f);
    Settle();
    const uint32_t mini = quads();
    EXPECT_GT(mini, 0u);
    EXPECT_EQ(mini, grid.drawnLines()) << "the minimap has none";
}

class MapMarkersTest : public MapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
        // The framework's top layer, here on the screen itself.
        m_connections.push_back(Gui::overlayRequest().connect([this](Gui::Widget* pWidget, float2 at) {
            m_pOverlaid = pWidget;
            m_overlaidAt = at;
            m_screen->addChild(pWidget, at, kTopLayer, false);
        }));
    }
    Gui::World& World() { return m_map->getWorld(); }
    // The quads a marker queues when drawn alone in the form.
    uint32_t Quads(Gui::Widget& marker, int32_t form)
    {
        Show(form);
        Begin();
        const uint32_t before = m_pRenderer->queuedQuads();
        marker.render(*m_pRenderer);
        const uint32_t drawn = m_pRenderer->queuedQuads() - before;
        m_pRenderer->flush();
        return drawn;
    }
    // The screen, then the marker over it, read back.
    dxut::BmpImage Shown(Gui::Widget* pMarker)
    {
        Begin();
        m_screen->render(*m_pRenderer);
        if (pMarker)
            pMarker->render(*m_pRenderer);
        return FlushAndShow();
    }

    static constexpr float kTopLayer = 10000.0f;
    Gui::Widget* m_pOverlaid = nullptr;
    float2 m_overlaidAt{-1.0f, -1.0f};
};

// Corners of a lopsided quadrilateral in map space, and points just inside
// and just outside each corner.
constexpr float2 kZoneCorners[4] = {{-1000.0f, -500.0f}, {-800.0f, 1500.0f}, {1200.0f, 1000.0f}, {900.0f, -700.0f}};

float2 ZoneCentre()
{
    return (kZoneCorners[0] + kZoneCorners[1] + kZoneCorners[2] + kZoneCorners[3]) * 0.25f;
}

TEST_F(MapMarkersTest, AZoneIsHitInsideItsCornersAndItsSpriteSpansThemAtEveryView)
{
    RefPtr<Gui::MapZone> zone = Gui::MapZone::create(&World(), "Map.DeathPlace", kZoneCorners, 0xFFFFFFFF);
    const float2 slantedCorners[4] = {{-1000.0f, -500.0f}, {-600.0f, 1500.0f}, {1400.0f, 1200.0f}, {1000.0f, -800.0f}};
    RefPtr<Gui::MapZone> slanted = Gui::MapZone::create(&World(), "Map.DeathPlace", slantedCorners, 0xFFFFFFFF);
    for (const float scale : {0.0003f, 0.002f, Gui::Map::kMaxScale})
        for (const float angle : {0.0f, 0.7f, float(std::numbers::pi), 4.0f}) {
            m_map->setScale(scale);
            m_map->setRotate(angle);
            Show(0);
            for (int i = 0; i < 4; ++i) {
                // Near each corner: both triangles of the quadrilateral.
                const float2 inside = kZoneCorners[i] * 0.85f + ZoneCentre() * 0.15f;
                const float2 outside = kZoneCorners[i] + (kZoneCorners[i] - ZoneCentre()) * 0.1f;
                EXPECT_TRUE(zone->CheckPointIn(World().worldToScreen(inside))) << scale << " " << angle << " " << i;
                EXPECT_FALSE(zone->CheckPointIn(World().worldToScreen(outside))) << scale << " " << angle << " " << i;
            }
            EXPECT_TRUE(zone->CheckPointIn(World().worldToScreen(ZoneCentre())));
            // Drawing brings the sprite to the view: a parallelogram's
            // corners on the corners of the sprite's square.
            ASSERT_GT(Quads(*slanted, 0), 0u);
            const float2 square[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
            for (int k = 0; k < 4; ++k) {
                const float2 drawn = Gui::MapToGui(slanted->screenTransform(), square[k]);
                const float2 wanted = World().worldToScreen(slantedCorners[k]);
                EXPECT_NEAR(drawn.x, wanted.x, 1e-2f) << scale << " " << angle << " " << k;
                EXPECT_NEAR(drawn.y, wanted.y, 1e-2f) << scale << " " << angle << " " << k;
            }
        }
    EXPECT_EQ(Quads(*zone, 1), 0u) << "nothing in the radar form";
    EXPECT_GT(Quads(*zone, 0), 0u);
}

// Hovering a zone puts its tooltip into the top layer at the first corner,
// framed one pixel wide in black; leaving takes it away, frame and all.
TEST_F(MapMarkersTest, AZonesTooltipShowsAtItsFirstCornerInABlackFrame)
{
    Show(0);
    const float2 corners[4] = {World().screenToWorld({30.0f, 40.0f}), World().screenToWorld({30.0f, 20.0f}),
                               World().screenToWorld({45.0f, 20.0f}), World().screenToWorld({45.0f, 40.0f})};
    RefPtr<Gui::MapZone> zone = Gui::MapZone::create(&World(), "Map.DeathPlace", corners, 0xFFFFFFFF);
    zone->onMouseEnter();
    EXPECT_EQ(m_pOverlaid, nullptr) << "no tooltip, nothing shown";
    zone->setTooltip("Close");
    zone->onMouseEnter();
    ASSERT_EQ(m_pOverlaid, zone->getTooltipWnd());
    EXPECT_NEAR(m_overlaidAt.x, 30.0f, 1e-3f);
    EXPECT_NEAR(m_overlaidAt.y, 40.0f, 1e-3f);
    ASSERT_TRUE(m_pOverlaid->parentContainer());
    const Gui::Rect r = m_pOverlaid->globalRect();
    ASSERT_GT(r.width(), 3.0f);
    // Half a pixel outside each edge, halfway along it.
    const float w = 100.0f / float(kDeviceSize), h = 100.0f / float(kDeviceSize);
    const float2 ring[4] = {{r.left - 0.5f * w, 0.5f * (r.top + r.bottom)},
                            {r.right + 0.5f * w, 0.5f * (r.top + r.bottom)},
                            {0.5f * (r.left + r.right), r.top - 0.5f * h},
                            {0.5f * (r.left + r.right), r.bottom + 0.5f * h}};
    const dxut::BmpImage framed = Shown(zone.Get());
    for (const float2& p : ring)
        EXPECT_EQ(At(framed, p), 0u) << p.x << " " << p.y;
    EXPECT_NE(At(framed, {r.left - 1.5f * w, 0.5f * (r.top + r.bottom)}), 0u) << "one pixel wide";
    zone->onMouseLeave();
    EXPECT_FALSE(m_pOverlaid->parentContainer());
    const dxut::BmpImage bare = Shown(zone.Get());
    for (const float2& p : ring)
        EXPECT_NE(At(bare, p), 0u) << p.x << " " << p.y;
}

// A point's caption stands centred above its sprite, in white over the sea;
// its tooltip is framed as a zone's; the radar form shows none of it.
TEST_F(MapMarkersTest, APointsCaptionStandsAboveItAndItsTooltipIsFramed)
{
    Show(0);
    const float2 place = World().screenToWorld({50.0f, 60.0f});
    RefPtr<Gui::NavigationPoint> bare = Gui::NavigationPoint::create(&World(), "Map.DeathPlace", place, {0.0f, 1.0f}, "");
    RefPtr<Gui::NavigationPoint> named =
        Gui::NavigationPoint::create(&World(), "Map.DeathPlace", place, {0.0f, 1.0f}, "WWWWWWWWWWWW");
    EXPECT_EQ(Quads(*bare, 0), 1u);
    EXPECT_EQ(Quads(*named, 0), 13u) << "the sprite and a glyph a letter";
    EXPECT_EQ(Quads(*named, 1), 0u) << "nothing in the radar form";
    Show(0);
    const dxut::BmpImage withSprite = Shown(bare.Get());
    const dxut::BmpImage withCaption = Shown(named.Get());
    // Every pixel the caption adds lies above the point, about its middle.
    int added = 0, below = 0, left = 0, right = 0;
    const int px = 50 * int(kDeviceSize) / 100, py = 60 * int(kDeviceSize) / 100;
    for (int y = 0; y < withCaption.height; ++y)
        for (int x = 0; x < withCaption.width; ++x) {
            const uint32_t rgb = withCaption.PixelRgb(x, y);
            if (rgb == withSprite.PixelRgb(x, y))
                continue;
            ++added;
            below += y >= py;
            (x < px ? left : right) += 1;
        }
    EXPECT_GT(added, 4);
    EXPECT_EQ(below, 0) << "the caption stands above the point";
    EXPECT_NEAR(left, right, added / 3 + 2) << "centred on it";

    named->setTooltip("Close");
    named->showTooltip();
    ASSERT_EQ(m_pOverlaid, named->getTooltipWnd());
    EXPECT_NEAR(m_overlaidAt.x, 50.0f, 1e-3f);
    EXPECT_NEAR(m_overlaidAt.y, 60.0f, 1e-3f);
    const Gui::Rect r = m_pOverlaid->globalRect();
    const float w = 100.0f / float(kDeviceSize);
    const float2 edge{r.left - 0.5f * w, 0.5f * (r.top + r.bottom)};
    EXPECT_EQ(At(Shown(named.Get()), edge), 0u) << "framed in black";
    EXPECT_NE(At(Shown(nullptr), edge), 0u) << "the frame is the point's";
    named->hideTooltip();
    EXPECT_FALSE(m_pOverlaid->parentContainer());
}

} // namespace
