/*
 * Ties a shape on the map to a world object and to the mouse. The transform stored by
 * updateTransform is the one CheckPointIn tests against, so picking follows the last update; once
 * a given object is destroyed, no point hits the shape.
 */
#include "screens/Object.h"

#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

namespace Gui {

namespace {

float Cross(float2 u, float2 v) { return u.x * v.y - u.y * v.x; }

// Inside or on the edge of the triangle, whichever its winding. A
// collapsed triangle holds nothing, or it would catch every point.
bool InTriangle(float2 p, float2 a, float2 b, float2 c)
{
    if (Cross(b - a, c - a) == 0.0f)
        return false;
    // Each cross product tells on which side of an edge the point lies. Mixed signs mean outside;
    // a zero counts for neither sign, which keeps the edges inside.
    const float d0 = Cross(b - a, p - a);
    const float d1 = Cross(c - b, p - b);
    const float d2 = Cross(a - c, p - c);
    const bool anyNegative = d0 < 0.0f || d1 < 0.0f || d2 < 0.0f;
    const bool anyPositive = d0 > 0.0f || d1 > 0.0f || d2 > 0.0f;
    return !(anyNegative && anyPositive);
}

} // namespace

Object::~Object() { disconnectAll(); }

bool Object::CheckPointIn(float2 point)
{
    if (lostObject())
        return false;
    const float2 a = MapToGui(m_screen, {-1.0f, -1.0f});
    const float2 b = MapToGui(m_screen, {-1.0f, 1.0f});
    const float2 c = MapToGui(m_screen, {1.0f, 1.0f});
    const float2 d = MapToGui(m_screen, {1.0f, -1.0f});
    return QuadContains(point, a, b, c, d);
}

bool Object::QuadContains(float2 point, float2 a, float2 b, float2 c, float2 d)
{
    return InTriangle(point, a, b, c) || InTriangle(point, a, c, d);
}

void Object::updateTransform(const float3x2& world, const float2x2& iconScale)
{
    m_screen = ScaleThen(iconScale, m_local) * world;
}

CAbstractInteractiveObject* Object::getLiveObject() const
{
    CAbstractInteractiveObject* pObject = m_object.Get();
    return IsWorldObjectAlive(pObject) ? pObject : nullptr;
}

void Object::setObject(CAbstractInteractiveObject* pObject)
{
    m_object.Reset(pObject);
    // Remembered apart from the tracked pointer, so that a pointer that has gone null can be told
    // from one never set.
    m_bHasObject = pObject != nullptr;
}

void Object::disconnectAll()
{
    for (sigc::connection& connection : m_connections) {
        connection.disconnect();
        connection = sigc::connection();
    }
}

} // namespace Gui
