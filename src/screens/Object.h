#pragma once
#include "core/Matrix.h"
#include "core/TrackedPtr.h"
#include "gui/StretchingContainer.h"
#include "screens/MapSpace.h"

#include <sigc++/sigc++.h>

class CAbstractInteractiveObject;

namespace Gui {

// The base of everything the tactical map's world draws: a widget whose
// shape, the square [-1, 1] x [-1, 1], is placed in map space by its local
// transform and reaches the screen through the map's view. It may stand for
// a world object, which it never owns but tracks: once the object is
// destroyed, getLiveObject answers null and the map object is neither drawn
// nor picked.
class Object : public StretchingContainer {
public:
    ~Object() override;

    void render(Renderer& renderer) override = 0;
    // The square through the screen transform, as two triangles; a point on
    // an edge is inside. Either winding is accepted, so a mirrored local
    // transform does not make the object unreachable; objects that must let
    // the mouse through are made not pickable instead.
    bool CheckPointIn(float2 point) override;
    // The quadrilateral a, b, c, d (GUI space) as the triangles a b c and
    // a c d, edges included.
    static bool QuadContains(float2 point, float2 a, float2 b, float2 c, float2 d);

    // Screen transform = icon scale, then local, then world. The icon scale
    // sizes the square before it is placed, so icons keep their size on
    // screen whatever the zoom.
    virtual void updateTransform(const float3x2& world, const float2x2& iconScale);

    // The world object while it is a living registered object, else null.
    CAbstractInteractiveObject* getLiveObject() const;
    void setObject(CAbstractInteractiveObject* pObject);
    // The object until it is destroyed, registered or not.
    CAbstractInteractiveObject* rawObject() const noexcept { return m_object.Get(); }
    // Given an object that has been destroyed since.
    bool lostObject() const noexcept { return m_bHasObject && !m_object; }

    const float3x2& localTransform() const noexcept { return m_local; }
    void setLocalTransform(const float3x2& local) noexcept { m_local = local; }
    const float3x2& screenTransform() const noexcept { return m_screen; }

    // The connections of the left release, double click and right release
    // to the map's orders; the world makes them when it adds an icon.
    sigc::connection& leftReleaseConnection() noexcept { return m_connections[0]; }
    sigc::connection& doubleClickConnection() noexcept { return m_connections[1]; }
    sigc::connection& rightReleaseConnection() noexcept { return m_connections[2]; }
    // Breaks all three (a pooled icon is reused for another object).
    void disconnectAll();

protected:
    Object() = default;

    float3x2 m_screen = float3x2::Identity();

private:
    TrackedPtr<CAbstractInteractiveObject> m_object;
    bool m_bHasObject = false;
    float3x2 m_local = float3x2::Identity();
    sigc::connection m_connections[3];
};

} // namespace Gui
