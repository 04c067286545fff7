// The tactical map's transforms and map objects: product order, the way
// back from the screen, the icon-scaled screen transform and the hit test
// of an object's square.
#include "screens/MapSpace.h"
#include "screens/Object.h"
#include "screens/RenderWidgetAdapter.h"

#include "gui/Renderer.h"
#include "gui/WidgetFactory.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Gui::float2x2;

// A failure inside a helper is reported at the helper's own line, so the text passed as what is
// the only hint to the row that failed.
void ExpectNear(float2 actual, float2 expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// A map object that draws nothing.
class PlainObject : public Gui::Object {
public:
    static RefPtr<PlainObject> create() { return Gui::adoptNew(new PlainObject); }
    void render(Gui::Renderer&) override {}
};

TEST(MapSpaceTest, ProductAppliesTheLeftTransformFirst)
{
    const float3x2 move = Gui::Translation({10.0f, 0.0f});
    const float3x2 turn = Gui::Rotation(std::acos(-1.0f) / 2.0f);
    // Unequal coordinates let the order show: moving first gives (11, 2) and then (-2, 11), while
    // turning first gives (-2, 1) and then (8, 1).
    const float2 p{1.0f, 2.0f};
    const struct {
        const char* name;
        float3x2 first, second;
    } rows[] = {{"move then turn", move, turn}, {"turn then move", turn, move}};
    for (const auto& row : rows)
        ExpectNear(TransformPoint(p, row.first * row.second),
                   TransformPoint(TransformPoint(p, row.first), row.second), 1e-5f, row.name);
    // A quarter turn of the row vector (x, y) gives (-y, x).
    ExpectNear(TransformPoint(p, move * turn), {-2.0f, 11.0f}, 1e-5f, "values");
    // The scale acts before the transform given second: (1, 2) becomes (3, -2) and then moves by
    // 10 to (13, -2).
    ExpectNear(TransformPoint(p, Gui::ScaleThen(float2x2::Diagonal(3.0f, -1.0f), move)), {13.0f, -2.0f}, 1e-6f,
               "scale then move");
}

TEST(MapSpaceTest, ScreenToMapUndoesMapToScreenUnderRotationAndZoom)
{
    // The x scale is negative, as on the real map, and the two axes differ, so a way back that
    // mixed up the axes or lost a sign would miss.
    const float3x2 mirror{{-0.5f, 0.0f}, {0.0f, 0.66f}, {0.1f, -0.2f}};
    const struct {
        const char* name;
        float3x2 view;
    } rows[] = {
        {"identity", float3x2::Identity()},
        {"mirrored map", mirror},
        {"zoomed far out", Gui::ScaleThen(float2x2::Diagonal(1e-4f, 1e-4f), mirror)},
        {"turned and zoomed in", Gui::Rotation(0.7f) * Gui::ScaleThen(float2x2::Diagonal(1e-3f, 1e-3f), mirror)},
        {"radar centred", Gui::Translation({-500.0f, 300.0f}) * Gui::Rotation(-2.0f) *
                              Gui::ScaleThen(float2x2::Diagonal(1.0f / 1500.0f, 1.0f / 1500.0f), mirror)},
    };
    for (const auto& row : rows)
        for (float2 p : {float2{0.0f, 0.0f}, float2{1234.0f, -987.0f}, float2{-12000.0f, 12000.0f}}) {
            const float2 back = Gui::GuiToMap(row.view, Gui::MapToGui(row.view, p));
            // The tolerance grows with the point, since float error does: 0.001 at the origin,
            // about 24 at (-12000, 12000), where the strongest zoom out leaves few digits.
            ExpectNear(back, p, 1e-3f * (1.0f + std::fabs(p.x) + std::fabs(p.y)), row.name);
        }
    // GUI (0, 0) is the device's top-left corner.
    ExpectNear(Gui::MapToGui(float3x2::Identity(), {-1.0f, 1.0f}), {0.0f, 0.0f}, 1e-6f, "corner");
}

TEST(MapSpaceTest, CollapsedViewGivesFinitePoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The three determinants are zero, -1e-30 and not a number. Dividing by the first would give
    // an infinity, and dividing by the second could give a huge value.
    const float3x2 rows[] = {
        float3x2{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
        float3x2{{1e-15f, 0.0f}, {0.0f, -1e-15f}, {0.0f, 0.0f}},
        float3x2{{nan, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}},
    };
    for (const float3x2& view : rows) {
        const float2 p = Gui::GuiToMap(view, {75.0f, 25.0f});
        EXPECT_FALSE(std::isinf(p.x) || std::isinf(p.y));
    }
    // Below the floor the determinant counts as 1e-20 of its sign.
    const float2 p = Gui::GuiToMap(float3x2{{1e-15f, 0.0f}, {0.0f, -1e-15f}, {0.0f, 0.0f}}, {75.0f, 50.0f});
    // GUI (75, 50) is the device point (0.5, 0). The determinant -1e-30 is replaced by -1e-20, so
    // x is 0.5 * -1e-15 / -1e-20 = 50000, where the exact inverse would give 5e14. The sign
    // survives because only the size is raised.
    EXPECT_NEAR(p.x, 0.5f * 1e-15f / 1e-20f, 1.0f);
}

TEST(MapObjectTest, ScreenTransformIsIconScaleThenLocalThenWorld)
{
    const RefPtr<PlainObject> object = PlainObject::create();
    const float3x2 world{{-0.001f, 0.0f}, {0.0f, 0.0013f}, {0.2f, -0.1f}};
    // A default float2x2 is the identity and the object has no local transform yet, so the world
    // transform must come through unchanged, to the bit.
    object->updateTransform(world, float2x2());
    EXPECT_EQ(object->screenTransform(), world) << "identity local and icon scale";

    object->setLocalTransform(Gui::Rotation(0.5f) * Gui::Translation({300.0f, -40.0f}));
    const float2x2 iconScale = float2x2::Diagonal(25.0f, 25.0f);
    object->updateTransform(world, iconScale);
    for (float2 corner : {float2{1.0f, 1.0f}, float2{-1.0f, 0.5f}}) {
        // The icon scale acts on the corner before anything else: (1, 1) becomes (25, 25) and is
        // only then turned, moved to (300, -40) and taken to the screen. Applied after the local
        // transform, it would multiply the position as well.
        const float2 sized{corner.x * 25.0f, corner.y * 25.0f};
        ExpectNear(TransformPoint(corner, object->screenTransform()),
                   TransformPoint(TransformPoint(sized, object->localTransform()), world), 1e-5f, "corner");
    }
}

TEST(MapObjectTest, HitTestTakesInsideAndEdgesForBothWindings)
{
    const RefPtr<PlainObject> object = PlainObject::create();
    // The square [-1, 1]^2 to GUI [40, 60] x [40, 60], y down or mirrored.
    const struct {
        const char* name;
        // A factor of 0.2 puts the square's sides at -0.2 and 0.2 on the device, which is (0.8 *
        // 50, 1.2 * 50) = 40 and 60 in GUI units. The signs change only the direction in which the
        // corners run, so each row must give the same answers.
        float3x2 world;
    } windings[] = {
        {"negative determinant", float3x2{{0.2f, 0.0f}, {0.0f, -0.2f}, {0.0f, 0.0f}}},
        {"positive determinant", float3x2{{0.2f, 0.0f}, {0.0f, 0.2f}, {0.0f, 0.0f}}},
        {"mirrored x", float3x2{{-0.2f, 0.0f}, {0.0f, 0.2f}, {0.0f, 0.0f}}},
    };
    const struct {
        float2 point;
        bool inside;
    } points[] = {
        {{50.0f, 50.0f}, true}, {{41.0f, 59.0f}, true},  {{40.0f, 50.0f}, true},  {{60.0f, 60.0f}, true},
        {{50.0f, 40.0f}, true}, {{39.9f, 50.0f}, false}, {{50.0f, 60.1f}, false}, {{70.0f, 20.0f}, false},
    };
    for (const auto& winding : windings) {
        object->updateTransform(winding.world, float2x2());
        for (const auto& row : points)
            EXPECT_EQ(object->CheckPointIn(row.point), row.inside)
                << winding.name << " at " << row.point.x << ", " << row.point.y;
    }
    // All four corners fall on the point (50, 50), the very point asked about. An edge test that
    // counts zero as inside would accept it, so a square without area needs a refusal of its own.
    object->updateTransform(float3x2{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}, float2x2());
    EXPECT_FALSE(object->CheckPointIn({50.0f, 50.0f})) << "a collapsed square catches nothing";
}

TEST(MapObjectTest, WorldObjectIsWeakAndOrderConnectionsBreak)
{
    const RefPtr<PlainObject> object = PlainObject::create();
    EXPECT_EQ(object->getLiveObject(), nullptr);
    // The steps below take the unit through three states: alive but unregistered, registered, and
    // destroyed. getLiveObject answers only in the second, while rawObject answers in the first
    // two.
    auto* pUnit = new CAbstractInteractiveObject();
    object->setObject(pUnit);
    EXPECT_EQ(object->getLiveObject(), nullptr) << "an unregistered object is absent";
    WorldObjectRegistry::Register(WorldObjectRegistry::kBases, pUnit);
    EXPECT_EQ(object->getLiveObject(), pUnit);
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kBases, pUnit);
    EXPECT_EQ(object->getLiveObject(), nullptr);
    EXPECT_EQ(object->rawObject(), pUnit);
    // Leaving the registry does not make an object lost; that takes its destruction.
    EXPECT_FALSE(object->lostObject());
    // Gives back the reference from new, the only one there is, so the unit is destroyed here. Had
    // the map object kept a reference, rawObject would still answer.
    pUnit->Release();
    EXPECT_EQ(object->rawObject(), nullptr) << "the object is tracked, never kept";
    EXPECT_TRUE(object->lostObject());
    EXPECT_FALSE(object->CheckPointIn({0.0f, 0.0f})) << "a lost object is not picked";

    sigc::signal<void()> clicks;
    int heard = 0;
    object->leftReleaseConnection() = clicks.connect([&] { ++heard; });
    object->doubleClickConnection() = clicks.connect([&] { ++heard; });
    object->rightReleaseConnection() = clicks.connect([&] { ++heard; });
    clicks.emit();
    EXPECT_EQ(heard, 3);
    // The three connections hang on one signal, so a single emit shows whether each of them was
    // cut: one left over would raise the count to 4.
    object->disconnectAll();
    clicks.emit();
    EXPECT_EQ(heard, 3);
    EXPECT_FALSE(object->leftReleaseConnection().connected());
}

TEST(RenderWidgetAdapterTest, RenderEmitsTheSignalWithTheRenderer)
{
    const RefPtr<Gui::RenderWidgetAdapter> adapter = Gui::RenderWidgetAdapter::create();
    // No device is needed, because the adapter only hands the renderer on and nothing is flushed.
    Gui::Renderer renderer(nullptr);
    // Rendered once before anyone listens: a signal without slots must do no harm. The listener
    // connected later then hears just the second call.
    adapter->render(renderer);
    Gui::Renderer* pHeard = nullptr;
    adapter->signalRender.connect([&](Gui::Renderer& r) { pHeard = &r; });
    adapter->render(renderer);
    EXPECT_EQ(pHeard, &renderer);
    EXPECT_EQ(renderer.queuedQuads(), 0u) << "the adapter itself draws nothing";
}

} // namespace
