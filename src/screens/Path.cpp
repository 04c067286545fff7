/*
 * Keeps a route's points in map space and turns them into device-space segments for others to
 * read. The constructor creates the points, and relayout() rebuilds all segments from them in
 * init(), after a view change through updateTransform() and after movePoint(). The points are held
 * only in m_points, and render() draws nothing.
 */
#include "screens/Path.h"

#include "gui/Container.h"
#include "gui/WidgetFactory.h"
#include "screens/World.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr float kSelectedBoost = 1.7f;

// Row vector times matrix, with the translation in the third row: a scale of 2 and a translation
// of (10, 5) take (3, 4) to (16, 13).
float2 Through(const float3x2& m, float2 p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

} // namespace

RefPtr<Path::PathPoint> Path::PathPoint::create(Path* pPath) { return adoptNew(new PathPoint(pPath)); }

RefPtr<Path> Path::create(const std::vector<float2>& points, const float3x2& local, const StringA& spriteName,
                          World* pWorld, const float2x2& iconScale)
{
    return adoptNew(new Path(points, local, spriteName, pWorld, iconScale));
}

Path::Path(const std::vector<float2>& points, const float3x2& local, const StringA& spriteName, World* pWorld,
           const float2x2& iconScale)
    : m_pWorld(pWorld), m_spriteName(spriteName)
{
    setLocalTransform(local);
    // No points exist yet, so this only stores the transforms; the segments first appear with
    // init() or a later relayout.
    updateTransform(pWorld ? pWorld->fullTransform() : float3x2::Identity(), iconScale);
    m_points.reserve(points.size());
    for (const float2& point : points) {
        RefPtr<PathPoint> pathPoint = PathPoint::create(this);
        pathPoint->setBitmap(m_spriteName);
        pathPoint->setPoint(point);
        m_points.push_back(std::move(pathPoint));
    }
}

Path::~Path() = default;

void Path::init()
{
    Object::init();
    relayout();
}

void Path::render(Renderer&) {}

void Path::updateTransform(const float3x2& world, const float2x2&)
{
    m_screen = localTransform() * world;
    // The points are already in map space, so their segments use the world transform without the
    // local one.
    m_map = world;
    relayout();
}

void Path::movePoint(uint32_t index, float2 point)
{
    if (index >= m_points.size())
        return;
    m_points[index]->setPoint(point);
    relayout();
}

void Path::relayout()
{
    for (const RefPtr<PathPoint>& point : m_points) {
        point->cancelFocus();
        if (point->parentContainer())
            point->unparent();
    }
    // Without this return the unsigned size() - 1 below would wrap round for an empty route.
    if (m_points.empty())
        return;
    m_segments.clear();
    m_segments.reserve(m_points.size() - 1);
    for (size_t i = 1; i < m_points.size(); ++i) {
        const float2 a = Through(m_map, m_points[i - 1]->point());
        const float2 b = Through(m_map, m_points[i]->point());
        m_segments.push_back({a.x, a.y, b.x, b.y});
    }
}

void Path::appendPoints(std::vector<float2>* pOut) const
{
    if (!pOut || m_points.empty())
        return;
    pOut->reserve(pOut->size() + m_points.size());
    for (const RefPtr<PathPoint>& point : m_points)
        pOut->push_back(point->point());
}

uint32_t Path::color()
{
    const CAbstractInteractiveObject* pObject = getLiveObject();
    if (!pObject || !m_pWorld || !m_pWorld->isSelected(pObject))
        return kBaseColor;
    // 0.8 * 1.7 is 1.36, capped to 1 and so 255; uncapped, 346 would spill into the green byte.
    const float blue = std::min(0.8f * kSelectedBoost, 1.0f);
    return 0xFF000000 | uint32_t(blue * 255.0f);
}

} // namespace Gui
